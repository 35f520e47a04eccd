/*
 * Reads model files through Assimp into one mesh cut into parts, one for each material that has
 * triangles. ModelLoader::load answers from its cache or calls readModel, where Gather walks the
 * node tree and bakes each node's transform into vertices grouped by material; the groups are then
 * laid end to end in shared buffers, with their colours and pictures beside them. mergeAlikeParts
 * is a separate step on a finished model that joins parts able to share a draw. Failures come back
 * as an error text or as warnings, and load logs them.
 */
#include "app/desktop/Gfx/ModelLoader.h"

#include <algorithm>
#include <cstdio>

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"

// Only the decoder of the picture kinds glTF carries, private to this unit.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "app/desktop/Gfx/StbImage.h"

namespace ih::desktop {
namespace {

namespace fs = std::filesystem;

// A decoded picture with its rows turned over: assimp gives glTF's texture
// coordinates with v = 0 at the image's foot, where the renderer reads its first row.
bool decodePicture(const unsigned char* data, int bytes, Picture& out, std::string& why) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the sizes below can
    // count on 4 bytes a pixel; `channels` only receives the file's own count.
    unsigned char* px = stbi_load_from_memory(data, bytes, &w, &h, &channels, 4);
    if (!px) {
        why = stbi_failure_reason() ? stbi_failure_reason() : "unreadable picture";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 4, output row 0 is copied from decoded row 3 and row 3 from row 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(px + static_cast<size_t>(h - 1 - y) * row, row, &out.rgba[y * row]);
    stbi_image_free(px);
    return true;
}

// The picture a material names for `type`: embedded in the file ("*0", or by name
// in a binary glTF) or a file beside the model. False with `why` when it is named
// but cannot be read; true with an empty picture when none is named.
bool materialPicture(const aiScene& scene, const aiMaterial& m, aiTextureType type,
                     const fs::path& file, Picture& out, std::string& why) {
    aiString name;
    // `out` is left untouched here, so the caller tells "no picture named" from "picture read" by
    // whether rgba is empty.
    if (m.GetTexture(type, 0, &name) != AI_SUCCESS || name.length == 0) return true;
    const std::string ref = name.C_Str();
    if (const aiTexture* t = scene.GetEmbeddedTexture(ref.c_str())) {
        // Assimp marks a still compressed picture with a height of 0, and mWidth is then its
        // length in bytes, not pixels.
        if (t->mHeight == 0) {
            if (decodePicture(reinterpret_cast<const unsigned char*>(t->pcData),
                              static_cast<int>(t->mWidth), out, why))
                return true;
            why = "texture '" + ref + "': " + why;
            return false;
        }
        // Raw texels, blue-green-red-alpha, rows top to bottom.
        out.width = static_cast<int>(t->mWidth);
        out.height = static_cast<int>(t->mHeight);
        out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Reads from the last row upwards, so raw texels end up the same way round as
                // pictures from decodePicture.
                const aiTexel& s =
                    t->pcData[static_cast<size_t>(out.height - 1 - y) * t->mWidth + x];
                uint8_t* d = out.pixel(x, y);
                d[0] = s.r, d[1] = s.g, d[2] = s.b, d[3] = s.a;
            }
        return true;
    }
    // A data URI is the picture itself written as text; it must stop here, or it would be taken
    // for a file name below.
    if (ref.rfind("data:", 0) == 0) {
        why = "texture: an embedded picture the importer could not take";
        return false;
    }
    const fs::path beside = file.parent_path() / ref;
    std::error_code ec;
    const auto size = fs::file_size(beside, ec);
    // On an error file_size returns the largest value its type holds, so `ec` has to be asked
    // before the size is used. The same test keeps fopen from being tried.
    std::vector<unsigned char> bytes(ec ? 0 : size);
    if (FILE* f = ec ? nullptr : std::fopen(beside.string().c_str(), "rb")) {
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        if (got == bytes.size() &&
            decodePicture(bytes.data(), static_cast<int>(bytes.size()), out, why))
            return true;
        // When the whole file was read, `why` already holds the decoder's reason and is wrapped
        // with the path; otherwise the read itself fell short.
        why = "texture " + beside.string() + ": " + (got == bytes.size() ? why : "short read");
        return false;
    }
    why = "texture " + beside.string() + ": no such file";
    return false;
}

glm::mat4 toGlm(const aiMatrix4x4& a) {
    // assimp stores rows; glm columns.
    glm::mat4 m;
    // An x offset, which assimp keeps at row 0, column 3, lands in m[3][0], the first entry of
    // glm's translation column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[c][r] = a[static_cast<unsigned>(r)][static_cast<unsigned>(c)];
    return m;
}

// The file's right-handed space into the engine's left-handed one: z mirrored.
const glm::mat4 kMirror = glm::scale(glm::mat4(1.f), Vec3{1.f, 1.f, -1.f});

// Collects the whole node tree into one bucket per material. byMaterial must be sized to the
// scene's material count before walk starts, since walk only looks buckets up and never adds one.
// The scene is held by reference and has to outlive the walk.
struct Gather {
    const aiScene& scene;
    // Per material: the baked vertices and triangle indices of every mesh using it.
    std::vector<MeshData> byMaterial;
    // Named nodes other than the root, parents before their children, with their transforms in the
    // model's space.
    std::vector<ModelNode> nodes;

