// The main menu: what a start restores, the unlock loops, the navigation
// commands that differ by flow, and the settings across a reload.

#include <nlohmann/json.hpp>

#include "game/common/MenuStatics.h"
#include "game/common/StorePages.h"
#include "tests/game/front/FrontFixture.h"

namespace game::test {
namespace {

using MenuTest = MenuFixture;

// Counts the buttons that can be pressed and checks the list on the way. A button must be
// interactable exactly when its lock is hidden, and the open ones must form an unbroken run from
// index 0: with on, off, on the third button has i = 2 while n is still 1, and the check fails.
// The checks do not stop the test, so the count is returned either way. The locks list must be at
// least as long as the buttons list.
int opened(const std::vector<ih::Button*>& buttons, const std::vector<ih::SceneObject*>& locks) {
    int n = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->interactable, !locks[i]->activeSelf()) << "button " << i;
        if (buttons[i]->interactable) {
            EXPECT_EQ(static_cast<int>(i), n) << "opened buttons are a prefix of the list";
            ++n;
        }
    }
    return n;
}

TEST_F(MenuTest, FreshInstallOpensOnTheTitleWithNothingButTheFirstLevelsOfEachList) {
    // Nothing is stored beforehand, so the values checked below are the menu's defaults.
    load();
    EXPECT_TRUE(rig.shown(0));
    EXPECT_FALSE(rig.shown(1));
    for (ih::Label* l : rig.scores) EXPECT_EQ(l->text, "0");
    EXPECT_FALSE(menu().Menuaudio->mute);
    EXPECT_FALSE(menu().Musicaudio->mute);
    EXPECT_TRUE(rig.soundOn->activeSelf());
    EXPECT_FALSE(rig.soundOff->activeSelf());
    EXPECT_TRUE(rig.trafficModeLocked->activeSelf());
    EXPECT_FALSE(rig.trafficMode->activeSelf());
    EXPECT_TRUE(rig.raceModeLocked->activeSelf());
    EXPECT_FALSE(rig.raceMode->activeSelf());
    // The career count equals its stored number, here 0, while traffic and race open one more than
    // theirs, so those two lists begin with one level.
    EXPECT_EQ(opened(rig.career, rig.careerLocks), 0);
    EXPECT_EQ(opened(rig.traffic, rig.trafficLocks), 1);
    EXPECT_EQ(opened(rig.race, rig.raceLocks), 1);
    EXPECT_EQ(store->getInt("Buycar0"), 1);
    // The default quality is applied and its mark lit without being written back, so the key stays
    // absent until a quality button is pressed.
    EXPECT_FALSE(store->hasKey("QualitySetting"));
    EXPECT_EQ(device->qualityLevel(), 0);
    EXPECT_TRUE(menu().Qaulityimages[0]->activeSelf());
    EXPECT_EQ(menu().browsedTrain(), 0);
    EXPECT_TRUE(menu().Specifaction[0]->activeSelf());
}

// One stored counter and what it should open: the length of the open run in each list, and whether
// the traffic and race modes are unlocked.
struct UnlockCase {
    const char* key;
    int value;
    int career, traffic, race;
    bool trafficMode, raceMode;
};

