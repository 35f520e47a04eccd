#include "game/Game.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/ads/AdsCallerManager.h"
#include "game/cargo/Cargo.h"
#include "game/cargo/junction/Junction.h"
#include "game/common/Common.h"
#include "game/front/Front.h"
#include "game/passenger/Passenger.h"
#include "game/props/Props.h"
#include "game/station/Station.h"
#include "game/traffic/Traffic.h"
#include "game/train/Train.h"

namespace game {

namespace {

// How a scene learns the level it plays when it is started directly.
enum class LevelSource {
    None,
    MenuSelection,  // Menu.Levelnumberspass and Menu.Levelnumbersunlock, the shown number
    StoredLevel,    // the stored int "currentlevel", an index
};

struct SceneInfo {
    const char* name;
    LevelSource source;
    LevelRange range;
};

// The build order with what each scene needs for a direct start. A new mode's
// scene is one more line here (and its folder in game/CMakeLists.txt).
const SceneInfo kScenes[] = {
    {"Boot", LevelSource::None, {}},
    {"MainMenu", LevelSource::None, {}},
    // The career's 15 levels, numbered as the menu shows them; both career
    // scenes hold an entry for every one.
    {"SampleScene", LevelSource::MenuSelection, {1, 15}},
    {"Secondscene", LevelSource::MenuSelection, {1, 15}},
    {"Thirdscene", LevelSource::StoredLevel, {0, 13}},      // traffic manager
    {"TrainRacescene", LevelSource::StoredLevel, {0, 10}},  // race stages
};

const SceneInfo* findScene(std::string_view name) {
    for (const SceneInfo& s : kScenes)
        if (name == s.name) return &s;
    return nullptr;
}

void setMenuStatic(const char* field, int value) {
    const ih::TypeInfo* menu = ih::Registry::find("Menu");
    const ih::StaticFieldInfo* f = menu ? menu->staticField(field) : nullptr;
    if (!f) throw std::logic_error(std::string("the menu has no static field ") + field);
    f->set(ih::Json(value));
}

}  // namespace

void registerGameTypes() {
    registerCommonTypes();
    // One call per game folder; a new mode adds its own here.
    registerFrontTypes();
    registerAdsTypes();
    registerPassengerTypes();
    registerTrainTypes();
    registerCargoJunctionTypes();
    registerCargoTypes();
    registerPropsTypes();
    registerStationTypes();
    registerTraffic();
}

const std::vector<std::string>& sceneBuildOrder() {
    static const std::vector<std::string> order = [] {
        std::vector<std::string> names;
        for (const SceneInfo& s : kScenes) names.emplace_back(s.name);
        return names;
    }();
    return order;
}

void installGame(ih::World& world) {
    registerGameTypes();
    world.scenes().setBuildOrder(sceneBuildOrder());
}

LevelRange levelRange(std::string_view scene) {
    const SceneInfo* s = findScene(scene);
    return s ? s->range : LevelRange{};
}

bool prepareLevelStart(ih::World& world, std::string_view scene, int level, std::string& error) {
    const SceneInfo* s = findScene(scene);
    if (!s || !s->range.any()) {
        std::string with;
        for (const SceneInfo& i : kScenes) {
            if (!i.range.any()) continue;
            with += (with.empty() ? "" : ", ") + std::string(i.name) + " " +
                    std::to_string(i.range.first) + ".." + std::to_string(i.range.last);
        }
        error = "--level: scene '" + std::string(scene) +
                "' has no levels (scenes with levels: " + with + ")";
        return false;
    }
    if (level < s->range.first || level > s->range.last) {
        error = "--level " + std::to_string(level) + " is outside " + s->name + "'s levels " +
                std::to_string(s->range.first) + ".." + std::to_string(s->range.last);
        return false;
    }
    switch (s->source) {
        case LevelSource::MenuSelection:
            setMenuStatic("Levelnumberspass", level);
            setMenuStatic("Levelnumbersunlock", level);
            break;
        case LevelSource::StoredLevel: world.prefs().setInt("currentlevel", level); break;
        case LevelSource::None: break;
    }
    return true;
}

}  // namespace game
