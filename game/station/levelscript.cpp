/*
 * Brings a level's trains in one after another. All trains are hidden at creation; `spawnTrain`
 * starts a routine that waits, shows a train and its indicator, and moves to the next index. The
 * arrays are matched by index, so their order matters, and `dataErrors` reports lengths and
 * entries that do not fit. `releasing_` keeps a second routine from starting while one runs.
 */
#include "game/station/levelscript.h"

#include "engine/core/ReflectionCodec.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/station/trainController.h"

namespace game {

namespace {
// Starting and stopping must use the same name, or `holdRelease` would not find the routine.
constexpr const char* kReleaseSequence = "spawnTrain";
}  // namespace

void levelscript::reflect(ih::TypeBuilder<levelscript>& t) {
    // Parallel both ways: the trains and their components are the same list.
    t.field("Train", &levelscript::Train).minLength(1).parallelTo("TrainEngines");
    t.field("TrainIndicator", &levelscript::TrainIndicator).parallelTo("Train");
    t.field("spawningTime", &levelscript::spawningTime).parallelTo("Train");
    t.field("TrainEngines", &levelscript::TrainEngines).parallelTo("Train");
    t.field("Trainplusone", &levelscript::Trainplusone).parallelTo("TrainEngines");
    t.state("released", &levelscript::released_);
    t.method("spawnTrain", &levelscript::spawnTrain);
    t.method("DeactivateAllTrain", &levelscript::DeactivateAllTrain);
    t.method("TrainPlusOnefunc", &levelscript::TrainPlusOnefunc);
}

void levelscript::onCreate() { hideTrains(); }

void levelscript::hideTrains() {
    for (const auto& train : Train)
        if (ih::SceneObject* o = train.get()) o->setActive(false);
}

void levelscript::spawnTrain() {
    if (releasing_) return;
    // Set before the start, so a routine that ends at once, as with an empty `Train`, cannot have
    // its reset overwritten.
    releasing_ = true;
    startRoutine(release(), kReleaseSequence);
}

ih::Routine levelscript::release() {
    for (int i = 0; i < Train.size(); ++i) {
        // Each wait counts from the previous release: times of 5, 10 and -2 show the trains at 5,
        // 15 and 15 seconds. A missing entry means no added wait.
        const float wait = spawningTime.inRange(i) ? std::max(0.f, spawningTime[i]) : 0.f;
        co_await ih::waitSeconds(wait);
        if (ih::SceneObject* train = Train[i].get()) train->setActive(true);
        if (TrainIndicator.inRange(i))
            if (ih::SceneObject* indicator = TrainIndicator[i].get()) indicator->setActive(true);
        // Counts list positions passed, including one whose train is unset.
        ++released_;
    }
    releasing_ = false;
}

void levelscript::holdRelease() {
    stopRoutine(kReleaseSequence);
    // A stopped routine does not reach its own reset, and with the flag left true `spawnTrain`
    // would ignore every later call. The next release starts again from index 0.
    releasing_ = false;
}

void levelscript::DeactivateAllTrain() {
    // Without this, a release in progress would go on to show its next train after all had been
    // hidden.
    holdRelease();
    hideTrains();
}

void levelscript::TrainPlusOnefunc(ih::SceneObject* train) {
    if (!train) return;
    for (int i = 0; i < TrainEngines.size(); ++i) {
        const trainController* engine = TrainEngines[i].get();
        // The match is on the object that carries the engine component; another car of the same
        // train finds nothing, and no marker is shown.
        if (!engine || &engine->object() != train) continue;
        ih::SceneObject* marker = Trainplusone.inRange(i) ? Trainplusone[i].get() : nullptr;
        if (marker) marker->setActive(true);
        else
            ih::logError(
                "levelscript on {}: Trainplusone[{}] is missing; {} is counted without its marker",
                object().path(), i, train->path());
        return;
    }
}

std::vector<std::string> levelscript::dataErrors() const {
    std::vector<std::string> out;
    const int trains = Train.size();
    if (trains == 0) out.push_back("Train is empty: the level has no train to bring in");
    auto shorter = [&](const char* field, int n, const char* other, int m) {
        if (n < m)
            out.push_back(fmt::format("{} has {} entries, fewer than {} ({})", field, n, other, m));
    };
    shorter("TrainIndicator", TrainIndicator.size(), "Train", trains);
    shorter("spawningTime", spawningTime.size(), "Train", trains);
    shorter("TrainEngines", TrainEngines.size(), "Train", trains);
    // Together with the line above this demands equal lengths: 3 trains with 2 engines give one
    // message, 2 with 3 the other. The remaining arrays may be longer without a report.
    shorter("Train", trains, "TrainEngines", TrainEngines.size());
    shorter("Trainplusone", Trainplusone.size(), "TrainEngines", TrainEngines.size());
    for (int i = 0; i < trains; ++i)
        if (!Train[i]) out.push_back(fmt::format("Train[{}] is not set", i));
    for (int i = 0; i < TrainEngines.size(); ++i) {
        const trainController* engine = TrainEngines[i].get();
        if (!engine) out.push_back(fmt::format("TrainEngines[{}] is not set", i));
        else if (engine->Buggies.empty())
            out.push_back(fmt::format("TrainEngines[{}] ({}) has no cars in Buggies", i,
                                      engine->object().path()));
    }
    return out;
}

}  // namespace game