TEST_F(MenuTest, UnlockLoopsOpenUpToTheirBoundsAndNoFurther) {
    // Career opens as many levels as stored, up to 15; traffic opens the number plus one, up to
    // 14, and race likewise up to 11. So traffic 4 gives 5, and -3 gives -2, which opens none. The
    // largest int must still give 14, so adding the one may not wrap round. Traffic mode opens at
    // career 4 and race mode at traffic 5, each pinned by the row just below it.
    const UnlockCase cases[] = {
        {"Unlocklevels", 3, 3, 1, 1, false, false},
        {"Unlocklevels", 4, 4, 1, 1, true, false},
        {"Unlocklevels", 15, 15, 1, 1, true, false},
        {"Unlocklevels", 1000000, 15, 1, 1, true, false},
        {"UnlockTrafficlevels", 4, 0, 5, 1, false, false},
        {"UnlockTrafficlevels", 5, 0, 6, 1, false, true},
        {"UnlockTrafficlevels", 13, 0, 14, 1, false, true},
        {"UnlockTrafficlevels", 2147483647, 0, 14, 1, false, true},
        {"UnlockTrafficlevels", -3, 0, 0, 1, false, false},
        {"UnlockRacelevels", 10, 0, 1, 11, false, false},
        {"UnlockRacelevels", 40, 0, 1, 11, false, false},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value));
        // A new store for each row, otherwise the counter of an earlier row would still open
        // levels in this one.
        store = std::make_shared<ih::MemoryPrefs>();
        store->setInt(c.key, c.value);
        load();
        EXPECT_EQ(opened(rig.career, rig.careerLocks), c.career);
        EXPECT_EQ(opened(rig.traffic, rig.trafficLocks), c.traffic);
        EXPECT_EQ(opened(rig.race, rig.raceLocks), c.race);
        EXPECT_EQ(rig.trafficMode->activeSelf(), c.trafficMode);
        EXPECT_EQ(rig.trafficModeLocked->activeSelf(), !c.trafficMode);
        EXPECT_EQ(rig.raceMode->activeSelf(), c.raceMode);
        EXPECT_EQ(rig.raceModeLocked->activeSelf(), !c.raceMode);
    }
}

TEST_F(MenuTest, ComingBackThroughNextOpensTheCareerListOnce) {
    // The flag is used up by the first load, which sets it back to 0. The second load runs on the
    // same store and therefore lands on the title.
    store->setInt("IsNext", 1);
    load();
    EXPECT_TRUE(rig.shown(1));
    EXPECT_FALSE(rig.shown(0));
    EXPECT_EQ(store->getInt("IsNext"), 0);
    load();
    EXPECT_TRUE(rig.shown(0));
    EXPECT_FALSE(rig.shown(1));
}

TEST_F(MenuTest, BackToTheGarageDependsOnTheFlow) {
    // Race flow: the mode selection and livery panels give way to the garage,
    // the rectangle is hidden.
    store->setInt("SelectedMode", 1);
    load();
    // The panels that must close are opened by hand, and ModifyCareer is switched off, so the
    // checks after the command can pass only if the command changed them.
    rig.panels[8]->setActive(true);
    rig.panels[10]->setActive(true);
    menu().ModifyCareer->setActive(false);
    menu().Mainmenubtn("Backgaragetolevel");
    EXPECT_FALSE(rig.shown(8));
    EXPECT_FALSE(rig.shown(10));
    EXPECT_TRUE(rig.shown(2));
    EXPECT_EQ(store->getInt("SelectedMode"), 1);
    EXPECT_TRUE(menu().ModifyCareer->activeSelf());
    EXPECT_TRUE(menu().passengertogaurage->activeSelf());
    EXPECT_EQ(adCalls(), 1);
    EXPECT_EQ(clicks(), 1);

    // Career flow: back from the level list, without any ad call.
    store->setInt("SelectedMode", 0);
    // Loading again also starts the ad count afresh, so the 0 below is not mixed with the call
    // made in the race flow.
    load();
    rig.panels[1]->setActive(true);
    menu().ModifyCareer->setActive(false);
    menu().Mainmenubtn("Backgaragetolevel");
    EXPECT_FALSE(rig.shown(1));
    EXPECT_TRUE(rig.shown(2));
    EXPECT_EQ(store->getInt("SelectedMode"), 0);
    EXPECT_TRUE(menu().ModifyCareer->activeSelf());
    EXPECT_TRUE(menu().passengertogaurage->activeSelf());
    EXPECT_EQ(adCalls(), 0);
}

// One menu command with the panels it must close and open, by index, and its side effects.
struct CommandCase {
    const char* command;
    std::vector<int> hidden, shown;
    int adCalls;
    int selectedMode;  // -1: not written
};

