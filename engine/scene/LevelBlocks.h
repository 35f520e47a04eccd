#pragma once
// Compact level description: blocks that stand in a scene's (or prefab's) list of
// objects and expand, while the file loads, into ordinary object nodes.
//
//   {"type": "repeat", "count": 5, "first": 1, "offset": [0, 0, 40],
//    "rotationStep": [0, 0, 0], "template": {...node or prefab instance...},
//    "vary": {"Coin.value": [10, 10, 20, 20, 50]}}
//      -> five copies of the template; "{i}" in the template's name becomes the copy's
//         number (first, first+1, ...), or the number is appended; copy i sits at
//         template position + i * offset and turned by i * rotationStep; "vary" gives
//         copy i the i-th value of a component field (prefab instances: an override
//         on the instance root).
//
//   {"type": "track", "name": "MainLine", "points": [[0,0,0], [0,0,100], [20,0,180]],
//    "piece": {...node or prefab instance...}, ...other node keys...}
//      -> an object "MainLine" (with the block's tag, components, ... ) holding one
//         piece per segment, named after the piece ("{i}" as above, default
//         "Piece{i}"), placed at the segment's start, facing along it, and scaled
//         along z by its length (a "track" mesh is one unit long on +z).

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ih {

/// True for a node of a child list that is a block rather than an object.
bool isLevelBlock(const nlohmann::json& node);

/// What one copy changes on its template; the template itself is never copied.
struct NodePatch {
    std::string name;
    std::optional<std::array<float, 3>> position, rotation, scale;
    /// "Component.field" and the value it takes (pointing into the block).
    std::vector<std::pair<std::string, const nlohmann::json*>> fields;
};

struct BlockExpansion {
    /// Track blocks: the block itself is built as the object that holds the copies
    /// (its "type", "points" and "piece" keys aside). Null for repeat blocks, whose
    /// copies go straight into the enclosing list.
    const nlohmann::json* container = nullptr;
    const nlohmann::json* copyOf = nullptr;  // the template of every copy
    size_t count = 0;
    /// The i-th copy's changes (0 <= i < count), made on demand.
    std::function<NodePatch(size_t)> patch;
};

/// Throws SceneError (message without file or path) for a malformed block or one
/// that would make more than `maxCount` copies. The result points into `block`.
BlockExpansion expandLevelBlock(const nlohmann::json& block, size_t maxCount);

}  // namespace ih
