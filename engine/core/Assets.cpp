/*
 * Reads and writes texture offsets by slot, and lists the catalog's names. The unnamed slot and
 * "_MainTex" share one separate field in both directions; a slot that was never set reads as zero.
 */
#include "engine/core/Assets.h"

namespace ih {

Vec2 Material::textureOffset(std::string_view slot) const {
    if (slot.empty() || slot == "_MainTex") return mainTextureOffset;
    auto it = textureOffsets.find(slot);
    return it == textureOffsets.end() ? Vec2{0.f, 0.f} : it->second;
}

void Material::setTextureOffset(std::string_view slot, Vec2 offset) {
    if (slot.empty() || slot == "_MainTex") {
        mainTextureOffset = offset;
        return;
    }
    textureOffsets[std::string(slot)] = offset;
}

std::vector<std::string> AssetCatalog::names(std::string_view kind) const {
    std::vector<std::string> out;
    if (auto t = table(kind)) {
        // Names come out sorted, since the table is a std::map.
        for (auto& [name, _] : *t) out.push_back(name);
    }
    return out;
}

}  // namespace ih
