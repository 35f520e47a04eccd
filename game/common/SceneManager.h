#pragma once
// The level flow every gameplay scene shares. Each play mode has one scene
// manager — passenger GameManager, cargo Gamemanagers, station
// GamemanagerStation, race GamemanagerRace — and each derives from
// SceneManager, which owns:
//
//  - the button commands of `GameplayController`: "Paused", "Resume",
//    "Restart", "Home", "Next", "Rateus", "Laternow" (any other text does
//    nothing unless the mode takes it, see modeCommand);
//  - time while paused: after every frame the time scale is forced back to 0
//    while `IsAlreadyPaused` is set, and the application pause rule (pausing,
//    or coming back while paused, gives 0; coming back otherwise gives 1);
//  - the level's outcome, decided once: the first report of an end (completion
//    or failure) wins, later reports of either kind are ignored, and what
//    follows the outcome (panel, reward, unlock, effects) runs once;
//  - the shared steps of a completion: coins (read-add-write, then the balance
//    label), the completion count with the rate prompt, the busy indicator.
//
// What differs between the modes is data (FlowRules, below) or a small hook.
//
// Writing a mode manager on it:
//
//     class Gamemanagers : public SceneManager {
//     public:
//         Gamemanagers() : SceneManager(kCargoFlow) {}
//         static void reflect(ih::TypeBuilder<Gamemanagers>& t);  // in the .cpp:
//             // reflectSceneManager(t);      // gameplaypanel, rateuspanel, the
//             // t.field(...);                // dispatcher, IsAlreadyPaused
//         void lvlcomp() { endLevel(Outcome::Completed); }      // after 1 s
//         void levelcomplete() {
//             if (!settle(Outcome::Completed)) return;          // once, and never
//             ...panel, notices...                              // after a failure
//             progress::raiseCareerUnlock(world().prefs(), MenuStatics::Levelnumbersunlock, 15);
//             addCoins(levelwisescroe[L - 1], nullptr);
//             countCompletion();                                // rate prompt
//             setTimeScale(0.f);
//         }
//         void levelFailed() { ih::AudioListener::setVolume(0.f); endLevel(Outcome::Failed); }
//         void levelfaileddelay() { if (!settle(Outcome::Failed)) return; ... }
//     protected:
//         bool modeCommand(const std::string& c) override;     // "Pausedcar", ...
//         void resumeTime() override;                          // the slider rule
//         void nextLevel() override { nextCareerLevel(Levels[L]); }
//     };
//
// The per-mode data the scenes' behaviour asks for:
//
//   mode       build index  completion delay         failure delay  rate prompt
//   passenger  2            2 s (lvlcomp)            2.5 s          completions 2 6 9 12 15
//   cargo      3            1 s (lvlcomp)            2.5 s          completions 2 6 9 12 15 18 20
//   station    4            2 s (lvlcomp; the last   1.5 s          level index 4 9 11
//                           train's arrival invokes
//                           lvlcomp 2 s before)
//   race       5            1 s (lvlcomp)            2 s            level index 2 6 9
//
// Left to each mode, in its own levelcomplete / levelfaileddelay: the panels
// and banners it shows, its unlock rule (progress::raiseCareerUnlock with the
// passenger table's entries − 1 or cargo's 15; progress::raiseIndexedUnlock for
// station and race), the reward (per level, or 500), the time scale after
// completion (station 1, the others 0) and whether a failure stops time
// (passenger only). The career scenes read their level from
// MenuStatics::Levelnumberspass, the station and race scenes from the stored
// keys::currentlevel. Cargo's, station's and race's "Pausedcar"/"Resumecar"
// are pause()/resume() with their `pausedpanel` and their own PauseStyle.

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "game/common/Progress.h"
#include "game/common/levelsData.h"

namespace ih {
class AudioSource;
class Label;
}  // namespace ih

namespace game {

/// The main menu's build index: "Home" loads it from every gameplay scene.
inline constexpr int kMainMenuBuildIndex = 1;

/// How the level being played ended.
enum class Outcome { Open, Completed, Failed };

/// What differs between the modes' flows; each manager passes its own.
struct FlowRules {
    /// This scene's build index: "Restart" reloads it, and so does
    /// nextLevelIndex() (station and race "Next").
    int sceneBuildIndex = 0;
    /// Seconds of game time from endLevel(Completed) to the delayed call "levelcomplete".
    float completionDelay = 0.f;
    /// Seconds of game time from endLevel(Failed) to the delayed call "levelfaileddelay".
    float failureDelay = 0.f;
    /// When countCompletion() shows `rateuspanel`.
    progress::RatePromptRule ratePrompt;
};

class SceneManager : public ih::Component {
public:
    /// 0 completion, 1 failure, 2 pause, 3 loading (shown before every scene load).
    ih::Array<ih::Ref<ih::SceneObject>> gameplaypanel;
    /// The rate prompt, closed by "Rateus" and "Laternow".
    ih::Ref<ih::SceneObject> rateuspanel;

