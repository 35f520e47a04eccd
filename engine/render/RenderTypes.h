#pragma once
// Registers Renderer, Camera, Light, Animator and ParticleEffect with the
// reflection registry.

namespace ih {

void registerRenderTypes();

}  // namespace ih
