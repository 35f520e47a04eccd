#pragma once
// A camera's settings; the front end draws from the live camera with the
// highest depth.

#include "engine/core/World.h"

namespace ih {

class Camera : public Component {
public:
    /// Vertical, degrees.
    float fieldOfView = 60.f;
    /// Scene units.
    float nearClip = 0.3f;
    float farClipPlane = 1000.f;
    /// Cameras draw in ascending depth; the highest is the one on screen.
    float depth = 0.f;
    Color clearColor{0.19f, 0.30f, 0.47f, 1.f};
    bool orthographic = false;
    /// Half the view height in scene units, when orthographic.
    float orthographicSize = 5.f;

    /// The live camera with the highest depth (the first of equals), or nullptr.
    static Camera* current(const World& world);

    static void reflect(TypeBuilder<Camera>& t);
};

}  // namespace ih
