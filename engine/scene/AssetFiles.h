#pragma once
// The asset catalog of the game: the generated defaults every build has, and
// assets/catalog.json, which adds to them or replaces them by name.
//
//   {"clips":     {"horn":  {"seconds": 1.5, "channels": 1, "sampleRate": 44100}},
//    "sprites":   {"coin":  {"shape": "circle", "tint": [1, 0.85, 0.2, 1]}},
//    "materials": {"Water": {"color": [0.2, 0.4, 0.8, 1], "texture": "water",
//                            "offset": [0, 0], "scale": [1, 1], "offsets": {"_MainTex": [0, 0]}}},
//    "meshes":    {"Rail":  {"shape": "track"}}}

#include <filesystem>

#include "engine/core/Assets.h"

namespace ih {

/// Mesh shapes the engine can make.
bool isMeshShape(std::string_view shape);

/// Named clips, sprites, materials and the primitive meshes, made in code.
void addDefaultAssets(AssetCatalog& catalog);

/// Adds assetsDir/catalog.json when it exists. Throws SceneError naming the file and
/// the entry; entries read before the error stay.
void loadAssetCatalog(AssetCatalog& catalog, const std::filesystem::path& assetsDir);

}  // namespace ih
