#pragma once
// A junction zone placed just before the points: while the train's tagged
// collider is inside a zone of the class, every zone of that class switches its
// three path objects to follow its own choice buttons. The flag is per class
// (Pathcontrollers forward, Reversepath reversing), so leaving any zone of a
// class stops all of them.

#include <string_view>

#include "engine/core/World.h"
#include "game/cargo/junction/Leftrightbuttontrain.h"

namespace game {

class JunctionZone : public ih::Component {
public:
    ih::Ref<ih::SceneObject> LeftPath;
    ih::Ref<ih::SceneObject> RightPath;
    ih::Ref<ih::SceneObject> CenterPath;
    ih::Ref<Leftrightbuttontrain> Trainbutton;
    /// Optional: this junction's "choose now" image.
    ih::Ref<ih::SceneObject> leftrightimageonff;

    /// Delayed call, 3 s after the train left: clears the choice.
    void Indicatoronoff();

    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;

protected:
    template <class T>
    static void reflectZone(ih::TypeBuilder<T>& t) {
        t.field("LeftPath", &T::LeftPath);
        t.field("RightPath", &T::RightPath);
        t.field("CenterPath", &T::CenterPath);
        t.field("Trainbutton", &T::Trainbutton);
        t.field("leftrightimageonff", &T::leftrightimageonff);
        t.method("Indicatoronoff", &T::Indicatoronoff);
    }

    void onUpdate() override;
    virtual std::string_view trainTag() const = 0;
    virtual bool& trainEnter() const = 0;

private:
    void only(ih::SceneObject& on);
};

/// Forward running: follows the locomotive.
class Pathcontrollers : public JunctionZone {
public:
    inline static bool TrainEnter = false;

    static void reflect(ih::TypeBuilder<Pathcontrollers>& t);

protected:
    std::string_view trainTag() const override { return "Locomotive"; }
    bool& trainEnter() const override { return TrainEnter; }
};

/// Reversing: follows the detector at the rear of the train.
class Reversepath : public JunctionZone {
public:
    inline static bool TrainEnter = false;

    static void reflect(ih::TypeBuilder<Reversepath>& t);

protected:
    std::string_view trainTag() const override { return "Reversedetec"; }
    bool& trainEnter() const override { return TrainEnter; }
};

}  // namespace game
