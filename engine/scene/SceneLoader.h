#pragma once
// Builds the objects of one scene file (assets/scenes/<Name>.json) and the prefabs
// it instantiates (assets/prefabs/<Name>.json) into a world. docs/scenes.md is the
// format reference.
//
// Use it inside a scene build (SceneSource::build, or a SceneBuild): the objects it
// makes enter the world only when the whole build succeeds. Loading runs in two
// passes: every object and component first, then every field value, so references
// may point forwards in the file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/JsonText.h"

namespace ih {

/// Bounds that keep a broken or hostile file from exhausting memory or the stack.
struct SceneLimits {
    std::uintmax_t maxFileBytes = 16u << 20;
    int maxJsonDepth = 256;      // nesting of arrays and objects in one file
    int maxTreeDepth = 128;      // object nesting, prefabs included
    int maxPrefabDepth = 16;     // prefabs inside prefabs
    size_t maxObjects = 100000;  // objects one scene may make
};

class SceneLoader {
public:
    SceneLoader(World& world, std::filesystem::path assetsDir, SceneLimits limits = {});
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    /// Off (the game): the first error throws SceneError. On (the validator): errors
    /// of single values, components and overrides are recorded in errors() and the
    /// load goes on; errors that leave nothing to look at still throw.
    void collectErrors(bool collect);

    /// Loads assets/scenes/<name>.json. Throws SceneError naming the file, the object
    /// path and the field.
    void loadScene(std::string_view name);
    /// Loads scene text held in memory; `label` stands for its file in messages.
    void loadText(std::string_view text, const std::string& label);

    /// The scene's root objects, in file order.
    const std::vector<SceneObject*>& roots() const;
    const std::vector<std::string>& errors() const;
    /// "scenes/<name>.json", the label of a scene's file in messages.
    static std::string sceneLabel(std::string_view name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The object at absolute path "/Root/Child/..." among `roots` (first matches).
SceneObject* findInRoots(const std::vector<SceneObject*>& roots, std::string_view path);

}  // namespace ih
