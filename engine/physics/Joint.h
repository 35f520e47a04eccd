#pragma once
// A coupling: binds this object's body to `connectedBody` (usually the coupling
// body at the rear of the car in front). Between two rail cars it keeps their
// spacing along the track, measured when the connection is first seen, so that
// coupled cars move as one train. Setting `connectedBody` again re-makes the
// same connection; clearing it uncouples. Between bodies that are not both on
// rail cars a joint has no effect yet (the game couples only rail cars).

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"

namespace ih {

class Rigidbody;

class Joint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    /// Spacing between the two cars' origins along the track, metres; 0 or less
    /// keeps the spacing they have when the connection is made.
    float distance = 0.f;

    static void reflect(TypeBuilder<Joint>& t);

protected:
    void onEnable() override;
};

}  // namespace ih
