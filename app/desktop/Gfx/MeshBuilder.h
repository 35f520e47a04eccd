#pragma once
// Triangle meshes for the primitive shape names of ih::Mesh (track pieces: TrackMesh.h).
// Built on the CPU once per shape (or per track spline) and uploaded by GlScene.
// Sizes follow the usual unit primitives: box 1 x 1 x 1, sphere diameter 1,
// cylinder and capsule 2 high with diameter 1, plane 10 x 10 facing up, quad
// 1 x 1 facing -z (towards a camera that looks along +z).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace ih::desktop {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Vec3 tint{1.f, 1.f, 1.f};  // multiplies the material colour (rails and sleepers differ)
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    /// Drawn without back-face culling (flat shapes seen from both sides).
    bool twoSided = false;
};

/// The mesh for a primitive shape name; an unknown name gives a box.
/// `detail` (0..2) sets the tessellation of round shapes.
MeshData buildShape(std::string_view shape, int detail = 1);

}  // namespace ih::desktop
