/*
 * Keeps axes and keys in ordered containers that ignore case, and drops their per-frame part when
 * the frame ends. Writers such as setAxis, holdAxis and setKey change the state at once; readers
 * work from it on demand and create no entries. install adds the hook that calls endFrame, which
 * clears key edges and axis deltas but leaves base values, holds and held keys.
 */
#include "engine/ui/Input.h"

#include <algorithm>
#include <cctype>

namespace ih {

namespace {
// Held as a service of its own, so it lives exactly as long as the world that
// calls it, whatever happens to the Input service meanwhile.
class InputFrameEnd : public FrameHook {
public:
    void endOfFrame(World& world) override {
        if (auto* input = world.findService<Input>()) input->endFrame();
    }
};
}  // namespace

Input& Input::install(World& world) {
    // The hook's own service marks it as installed, so a second install does not hook the world
    // twice. addHook gets a raw pointer; the service entry shares ownership of the object behind
    // it.
    if (!world.findService<InputFrameEnd>()) {
        auto hook = std::make_shared<InputFrameEnd>();
        world.setService<InputFrameEnd>(hook);
        world.addHook(hook.get());
    }
    if (auto* existing = world.findService<Input>()) return *existing;
    auto input = std::make_shared<Input>();
    world.setService<Input>(input);
    return *input;
}

std::string Input::canonical(std::string_view name) {
    std::string out(name);
    // The cast matters: tolower is undefined for negative char values.
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Has to fold case just as canonical does, or a lookup by the caller's spelling would miss the
// lower-case entry.
bool Input::NameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    if (it == axes_.end()) return 0.f;
    float v = it->second.base + it->second.delta;
    // With base 0 and delta 0.3, holds of 1 and -1 cancel and the axis reads 0.3.
    for (const auto& [holder, value] : it->second.holds) v += value;
    return v;
}

Input::Axis& Input::axisEntry(std::string_view name) {
    auto it = axes_.find(name);
    if (it == axes_.end()) it = axes_.emplace(canonical(name), Axis{}).first;
    return it->second;
}

void Input::setAxis(std::string_view name, float value) { axisEntry(name).base = value; }

void Input::addAxisDelta(std::string_view name, float delta) { axisEntry(name).delta += delta; }

void Input::holdAxis(std::string_view name, const void* holder, float value) {
    // Keyed by holder, so holding again replaces that holder's value instead of adding to it.
    axisEntry(name).holds[holder] = value;
}

void Input::releaseAxis(std::string_view name, const void* holder) {
    // Uses find, not axisEntry, so releasing an unknown axis adds no entry.
    auto it = axes_.find(name);
    if (it != axes_.end()) it->second.holds.erase(holder);
}

std::vector<std::pair<std::string, float>> Input::axes() const {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& [name, a] : axes_) {
        if (float v = axis(name); v != 0.f) out.emplace_back(name, v);
    }
    return out;
}

bool Input::key(std::string_view name) const { return held_.contains(name); }
bool Input::keyDown(std::string_view name) const { return wentDown_.contains(name); }
bool Input::keyUp(std::string_view name) const { return cameUp_.contains(name); }

void Input::setKey(std::string_view name, bool down) {
    if (down) {
        // A repeated down while the key is held must not raise a second edge.
        if (held_.contains(name)) return;
        held_.insert(canonical(name));
        wentDown_.insert(canonical(name));
    } else if (auto it = held_.find(name); it != held_.end()) {
        // wentDown_ is left alone, so a down and up between two frames makes keyDown and keyUp
        // both true while key is false.
        held_.erase(it);
        cameUp_.insert(canonical(name));
    }
}

std::vector<std::string> Input::keysHeld() const { return {held_.begin(), held_.end()}; }

void Input::endFrame() {
    wentDown_.clear();
    cameUp_.clear();
    for (auto& [name, a] : axes_) a.delta = 0.f;
}

}  // namespace ih
