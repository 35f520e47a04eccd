#pragma once
// The passenger scene's manager: sets up the chosen level and train when it is
// created, then owns the level flow — pause and fast-forward, the camera cycle,
// the hints, the end of boarding, completion with its reward and unlock rule,
// failure, and the exits. The commands, the pause hold and the one-time outcome
// come from SceneManager; this class adds the passenger steps. Buttons reach it
// through GameplayController (one text command each) and its public
// operations; the line's zones, the boarding sequence and the signals call the
// operations below.
//
// Level L comes from Menu.Levelnumberspass. Per-level arrays are indexed by
// L - 1; the record table `Levels` by L itself.

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/common/SceneManager.h"
#include "game/common/TrainModify.h"
#include "game/common/levelsData.h"

namespace game {

class GameManager : public SceneManager {
public:
    GameManager();

    // --- per level and per train ---------------------------------------------------
    /// Child L - 1 is the scenery root of level L.
    ih::Ref<ih::SceneObject> levels;
    /// Child L - 1 is the start marker of level L.
    ih::Ref<ih::SceneObject> Trainpos;
    /// Coin reward of level L at L - 1.
    ih::Array<int> levelwisescroe;
    /// Indexed by L; element 0 is never read.
    ih::Array<levelsData> Levels;
    ih::Array<ih::Ref<ih::SceneObject>> Thirdcollider;
    ih::Array<ih::Ref<ih::SceneObject>> Thirdpersoneyes;
    /// The root of each train, by "Trainnum".
    ih::Array<ih::Ref<ih::SceneObject>> trainsimplayer;
    ih::Array<ih::Ref<TrainModify>> EngineMat;
    ih::Array<ih::Ref<TrainModify>> BuggieMat1;
    ih::Array<ih::Ref<TrainModify>> BuggieMat2;
    ih::Array<ih::Ref<TrainModify>> BuggieMat3;
    ih::Array<ih::Ref<TrainModify>> BuggieMat4;

    // --- scene objects and widgets -------------------------------------------------
    // `gameplaypanel` (0 completion, 1 failure, 2 pause, 3 loading) and
    // `rateuspanel` are SceneManager's.
    /// Carries the smooth-follow camera and the orbit camera `Came`.
    ih::Ref<ih::SceneObject> cameraaon;
    ih::Ref<ih::SceneObject> inputtouchcampanel;
    ih::Ref<ih::SceneObject> Canvasnew;
    ih::Ref<ih::SceneObject> canvasb;
    ih::Ref<ih::SceneObject> traincame;
    ih::Ref<ih::SceneObject> Skipsbtn;
    ih::Ref<ih::SceneObject> fadeinfadeout;
    ih::Ref<ih::SceneObject> ticketrecevid;
    ih::Ref<ih::SceneObject> instructionpanel;
    ih::Ref<ih::SceneObject> instructionpanellevel;
    /// The instruction panel's text; set at start to the level's entry of
    /// `instructiontexts` (L - 1) when that entry is not empty.
    ih::Ref<ih::Label> instructiontext;
    ih::Array<std::string> instructiontexts;
    /// Speed hint.
    ih::Ref<ih::SceneObject> Tutpanel1;
    /// Brake hint; the zone `Barkeindicatore` shows it directly.
    ih::Ref<ih::SceneObject> Tutpanel2;
    /// Camera hint.
    ih::Ref<ih::SceneObject> Tutpanel4;
    ih::Ref<ih::SceneObject> lvlcmpEffect1;
    ih::Ref<ih::SceneObject> lvlcmpEffect2;
    ih::Ref<ih::SceneObject> TrafficManagerPlayNotification;
    /// Back to normal speed; shown while fast-forward is on.
    ih::Ref<ih::SceneObject> speed1xbtn;
    ih::Ref<ih::SceneObject> speed2xbtn;
    /// The HUD speed slider; 0 means the train is given no speed.
    ih::Ref<ih::Slider> Raceslide;
    ih::Ref<ih::Label> leveltext;
    ih::Ref<ih::Label> scoretext;
    ih::Ref<ih::Label> totalscore;
    /// The completion panel's reward line ("+500"), beside its coin icon.
    ih::Ref<ih::Label> rewardtext;
    ih::Ref<ih::AudioSource> levelfinishaudio;
    std::shared_ptr<ih::AudioClip> finish;
    ih::Ref<ih::AudioSource> Trainannouncementaudio;
    std::shared_ptr<ih::AudioClip> Trainannouncment;
    ih::Ref<ih::AudioSource> Musicaudio;

    /// The manager of the running passenger scene; set by each new manager and
    /// never cleared, so a user checks that it is still live.
    inline static ih::Ref<GameManager> instance;

    // --- public operations -----------------------------------------------------------
    // GameplayController ("Paused", "Resume", "Restart", "Home", "Next",
    // "Rateus", "Laternow") is SceneManager's.

    /// Completion effects now, `levelcomplete` 2 s later — for the first end
    /// of the level only: a second finish zone, or a finish after a crash,
    /// changes nothing.
    void lvlcomp();
    /// The completion panel, unlock, reward and rate prompt; once per scene,
    /// and never after a failure was decided.
    void levelcomplete();
    /// Failure: listener silent always; the failure panel 2.5 s later when this
    /// is the level's first end (not after a completion, not a second time).
    void levelFailed();
    void levelfaileddelay();
    /// A coin pickup: +100.
    void scorecollect();
    /// true: boarding finished; false: the failure camera.
    void canvasonoff(bool on);
    /// 1 when boarding ended by itself; any other value is the skip button.
    void skip(int a);
    void skipins();
    void skipins2();
    void cameraswitchnew();
    void increaseSpeedfunc();
    void decreaseSpeedfunc();
    void SliderSpeedbtnfunc();
    void indictorspeed(bool on);
    void indictorbrake(bool on);
    void indictorcamera();
    void TMfunc(int n);
    void TMplaybackbtn();
    void levelcomthird();
    void thirdcollideron();
    /// The ticket point: first goal, second goal, the walking character.
    void fadeinnfadeout(ih::SceneObject* first, ih::SceneObject* second,
                        ih::SceneObject* character);
    /// Back at the train.
    void fadeinnfadein(ih::SceneObject* second);
    /// The finish goal (not used beyond the call).
    void fadeinnfadeininn(ih::SceneObject* goal);
    void Fadepanalonoff();
    void Fadepanalonoffnew();
    void Tutof();

    // --- notices from the driving panel and the signals ------------------------------
    /// The brake button hides the brake hint, on press and on release.
    void brakeButtonUsed() override;
    /// A signal turned green: the speed hint.
    void signalTurnedGreen() override;

    int levelNumber() const { return levelselectionnumber; }

    static void reflect(ih::TypeBuilder<GameManager>& t);

protected:
    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;
    /// Back to fast-forward while the speed slider is above 0.
    void resumeTime() override;
    void nextLevel() override;

private:
    ih::Routine Thirdpersonoff(ih::Ref<ih::SceneObject> first, ih::Ref<ih::SceneObject> second,
                               ih::Ref<ih::SceneObject> character);
    ih::Routine Thirdpersonin(ih::Ref<ih::SceneObject> second);

    int levelselectionnumber = 0;
    int cameraswitch = 1;
    // The scene's state "iswin" is SceneManager::failureDecided (a failure has
    // begun: no finish completes the level), "isfail" is completionDecided (the
    // level is completed: no failure follows).
};

}  // namespace game
