/*
 * Ties the render component classes to text names in the registry; the call must be made
 * explicitly, as nothing here runs at static initialization.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"

namespace ih {

void registerRenderTypes() {
    Registry::add<Renderer>("Renderer");
    Registry::add<Camera>("Camera");
    Registry::add<Light>("Light");
    Registry::add<Animator>("Animator");
    Registry::add<ParticleEffect>("ParticleEffect");
}

}  // namespace ih