TEST_F(MenuTest, NavigationCommandsMoveBetweenPanels) {
    const CommandCase cases[] = {
        {"ModeSeletion", {0}, {8}, 1, -1},
        {"BackMenutoMode", {8}, {0}, 1, -1},
        {"Gotolevels", {8, 10}, {2}, 1, 0},
        {"TrainRaceGaurage", {8, 10}, {2}, 1, 1},
        {"TrafficManager", {8}, {7}, 1, -1},
        {"TrafficManagertoModeselection", {7}, {8}, 1, -1},
        {"Gargetomode", {2}, {8}, 1, -1},
        {"TrainRaceGleveltogaurage", {9}, {2}, 1, -1},
        {"TrainModify", {2}, {10}, 1, -1},
        {"GotoSettings", {0}, {5}, 0, -1},
        {"Gotomenufromsettings", {2, 5, 3}, {0}, 0, -1},
        {"Gotomenu", {2, 5, 3}, {0}, 1, -1},
        {"Quit", {0}, {3}, 0, -1},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        store = std::make_shared<ih::MemoryPrefs>();
        // 7 is a mode no command in the table writes, so finding it afterwards proves the key was
        // left alone. "Gotolevels" must replace it with 0 and "TrainRaceGaurage" with 1.
        store->setInt("SelectedMode", 7);
        load();
        // Each panel starts in the opposite of its expected state, so a command that does nothing
        // fails its row.
        for (int p : c.hidden) rig.panels[p]->setActive(true);
        for (int p : c.shown) rig.panels[p]->setActive(false);
        menu().Mainmenubtn(c.command);
        for (int p : c.hidden) EXPECT_FALSE(rig.shown(p)) << "panel " << p;
        for (int p : c.shown) EXPECT_TRUE(rig.shown(p)) << "panel " << p;
        EXPECT_EQ(adCalls(), c.adCalls);
        // One click sound for each command, whether or not it makes an ad call.
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(store->getInt("SelectedMode"), c.selectedMode < 0 ? 7 : c.selectedMode);
    }
}

TEST_F(MenuTest, UnknownCommandsDoNothingAtAll) {
    load();
    // Commands match exactly: a different first letter's case or a trailing space is enough to
    // make one unknown, and then not even the click sounds.
    for (const char* c : {"", "gotomenu", "Gotomenu ", "Nope"}) menu().Mainmenubtn(c);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(adCalls(), 0);
    EXPECT_TRUE(rig.shown(0));
}

TEST_F(MenuTest, StoreLinksAndQuit) {
    load();
    menu().Mainmenubtn("Rateus");
    EXPECT_EQ(device->lastUrl(), store::kGamePage);
    menu().Mainmenubtn("More");
    EXPECT_EQ(device->lastUrl(), store::kMakerPage);
    // There is no reload between the two commands, so both counts add up to 2.
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(device->urlsOpened(), 2);

    // Opening store pages must not ask to quit. The "Quit" command only opens panel 3, and it is
    // "YesQuit" that raises the request.
    EXPECT_FALSE(world().quitRequested());
    menu().Mainmenubtn("YesQuit");
    EXPECT_TRUE(world().quitRequested());
}

TEST_F(MenuTest, CargoLevelButtonCarriesItsNumberIntoTheCargoScene) {
    bool entered = false;
    store->setInt("currentlevel", 6);
    load();
    // A small builder takes the place of the real cargo scene and records through the captured
    // flag that it was run.
    world().scenes().addBuilder("Secondscene", [&](ih::World& w) {
        entered = true;
        w.createObject("Secondscene");
    });
    // Given a value of its own first, so the check below shows that the cargo button leaves the
    // traffic number untouched.
    MenuStatics::Levelnumberstraffic = 9;
    menu().levelunlock(5);
    menu().levelseleccargo(3);
    EXPECT_EQ(MenuStatics::Levelnumberspass, 3);
    EXPECT_EQ(MenuStatics::Levelnumbersunlock, 5);
    EXPECT_EQ(MenuStatics::Levelnumberstraffic, 9);
    // Unlike the traffic and race buttons, the cargo button hands its number over in the static
    // alone and keeps the stored level.
    EXPECT_EQ(store->getInt("currentlevel"), 6);
    EXPECT_EQ(store->getInt("Levek"), 1);
    EXPECT_TRUE(rig.shown(4));
    EXPECT_FALSE(menu().levelobj->activeSelf());
    EXPECT_TRUE(busy->spinning());
    EXPECT_EQ(adCalls(), 1);
    // The scene change happens in this frame, so the loading panel, the spinner and the hidden
    // level object are checked before it, while the menu is still there.
    frames(1);
    EXPECT_TRUE(entered);
    EXPECT_EQ(world().scenes().current(), "Secondscene");
}

