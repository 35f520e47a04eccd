/*
 * Finds scenes by name or build index and has them built. Builders are looked up first, then
 * sources in the order they were added, so a builder hides a source's scene of the same name.
 * build() does not consult the build order.
 */
#include "engine/core/Scenes.h"

namespace ih {

std::string Scenes::nameAt(int index) const {
    if (index < 0 || index >= static_cast<int>(order_.size())) return {};
    return order_[static_cast<size_t>(index)];
}

int Scenes::indexOf(std::string_view name) const {
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i] == name) return static_cast<int>(i);
    return -1;
}

void Scenes::addBuilder(std::string name, std::function<void(World&)> build) {
    // A second builder under the same name replaces the first.
    builders_[std::move(name)] = std::move(build);
}

bool Scenes::exists(std::string_view name) const {
    if (builders_.find(name) != builders_.end()) return true;
    for (auto& s : sources_)
        if (s->has(name)) return true;
    return false;
}

bool Scenes::build(World& world, std::string_view name, std::string& error) const {
    if (auto it = builders_.find(name); it != builders_.end()) {
        it->second(world);
        return true;
    }
    for (auto& s : sources_)
        if (s->has(name)) return s->build(world, name, error);
    error = "no scene named '" + std::string(name) + "'";
    return false;
}

}  // namespace ih
