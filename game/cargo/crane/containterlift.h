#pragma once
// The crane hook's pick-up sensor, on the hook with a trigger volume. It
// watches the four side markers of the containers below it; while one
// container's main collider ("Maincoll") is inside with a marker of its own on
// every side, the manager's pick-up button is shown and `Container` names that
// container. pickupcon hangs the container on `Containerhandle` and then this
// sensor removes itself, so nothing else can be picked up.

#include "engine/core/World.h"
#include "game/cargo/crane/SideMarkers.h"

namespace game {

class Gamemanagers;

class containterlift : public ih::Component {
public:
    /// Which sides have a marker inside the hook's volume.
    bool frontcol = false;
    bool backcol = false;
    bool leftcol = false;
    bool rightcol = false;
    /// The container square under the hook now, or none.
    ih::Ref<ih::SceneObject> Container;
    /// The point of the hook that a picked-up container hangs from.
    ih::Ref<ih::SceneObject> Containerhandle;

    /// Hangs `Container` on `Containerhandle` (world pose kept; its body, made
    /// if it has none, is kinematic from now on, moved by the hook), then
    /// removes this sensor. With no container square under the hook it does
    /// nothing and the sensor stays, so the player can try again.
    void pickupcon();

    static void reflect(ih::TypeBuilder<containterlift>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerStay(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;

private:
    void syncFlags();
    Gamemanagers& manager();

    crane::SideMarkers sides_;
    ih::Ref<Gamemanagers> gm;
};

}  // namespace game
