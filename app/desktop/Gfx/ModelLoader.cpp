#include "app/desktop/Gfx/ModelLoader.h"

#include <algorithm>

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"

namespace ih::desktop {
namespace {

namespace fs = std::filesystem;

glm::mat4 toGlm(const aiMatrix4x4& a) {
    // assimp stores rows; glm columns.
    glm::mat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[c][r] = a[static_cast<unsigned>(r)][static_cast<unsigned>(c)];
    return m;
}

// The file's right-handed space into the engine's left-handed one: z mirrored.
const glm::mat4 kMirror = glm::scale(glm::mat4(1.f), Vec3{1.f, 1.f, -1.f});

struct Gather {
    const aiScene& scene;
    // Per material: the baked vertices and triangle indices of every mesh using it.
    std::vector<MeshData> byMaterial;
    std::vector<ModelNode> nodes;

    void walk(const aiNode& node, const glm::mat4& parent) {
        const glm::mat4 world = parent * toGlm(node.mTransformation);
        if (node.mName.length > 0 && &node != scene.mRootNode)
            nodes.push_back({node.mName.C_Str(), kMirror * world * kMirror});
        const glm::mat4 bake = kMirror * world;
        const glm::mat3 normalBake = glm::inverseTranspose(glm::mat3(bake));
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
            if (mesh.mMaterialIndex >= byMaterial.size()) continue;
            MeshData& out = byMaterial[mesh.mMaterialIndex];
            const auto base = static_cast<uint32_t>(out.vertices.size());
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                MeshVertex mv;
                const aiVector3D& p = mesh.mVertices[v];
                mv.position = Vec3{bake * glm::vec4(p.x, p.y, p.z, 1.f)};
                if (mesh.mNormals) {
                    const aiVector3D& n = mesh.mNormals[v];
                    mv.normal = glm::normalize(normalBake * Vec3{n.x, n.y, n.z});
                } else {
                    mv.normal = Vec3{0.f, 1.f, 0.f};
                }
                if (mesh.mTextureCoords[0])
                    mv.uv = Vec2{mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y};
                else mv.uv = Vec2{0.f};
                out.vertices.push_back(mv);
            }
            for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
                const aiFace& face = mesh.mFaces[f];
                if (face.mNumIndices != 3) continue;  // points and lines are not drawn
                // The mirror turns the winding around; swap two corners back.
                out.indices.insert(
                    out.indices.end(),
                    {base + face.mIndices[0], base + face.mIndices[2], base + face.mIndices[1]});
            }
        }
        for (unsigned c = 0; c < node.mNumChildren; ++c) walk(*node.mChildren[c], world);
    }
};

fs::path defaultRoot() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::is_directory(dir / "assets" / "models", ec)) return dir / "assets" / "models";
            if (fs::is_directory(dir / "share/ironhorse/assets/models", ec))
                return dir / "share/ironhorse/assets/models";
            if (dir == dir.parent_path()) break;
        }
    }
#if defined(__EMSCRIPTEN__)
    // A page packs the assets at the root of its file system; the console under
    // node sees the host's folders and takes the source tree's below.
    if (fs::is_directory("/assets/models", ec)) return "/assets/models";
#endif
#ifdef IRONHORSE_SOURCE_MODELS
    return IRONHORSE_SOURCE_MODELS;
#else
    return "assets/models";
#endif
}

}  // namespace

const ModelNode* ModelData::node(std::string_view name) const {
    auto it = std::find_if(nodes.begin(), nodes.end(),
                           [&](const ModelNode& n) { return n.name == name; });
    return it == nodes.end() ? nullptr : &*it;
}

std::string_view modelPath(std::string_view meshName) {
    constexpr std::string_view prefix = "model:";
    if (meshName.substr(0, prefix.size()) != prefix) return {};
    return meshName.substr(prefix.size());
}

std::optional<ModelData> readModel(const fs::path& file, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = "model " + file.string() + ": no such file";
        return std::nullopt;
    }
    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                             aiProcess_GenSmoothNormals | aiProcess_SortByPType);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        error = "model " + file.string() + ": " + importer.GetErrorString();
        return std::nullopt;
    }
    Gather g{*scene, std::vector<MeshData>(scene->mNumMaterials), {}};
    g.walk(*scene->mRootNode, glm::mat4(1.f));

    ModelData model;
    model.nodes = std::move(g.nodes);
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        MeshData& part = g.byMaterial[i];
        if (part.indices.empty()) continue;
        const aiMaterial& m = *scene->mMaterials[i];
        ModelPart p;
        p.material = m.GetName().C_Str();
        aiColor4D base(1.f, 1.f, 1.f, 1.f);
        if (m.Get(AI_MATKEY_BASE_COLOR, base) != AI_SUCCESS) m.Get(AI_MATKEY_COLOR_DIFFUSE, base);
        p.baseColor = Color{base.r, base.g, base.b, base.a};
        aiColor3D glow(0.f, 0.f, 0.f);
        m.Get(AI_MATKEY_COLOR_EMISSIVE, glow);
        p.emissive = Vec3{glow.r, glow.g, glow.b};
        p.livery = p.material == kLiveryMaterial;
        const auto base0 = static_cast<uint32_t>(model.mesh.vertices.size());
        p.firstIndex = static_cast<uint32_t>(model.mesh.indices.size());
        p.indexCount = static_cast<uint32_t>(part.indices.size());
        model.mesh.vertices.insert(model.mesh.vertices.end(), part.vertices.begin(),
                                   part.vertices.end());
        for (uint32_t idx : part.indices) model.mesh.indices.push_back(base0 + idx);
        model.parts.push_back(std::move(p));
    }
    if (model.mesh.vertices.empty()) {
        error = "model " + file.string() + ": no triangles";
        return std::nullopt;
    }
    Vec3 lo{1e30f}, hi{-1e30f};
    for (const MeshVertex& v : model.mesh.vertices)
        lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    model.boundsMin = lo;
    model.boundsMax = hi;
    return model;
}

ModelLoader::ModelLoader(fs::path root) : root_(root.empty() ? defaultRoot() : std::move(root)) {}

void ModelLoader::setRoot(fs::path root) {
    if (root == root_) return;
    root_ = std::move(root);
    cache_.clear();
}

const ModelData* ModelLoader::load(std::string_view relativePath) {
    auto it = cache_.find(relativePath);
    if (it != cache_.end()) return it->second.get();
    std::unique_ptr<ModelData> data;
    const fs::path rel{std::string(relativePath)};
    std::string error;
    if (rel.is_absolute() || rel.lexically_normal().string().starts_with("..")) {
        logWarning("desktop: model '{}' is outside the models folder; drawing a box instead",
                   relativePath);
    } else if (auto m = readModel(root_ / rel, error)) {
        data = std::make_unique<ModelData>(std::move(*m));
        logDebug("desktop: model {} loaded: {} triangles, {} materials", relativePath,
                 data->triangles(), data->parts.size());
    } else {
        logWarning("desktop: {}; drawing a box instead", error);
    }
    const ModelData* out = data.get();
    cache_.emplace(std::string(relativePath), std::move(data));
    return out;
}

}  // namespace ih::desktop