// The cross-scene statics live in game/common and are still the menu type's
// statics on the console ("static Menu.Levelnumberspass").
TEST_F(MenuTest, StaticsAreTheMenusOnTheConsole) {
    load();
    const ih::TypeInfo* type = ih::Registry::find("Menu");
    ASSERT_NE(type, nullptr);
    // Pairs the name used on the console with the address of the variable it must reach.
    struct Case {
        const char* name;
        int* variable;
    };
    for (Case c : {Case{"Levelnumberspass", &MenuStatics::Levelnumberspass},
                   Case{"Levelnumbersunlock", &MenuStatics::Levelnumbersunlock},
                   Case{"Levelnumberstraffic", &MenuStatics::Levelnumberstraffic},
                   Case{"LevelnumbersRace", &MenuStatics::LevelnumbersRace},
                   Case{"Levelnumbertrafficunlock", &MenuStatics::Levelnumbertrafficunlock},
                   Case{"LevelnumberRaceunlock", &MenuStatics::LevelnumberRaceunlock}}) {
        SCOPED_TRACE(c.name);
        const ih::StaticFieldInfo* f = type->staticField(c.name);
        // Fatal, because the pointer is used on the next line.
        ASSERT_NE(f, nullptr);
        // Writes through the type's field and reads the variable, then the other way round. The
        // two numbers differ, so neither check can pass on a leftover value. The variable ends at
        // 0, since statics outlive the test.
        f->set(ih::Json(7));
        EXPECT_EQ(*c.variable, 7);
        *c.variable = 3;
        EXPECT_EQ(f->get(), ih::Json(3));
        *c.variable = 0;
    }
}

TEST_F(MenuTest, TrafficAndRaceButtonsStoreTheIndex) {
    load();
    // Traffic and race keep separate statics but share the one "currentlevel" key, so the later
    // press replaces the stored 4 with 2. The reload in between gives the second press a fresh
    // menu.
    menu().levelselectraffic(4);
    EXPECT_EQ(MenuStatics::Levelnumberstraffic, 4);
    EXPECT_EQ(store->getInt("currentlevel"), 4);
    load();
    menu().levelselectRace(2);
    EXPECT_EQ(MenuStatics::LevelnumbersRace, 2);
    EXPECT_EQ(store->getInt("currentlevel"), 2);
    EXPECT_TRUE(rig.shown(4));
}

// One switch method, the key it writes with the value expected there, and the mute state that must
// follow. A stored 1 means muted.
struct SwitchCase {
    const char* name;
    void (Menu::*press)();
    const char* key;
    int stored;
    bool music;  // false: the sound switch
    bool muted;
};

