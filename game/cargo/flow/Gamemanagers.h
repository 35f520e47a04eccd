#pragma once
// The cargo scene's manager. At creation it reads the level chosen in the menu,
// switches on that level's scenery, train, loads and controls and places the
// locomotive and its wagon; then it owns the level flow: pause and
// fast-forward, the camera cycle, the hand-overs between the parts of a level
// (vehicles parked, container set down, wagon coupled), the hints, completion
// with its reward and unlock rule, failure, and the exits. The commands, the
// pause hold and the one-time outcome come from SceneManager.
//
// Level L comes from Menu.Levelnumberspass: 1-5 train levels, 6-8 vehicle
// levels, 9-15 crane levels. Per-level arrays are indexed by L - 1,
// `Newcargolevels` by L - 6 and the record table `Levels` by L itself. A level
// number, train choice or index outside its array is logged and clamped.

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "game/common/SceneManager.h"
#include "game/common/levelsData.h"

namespace ih {
class VehicleCamera;
class DrivableVehicle;
class Rigidbody;
class SmoothFollowCamera;
}  // namespace ih

namespace game {

class TrainController_v3;
class DemoUI_v3;

class Gamemanagers : public SceneManager {
public:
    Gamemanagers();

    // --- per level (index L - 1) ---------------------------------------------------
    ih::Array<ih::Ref<ih::SceneObject>> levels;
    ih::Array<ih::Ref<ih::SceneObject>> Locopos;
    ih::Array<ih::Ref<ih::SceneObject>> wagonspos;
    ih::Array<ih::Ref<ih::SceneObject>> Cargo1;
    ih::Array<ih::Ref<ih::SceneObject>> Cargo2;
    ih::Array<ih::Ref<ih::SceneObject>> Cargo3;
    ih::Array<ih::Ref<ih::SceneObject>> Cargo4;
    ih::Array<ih::Ref<ih::SceneObject>> Starttcolliderdetect;
    ih::Array<ih::Ref<ih::SceneObject>> Miniindicator;
    ih::Array<ih::Ref<ih::SceneObject>> backcolliders;
    ih::Array<int> levelwisescroe;
    /// Non-zero where the level starts with the wagon standing apart: the player
    /// couples it. Elsewhere the manager couples it at set-up. (The locomotive's
    /// own switch, `wagononfff`, holds for the whole scene, so the scene leaves
    /// it off and this table decides per level.)
    ih::Array<int> wagonapart;
    /// Yard set-ups of the vehicle and crane levels, index L - 6.
    ih::Array<ih::Ref<ih::SceneObject>> Newcargolevels;
    /// Indexed by L; element 0 is never read.
    ih::Array<levelsData> Levels;
    /// One model per train choice, by "Trainnum".
    ih::Array<ih::Ref<ih::SceneObject>> trainmodels;

    // --- scene objects and widgets ---------------------------------------------------
    // `gameplaypanel` (0 completion, 1 failure, 2 pause, 3 loading) and
    // `rateuspanel` are SceneManager's.
    ih::Ref<ih::SceneObject> Locomotive;
    ih::Ref<ih::SceneObject> wagon;
    /// Carries the smooth-follow camera and the orbit camera `Came`.
    ih::Ref<ih::SceneObject> cameraaon;
    ih::Ref<ih::SceneObject> inputtouchcampanel;
    ih::Ref<ih::VehicleCamera> carcamera;
    ih::Ref<ih::SceneObject> carcanvas;
    ih::Ref<ih::SceneObject> cargocar1;
    ih::Ref<ih::SceneObject> cargocar2;
    ih::Ref<ih::SceneObject> traincanvas;
    ih::Ref<ih::SceneObject> envirom;
    ih::Ref<ih::SceneObject> liftercam;
    ih::Ref<ih::SceneObject> containerlifterbtn;
    ih::Ref<ih::SceneObject> traincontainerbtn;
    ih::Ref<ih::SceneObject> pausedpanel;
    ih::Ref<ih::SceneObject> TrafficManagerPlayNotification;
    ih::Ref<ih::SceneObject> Nextbtn;
    ih::Ref<ih::SceneObject> carpanel;
    ih::Ref<ih::SceneObject> carbutton;
    ih::Ref<ih::SceneObject> fadeinfadeoutpanel;
    ih::Ref<ih::SceneObject> fadeinfadeoutpanelcargo;
    ih::Ref<ih::SceneObject> Tut;
    ih::Ref<ih::SceneObject> Tutpanel1;  // speed hint
    ih::Ref<ih::SceneObject> Tutpanel2;  // brake hint
    ih::Ref<ih::SceneObject> Tutpanel3;  // camera hint
    ih::Ref<ih::SceneObject> Tutpanel4;  // reverse hint
    ih::Ref<ih::SceneObject> Tutpanel5;
    ih::Ref<ih::SceneObject> Tutpanel6;  // reverse-speed hint
    ih::Ref<ih::SceneObject> Forwardbtn;
    ih::Ref<ih::SceneObject> Gmplaybtn;
    ih::Ref<ih::SceneObject> gateopenbtn;
    ih::Ref<ih::SceneObject> pickupcontainblue;
    ih::Ref<ih::SceneObject> pickupcontaingreen;
    ih::Ref<ih::SceneObject> speed1xbtn;
    ih::Ref<ih::SceneObject> speed2xbtn;
    ih::Ref<ih::Slider> Raceslidenew;
    ih::Ref<ih::Label> leveltext;
    ih::Ref<ih::Label> scoretext;
    ih::Ref<ih::AudioSource> Musicaudio;

