#pragma once
// Models made with the tools/art scripts (binary glTF under assets/models/),
// read through assimp on the CPU: every node's meshes are baked into one
// vertex list in the model's own space, grouped into one part per material so
// a car draws in a handful of calls. Named nodes (attachment points: couplers,
// wheels, lamps, doors, the cab camera) keep their place in the model.
// The files are right-handed with y up and the front along -z once exported;
// the loader mirrors z so the front is the engine's +z (forward).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/desktop/Gfx/MeshBuilder.h"
#include "app/desktop/Gfx/TextureMaker.h"
#include "engine/core/Math.h"

namespace ih::desktop {

/// The material a model's parts are painted with when the game tints them
/// (the garage's livery): its parts take the renderer's material colour.
inline constexpr std::string_view kLiveryMaterial = "Livery";

struct ModelPart {
    std::string material;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Color baseColor{1.f};
    Vec3 emissive{0.f};
    bool livery = false;  // tinted by the renderer's material colour
    /// The material's base-colour picture (empty for none), sampled by the
    /// mesh's first texture coordinates and multiplied by the part's colour.
    /// Rows are stored as the renderer uploads them: the first row is v = 0.
    Picture texture;
    Picture emissiveTexture;  // multiplied by `emissive`, where the file has one
};

struct ModelNode {
    std::string name;
    glm::mat4 transform{1.f};  // in the model's space
    Vec3 position() const { return Vec3{transform[3]}; }
};

struct ModelData {
    MeshData mesh;
    std::vector<ModelPart> parts;
    std::vector<ModelNode> nodes;
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    /// What could not be read but left the model usable (a broken texture: its
    /// part keeps its colour), each naming the file.
    std::vector<std::string> warnings;
    /// A node by its exact name, or nullptr.
    const ModelNode* node(std::string_view name) const;
    size_t triangles() const { return mesh.indices.size() / 3; }
};

/// A model as the renderer uploads it. Parts of one look but their colour (the same
/// picture or none, no glow, not the livery) are merged into one part whose colours the
/// vertices' tint carries, so a car's body, roof, bogies and buffers cost one draw, not
/// one each.
struct MergedModel {
    struct Range {
        int source = 0;      // the model's part whose look (picture, glow, livery) it wears
        bool baked = false;  // merged parts: drawn white, their colours in the vertices
        uint32_t firstIndex = 0, indexCount = 0;
    };
    MeshData mesh;
    std::vector<Range> parts;  // in the order of each look's first part in the model
};
/// An index naming no vertex leaves the model as it is read (the upload refuses it).
MergedModel mergeAlikeParts(const ModelData& model);

/// Reads one model file; nullopt with `error` naming the file and the reason.
std::optional<ModelData> readModel(const std::filesystem::path& file, std::string& error);

/// "model:trains/express_loco.glb|box" -> "trains/express_loco.glb|box" (the
/// file and the shape drawn without it); empty for names that are not models.
std::string_view modelPath(std::string_view meshName);

/// Loads each model once, by its path under the models folder. A file that is
/// missing or unreadable is logged once (naming it) and stays nullptr, so its
/// renderers draw their fallback shape.
class ModelLoader {
public:
    /// The models folder: `root` when given, else the first assets/models found
    /// upward from the program's folder, then the source tree this build came from.
    explicit ModelLoader(std::filesystem::path root = {});
    const ModelData* load(std::string_view relativePath);
    const std::filesystem::path& root() const { return root_; }
    void setRoot(std::filesystem::path root);

private:
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<ModelData>, std::less<>> cache_;
};

}  // namespace ih::desktop