TEST_F(MenuTest, SoundAndMusicSwitchesHoldAcrossAReload) {
    const SwitchCase cases[] = {
        {"Soundoff", &Menu::Soundoff, "Soundonoff", 1, false, true},
        {"Soundon", &Menu::Soundon, "Soundonoff", 0, false, false},
        {"Musicoff", &Menu::Musicoff, "Musiconoff", 1, true, true},
        {"Musicon", &Menu::Musicon, "Musiconoff", 0, true, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<ih::MemoryPrefs>();
        // Starts from the opposite value, 1 - 1 = 0 for an off switch and 1 - 0 = 1 for an on
        // switch, so the press has something to change.
        store->setInt(c.key, 1 - c.stored);
        load();
        (menu().*c.press)();
        EXPECT_EQ(store->getInt(c.key), c.stored);
        // The second load builds the menu again, so the mute flag and the two icons checked below
        // come from the store and not from the press.
        load();
        const ih::AudioSource& source = c.music ? *menu().Musicaudio : *menu().Menuaudio;
        ih::SceneObject* on = c.music ? rig.musicOn : rig.soundOn;
        ih::SceneObject* off = c.music ? rig.musicOff : rig.soundOff;
        EXPECT_EQ(source.mute, c.muted);
        EXPECT_EQ(on->activeSelf(), !c.muted);
        EXPECT_EQ(off->activeSelf(), c.muted);
    }
}

TEST_F(MenuTest, AStoredSwitchValueOtherThanZeroOrOneLeavesTheScene) {
    store->setInt("Soundonoff", 2);
    store->setInt("Musiconoff", -1);
    // Builds the scene by hand in place of load(), because the mute flag and the icon must be set
    // before the first frame runs the menu's start.
    restart(store);
    rig = buildMenu(world());
    rig.menu->Menuaudio->mute = true;
    rig.soundOff->setActive(true);
    frames(1);
    EXPECT_TRUE(rig.menu->Menuaudio->mute);
    // Both icons stay on, a state neither valid value produces, which shows that the start touched
    // neither of them.
    EXPECT_TRUE(rig.soundOn->activeSelf());
    EXPECT_TRUE(rig.soundOff->activeSelf());
    EXPECT_FALSE(rig.menu->Musicaudio->mute);
}

TEST_F(MenuTest, QualityButtonsStoreApplyAndLightTheirMark) {
    struct Q {
        void (Menu::*press)(int);
        int level;
    };
    // The store is kept between rows, so each later row starts with the previous level restored
    // and must replace it: 3 begins with 1 stored, and 5 with 3.
    for (const Q& q :
         {Q{&Menu::Quailitylow, 1}, Q{&Menu::QuailityHigh, 3}, Q{&Menu::QuailityUltra, 5}}) {
        SCOPED_TRACE(q.level);
        load();
        (menu().*q.press)(q.level);
        EXPECT_EQ(store->getInt("QualitySetting"), q.level);
        EXPECT_EQ(device->qualityLevel(), q.level);
        for (int mark : {1, 3, 5})
            EXPECT_EQ(menu().Qaulityimages[mark]->activeSelf(), mark == q.level);
        // Once more from the store alone, to check that the level and its mark survive a restart.
        load();
        EXPECT_EQ(device->qualityLevel(), q.level);
        EXPECT_TRUE(menu().Qaulityimages[q.level]->activeSelf());
    }
}

TEST_F(MenuTest, AStoredQualityWithoutAMarkStillRestoresTheRest) {
    // 9 is above the highest level, so the device ends at its maximum. The stored number has no
    // mark to light, and that must not cut the restore short before the cash, the locks and the
    // title.
    store->setInt("QualitySetting", 9);
    store->setInt("Cashscore", 70);
    store->setInt("Unlocklevels", 2);
    load();
    EXPECT_EQ(device->qualityLevel(), ih::Device::kMaxQuality);
    EXPECT_EQ(rig.scores[6]->text, "70");
    EXPECT_EQ(opened(rig.career, rig.careerLocks), 2);
    EXPECT_TRUE(rig.shown(0));
}

TEST_F(MenuTest, PauseFreezesTimeAndResumeRestoresIt) {
    load();
    // Leaving the application stops game time at scale 0, and coming back sets it to 1.
    world().applicationPause(true);
    EXPECT_EQ(world().time().timeScale, 0.f);
    world().applicationPause(false);
    EXPECT_EQ(world().time().timeScale, 1.f);
}

}  // namespace
}  // namespace game::test
