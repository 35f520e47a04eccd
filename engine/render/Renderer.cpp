#include "engine/render/Renderer.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

bool Renderer::hasOwnMaterial() const { return own_ && copiedFrom_ == sharedMaterial; }

Material& Renderer::material() {
    if (!hasOwnMaterial()) {
        own_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                              : std::make_shared<Material>();
        own_->name =
            (sharedMaterial ? sharedMaterial->name : std::string("Default")) + " (Instance)";
        copiedFrom_ = sharedMaterial;
    }
    return *own_;
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
    sharedMaterial = std::move(m);
    own_.reset();
    copiedFrom_.reset();
}

const Material* Renderer::drawnMaterial() const {
    if (hasOwnMaterial()) return own_.get();
    return sharedMaterial.get();
}

void Renderer::reflect(TypeBuilder<Renderer>& t) {
    t.field("mesh", &Renderer::mesh);
    t.field("sharedMaterial", &Renderer::sharedMaterial);
    t.field("castShadows", &Renderer::castShadows);
    t.field("receiveShadows", &Renderer::receiveShadows);
}

}  // namespace ih