    /// The button commands. The mode's modeCommand sees the text first; then
    /// the seven shared commands; any other text does nothing.
    void GameplayController(const std::string& command);

    // --- [SECTION] notices from the track's shared components --------------------------
    // The driving panel (DemoUI_v3.Scriptacs1/2/3) and the line signal
    // Trainsignal (Scriptacs12/22/33) hold ih::Ref<SceneManager>: they know no
    // mode. A mode overrides the notices it answers; the others do nothing.

    /// The driving panel's brake button was pressed or released.
    virtual void brakeButtonUsed() {}
    /// The driving panel switched to reverse at a standstill, after turning the
    /// cab camera.
    virtual void reverseSelected() {}
    /// A line signal that names this manager turned green.
    virtual void signalTurnedGreen() {}

    // --- [SECTION] state ---------------------------------------------------------------

    Outcome outcome() const;
    /// True while a pause panel is open.
    bool paused() const { return IsAlreadyPaused; }
    const FlowRules& rules() const { return rules_; }
    /// True while `panel` is shown in turn or waits for its turn (openInTurn).
    bool inTurn(const ih::Ref<ih::SceneObject>& panel) const;

protected:
    explicit SceneManager(FlowRules rules) : rules_(std::move(rules)) {}

    /// The shared part of a mode's registration: `gameplaypanel` (4 entries),
    /// `rateuspanel`, the state `IsAlreadyPaused` and the method GameplayController.
    template <class T>
    static void reflectSceneManager(ih::TypeBuilder<T>& t) {
        t.field("gameplaypanel", &T::gameplaypanel).minLength(4);
        t.field("rateuspanel", &T::rateuspanel);
        t.state("IsAlreadyPaused", &T::IsAlreadyPaused);
        t.method("GameplayController", &T::GameplayController);
    }

    // --- [SECTION] hooks ---------------------------------------------------------------

    /// A mode's own commands, or its own version of a shared one. Return true
    /// when the text was handled; the shared commands then do not run.
    virtual bool modeCommand(const std::string& /*command*/) { return false; }
    /// The time scale a resume returns to: 1 here; the career scenes return to
    /// fast-forward while their speed slider is up, the station scene while its
    /// toggle is on.
    virtual void resumeTime();
    /// "Next": nextCareerLevel(Levels[L]) in the career scenes, nextLevelIndex()
    /// in the station and race scenes.
    virtual void nextLevel() = 0;
    /// The mode's own after-frame work; runs before the pause hold below.
    virtual void afterFrame() {}
    /// True while the mode's own state keeps game time at 0 (a start prompt, a
    /// finished race's panel): the pause hold and the application's return
    /// keep it there as they do the pause panel.
    virtual bool holdsTime() const { return false; }

    /// At the first frame: the stored graphics quality goes to the device, so
    /// a level started directly (not through the menu) draws at the player's
    /// choice. A mode that overrides onStart calls this one first.
    void onStart() override;
    /// After every frame: afterFrame(), then time held at 0 while paused.
    void onLateUpdate() final;
    void onApplicationPause(bool paused) final;

    // --- [SECTION] commands, as steps a mode can reuse -----------------------------------

    struct PauseStyle {
        /// Show the adaptive and the rectangular banner.
        bool banners = true;
        /// Count the pause in "pausecounter".
        bool counted = true;
    };
    /// "Paused": banners; time scale 0; IsAlreadyPaused; "pausecounter" + 1;
    /// listener silent; `panel` shown.
    void pause(const ih::Ref<ih::SceneObject>& panel, PauseStyle style);
    /// "Resume": banners hidden; resumeTime(); `panel` hidden; listener back;
    /// IsAlreadyPaused cleared.
    void resume(const ih::Ref<ih::SceneObject>& panel, bool banners = true);
    /// "Restart": this scene again (rules().sceneBuildIndex), from time scale 1.
    void restart();
    /// "Home": "IsNext" := 0, an interstitial, the main menu.
    void home();
    /// The career "Next": "IsNext" := 1, an interstitial, Menu.Levelnumberspass
    /// := entry.levelno, the scene entry.Scenename.
    void nextCareerLevel(const levelsData& entry);
    /// The station and race "Next": "currentlevel" + 1, an interstitial, this
    /// scene again. Starts no busy indicator and leaves "IsNext" alone.
    void nextLevelIndex();
    /// "Rateus": "oncetimeshow" := 1, the game's store page, prompt closed.
    void rateUs();
    /// "Laternow": prompt closed.
    void later();

