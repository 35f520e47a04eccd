#pragma once
// Approach zones before a junction: while the train is inside, the choice image
// blinks (and, forward only, a hand points at the buttons).

#include "engine/core/World.h"
#include "game/cargo/junction/Leftrightindiator.h"

namespace game {

/// Forward approach, tag "Locomotive".
class Canvindi : public ih::Component {
public:
    ih::Ref<Leftrightindiator> leftrightimage;
    /// Optional.
    ih::Ref<ih::SceneObject> handimage;

    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;

    static void reflect(ih::TypeBuilder<Canvindi>& t);
};

/// Reversing approach, tag "Reversedetec", no hand image.
class Reverseind : public ih::Component {
public:
    ih::Ref<Leftrightindiator> leftrightimage;

    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;

    static void reflect(ih::TypeBuilder<Reverseind>& t);
};

}  // namespace game
