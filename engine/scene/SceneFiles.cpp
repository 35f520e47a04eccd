/*
 * Connects a World to scene files on disk: has() checks that the file exists, and build() runs a
 * fresh SceneLoader on it, turning a SceneError into false and a message.
 */
#include "engine/scene/SceneFiles.h"

#include "engine/scene/AssetFiles.h"
#include "engine/scene/SceneLoader.h"

namespace ih {

namespace {

class SceneFileSource : public SceneSource {
public:
    explicit SceneFileSource(std::filesystem::path dir) : dir_(std::move(dir)) {}

    bool has(std::string_view name) const override {
        if (!isSafeAssetName(name)) return false;
        // With an error_code, a failed file query reads as "no such scene" instead of throwing.
        std::error_code ec;
        return std::filesystem::is_regular_file(dir_ / "scenes" / (std::string(name) + ".json"),
                                                ec);
    }

    bool build(World& world, std::string_view name, std::string& error) override {
        try {
            SceneLoader loader(world, dir_);
            loader.loadScene(name);
            return true;
        } catch (const SceneError& e) {
            error = e.what();
            return false;
        }
    }

private:
    std::filesystem::path dir_;
};

}  // namespace

std::shared_ptr<SceneSource> makeSceneFileSource(const std::filesystem::path& assetsDir) {
    return std::make_shared<SceneFileSource>(assetsDir);
}

void installSceneFiles(World& world, const std::filesystem::path& assetsDir) {
    // Defaults go in before the catalog, so they are present even when it fails to load; the scene
    // source is added in either case.
    addDefaultAssets(world.assets());
    try {
        loadAssetCatalog(world.assets(), assetsDir);
    } catch (const SceneError& e) {
        logError("asset catalog not loaded: {}", e.what());
    }
    world.scenes().addSource(makeSceneFileSource(assetsDir));
}

}  // namespace ih
