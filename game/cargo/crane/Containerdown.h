#pragma once
// The wagon slot's drop sensor, on the slot with a trigger volume. While a
// carried container sits square on the slot (its main collider "Maincoll" and
// a marker of its own on every side inside) the manager's drop button is shown
// and lowering is locked, so the hook cannot push the container through the
// wagon; once the container leaves, or stops being square, the button goes and
// lowering is free again. Dropupcon sets the container on the wagon, removes
// the slot and starts the hand-over to the train.

#include "engine/core/World.h"
#include "game/cargo/crane/SideMarkers.h"

namespace game {

class Gamemanagers;

class Containerdown : public ih::Component {
public:
    bool frontcol = false;
    bool backcol = false;
    bool leftcol = false;
    bool rightcol = false;
    /// The container square on the slot now, or none.
    ih::Ref<ih::SceneObject> Container;

    /// Releases `Container` onto the wagon: it leaves the hook and becomes a
    /// child of the slot's parent (the wagon), world pose kept, so it rides
    /// with the train for the rest of the level. Then the slot object is
    /// destroyed and the manager's hand-over starts (fadeloadpanelcontainer).
    /// With no container on the slot it does nothing.
    void Dropupcon();

    static void reflect(ih::TypeBuilder<Containerdown>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerStay(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;

private:
    void syncFlags();
    void letGo();
    Gamemanagers& manager();

    crane::SideMarkers sides_;
    /// The object of the main collider seen square: what the hand-over removes.
    ih::Ref<ih::SceneObject> mainCollider_;
    bool lockedLowering_ = false;
    ih::Ref<Gamemanagers> gm;
};

}  // namespace game
