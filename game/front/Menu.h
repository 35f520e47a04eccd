#pragma once
// The main menu and its garage: one component drives the whole "MainMenu"
// scene. At start it restores settings, coins and the open modes and levels
// from the store; its buttons walk the player through the panels, record the
// chosen train and level and load the gameplay scene.
//
// The choice of level travels into a gameplay scene in MenuStatics
// (game/common/MenuStatics.h), which this type registers as its statics, so the
// console reaches them as `static Menu.Levelnumberspass` and so on.
//
// Panels (`Menupanels` indices): 0 title, 1 career levels, 2 garage, 3 quit
// confirmation, 4 loading, 5 settings, 7 traffic-manager levels, 8 mode
// selection, 9 race levels, 10 livery. Entry 6 is not used.

#include <memory>
#include <string>

#include "engine/core/World.h"

namespace ih {
class AudioSource;
class AudioClip;
class Animator;
class Button;
class Label;
}  // namespace ih

namespace game {

class TrainModify;

class Menu : public ih::Component {
public:
    // --- designer data, in the order the scene lists it ------------------------------
    ih::Array<ih::Ref<ih::SceneObject>> Menupanels;
    /// Garage viewpoints, one per train; the menu camera glides to the browsed one.
    ih::Array<ih::Ref<ih::SceneObject>> Cameratrain;
    ih::Array<ih::Ref<ih::SceneObject>> Specifaction;
    ih::Array<ih::Ref<ih::SceneObject>> Texturebtns;
    /// Coins per train.
    ih::Array<int> Trainsprice;
    ih::Ref<ih::Label> showcarprice;
    ih::Ref<ih::SceneObject> priceimage;
    ih::Ref<ih::SceneObject> buybtn;
    ih::Ref<ih::SceneObject> Purchsedimage;
    ih::Ref<ih::SceneObject> Soundbtnon;
    ih::Ref<ih::SceneObject> Soundbtnoff;
    ih::Ref<ih::SceneObject> Musicbtnon;
    ih::Ref<ih::SceneObject> Musicbtnoff;
    ih::Ref<ih::AudioSource> Menuaudio;
    ih::Ref<ih::AudioSource> Musicaudio;
    std::shared_ptr<ih::AudioClip> impact;
    /// One mark per quality level 0..5.
    ih::Array<ih::Ref<ih::SceneObject>> Qaulityimages;
    ih::Ref<ih::Label> Scores1, Scores2, Scores3, Scores4, Scores5, Scores6, Scores7;
    ih::Ref<ih::SceneObject> enoughcoinpanels;
    ih::Ref<ih::SceneObject> Cameralerp;
    ih::Array<ih::Ref<ih::Button>> Unlocklevels;
    ih::Array<ih::Ref<ih::SceneObject>> lockimage;
    /// The career grid's completion marks, level L at L - 1: shown for each
    /// level whose "Tick" key is 1.
    ih::Array<ih::Ref<ih::SceneObject>> tickimage;
    ih::Array<ih::Ref<ih::Button>> UnlockTrafficlevels;
    ih::Array<ih::Ref<ih::SceneObject>> lockimageStation;
    ih::Array<ih::Ref<ih::Button>> UnlockRacelevels;
    ih::Array<ih::Ref<ih::SceneObject>> lockimageRace;
    ih::Ref<ih::SceneObject> menuobj;
    ih::Ref<ih::SceneObject> levelobj;
    ih::Ref<ih::SceneObject> gargeobj;
    ih::Ref<ih::SceneObject> RaceModegauragetolevelbtn;
    ih::Ref<ih::SceneObject> passengertogaurage;
    ih::Ref<ih::SceneObject> ModifyCareer;
    ih::Array<ih::Ref<TrainModify>> ModifyEngine;
    ih::Array<ih::Ref<TrainModify>> ModifyBuggie1;
    ih::Ref<ih::SceneObject> TrafficManagerbtn;
    ih::Ref<ih::SceneObject> TrafficManagerLockbtn;
    ih::Ref<ih::SceneObject> RaceModebtn;
    ih::Ref<ih::SceneObject> RaceModeLockbtn;
    ih::Ref<ih::Animator> camAnim;

    // --- navigation and level selection ----------------------------------------------
    void Mainmenubtn(const std::string& Buttonlabel);
    void levelselecpassanger(int levelnums);
    void levelseleccargo(int levelnums);
    void levelselectraffic(int levelnums);
    void levelselectRace(int levelnums);
    void levelunlock(int levelnums);
    void levelunlockTraffic(int levelnums);
    void levelunlockRace(int levelnums);
    void SelectLevel(int no);
    void loadScene(const std::string& name);

    // --- settings ------------------------------------------------------------------
    void Soundon();
    void Soundoff();
    void Musicon();
    void Musicoff();
    void Quailitylow(int qaval);
    void QuailityHigh(int qaval);
    void QuailityUltra(int qaval);
    void setCameraAnimation(bool rotate);

    // --- garage --------------------------------------------------------------------
    void prevcar();
    void nextcar();
    void buybtnshow();
    void buycarbtn();
    void Usebtn();
    void setTexture(int no);
    /// Hides the not-enough-coins panel; the delayed call of a failed buy.
    void Enoughpanelss();

    // --- ad calls ------------------------------------------------------------------
    void showInterstitial();
    void hideRecBanner();

    int browsedTrain() const { return previousnextcounter1; }

    static void reflect(ih::TypeBuilder<Menu>& t);

protected:
    void onStart() override;
    void onUpdate() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;

private:
    void showRecBanner();
    /// The menu's click: `impact` once on `Menuaudio` at volume scale 0.7.
    void click();
    void panel(int index, bool visible);
    void refreshScores();
    /// Redraws the browsed train after prevcar/nextcar; `previous` is the entry
    /// to hide.
    void showTrain(int previous);
    void startBusy();
    void stopBusy();
    void setQuality(int level);

    int previousnextcounter1 = 0;
};

}  // namespace game
