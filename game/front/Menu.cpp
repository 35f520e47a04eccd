/*
 * Drives the menu scene. onStart rebuilds the screen from the prefs store; after that, buttons
 * call the methods registered in reflect, which swap entries of Menupanels and store the player's
 * choices. The garage shares previousnextcounter1, the train in view: browsing, buying, painting
 * and the camera all work on it. SelectedMode, stored on the way into the garage, later decides
 * where Usebtn leads. Chosen level numbers leave the scene through MenuStatics, the prefs store or
 * both.
 */
#include "game/front/Menu.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Prefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/render/Animator.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/common/AdCalls.h"
#include "game/common/MenuStatics.h"
#include "game/common/Progress.h"
#include "game/common/ProgressKeys.h"
#include "game/common/StorePages.h"
#include "game/common/TrainModify.h"

namespace game {

namespace {
// Trains are numbered 0 to 3. The count is also the minimum length of the tables indexed by train
// number, so a new train needs an entry in each of them.
constexpr int kTrains = 4;
constexpr int kLastTrain = kTrains - 1;
}  // namespace

void Menu::reflect(ih::TypeBuilder<Menu>& t) {
    // These six are statics of MenuStatics registered under Menu's name. Being static, they
    // outlive the menu scene and carry a level choice into the next one.
    t.staticField("Levelnumberspass", &MenuStatics::Levelnumberspass);
    t.staticField("Levelnumbersunlock", &MenuStatics::Levelnumbersunlock);
    t.staticField("Levelnumberstraffic", &MenuStatics::Levelnumberstraffic);
    t.staticField("LevelnumbersRace", &MenuStatics::LevelnumbersRace);
    t.staticField("Levelnumbertrafficunlock", &MenuStatics::Levelnumbertrafficunlock);
    t.staticField("LevelnumberRaceunlock", &MenuStatics::LevelnumberRaceunlock);

    // Panel 10 is the highest index the commands use.
    t.field("Menupanels", &Menu::Menupanels).minLength(11);
    t.field("Cameratrain", &Menu::Cameratrain).minLength(kTrains);
    t.field("Specifaction", &Menu::Specifaction).minLength(kTrains);
    t.field("Texturebtns", &Menu::Texturebtns).minLength(kTrains);
    t.field("Trainsprice", &Menu::Trainsprice).minLength(kTrains);
    t.state("previousnextcounter1", &Menu::previousnextcounter1);
    t.field("showcarprice", &Menu::showcarprice);
    t.field("priceimage", &Menu::priceimage);
    t.field("buybtn", &Menu::buybtn);
    t.field("Purchsedimage", &Menu::Purchsedimage);
    t.field("Soundbtnon", &Menu::Soundbtnon);
    t.field("Soundbtnoff", &Menu::Soundbtnoff);
    t.field("Musicbtnon", &Menu::Musicbtnon);
    t.field("Musicbtnoff", &Menu::Musicbtnoff);
    t.field("Menuaudio", &Menu::Menuaudio);
    t.field("Musicaudio", &Menu::Musicaudio);
    t.field("impact", &Menu::impact);
    // Indexed by quality level 0..5 (an absent "QualitySetting" lights entry 0).
    t.field("Qaulityimages", &Menu::Qaulityimages).minLength(6);
    t.field("Scores1", &Menu::Scores1);
    t.field("Scores2", &Menu::Scores2);
    t.field("Scores3", &Menu::Scores3);
    t.field("Scores4", &Menu::Scores4);
    t.field("Scores5", &Menu::Scores5);
    t.field("Scores6", &Menu::Scores6);
    t.field("Scores7", &Menu::Scores7);
    t.field("enoughcoinpanels", &Menu::enoughcoinpanels);
    t.field("Cameralerp", &Menu::Cameralerp);
    t.field("Unlocklevels", &Menu::Unlocklevels);
    // onStart checks its index against Unlocklevels only and then uses it on lockimage too, so the
    // two lists must match in length. The station and race pairs below follow the same rule.
    t.field("lockimage", &Menu::lockimage).parallelTo("Unlocklevels");
    // Has no length rule, because onStart runs over the list's own size and skips empty entries.
    t.field("tickimage", &Menu::tickimage);
    t.field("UnlockTrafficlevels", &Menu::UnlockTrafficlevels);
    t.field("lockimageStation", &Menu::lockimageStation).parallelTo("UnlockTrafficlevels");
    t.field("UnlockRacelevels", &Menu::UnlockRacelevels);
    t.field("lockimageRace", &Menu::lockimageRace).parallelTo("UnlockRacelevels");
    t.field("menuobj", &Menu::menuobj);
    t.field("levelobj", &Menu::levelobj);
    t.field("gargeobj", &Menu::gargeobj);
    t.field("RaceModegauragetolevelbtn", &Menu::RaceModegauragetolevelbtn);
    t.field("passengertogaurage", &Menu::passengertogaurage);
    t.field("ModifyCareer", &Menu::ModifyCareer);
    t.field("ModifyEngine", &Menu::ModifyEngine).minLength(kTrains);
    t.field("ModifyBuggie1", &Menu::ModifyBuggie1).minLength(kTrains);
    t.field("TrafficManagerbtn", &Menu::TrafficManagerbtn);
    t.field("TrafficManagerLockbtn", &Menu::TrafficManagerLockbtn);
    t.field("RaceModebtn", &Menu::RaceModebtn);
    t.field("RaceModeLockbtn", &Menu::RaceModeLockbtn);
    t.field("camAnim", &Menu::camAnim);

    t.method("Mainmenubtn", &Menu::Mainmenubtn);
    t.method("levelselecpassanger", &Menu::levelselecpassanger);
    t.method("levelseleccargo", &Menu::levelseleccargo);
    t.method("levelselectraffic", &Menu::levelselectraffic);
    t.method("levelselectRace", &Menu::levelselectRace);
    t.method("levelunlock", &Menu::levelunlock);
    t.method("levelunlockTraffic", &Menu::levelunlockTraffic);
    t.method("levelunlockRace", &Menu::levelunlockRace);
    t.method("SelectLevel", &Menu::SelectLevel);
    t.method("loadScene", &Menu::loadScene);
    t.method("Soundon", &Menu::Soundon);
    t.method("Soundoff", &Menu::Soundoff);
    t.method("Musicon", &Menu::Musicon);
    t.method("Musicoff", &Menu::Musicoff);
    t.method("Quailitylow", &Menu::Quailitylow);
    t.method("QuailityHigh", &Menu::QuailityHigh);
    t.method("QuailityUltra", &Menu::QuailityUltra);
    t.method("setCameraAnimation", &Menu::setCameraAnimation);
    t.method("prevcar", &Menu::prevcar);
    t.method("nextcar", &Menu::nextcar);
    t.method("buybtnshow", &Menu::buybtnshow);
    t.method("buycarbtn", &Menu::buycarbtn);
    t.method("Usebtn", &Menu::Usebtn);
    t.method("setTexture", &Menu::setTexture);
    t.method("Enoughpanelss", &Menu::Enoughpanelss);
    t.method("showInterstitial", &Menu::showInterstitial);
    t.method("hideRecBanner", &Menu::hideRecBanner);
}

// --- [SECTION] helpers -------------------------------------------------------------------

void Menu::click() { Menuaudio->playOneShot(impact, 0.7f); }

// Showing a panel hides no other, so each command must also hide the one it leaves. As the
// commands use them, 0 is the main menu, 1 the career levels, 2 the garage, 3 the quit question, 4
// the panel shown when a level is picked, 5 the settings, 7 the station levels, 8 the mode
// selection, 9 the race levels and 10 the train's modify panel.
void Menu::panel(int index, bool visible) { Menupanels[index]->setActive(visible); }

// The seven labels show one balance and do not follow the store by themselves, so this has to run
// after each change of Cashscore in the menu, as buycarbtn does.
void Menu::refreshScores() {
    const std::string coins = std::to_string(world().prefs().getInt(keys::Cashscore));
    for (const ih::Ref<ih::Label>* label :
         {&Scores1, &Scores2, &Scores3, &Scores4, &Scores5, &Scores6, &Scores7})
        (*label)->setText(coins);
}

void Menu::startBusy() {
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->start();
}

void Menu::stopBusy() {
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->stop();
}

// Only tells the device. Storing QualitySetting is left to the quality buttons, so onStart can
// apply the stored value without writing it back.
void Menu::setQuality(int level) { world().service<ih::Device>().setQualityLevel(level); }

void Menu::showInterstitial() { adcalls::showInterstitial(); }
void Menu::showRecBanner() { adcalls::showRecBannerMenu(); }
void Menu::hideRecBanner() { adcalls::hideRecBanner(); }

// --- [SECTION] start-up ------------------------------------------------------------------

void Menu::onStart() {
    ih::Prefs& prefs = world().prefs();
    showRecBanner();
    // A level can be left while its time scale is 0. The camera glide in onUpdate runs on game
    // time and would stand still if that 0 carried over.
    world().time().timeScale = 1.f;
    stopBusy();

    // Every menu load browses train 0 first, whatever "Trainnum" holds.
    previousnextcounter1 = 0;
    Specifaction[0]->setActive(true);
    Texturebtns[0]->setActive(true);

    // Pausing a level silences the listener, so the volume is set back here for a menu reached
    // from a pause panel.
    ih::AudioListener::setVolume(1.f);

    const int quality = prefs.getInt(keys::QualitySetting);
    setQuality(quality);
    // A level no button writes (a store edited by hand) must not cost the
    // player the rest of the start: coins, switches and open levels.
    if (Qaulityimages.inRange(quality)) Qaulityimages[quality]->setActive(true);
    else ih::logWarning("Menu: no quality mark for stored QualitySetting {}", quality);

    // Train 0 is free: marking it owned at each start makes buybtnshow find a 1 for it even in an
    // empty store.
    prefs.setInt(keys::Buycar(0), 1);
    refreshScores();

    // A stored value other than 0 or 1 leaves the switch as the scene has it.
    switch (prefs.getInt(keys::Soundonoff)) {
        // 0 means on, so a store without the key starts with sound. The music switch below uses
        // the same values.
        case 0:
            Menuaudio->mute = false;
            Soundbtnon->setActive(true);
            Soundbtnoff->setActive(false);
            break;
        case 1:
            Menuaudio->mute = true;
            Soundbtnon->setActive(false);
            Soundbtnoff->setActive(true);
            break;
        default: break;
    }
    switch (prefs.getInt(keys::Musiconoff)) {
        case 0:
            Musicaudio->mute = false;
            Musicbtnon->setActive(true);
            Musicbtnoff->setActive(false);
            break;
        case 1:
            Musicaudio->mute = true;
            Musicbtnon->setActive(false);
            Musicbtnoff->setActive(true);
            break;
        default: break;
    }

    // The career "Next" stores 1 and "Home" stores 0. A 1 opens the career levels instead of the
    // main menu, and is cleared at once so that it counts for one menu load only.
    if (prefs.getInt(keys::IsNext) == 1) {
        panel(1, true);
        prefs.setInt(keys::IsNext, 0);
    } else {
        panel(0, true);
    }

    const int careerOpen = prefs.getInt(keys::Unlocklevels);
    // Four open career levels also open the station mode: a stored 4 swaps the lock for the
    // button, a stored 3 leaves both as the scene has them.
    if (careerOpen >= 4) {
        TrafficManagerLockbtn->setActive(false);
        TrafficManagerbtn->setActive(true);
    }
    // A count: buttons 0 .. careerOpen-1. Locking is the scene's default.
    for (int k = 0; k < careerOpen && k < Unlocklevels.size(); ++k) {
        Unlocklevels[k]->interactable = true;
        lockimage[k]->setActive(false);
    }

    // Tick keys count from 1 and the list from 0, so tickimage[0] follows Tick(1). A stored value
    // other than 1 hides the tick.
    for (int k = 0; k < tickimage.size(); ++k)
        if (ih::SceneObject* tick = tickimage[k].get())
            tick->setActive(prefs.getInt(keys::Tick(k + 1)) == 1);

    // Unlike the career value, this is the highest open index. A stored 3 opens four station
    // buttons, 0 to 3, where the career's 3 opens three, and a stored 0 still opens button 0.
    const int trafficOpen = prefs.getInt(keys::UnlockTrafficlevels);
    // The race mode opens once station index 5 is reached, which is the sixth station level.
    if (trafficOpen >= 5) {
        RaceModebtn->setActive(true);
        RaceModeLockbtn->setActive(false);
    }
    // An index: buttons 0 .. trafficOpen. Stopping at the list's end keeps a
    // huge stored value from looping for nothing.
    for (int k = 0; k <= trafficOpen && k < UnlockTrafficlevels.size(); ++k) {
        UnlockTrafficlevels[k]->interactable = true;
        lockimageStation[k]->setActive(false);
        ih::logDebug("UnlockTrafficlevels = {}", trafficOpen);
    }
    // An index like the station's, so race button 0 is open from the first run.
    const int raceOpen = prefs.getInt(keys::UnlockRacelevels);
    for (int k = 0; k <= raceOpen && k < UnlockRacelevels.size(); ++k) {
        UnlockRacelevels[k]->interactable = true;
        lockimageRace[k]->setActive(false);
        ih::logDebug("LEVELUNLOCKRace ={}", raceOpen);
    }

    // setTexture stores only a number, so the material has to be put back on each menu load. A
    // number outside the material table is a fault in setMat; coming last, it cannot cost the
    // steps above.
    const int livery = prefs.getInt(keys::trainTexture(0));
    ModifyEngine[0]->setMat(livery);
    ModifyBuggie1[0]->setMat(livery);
}

// The menu has no pause panel of its own, so coming back sets the scale to 1 without checking any
// state.
void Menu::onApplicationPause(bool paused) { world().time().timeScale = paused ? 0.f : 1.f; }

// buycarbtn schedules this call 3 seconds ahead; without the cancel it could still be pending when
// the menu is disabled.
void Menu::onDisable() { cancelInvoke("Enoughpanelss"); }

// --- [SECTION] navigation ----------------------------------------------------------------

void Menu::Mainmenubtn(const std::string& Buttonlabel) {
    ih::Prefs& prefs = world().prefs();
    const std::string& c = Buttonlabel;
    // The text must match a branch exactly, odd spellings included. An unknown text runs no
    // branch, so there is not even a click sound.
    if (c == "ModeSeletion") {
        click();
        panel(0, false);
        panel(8, true);
        hideRecBanner();
    } else if (c == "BackMenutoMode") {
        click();
        panel(8, false);
        panel(0, true);
        showRecBanner();
    } else if (c == "Gotolevels") {
        click();
        hideRecBanner();
        panel(8, false);
        panel(10, false);
        panel(2, true);
        // Both modes use garage panel 2, and only this value tells them apart afterwards: 0 sends
        // Usebtn on to the career levels in panel 1, while the 1 stored by "TrainRaceGaurage"
        // sends it to the race levels in panel 9.
        prefs.setInt(keys::SelectedMode, 0);
        RaceModegauragetolevelbtn->setActive(false);
        passengertogaurage->setActive(true);
        prefs.setInt(keys::Menu, 1);
        menuobj->setActive(false);
    } else if (c == "TrainRaceGaurage") {
        click();
        panel(8, false);
        panel(10, false);
        panel(2, true);
        prefs.setInt(keys::SelectedMode, 1);
        passengertogaurage->setActive(true);
        hideRecBanner();
    } else if (c == "TrafficManager") {
        click();
        panel(8, false);
        panel(7, true);
        hideRecBanner();
    } else if (c == "TrafficManagertoModeselection") {
        click();
        panel(7, false);
        panel(8, true);
        hideRecBanner();
    } else if (c == "Gargetomode") {
        click();
        panel(2, false);
        panel(8, true);
        hideRecBanner();
    } else if (c == "TrainRaceGleveltogaurage") {
        click();
        panel(9, false);
        panel(2, true);
        passengertogaurage->setActive(true);
        hideRecBanner();
    } else if (c == "TrainModify") {
        click();
        panel(2, false);
        panel(10, true);
        hideRecBanner();
    } else if (c == "Backgaragetolevel") {
        click();
        // Both branches lead back from panel 10 to the garage in panel 2. The first stores 1
        // again, so a nonzero value ends up as 1.
        if (prefs.getInt(keys::SelectedMode) != 0) {
            panel(8, false);
            panel(10, false);
            panel(2, true);
            prefs.setInt(keys::SelectedMode, 1);
            passengertogaurage->setActive(true);
            ModifyCareer->setActive(true);
            hideRecBanner();
        } else {
            panel(1, false);
            panel(10, false);
            panel(2, true);
            ModifyCareer->setActive(true);
            passengertogaurage->setActive(true);
        }
    } else if (c == "GotoSettings") {
        click();
        panel(0, false);
        panel(5, true);
    } else if (c == "Gotomenufromsettings" || c == "Gotomenu") {
        click();
        // The text does not say which panel was open, so all three are hidden; hiding one that is
        // already hidden changes nothing.
        panel(2, false);
        panel(5, false);
        panel(3, false);
        panel(0, true);
        // "GotoSettings" leaves the banner up, so the way back from the settings does not ask for
        // it again.
        if (c == "Gotomenu") showRecBanner();
    } else if (c == "Quit") {
        click();
        panel(0, false);
        panel(3, true);
    } else if (c == "YesQuit") {
        click();
        ih::Device& device = world().service<ih::Device>();
        // The platform's own exit on Android; elsewhere the engine ends the run.
        // Both go through the quit path so the store is written first.
        if (device.platform() == ih::Platform::Android) device.quit();
        else world().quit();
    } else if (c == "Rateus") {
        world().service<ih::Device>().openUrl(std::string(store::kGamePage));
        click();
    } else if (c == "More") {
        world().service<ih::Device>().openUrl(std::string(store::kMakerPage));
        click();
    }
}

// --- [SECTION] level selection -----------------------------------------------------------

void Menu::levelselecpassanger(int levelnums) {
    click();
    // The career scene reads its level from this static, so it has to be set before the scene
    // starts.
    MenuStatics::Levelnumberspass = levelnums;
    panel(2, false);
    panel(4, true);
    showInterstitial();
    // The lines after this still use the menu's objects, so they count on loadScene returning
    // while this scene is in place.
    world().loadScene("SampleScene");
    startBusy();
    world().prefs().setInt(keys::Levek, 1);
    levelobj->setActive(false);
}

// The same steps and the same static as for the passenger career; only the scene name separates
// the two.
void Menu::levelseleccargo(int levelnums) {
    click();
    MenuStatics::Levelnumberspass = levelnums;
    panel(2, false);
    panel(4, true);
    showInterstitial();
    world().loadScene("Secondscene");
    startBusy();
    world().prefs().setInt(keys::Levek, 1);
    levelobj->setActive(false);
}

void Menu::levelselectraffic(int levelnums) {
    click();
    MenuStatics::Levelnumberstraffic = levelnums;
    panel(7, false);
    panel(4, true);
    startBusy();
    // The station scene reads its level from this key, so it is written before the load is
    // requested.
    world().prefs().setInt(keys::currentlevel, levelnums);
    levelobj->setActive(false);
    showInterstitial();
    world().loadScene("Thirdscene");
}

void Menu::levelselectRace(int levelnums) {
    click();
    MenuStatics::LevelnumbersRace = levelnums;
    panel(9, false);
    panel(4, true);
    startBusy();
    // Race and station share this key, so picking a level in one mode replaces the number the
    // other had stored.
    world().prefs().setInt(keys::currentlevel, levelnums);
    levelobj->setActive(false);
    showInterstitial();
    world().loadScene("TrainRacescene");
}

// Stores the level and shows panel 4 but loads nothing itself; a separate call, such as loadScene,
// has to start the scene.
void Menu::SelectLevel(int no) {
    click();
    panel(2, false);
    panel(4, true);
    levelobj->setActive(false);
    world().prefs().setInt(keys::currentlevel, no);
}

// These three only note a number for later. On completion, a career level hands Levelnumbersunlock
// to the unlock rule, so it has to be set before the level starts.
void Menu::levelunlock(int levelnums) { MenuStatics::Levelnumbersunlock = levelnums; }
void Menu::levelunlockTraffic(int levelnums) { MenuStatics::Levelnumbertrafficunlock = levelnums; }
void Menu::levelunlockRace(int levelnums) { MenuStatics::LevelnumberRaceunlock = levelnums; }

// Sets no level and swaps no panel, so whatever the target scene reads must be stored beforehand.
void Menu::loadScene(const std::string& name) {
    startBusy();
    world().loadScene(name);
}

// --- [SECTION] settings ------------------------------------------------------------------

void Menu::Soundon() {
    world().prefs().setInt(keys::Soundonoff, 0);
    // The click plays through Menuaudio too, so unmuting first makes it audible here, while
    // Soundoff mutes first and its click stays silent.
    Menuaudio->mute = false;
    click();
    Soundbtnon->setActive(true);
    Soundbtnoff->setActive(false);
}

void Menu::Soundoff() {
    world().prefs().setInt(keys::Soundonoff, 1);
    Menuaudio->mute = true;
    click();
    Soundbtnon->setActive(false);
    Soundbtnoff->setActive(true);
}

void Menu::Musicon() {
    world().prefs().setInt(keys::Musiconoff, 0);
    click();
    Musicbtnon->setActive(true);
    Musicbtnoff->setActive(false);
    Musicaudio->mute = false;
}

void Menu::Musicoff() {
    world().prefs().setInt(keys::Musiconoff, 1);
    // Music has its own source, so muting it leaves the click below audible.
    Musicaudio->mute = true;
    Musicbtnon->setActive(false);
    Musicbtnoff->setActive(true);
    click();
}

// The value comes from the button's binding while the mark lit here is fixed at entry 1. On the
// next load onStart lights the entry equal to the stored value, so the binding must pass 1 for the
// two to agree.
void Menu::Quailitylow(int qaval) {
    world().prefs().setInt(keys::QualitySetting, qaval);
    setQuality(qaval);
    click();
    Qaulityimages[1]->setActive(true);
    Qaulityimages[3]->setActive(false);
    Qaulityimages[5]->setActive(false);
}

// The same agreement between binding and mark, with the value 3.
void Menu::QuailityHigh(int qaval) {
    setQuality(qaval);
    world().prefs().setInt(keys::QualitySetting, qaval);
    click();
    Qaulityimages[3]->setActive(true);
    Qaulityimages[1]->setActive(false);
    Qaulityimages[5]->setActive(false);
}

// The same agreement again, with the value 5.
void Menu::QuailityUltra(int qaval) {
    setQuality(qaval);
    world().prefs().setInt(keys::QualitySetting, qaval);
    click();
    Qaulityimages[5]->setActive(true);
    Qaulityimages[1]->setActive(false);
    Qaulityimages[3]->setActive(false);
}

void Menu::setCameraAnimation(bool rotate) { camAnim->setBool("rotate", rotate); }

// --- [SECTION] garage --------------------------------------------------------------------

void Menu::showTrain(int previous) {
    // The caller has already moved the counter, so this is the new train and the parameter is the
    // one to hide. Both must lie in 0 to 3, as they index the train tables directly.
    const int t = previousnextcounter1;
    Specifaction[previous]->setActive(false);
    Texturebtns[previous]->setActive(false);
    Specifaction[t]->setActive(true);
    Texturebtns[t]->setActive(true);
    showcarprice->setText(std::to_string(Trainsprice[t]));
    buybtnshow();
}

void Menu::prevcar() {
    if (previousnextcounter1 > 0) {
        --previousnextcounter1;
        click();
    }
    // At train 0 this hides entry 1, which is already hidden: a plain redraw.
    showTrain(previousnextcounter1 + 1);
}

void Menu::nextcar() {
    // kLastTrain - 1 is 2, so train 2 still advances to 3. At train 3 nothing moves or clicks, and
    // the call below hides entry 2, which is already hidden, and redraws train 3.
    if (previousnextcounter1 <= kLastTrain - 1) {
        ++previousnextcounter1;
        click();
    }
    showTrain(previousnextcounter1 - 1);
}

void Menu::buybtnshow() {
    // Only a stored 1 counts as owned. The price and buy button show for a train still to be
    // bought, the purchased mark and the modify button for an owned one, so exactly one pair is
    // visible.
    const bool owned = world().prefs().getInt(keys::Buycar(previousnextcounter1)) == 1;
    priceimage->setActive(!owned);
    buybtn->setActive(!owned);
    Purchsedimage->setActive(owned);
    ModifyCareer->setActive(owned);
}

void Menu::buycarbtn() {
    ih::Prefs& prefs = world().prefs();
    click();
    const int price = Trainsprice[previousnextcounter1];
    // A balance equal to the price is enough: 500 coins buy a train at 500 and leave 0, while 499
    // open the notice. This method does not check ownership itself and counts on buybtn being
    // hidden for an owned train.
    if (prefs.getInt(keys::Cashscore) < price) {
        enoughcoinpanels->setActive(true);
        // Scheduled by name, so this text has to stay the same in reflect and in onDisable's
        // cancel.
        invoke("Enoughpanelss", 3.f);
        ModifyCareer->setActive(false);
        return;
    }
    // The negative amount takes the price off Cashscore. The labels are refreshed only at the end,
    // after the new balance is stored.
    progress::addCoins(prefs, -price);
    prefs.setInt(keys::Buycar(previousnextcounter1), 1);
    buybtn->setActive(false);
    priceimage->setActive(false);
    ModifyCareer->setActive(true);
    Purchsedimage->setActive(true);
    refreshScores();
}

void Menu::Enoughpanelss() { enoughcoinpanels->setActive(false); }

void Menu::Usebtn() {
    ih::Prefs& prefs = world().prefs();
    // Browsing moves only the counter. Trainnum is written here, in both branches, so a train that
    // was merely looked at does not replace the chosen one.
    if (prefs.getInt(keys::SelectedMode) != 0) {
        prefs.setInt(keys::Trainnum, previousnextcounter1);
        panel(8, false);
        panel(9, true);
        click();
        hideRecBanner();
    } else {
        click();
        prefs.setInt(keys::Trainnum, previousnextcounter1);
        panel(2, false);
        panel(1, true);
        prefs.setInt(keys::Garge, 1);
        gargeobj->setActive(false);
    }
}

void Menu::setTexture(int no) {
    // The key belongs to the train in view, so each train keeps its own livery. One number indexes
    // the material tables of both parts, which therefore need matching entries.
    world().prefs().setInt(keys::trainTexture(previousnextcounter1), no);
    ModifyEngine[previousnextcounter1]->setMat(no);
    ModifyBuggie1[previousnextcounter1]->setMat(no);
}

void Menu::onUpdate() {
    ih::SceneObject& rig = *Cameralerp;
    // The target is looked up anew each frame, so changing trains in the middle of a glide simply
    // turns the rig towards the new view.
    const ih::SceneObject& view = *Cameratrain[previousnextcounter1];
    // The fraction 2 x frame time of the remaining way, all of it from half a
    // second on: the rig slows down as it arrives and never overshoots.
    const float t = std::clamp(2.f * world().time().deltaTime, 0.f, 1.f);
    // At a frame time of 0.02 s the fraction is 0.04: a rig 10 units away moves 0.4, then 0.384 of
    // the remaining 9.6. The rotation uses the same fraction, so turning and moving settle
    // together.
    rig.setPosition(glm::mix(rig.position(), view.position(), t));
    rig.setRotation(glm::slerp(rig.rotation(), view.rotation(), t));
}

}  // namespace game
