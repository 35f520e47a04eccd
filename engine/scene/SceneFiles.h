#pragma once
// The scene layer's entry point for the game: scenes come from assets/scenes/
// <Name>.json and assets come from the catalog. docs/scenes.md describes the files.

#include <filesystem>
#include <memory>

#include "engine/core/World.h"

namespace ih {

/// Adds a SceneSource that builds scenes from assetsDir/scenes/<Name>.json, and fills
/// world.assets() with the generated default assets plus assetsDir/catalog.json.
/// A broken catalog is logged and the defaults stay; a broken scene file refuses its
/// load with a message naming the file, the object path and the field, and the
/// current scene goes on.
void installSceneFiles(World& world, const std::filesystem::path& assetsDir);

/// The scene file source on its own (tests and tools that keep their own catalog).
std::shared_ptr<SceneSource> makeSceneFileSource(const std::filesystem::path& assetsDir);

}  // namespace ih
