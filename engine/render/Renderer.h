#pragma once
// Draws a mesh with a material (the front end does the drawing). Renderers
// built from one prefab share their material; material() gives this renderer a
// copy of its own the first time it is asked, so a livery or a texture scroll
// on one car leaves the others alone.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace ih {

class Renderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    /// The material as authored, possibly shared with other renderers.
    std::shared_ptr<Material> sharedMaterial;
    /// A model file under assets/models/ ("trains/express_loco.glb") drawn in
    /// place of the authored mesh by a front end that reads models. When the
    /// renderer goes live, `mesh` becomes a mesh whose shape is
    /// "model:<file>|<authored shape>"; the part after '|' is what is drawn
    /// where the file is missing.
    std::string model;
    bool castShadows = true;
    bool receiveShadows = true;

    /// This renderer's own material: on first use a copy of sharedMaterial (a
    /// plain white one when there is none), named "<shared> (Instance)". Giving
    /// the renderer another sharedMaterial later drops the copy; the next call
    /// copies the new one.
    Material& material();
    /// Uses `m` from now on, as authored (no copy until material() is asked).
    void setMaterial(std::shared_ptr<Material> m);
    /// What is drawn: the own copy when there is a current one, else
    /// sharedMaterial (may be nullptr).
    const Material* drawnMaterial() const;
    bool hasOwnMaterial() const;

    static void reflect(TypeBuilder<Renderer>& t);

    /// The shape drawn where the model is missing (or the shape, without one).
    std::string_view fallbackShape() const;

protected:
    void onEnable() override;

private:
    // The mesh as authored, while `mesh` stands for the model.
    std::shared_ptr<Mesh> authored_;
    std::shared_ptr<Material> own_;
    // The material own_ was copied from, held so that its address stays unique
    // while it is compared with sharedMaterial.
    std::shared_ptr<Material> copiedFrom_;
};

}  // namespace ih
