#pragma once
// Turns the running scene into a frame for GlScene: the view of the current
// camera (its far clip shortened by the quality's draw distance), the sun from
// the first live directional light, the lamps, every live Renderer with its
// drawn material, track pieces from their splines, and particle puffs.

#include "app/desktop/Gfx/GlScene.h"
#include "engine/core/World.h"

namespace ih::desktop {

/// The view from the world's current camera for a `width` x `height` target;
/// false when the scene has no live camera (the view is then a default one
/// looking along +z from above the origin).
bool buildView(const World& world, int width, int height, const QualitySettings& quality,
               View& view);

/// Submits every live renderer and particle effect of the world, seen from `eye`.
void submitScene(const World& world, GlScene& gl, Vec3 eye, double seconds);

}  // namespace ih::desktop
