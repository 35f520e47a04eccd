#include "game/passenger/GameManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/kits/WalkerCamera.h"
#include "engine/kits/WalkerInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "game/common/AdCalls.h"
#include "game/front/Menu.h"
#include "game/passenger/OrbitCamera.h"

#if __has_include("game/passenger/track/Trainmanagers.h")
#include "game/passenger/track/Trainmanagers.h"
#define IH_PASSENGER_HAS_TRAINMANAGERS 1
#endif
#if __has_include("game/passenger/track/CivilainMovement.h")
#include "game/passenger/track/CivilainMovement.h"
#define IH_PASSENGER_HAS_CIVILIANS 1
#endif

namespace game {

namespace {

// The scenes' build order: the main menu is 1, this scene 2.
constexpr int kMainMenuIndex = 1;
constexpr int kThisSceneIndex = 2;
constexpr const char* kStorePage = "https://ironhorse.example/store";

bool ratePromptAt(int completions) {
    switch (completions) {
        case 2: case 6: case 9: case 12: case 15: return true;
        default: return false;
    }
}

}  // namespace

void GameManager::reflect(ih::TypeBuilder<GameManager>& t) {
    t.field("levels", &GameManager::levels);
    t.field("Trainpos", &GameManager::Trainpos);
    t.field("levelwisescroe", &GameManager::levelwisescroe).minLength(1);
    t.field("Levels", &GameManager::Levels).minLength(2);
    t.field("Thirdcollider", &GameManager::Thirdcollider);
    t.field("Thirdpersoneyes", &GameManager::Thirdpersoneyes);
    t.field("trainsimplayer", &GameManager::trainsimplayer).minLength(1);
    t.field("EngineMat", &GameManager::EngineMat).parallelTo("trainsimplayer");
    t.field("BuggieMat1", &GameManager::BuggieMat1).parallelTo("trainsimplayer");
    t.field("BuggieMat2", &GameManager::BuggieMat2).parallelTo("trainsimplayer");
    t.field("BuggieMat3", &GameManager::BuggieMat3).parallelTo("trainsimplayer");
    t.field("BuggieMat4", &GameManager::BuggieMat4).parallelTo("trainsimplayer");
    t.field("gameplaypanel", &GameManager::gameplaypanel).minLength(4);
    t.field("cameraaon", &GameManager::cameraaon);
    t.field("inputtouchcampanel", &GameManager::inputtouchcampanel);
    t.field("Canvasnew", &GameManager::Canvasnew);
    t.field("canvasb", &GameManager::canvasb);
    t.field("traincame", &GameManager::traincame);
    t.field("Skipsbtn", &GameManager::Skipsbtn);
    t.field("fadeinfadeout", &GameManager::fadeinfadeout);
    t.field("ticketrecevid", &GameManager::ticketrecevid);
    t.field("instructionpanel", &GameManager::instructionpanel);
    t.field("instructionpanellevel", &GameManager::instructionpanellevel);
    t.field("Tutpanel1", &GameManager::Tutpanel1);
    t.field("Tutpanel2", &GameManager::Tutpanel2);
    t.field("Tutpanel4", &GameManager::Tutpanel4);
    t.field("lvlcmpEffect1", &GameManager::lvlcmpEffect1);
    t.field("lvlcmpEffect2", &GameManager::lvlcmpEffect2);
    t.field("rateuspanel", &GameManager::rateuspanel);
    t.field("TrafficManagerPlayNotification", &GameManager::TrafficManagerPlayNotification);
    t.field("speed1xbtn", &GameManager::speed1xbtn);
    t.field("speed2xbtn", &GameManager::speed2xbtn);
    t.field("Raceslide", &GameManager::Raceslide);
    t.field("leveltext", &GameManager::leveltext);
    t.field("scoretext", &GameManager::scoretext);
    t.field("totalscore", &GameManager::totalscore);
    t.field("levelfinishaudio", &GameManager::levelfinishaudio);
    t.field("finish", &GameManager::finish);
    t.field("Trainannouncementaudio", &GameManager::Trainannouncementaudio);
    t.field("Trainannouncment", &GameManager::Trainannouncment);
    t.field("Musicaudio", &GameManager::Musicaudio);
    t.state("levelselectionnumber", &GameManager::levelselectionnumber);
    t.state("cameraswitch", &GameManager::cameraswitch);
    t.state("IsAlreadyPaused", &GameManager::IsAlreadyPaused);
    t.state("iswin", &GameManager::iswin);
    t.state("isfail", &GameManager::isfail);

    t.method("GameplayController", &GameManager::GameplayController);
    t.method("lvlcomp", &GameManager::lvlcomp);
    t.method("levelcomplete", &GameManager::levelcomplete);
    t.method("levelFailed", &GameManager::levelFailed);
    t.method("levelfaileddelay", &GameManager::levelfaileddelay);
    t.method("scorecollect", &GameManager::scorecollect);
    t.method("canvasonoff", &GameManager::canvasonoff);
    t.method("skip", &GameManager::skip);
    t.method("skipins", &GameManager::skipins);
    t.method("skipins2", &GameManager::skipins2);
    t.method("cameraswitchnew", &GameManager::cameraswitchnew);
    t.method("increaseSpeedfunc", &GameManager::increaseSpeedfunc);
    t.method("decreaseSpeedfunc", &GameManager::decreaseSpeedfunc);
    t.method("SliderSpeedbtnfunc", &GameManager::SliderSpeedbtnfunc);
    t.method("indictorspeed", &GameManager::indictorspeed);
    t.method("indictorbrake", &GameManager::indictorbrake);
    t.method("indictorcamera", &GameManager::indictorcamera);
    t.method("TMfunc", &GameManager::TMfunc);
    t.method("TMplaybackbtn", &GameManager::TMplaybackbtn);
    t.method("levelcomthird", &GameManager::levelcomthird);
    t.method("thirdcollideron", &GameManager::thirdcollideron);
    t.method("fadeinnfadeininn", &GameManager::fadeinnfadeininn);
    t.method("Fadepanalonoff", &GameManager::Fadepanalonoff);
    t.method("Fadepanalonoffnew", &GameManager::Fadepanalonoffnew);
    t.method("Tutof", &GameManager::Tutof);
}

void GameManager::show(const ih::Ref<ih::SceneObject>& o, bool on) { o->setActive(on); }

void GameManager::setTimeScale(float scale) { world().time().timeScale = scale; }

void GameManager::addCoins(int amount, ih::Label* label) {
    ih::Prefs& prefs = world().prefs();
    prefs.setInt("Cashscore", prefs.getInt("Cashscore") + amount);
    if (label) label->setText(std::to_string(prefs.getInt("Cashscore")));
}

// --- set-up -----------------------------------------------------------------------------

void GameManager::onCreate() {
    instance = this;
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->stop();

    ih::Prefs& prefs = world().prefs();
    const int train = prefs.getInt("Trainnum");
    ih::SceneObject& trainRoot = *trainsimplayer[train];
    trainRoot.setActive(true);
    setTimeScale(1.f);
    if (!prefs.hasKey("Unlocklevels")) prefs.setInt("Unlocklevels", 1);
    ih::AudioListener::setVolume(1.f);
    scoretext->setText(std::to_string(prefs.getInt("Cashscore")));

    levelselectionnumber = Menu::Levelnumberspass;
    const int L = levelselectionnumber;
    levels->child(L - 1).setActive(true);

    ih::SceneObject& start = Trainpos->child(L - 1);
    trainRoot.setPosition(start.position());
    trainRoot.setRotation(start.rotation());

    const int livery = prefs.getInt("train" + std::to_string(train) + "texture");
    for (auto* parts : {&EngineMat, &BuggieMat1, &BuggieMat2, &BuggieMat3, &BuggieMat4})
        (*parts)[train]->setMat(livery);

    Menu::Levelnumbersunlock = Levels[L].nextLevelUnlock;
    leveltext->setText(std::to_string(Menu::Levelnumbersunlock));

    IsAlreadyPaused = false;
    Trainannouncementaudio->playOneShot(Trainannouncment, 0.6f);

    const int music = prefs.getInt("Musiconoff");
    if (music == 0 || music == 1) {
        Musicaudio->mute = music == 1;
        Trainannouncementaudio->mute = music == 1;
    }
}

void GameManager::onUpdate() {
    if (Raceslide->value > 1.f) show(Tutpanel1, false);
}

void GameManager::onLateUpdate() {
    if (IsAlreadyPaused) setTimeScale(0.f);
}

void GameManager::onDisable() {
    cancelInvoke("Fadepanalonoffnew");
    cancelInvoke("Fadepanalonoff");
    cancelInvoke("levelfaileddelay");
}

void GameManager::onApplicationPause(bool paused) {
    setTimeScale(paused || IsAlreadyPaused ? 0.f : 1.f);
}

// --- buttons --------------------------------------------------------------------------

void GameManager::GameplayController(const std::string& command) {
    ih::Prefs& prefs = world().prefs();
    auto startBusy = [this] {
        if (auto* busy = world().findService<ih::BusyIndicator>()) busy->start();
    };
    if (command == "Paused") {
        adcalls::showAdapbanner();
        adcalls::showRecBanner();
        setTimeScale(0.f);
        IsAlreadyPaused = true;
        prefs.setInt("pausecounter", prefs.getInt("pausecounter") + 1);
        ih::AudioListener::setVolume(0.f);
        show(gameplaypanel[2], true);
    } else if (command == "Resume") {
        adcalls::hideadapBanner();
        adcalls::hideRecBanner();
        if (Raceslide->value > 0.f) {
            setTimeScale(2.f);
            show(speed1xbtn, true);
            show(speed2xbtn, false);
        } else {
            setTimeScale(1.f);
        }
        show(gameplaypanel[2], false);
        ih::AudioListener::setVolume(1.f);
        IsAlreadyPaused = false;
    } else if (command == "Restart") {
        setTimeScale(1.f);
        adcalls::hideadapBanner();
        adcalls::hideRecBanner();
        startBusy();
        show(gameplaypanel[3], true);
        IsAlreadyPaused = false;
        ih::AudioListener::setVolume(1.f);
        world().loadScene(kThisSceneIndex);
    } else if (command == "Home") {
        startBusy();
        setTimeScale(1.f);
        show(gameplaypanel[3], true);
        prefs.setInt("IsNext", 0);
        IsAlreadyPaused = false;
        adcalls::hideadapBanner();
        adcalls::hideRecBanner();
        adcalls::showInterstitial();
        world().loadScene(kMainMenuIndex);
    } else if (command == "Next") {
        adcalls::hideadapBanner();
        adcalls::hideRecBanner();
        setTimeScale(1.f);
        adcalls::showInterstitial();
        startBusy();
        show(gameplaypanel[3], true);
        prefs.setInt("IsNext", 1);
        IsAlreadyPaused = false;
        const levelsData& entry = Levels[levelselectionnumber];
        Menu::Levelnumberspass = entry.levelno;
        world().loadScene(entry.Scenename);
    } else if (command == "Rateus") {
        prefs.setInt("oncetimeshow", 1);
        if (auto* device = world().findService<ih::Device>()) device->openUrl(kStorePage);
        show(rateuspanel, false);
    } else if (command == "Laternow") {
        show(rateuspanel, false);
    }
}

// --- completion and failure ---------------------------------------------------------------

void GameManager::lvlcomp() {
    show(lvlcmpEffect1, true);
    show(lvlcmpEffect2, true);
    levelfinishaudio->playOneShot(finish, 3.f);
    invoke("levelcomplete", 2.f);
}

void GameManager::levelcomplete() {
    ih::Prefs& prefs = world().prefs();
    if (prefs.getInt("Unlocklevels") == 2) show(TrafficManagerPlayNotification, true);
    show(gameplaypanel[0], true);
    adcalls::showRecBanner();
    adcalls::showAdapbanner();

    const int unlocked = prefs.getInt("Unlocklevels");
    if (Menu::Levelnumbersunlock == unlocked && unlocked < Levels.size() - 1)
        prefs.setInt("Unlocklevels", unlocked + 1);

    ih::AudioListener::setVolume(0.f);
    prefs.setInt("Tick" + std::to_string(Menu::Levelnumbersunlock), 1);

    const int completions = prefs.getInt("Rateus") + 1;
    prefs.setInt("Rateus", completions);
    if (ratePromptAt(completions)) {
        show(rateuspanel, true);
        adcalls::showAdapbanner();
        adcalls::showRecBanner();
    }

    addCoins(levelwisescroe[levelselectionnumber - 1], totalscore.get());
    setTimeScale(0.f);
}

void GameManager::levelFailed() {
    ih::AudioListener::setVolume(0.f);
    if (isfail) return;
    iswin = true;
    invoke("levelfaileddelay", 2.5f);
}

void GameManager::levelfaileddelay() {
    adcalls::showRecBanner();
    adcalls::showAdapbanner();
    setTimeScale(0.f);
    show(gameplaypanel[1], true);
}

void GameManager::scorecollect() { addCoins(100, scoretext.get()); }

// --- boarding ---------------------------------------------------------------------------

void GameManager::canvasonoff(bool on) {
    if (on) {
        show(Skipsbtn, false);
        skip(1);
        return;
    }
    cameraaon->getComponent<ih::SmoothFollowCamera>()->setEnabled(true);
    if (Came* orbit = cameraaon->getComponent<Came>()) orbit->setEnabled(false);
    show(inputtouchcampanel, false);
}

void GameManager::skip(int a) {
    Trainannouncementaudio->mute = true;
    show(Skipsbtn, false);
    show(Canvasnew, true);
#if IH_PASSENGER_HAS_CIVILIANS
    CivilainMovement::civiliancount = 0;
#endif
    if (a != 1) {
        for (ih::SceneObject* civilian : world().findAllWithTag("Civi")) destroy(*civilian);
#if IH_PASSENGER_HAS_TRAINMANAGERS
        if (auto* tm = world().findObjectOfType<Trainmanagers>()) tm->dooropenclose1(1);
#endif
    }
    if (Menu::Levelnumberspass == 1) indictorspeed(true);
    levels->child(levelselectionnumber - 1).setActive(true);
}

void GameManager::skipins() {
    show(instructionpanel, false);
    show(canvasb, true);
}

void GameManager::skipins2() { show(instructionpanellevel, false); }

// --- cameras and hints -------------------------------------------------------------------

void GameManager::cameraswitchnew() {
    auto& follow = *cameraaon->getComponent<ih::SmoothFollowCamera>();
    Came* orbit = cameraaon->getComponent<Came>();
#if IH_PASSENGER_HAS_TRAINMANAGERS
    Trainmanagers* tm = world().findObjectOfType<Trainmanagers>();
#endif
    if (cameraswitch == 1) {
        follow.setEnabled(false);
        if (orbit) orbit->setEnabled(true);
#if IH_PASSENGER_HAS_TRAINMANAGERS
        if (tm) tm->resetcame();
#endif
        show(inputtouchcampanel, true);
        cameraswitch = 2;
        ih::Prefs& prefs = world().prefs();
        if (prefs.getInt("Tut3") == 1) {
            show(Tutpanel4, true);
            prefs.setInt("Tut3", 0);
            invoke("Tutof", 2.f);
        }
    } else if (cameraswitch == 2) {
        cameraswitch = 0;
        follow.setEnabled(true);
        if (orbit) orbit->setEnabled(false);
        show(inputtouchcampanel, false);
        follow.setDistance(0.1f);
        follow.setHeight(0.f);
#if IH_PASSENGER_HAS_TRAINMANAGERS
        if (tm) tm->frontcam();
#endif
    } else if (cameraswitch == 0) {
        ih::logDebug("CAMERACHANGE");
        follow.setEnabled(true);
        if (orbit) orbit->setEnabled(false);
#if IH_PASSENGER_HAS_TRAINMANAGERS
        if (tm) tm->resetcame();
#endif
        show(inputtouchcampanel, false);
        follow.setDistance(15.f);
        follow.setHeight(5.f);
        cameraswitch = 1;
    }
}

void GameManager::increaseSpeedfunc() {
    if (!(Raceslide->value > 0.f)) return;
    setTimeScale(2.f);
    show(speed1xbtn, true);
    show(speed2xbtn, false);
}

void GameManager::decreaseSpeedfunc() {
    setTimeScale(1.f);
    show(speed1xbtn, false);
    show(speed2xbtn, true);
}

void GameManager::SliderSpeedbtnfunc() {
    if (Raceslide->value == 0.f) {
        setTimeScale(1.f);
        show(speed1xbtn, false);
    }
    show(speed2xbtn, true);
}

void GameManager::indictorspeed(bool on) { show(Tutpanel1, on); }

void GameManager::indictorbrake(bool on) { show(Tutpanel2, on); }

void GameManager::indictorcamera() {
    ih::Prefs& prefs = world().prefs();
    if (prefs.hasKey("Tut3")) return;
    show(Tutpanel4, true);
    prefs.setInt("Tut3", 1);
    invoke("Tutof", 2.f);
}

void GameManager::Tutof() { show(Tutpanel4, false); }

// --- traffic-manager notice ------------------------------------------------------------

void GameManager::TMfunc(int n) {
    show(TrafficManagerPlayNotification, false);
    show(gameplaypanel[3], true);
    Menu::Levelnumberstraffic = n;
    Musicaudio->mute = false;
    world().prefs().setInt("currentlevel", n);
    world().loadScene("Thirdscene");
    adcalls::hideadapBanner();
    adcalls::hideRecBanner();
}

void GameManager::TMplaybackbtn() { show(TrafficManagerPlayNotification, false); }

// --- the walking driver -------------------------------------------------------------------

void GameManager::levelcomthird() {
    show(fadeinfadeout, true);
    show(Canvasnew, false);
}

void GameManager::thirdcollideron() { show(Thirdcollider[levelselectionnumber - 1], true); }

void GameManager::fadeinnfadeout(ih::SceneObject* first, ih::SceneObject* second, ih::SceneObject* character) {
    show(fadeinfadeout, true);
    startRoutine(Thirdpersonoff(first, second, character), "Thirdpersonoff");
    ih::logDebug("Ho");
    invoke("Fadepanalonoff", 2.f);
}

ih::Routine GameManager::Thirdpersonoff(ih::Ref<ih::SceneObject> first, ih::Ref<ih::SceneObject> second,
                                        ih::Ref<ih::SceneObject> character) {
    show(ticketrecevid, true);
    co_await ih::waitSeconds(1.5f);
    ih::SceneObject& pose = *Thirdpersoneyes[levelselectionnumber - 1];
    character->setRotation(pose.rotation());
    character->setPosition(pose.position());
    if (auto* cam = world().findObjectOfType<ih::WalkerCamera>()) cam->reinit();
    show(ticketrecevid, false);
    show(first, false);
    show(second, true);
    if (auto* body = character->getComponent<ih::Rigidbody>()) {
        body->freeNone();
        body->freezeRotation();
    }
    if (auto* input = character->getComponent<ih::WalkerInput>()) input->setEnabled(true);
    if (auto* animator = character->getComponentInChildren<ih::Animator>(true)) animator->setEnabled(true);
}

void GameManager::fadeinnfadein(ih::SceneObject* second) {
    show(fadeinfadeout, true);
    startRoutine(Thirdpersonin(second), "Thirdpersonin");
    invoke("Fadepanalonoff", 1.f);
}

ih::Routine GameManager::Thirdpersonin(ih::Ref<ih::SceneObject> second) {
    co_await ih::waitSeconds(1.f);
    show(second, false);
    show(traincame, true);
    show(canvasb, false);
    show(Canvasnew, true);
}

void GameManager::fadeinnfadeininn(ih::SceneObject* /*goal*/) {
    show(fadeinfadeout, true);
    invoke("Fadepanalonoffnew", 2.f);
}

void GameManager::Fadepanalonoff() { show(fadeinfadeout, false); }

void GameManager::Fadepanalonoffnew() {
    show(fadeinfadeout, false);
    if (iswin) return;
    isfail = true;
    levelcomplete();
}

}  // namespace game
