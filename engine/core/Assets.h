#pragma once
// Named assets that components refer to: audio clips, sprites, materials, meshes.
// The catalog holds them by kind and name; scene files and the console name them,
// never a file path. Their contents are filled by whoever makes them (the scene
// layer's generators, the front end's synthesizer, tests).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace ih {

class Asset : public Trackable {
public:
    virtual ~Asset() = default;
    std::string name;
};

/// A sound, mono or stereo 32-bit float samples. Headless runs only need its length.
class AudioClip : public Asset {
public:
    static constexpr const char* kKind = "clip";
    float lengthSeconds = 0.f;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;
};

/// A 2D picture for UI images and buttons; `shape` selects a generated look.
class Sprite : public Asset {
public:
    static constexpr const char* kKind = "sprite";
    std::string shape = "rect";
    Color tint{1.f, 1.f, 1.f, 1.f};
};

/// Colour, texture and texture offsets. Renderers may own a private copy
/// (Renderer::material()), so changing one car's offsets leaves the others alone.
class Material : public Asset {
public:
    static constexpr const char* kKind = "material";
    Color color{1.f, 1.f, 1.f, 1.f};
    std::string texture;  // name of a generated texture, empty for plain colour
    Vec2 mainTextureOffset{0.f, 0.f};
    Vec2 mainTextureScale{1.f, 1.f};
    std::map<std::string, Vec2, std::less<>> textureOffsets;  // named offsets ("_MainTex", ...)

    Vec2 textureOffset(std::string_view slot) const;
    void setTextureOffset(std::string_view slot, Vec2 offset);
};

/// A primitive shape ("box", "sphere", "cylinder", "capsule", "plane", "quad") or a
/// track piece built from a spline ("track").
class Mesh : public Asset {
public:
    static constexpr const char* kKind = "mesh";
    std::string shape = "box";
};

class AssetCatalog {
public:
    template <class A>
    std::shared_ptr<A> find(std::string_view name) const {
        auto kind = table(A::kKind);
        if (!kind) return nullptr;
        auto it = kind->find(name);
        if (it == kind->end()) return nullptr;
        return std::static_pointer_cast<A>(it->second);
    }

    template <class A>
    std::shared_ptr<A> add(std::string name) {
        auto asset = std::make_shared<A>();
        asset->name = name;
        tables_[A::kKind][std::move(name)] = asset;
        return asset;
    }

    template <class A>
    void add(std::shared_ptr<A> asset) {
        tables_[A::kKind][asset->name] = asset;
    }

    std::vector<std::string> names(std::string_view kind) const;
    void clear() { tables_.clear(); }

private:
    using Table = std::map<std::string, std::shared_ptr<Asset>, std::less<>>;
    const Table* table(std::string_view kind) const {
        auto it = tables_.find(kind);
        return it == tables_.end() ? nullptr : &it->second;
    }
    std::map<std::string, Table, std::less<>> tables_;
};

}  // namespace ih