    // --- public operations -------------------------------------------------------------
    // GameplayController is SceneManager's; "Pausedcar", "Resumecar" and
    // "Carpanels" are this scene's own.

    /// Completion `levelcomplete` 1 s later, for the level's first end only.
    void lvlcomp();
    /// The completion panel, unlock, reward and rate prompt; once, and never
    /// after a failure was decided.
    void levelcomplete();
    /// Failure: silent, the failure panel 2.5 s later; only for the first end.
    void levelFailed();
    void levelfaileddelay();
    void scorecollect2();
    void cameraswitchnew();
    void increaseSpeedfunc();
    void decreaseSpeedfunc();
    void SliderSpeedbtnfunc();
    /// Hand-over after the first vehicle is parked: to the second 2 s later.
    void fadeloadpanel();
    /// Hand-over after the second vehicle is parked: to the train 2 s later.
    void fadeloadpaneltwo();
    /// Hand-over after the container is set down: to the train 2 s later.
    void fadeloadpanelcontainer();
    void pickupcontainerblue(bool on);
    void pickupcontainergreen(bool on);
    void pickupcontainerbutton();
    void dropupcontainerbutton();
    /// The locomotive reversed into the wagon: frozen, fade, coupling 2 s later.
    void traindetachfun();
    void Bokiconnection();
    void traindetachfunnewoff();
    void Thirdpersonoff1();
    void Panelins();
    void ok();
    void Thirdpersonoff();
    void btnforgameopen(bool on);
    void btnopentraingate();
    void indictorspeednew(bool on);
    void indictorbrakenew(bool on);
    void Revernew(bool on);
    void indictorcamerasec();
    void speedinicatorReverseON();
    void speedinicatorReverseOFF();
    void TMfunc(int n);
    void TMplaybackbtn();
    /// The scene gives the manager no character to jump: nothing to do.
    void jummpchrater() {}

    // Delayed calls, by name.
    void Fadeinfadeout();
    void Fadeinfadeoutcargo();
    void cargopa();
    void cargopatwo();
    void cargopatwocontainer();
    void Tutoff();

    // --- notices from the driving panel and the signals --------------------------------
    void brakeButtonUsed() override;
    void reverseSelected() override;
    void signalTurnedGreen() override;

    /// The part of the level being played. The hand-overs run only in this
    /// order (vehicle one, vehicle two, train; crane, train), each once: a
    /// parking place reached out of turn, or a second drop, hands nothing over.
    enum class Stage { FirstVehicle, SecondVehicle, Crane, Train };
    Stage stage() const { return stage_; }
    /// True while parking place 1 ("Firstparking") or 2 ("Secondparking") is
    /// the next one the level waits for.
    bool awaitsParking(int place) const;
    /// The drop records what it set on the wagon: the container, which rides
    /// on, and the object of its main collider, which the hand-over removes.
    void containerset(ih::SceneObject* container, ih::SceneObject* mainCollider);

    int levelNumber() const { return levelselectionnumber; }
    /// True until the level's outcome is decided: the zones play their
    /// effects only for a level still being played.
    bool levelOpen() const { return outcome() == Outcome::Open; }
    bool coupled() const { return coupled_; }

    static void reflect(ih::TypeBuilder<Gamemanagers>& t);

protected:
    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;
    bool modeCommand(const std::string& command) override;
    void resumeTime() override;
    void nextLevel() override;
    void afterFrame() override;

private:
    /// Entry `index` of a per-level array, or nullptr (logged) when the index
    /// lies outside it; an empty entry is nullptr too.
    ih::SceneObject* entry(const ih::Array<ih::Ref<ih::SceneObject>>& a, int index,
                           const char* name) const;
    void showEntry(const ih::Array<ih::Ref<ih::SceneObject>>& a, int index, const char* name,
                   bool on);
    TrainController_v3* locomotiveController() const;
    DemoUI_v3* drivingPanel() const;
    class Tankertrainman* cab() const;
    ih::DrivableVehicle* vehicleOf(const ih::Ref<ih::SceneObject>& car) const;
    ih::SmoothFollowCamera& followCamera() const;
    ih::Rigidbody& locomotiveBody() const;
    void restoreLocomotiveConstraints();
    void setWagonDrive(bool on);
    /// The smooth-follow camera 21 m back and 7 m up, the orbit 15 m out.
    void frameCoupledTrain();

    int levelselectionnumber = 0;
    int cameraswitch = 1;
    bool oncetimecargo = false;
    /// The locomotive's constraints as the designer set them, read at set-up:
    /// "free again" after a coupling means back to these.
    int designerConstraints_ = 0;
    bool coupled_ = false;
    Stage stage_ = Stage::Train;
    ih::Ref<ih::SceneObject> droppedContainer_;
    ih::Ref<ih::SceneObject> droppedMain_;
};

}  // namespace game