    // --- [SECTION] the outcome, decided once ------------------------------------------

    /// The first report of an end decides the level and returns true; every
    /// later report, of either kind, returns false and must change nothing.
    bool decide(Outcome o);
    /// decide(o), and for the deciding report the delayed call that follows:
    /// "levelcomplete" after rules().completionDelay or "levelfaileddelay" after
    /// rules().failureDelay. Returns what decide returned, so the caller plays
    /// its effects only once. The call is scheduled on the manager by name; the
    /// mode's onDisable chooses which of its delayed calls a scene exit cancels.
    bool endLevel(Outcome o);
    /// At the head of what follows an outcome (levelcomplete, levelfaileddelay,
    /// a panel shown at once): true exactly once, when `o` is the level's
    /// outcome — deciding it if the level is still open. False when the other
    /// outcome was decided or `o` has already run.
    bool settle(Outcome o);

    // --- [SECTION] completion steps -------------------------------------------------

    /// Coins: read-add-write on "Cashscore", then `balance` shows the new value
    /// (nullptr: no label is refreshed). Returns the new balance.
    int addCoins(int amount, ih::Label* balance);
    /// One more completion in "Rateus"; shows `rateuspanel` when the mode's
    /// rule is due (`levelIndex` is "currentlevel" for the modes that count by
    /// level). Returns whether the prompt was shown.
    bool countCompletion(int levelIndex = 0);

    // --- [SECTION] panels in turn ------------------------------------------------------
    // After an outcome the player sees one panel at a time: the base panel (the
    // completion panel) first, then each prompt in the order it was opened (the
    // rate prompt, then a mode's notice), the first `kTurnDelay` seconds of real
    // time after the base came up, each later one once the one before was
    // answered (hidden). A prompt lies over the base (later in the canvas, drawn
    // opaque), so the base is there again when the last prompt closes. Without
    // a base every prompt shows at once, as before.

    /// Seconds of real time a panel stays alone before the next one comes up.
    static constexpr float kTurnDelay = 1.5f;
    /// Shows `panel` now as the base the prompts come back to.
    void openBase(const ih::Ref<ih::SceneObject>& panel);
    /// Shows `prompt` now, or in its turn while a base is open.
    void openInTurn(const ih::Ref<ih::SceneObject>& prompt);

    // --- [SECTION] small shared pieces ------------------------------------------------

    void setTimeScale(float scale);
    void startBusy();
    void stopBusy();
    /// At scene start: "Musiconoff" 0 unmutes the sources, 1 mutes them, any
    /// other value leaves them as the scene has them.
    void applyMusicSetting(std::initializer_list<const ih::Ref<ih::AudioSource>*> sources);
    static void show(const ih::Ref<ih::SceneObject>& o, bool on) { o->setActive(on); }

    /// The HUD's fast-forward pair of the driving scenes: `normal` is the "1x"
    /// button shown while fast-forward is on, `fast` the "2x" button. The
    /// managers' increaseSpeedfunc, decreaseSpeedfunc and SliderSpeedbtnfunc.
    struct FastForward {
        const ih::Ref<ih::Slider>& slider;
        const ih::Ref<ih::SceneObject>& normal;
        const ih::Ref<ih::SceneObject>& fast;
    };
    /// Time scale 2, only while the speed slider gives the train some speed.
    void fastForwardOn(const FastForward& hud);
    void fastForwardOff(const FastForward& hud);
    /// The slider moved: back to time scale 1 when it reached 0.
    void fastForwardSliderMoved(const FastForward& hud);

    /// True while a pause panel is open (pause() to resume()).
    bool IsAlreadyPaused = false;
    /// The outcome as two flags, so a mode can register either as state under
    /// its own name; at most one is ever set.
    bool completionDecided = false;
    bool failureDecided = false;

private:
    void advanceTurns();

    FlowRules rules_;
    bool settled_ = false;
    ih::Ref<ih::SceneObject> base_;
    /// The prompts still to come, first at the front; the one up is `current_`.
    std::vector<ih::Ref<ih::SceneObject>> waiting_;
    ih::Ref<ih::SceneObject> current_;
    /// Real seconds since the base or the last prompt came up.
    float turnClock_ = 0.f;
};

}  // namespace game
