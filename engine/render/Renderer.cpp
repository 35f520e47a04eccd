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

namespace {
bool isModelMesh(const std::shared_ptr<Mesh>& m) {
    return m && std::string_view(m->shape).starts_with("model:");
}
}  // namespace

std::string_view Renderer::fallbackShape() const {
    if (!mesh) return "box";
    std::string_view s = mesh->shape;
    if (!isModelMesh(mesh)) return s;
    // "model:a.glb|box" gives "box"; searching for the last bar keeps one in the file name out of
    // the answer.
    size_t bar = s.rfind('|');
    return bar == std::string_view::npos ? std::string_view("box") : s.substr(bar + 1);
}

void Renderer::onEnable() {
    if (model.empty()) {
        if (isModelMesh(mesh) && authored_) mesh = authored_;
        return;
    }
    const std::string shape = "model:" + model + "|" + std::string(fallbackShape());
    // Going live again with the same model builds the same text and keeps the mesh. fallbackShape
    // has dropped any earlier prefix, so prefixes never nest.
    if (mesh && mesh->shape == shape) return;
    if (mesh && !isModelMesh(mesh)) authored_ = mesh;
    auto m = std::make_shared<Mesh>();
    m->name = "model:" + model;
    m->shape = shape;
    mesh = std::move(m);
}

void Renderer::reflect(TypeBuilder<Renderer>& t) {
    t.field("mesh", &Renderer::mesh);
    t.field("sharedMaterial", &Renderer::sharedMaterial);
    t.field("model", &Renderer::model);
    t.field("castShadows", &Renderer::castShadows);
    t.field("receiveShadows", &Renderer::receiveShadows);
}

}  // namespace ih