    void walk(const aiNode& node, const glm::mat4& parent) {
        const glm::mat4 world = parent * toGlm(node.mTransformation);
        // Mirrored on both sides, the matrix takes engine-space points to engine-space points: a
        // node moved by (1, 2, 3) in the file sits at (1, 2, -3). The bake below mirrors once
        // only, because its vertices still come in file space.
        if (node.mName.length > 0 && &node != scene.mRootNode)
            nodes.push_back({node.mName.C_Str(), kMirror * world * kMirror});
        const glm::mat4 bake = kMirror * world;
        // The inverse transpose keeps normals square to their surface under uneven scaling. A
        // stretch of 2 along x turns (1, 1, 0) into (0.5, 1, 0), and the normalize below restores
        // the length.
        const glm::mat3 normalBake = glm::inverseTranspose(glm::mat3(bake));
        // A mesh that several nodes refer to is baked once for each of them, at each node's place.
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
            if (mesh.mMaterialIndex >= byMaterial.size()) continue;
            MeshData& out = byMaterial[mesh.mMaterialIndex];
            // Taken before this mesh's vertices go in: its face indices count from 0, while the
            // bucket may already hold other meshes.
            const auto base = static_cast<uint32_t>(out.vertices.size());
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                MeshVertex mv;
                const aiVector3D& p = mesh.mVertices[v];
                mv.position = Vec3{bake * glm::vec4(p.x, p.y, p.z, 1.f)};
                if (mesh.mNormals) {
                    const aiVector3D& n = mesh.mNormals[v];
                    mv.normal = glm::normalize(normalBake * Vec3{n.x, n.y, n.z});
                } else {
                    // Straight up stands in when the mesh brings no normals, so the field is
                    // always set.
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
        // Climbs from the executable's folder to the root and takes the first match, trying a
        // plain assets folder before an installed share folder at each level. A binary in
        // /opt/x/bin therefore finds /opt/x/assets/models on the second step.
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            if (fs::is_directory(dir / "assets" / "models", ec)) return dir / "assets" / "models";
            if (fs::is_directory(dir / "share/ironhorse/assets/models", ec))
                return dir / "share/ironhorse/assets/models";
            // The root folder is its own parent, so without this the loop would never reach an
            // empty path.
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

// Gives the first node of that name, or null. The pointer goes into `nodes` and lasts only as long
// as that vector is unchanged.
const ModelNode* ModelData::node(std::string_view name) const {
    auto it = std::find_if(nodes.begin(), nodes.end(),
                           [&](const ModelNode& n) { return n.name == name; });
    return it == nodes.end() ? nullptr : &*it;
}

// Joins parts that can be drawn together into one index range, so a model needs fewer draws. Parts
// match when neither glows nor takes the livery and their pictures are equal. Their base colours
// may differ, because in a joined range each part's colour is multiplied into its vertices' tints.
// Two plain parts, red and blue, and a livery part give two ranges: the first baked with both
// colours, the second left alone.
MergedModel mergeAlikeParts(const ModelData& model) {
    MergedModel out;
    const MeshData& in = model.mesh;
    const size_t n = model.parts.size();
    // A part that may share a draw with others of its look: no glow, not the livery.
    auto mergeable = [](const ModelPart& p) {
        return p.emissiveTexture.rgba.empty() && !p.livery && p.emissive == Vec3{0.f};
    };
    // Equal bytes are not enough: a 2 x 8 and a 4 x 4 picture both hold 64. Comparing the sizes
    // first also spares most unlike pairs the long comparison.
    auto sameLook = [](const ModelPart& a, const ModelPart& b) {
        return a.texture.width == b.texture.width && a.texture.height == b.texture.height &&
               a.texture.rgba == b.texture.rgba;
    };
    for (const ModelPart& p : model.parts) {
        // The count is compared with what is left after firstIndex, as a 32-bit sum of the two
        // could wrap. With 10 indices, a part starting at 8 with 3 of them fails since only 2
        // remain. These tests must come before any_of, which forms iterators from the same
        // numbers.
        if (p.firstIndex > in.indices.size() || p.indexCount > in.indices.size() - p.firstIndex ||
            std::any_of(in.indices.begin() + p.firstIndex,
                        in.indices.begin() + p.firstIndex + p.indexCount,
                        [&](uint32_t v) { return v >= in.vertices.size(); })) {
            out.mesh = in;  // the upload says what is wrong with it
            // Each part keeps its own range and nothing is baked, so the ranges still fit the mesh
            // copied unchanged.
            for (size_t i = 0; i < n; ++i)
                out.parts.push_back({static_cast<int>(i), false, model.parts[i].firstIndex,
                                     model.parts[i].indexCount});
            return out;
        }
    }
    // Each part's look: the first part of the model that looks like it.
    std::vector<size_t> lookOf(n);
    std::vector<int> members(n, 0);
    for (size_t i = 0; i < n; ++i) {
        lookOf[i] = i;
        if (mergeable(model.parts[i])) {
            for (size_t j = 0; j < i; ++j) {
                // Only parts that are their own look are compared, so lookOf points straight at a
                // group's first part and never through a chain. Looks A B A B give lookOf 0 1 0 1
                // and members 2 2 0 0.
                if (lookOf[j] == j && mergeable(model.parts[j]) &&
                    sameLook(model.parts[i], model.parts[j])) {
                    lookOf[i] = j;
                    break;
                }
            }
        }
        ++members[lookOf[i]];
    }
    out.mesh.twoSided = in.twoSided;
    out.mesh.vertices.reserve(in.vertices.size());
    out.mesh.indices.reserve(in.indices.size());
    // Each part's vertices are copied once for it: a vertex two parts share gets a copy
    // per part, so a colour baked into one does not reach the other.
    std::vector<uint32_t> remap(in.vertices.size());
    // Holds the number of the last append that copied each vertex. Stamps start at 1, so 0 means
    // not copied yet, and raising the stamp forgets the previous part without clearing the array.
    std::vector<uint32_t> seenBy(in.vertices.size(), 0);
    uint32_t stamp = 0;
    auto append = [&](const ModelPart& p, bool bake) {
        ++stamp;
        const Vec3 colour{p.baseColor.r, p.baseColor.g, p.baseColor.b};
        for (uint32_t k = p.firstIndex; k < p.firstIndex + p.indexCount; ++k) {
            const uint32_t v = in.indices[k];
            if (seenBy[v] != stamp) {
                seenBy[v] = stamp;
                remap[v] = static_cast<uint32_t>(out.mesh.vertices.size());
                MeshVertex copy = in.vertices[v];
                if (bake) copy.tint *= colour;
                out.mesh.vertices.push_back(copy);
            }
            out.mesh.indices.push_back(remap[v]);
        }
    };
    for (size_t look = 0; look < n; ++look) {
        if (lookOf[look] != look) continue;
        // A part alone in its look keeps its tints as they were; `baked` tells the caller whether
        // the colour is already in the vertices.
        const bool baked = members[look] > 1;
        MergedModel::Range r{static_cast<int>(look), baked,
                             static_cast<uint32_t>(out.mesh.indices.size()), 0};
        // The group's parts are appended back to back, wherever they stood in the model, so that
        // one range covers them all. The search can start at `look`, its first member.
        for (size_t i = look; i < n; ++i)
            if (lookOf[i] == look) append(model.parts[i], baked);
        r.indexCount = static_cast<uint32_t>(out.mesh.indices.size()) - r.firstIndex;
        out.parts.push_back(r);
    }
    return out;
}

// "model:cars/box.glb" gives "cars/box.glb"; a name without the prefix gives an empty view. The
// result points into the caller's string and must not outlive it.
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
    // The importer owns the scene and frees it on return, so all that the model keeps is copied
    // out of it below.
    Assimp::Importer importer;
    // Triangulating and sorting by primitive type leave each mesh with one kind of face, so walk
    // can pass over points and lines. Normals are generated only for meshes that lack them.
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
        // Materials without triangles give no part, so a part's position need not be its
        // material's number in the file.
        if (part.indices.empty()) continue;
        const aiMaterial& m = *scene->mMaterials[i];
        ModelPart p;
        p.material = m.GetName().C_Str();
        aiColor4D base(1.f, 1.f, 1.f, 1.f);
        // A failed Get leaves `base` alone, so a material with neither colour stays white.
        if (m.Get(AI_MATKEY_BASE_COLOR, base) != AI_SUCCESS) m.Get(AI_MATKEY_COLOR_DIFFUSE, base);
        p.baseColor = Color{base.r, base.g, base.b, base.a};
        aiColor3D glow(0.f, 0.f, 0.f);
        m.Get(AI_MATKEY_COLOR_EMISSIVE, glow);
        p.emissive = Vec3{glow.r, glow.g, glow.b};
        p.livery = p.material == kLiveryMaterial;
        // A picture that will not read leaves the part in its colour, said once.
        std::string why;
        // The first picture found wins. One that is named but unreadable also ends the search, and
        // the diffuse slot is then not tried.
        for (aiTextureType type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE}) {
            if (!materialPicture(*scene, m, type, file, p.texture, why)) {
                model.warnings.push_back("model " + file.string() + ", material '" + p.material +
                                         "': " + why);
                p.texture = {};
                break;
            }
            if (!p.texture.rgba.empty()) break;
        }
        if (!materialPicture(*scene, m, aiTextureType_EMISSIVE, file, p.emissiveTexture, why)) {
            model.warnings.push_back("model " + file.string() + ", material '" + p.material +
                                     "': " + why);
            p.emissiveTexture = {};
        }
        // Indices in a bucket count from 0, so they are moved up by the vertices already in the
        // model: after 100 of them, index 5 becomes 105.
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
    // The box starts inside out, so the first vertex sets both corners; the check above guarantees
    // there is one.
    Vec3 lo{1e30f}, hi{-1e30f};
    for (const MeshVertex& v : model.mesh.vertices)
        lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    model.boundsMin = lo;
    model.boundsMax = hi;
    return model;
}

ModelLoader::ModelLoader(fs::path root) : root_(root.empty() ? defaultRoot() : std::move(root)) {}

// Clearing the cache destroys the loaded models, so pointers that load gave out earlier are no
// longer valid. Setting the same root again keeps them.
void ModelLoader::setRoot(fs::path root) {
    if (root == root_) return;
    root_ = std::move(root);
    cache_.clear();
}

// Returns a model the cache owns, or null when it cannot be had. A failure is cached as null too,
// so a bad name is read and logged once, not at each call, and is tried again only after the root
// changes. The key is the path as written: two spellings of one file load it twice.
const ModelData* ModelLoader::load(std::string_view relativePath) {
    auto it = cache_.find(relativePath);
    if (it != cache_.end()) return it->second.get();
    std::unique_ptr<ModelData> data;
    const fs::path rel{std::string(relativePath)};
    std::string error;
    // Normalising first folds inner steps: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused.
    if (rel.is_absolute() || rel.lexically_normal().string().starts_with("..")) {
        logWarning("desktop: model '{}' is outside the models folder; drawing a box instead",
                   relativePath);
    } else if (auto m = readModel(root_ / rel, error)) {
        data = std::make_unique<ModelData>(std::move(*m));
        logDebug("desktop: model {} loaded: {} triangles, {} materials", relativePath,
                 data->triangles(), data->parts.size());
        for (const std::string& w : data->warnings)
            logWarning("desktop: {}; its colour instead", w);
    } else {
        logWarning("desktop: {}; drawing a box instead", error);
    }
    // Taken before the move below empties `data`; the model itself stays where it is on the heap,
    // so the pointer holds.
    const ModelData* out = data.get();
    cache_.emplace(std::string(relativePath), std::move(data));
    return out;
}

}  // namespace ih::desktop
