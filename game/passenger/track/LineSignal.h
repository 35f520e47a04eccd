#pragma once
// What the four scripted line signals share: a trigger volume on the line that
// turns the signal red when the locomotive enters it, the barrier animator, the
// two lamps and the line-busy panel. Each variant schedules `Delay` (turn green)
// and `Delay1` (hide the busy panel) on itself in scaled game time; disabling
// the signal cancels both, so a signal disabled while red stays red.
//
// A signal does not guard against a second entry: each entry runs the red phase
// again and schedules another pair of delayed calls.

#include "engine/core/World.h"
#include "engine/render/Animator.h"

namespace game {

class GameManager;
class Movement;

class LineSignal : public ih::Component {
public:
    /// The barrier, with the boolean parameters "Barrierdown" and "Barrierup".
    ih::Ref<ih::Animator> Singnalanim;
    ih::Ref<ih::SceneObject> redlight;
    ih::Ref<ih::SceneObject> greenlight;
    ih::Ref<ih::SceneObject> busypanel;

    /// Delayed call: the red phase is over.
    virtual void Delay() = 0;
    /// Delayed call: hides the busy panel.
    virtual void Delay1();

    void onTriggerEnter(ih::Collider& other) override;

protected:
    template <class T>
    static void reflectSignal(ih::TypeBuilder<T>& t) {
        t.field("Singnalanim", &T::Singnalanim);
        t.field("redlight", &T::redlight);
        t.field("greenlight", &T::greenlight);
        t.field("busypanel", &T::busypanel);
        t.method("Delay", &T::Delay);
        t.method("Delay1", &T::Delay1);
    }

    /// Runs when a collider tagged "Locomotive" enters.
    virtual void red() = 0;
    void onDisable() override;

    /// "Barrierdown" := down, "Barrierup" := !down on the barrier.
    static void barrier(ih::Animator& anim, bool down);
    static void show(const ih::Ref<ih::SceneObject>& o, bool on) { o->setActive(on); }
    /// Switches the mover of a vehicle that is set; an empty slot is skipped.
    static void drive(const ih::Ref<Movement>& car, bool on);
    /// The passenger manager of the running scene, found as its only one; none
    /// in the other driving scenes.
    GameManager* passengerManager() const;
};

/// A signal with the red and green notices on the screen; the green one is
/// hidden by `greenUIOfffunc` 3 s after the signal turns green.
class ScreenSignal : public LineSignal {
public:
    ih::Ref<ih::SceneObject> RedSignalUI;
    ih::Ref<ih::SceneObject> GreenSignalUI;

    void greenUIOfffunc();

protected:
    template <class T>
    static void reflectScreenSignal(ih::TypeBuilder<T>& t) {
        reflectSignal(t);
        t.field("RedSignalUI", &T::RedSignalUI);
        t.field("GreenSignalUI", &T::GreenSignalUI);
        t.method("greenUIOfffunc", &T::greenUIOfffunc);
    }
};

}  // namespace game
