#pragma once
// Scenes by name and build index. A scene is made by a source: a registered C++
// builder (tests, built-in scenes) or a scene file source (the scene layer),
// asked in that order.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ih {

class World;

/// Makes a scene's objects in the world. Throwing, or returning false with a
/// message, refuses the load: nothing made is entered and the current scene stays.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool has(std::string_view name) const = 0;
    virtual bool build(World& world, std::string_view name, std::string& error) = 0;
};

class Scenes {
public:
    /// The scenes by build index, as the game sets them (empty until then).
    void setBuildOrder(std::vector<std::string> names) { order_ = std::move(names); }
    const std::vector<std::string>& buildOrder() const { return order_; }
    /// The name at a build index, or empty when out of range.
    std::string nameAt(int index) const;
    int indexOf(std::string_view name) const;

    void addBuilder(std::string name, std::function<void(World&)> build);
    void addSource(std::shared_ptr<SceneSource> source) { sources_.push_back(std::move(source)); }
    bool exists(std::string_view name) const;
    /// Runs the first builder or source that knows `name`.
    bool build(World& world, std::string_view name, std::string& error) const;

    const std::string& current() const { return current_; }
    int currentIndex() const { return indexOf(current_); }
    void setCurrent(std::string name) { current_ = std::move(name); }

private:
    std::vector<std::string> order_;
    std::map<std::string, std::function<void(World&)>, std::less<>> builders_;
    std::vector<std::shared_ptr<SceneSource>> sources_;
    std::string current_;
};

}  // namespace ih
