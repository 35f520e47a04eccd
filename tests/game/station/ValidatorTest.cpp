// What `ironhorse --validate` says of a traffic-manager scene: the data slips
// that would leave a level unwinnable or a train without its speed.

#include <functional>

#include "engine/scene/Validator.h"
#include "game/station/JunctionController.h"
#include "game/station/TrackController.h"
#include "tests/game/station/StationFixture.h"

namespace station_test {
namespace {

// Keeps the fixture's default set-up, which fills the levels with trains. The tests damage that
// sound scene in one place at a time.
class Validate : public StationScene {
protected:
    // Validates the world as it is at the moment of the call, so edits made by a test show up
    // without any further step. The scene name passed here becomes the prefix of the findings.
    std::vector<std::string> findings() {
        std::vector<ih::SceneObject*> roots(world->roots().begin(), world->roots().end());
        return ih::validateObjects(roots, "Thirdscene.json");
    }
    /// The findings that contain `text`.
    std::vector<std::string> matching(const std::string& text) {
        // Runs the whole validation again on each call instead of reusing an earlier result.
        std::vector<std::string> out;
        for (const std::string& f : findings())
            if (f.find(text) != std::string::npos) out.push_back(f);
        return out;
    }
    // Without one zone of each tag the scene has two findings of its own, so tests that expect
    // none or exactly one must call this first. The zones stand far out at z = 500 and 510.
    void addZones() {
        zone("detect", {0, 0, 500}).addComponent<game::TrackController>();
        zone("JunctionCollide", {0, 0, 510}).addComponent<game::JunctionController>();
    }
};

// This is the baseline for the table below: as the untouched scene yields nothing, a finding there
// must come from the slip.
TEST_F(Validate, ASoundSceneHasNoFindings) {
    addZones();
    // Only the junction metadata the zone lacks is a run-time warning, not data.
    EXPECT_EQ(findings(), std::vector<std::string>{});
}

TEST_F(Validate, EachDataSlipIsReportedWithItsField) {
    struct Case {
        const char* name;
        std::function<void(GamemanagerStation&)> slip;
        const char* finding;
    };
    // The length checks complain about the shorter array. With Train cut to 1, the delays and
    // indicators still hold 2 entries, and that surplus adds no finding.
    const Case cases[] = {
        {"a level without trains",
         [](GamemanagerStation& m) {
             // All five per-train arrays are emptied together. Clearing Train alone would leave it
             // shorter than TrainEngines and report a mismatch instead of an empty level.
             levelscript& ls = *m.Levels[3];
             ls.Train.clear();
             ls.TrainEngines.clear();
             ls.TrainIndicator.clear();
             ls.spawningTime.clear();
             ls.Trainplusone.clear();
         },
         "levelscript.Train: has 0 elements, needs at least 1"},
        {"a delay missing", [](GamemanagerStation& m) { m.Levels[1]->spawningTime.resize(1); },
         "levelscript.spawningTime: has 1 elements, fewer than levelscript.Train (2)"},
        {"an indicator missing",
         [](GamemanagerStation& m) { m.Levels[1]->TrainIndicator.resize(1); },
         "levelscript.TrainIndicator: has 1 elements, fewer than levelscript.Train (2)"},
        {"a train's component missing",
         [](GamemanagerStation& m) { m.Levels[2]->TrainEngines.resize(1); },
         "levelscript.TrainEngines: has 1 elements, fewer than levelscript.Train (2)"},
        {"a train missing", [](GamemanagerStation& m) { m.Levels[2]->Train.resize(1); },
         "levelscript.Train: has 1 elements, fewer than levelscript.TrainEngines (2)"},
        {"a marker missing", [](GamemanagerStation& m) { m.Levels[2]->Trainplusone.resize(1); },
         "levelscript.Trainplusone: has 1 elements, fewer than levelscript.TrainEngines (2)"},
        {"a level's panel missing", [](GamemanagerStation& m) { m.GoPanel.resize(13); },
         "GamemanagerStation.GoPanel: has 13 elements, fewer than GamemanagerStation.Levels (14)"},
        {"levels missing",
         [](GamemanagerStation& m) {
             // The arrays that run parallel to Levels are cut to the same 10, so their lengths
             // still agree and only the number of levels is wrong.
             for (auto* a : {&m.ControlPanels, &m.GoPanel, &m.mapSpawn}) a->resize(10);
             m.Levels.resize(10);
         },
         "GamemanagerStation.Levels: has 10 elements, needs at least 14"},
        {"a train without cars",
         [](GamemanagerStation& m) { m.Levels[0]->TrainEngines[0]->Buggies.clear(); },
         "trainController.Buggies: has 0 elements, needs at least 1"},
        {"panels missing", [](GamemanagerStation& m) { m.gameplaypanel.resize(3); },
         "GamemanagerStation.gameplaypanel: has 3 elements, needs at least 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a new world, so the previous slip is gone. The zones and the slip must come after
        // it, because they act on the new scene and its manager.
        fresh();
        addZones();
        c.slip(*gm);
        const std::vector<std::string> all = findings();
        // Stops the test on a wrong count, since the lines below read the first element.
        ASSERT_EQ(all.size(), 1u) << testing::PrintToString(all);
        EXPECT_NE(all[0].find(c.finding), std::string::npos) << all[0];
        // rfind with position 0 can match only at the very start, so this checks a prefix.
        EXPECT_EQ(all[0].rfind("Thirdscene.json: ", 0), 0u) << all[0];
    }
}

TEST_F(Validate, TrainsWithoutStopOrJunctionZonesInTheSceneAreReported) {
    // The scene's trains test these tags; a scene with none of them has lost its zones.
    const std::vector<std::string> all = findings();
    // Several trains look up the tag, but the finding is expected once per tag and not once per
    // train.
    EXPECT_EQ(matching("looks up tag 'detect'").size(), 1u) << testing::PrintToString(all);
    EXPECT_EQ(matching("looks up tag 'JunctionCollide'").size(), 1u) << testing::PrintToString(all);
    // The total of 2 rules out any further finding beside the two tags.
    EXPECT_EQ(all.size(), 2u) << testing::PrintToString(all);
}

}  // namespace
}  // namespace station_test
