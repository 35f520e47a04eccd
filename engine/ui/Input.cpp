#include "engine/ui/Input.h"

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
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(canonical(name));
    if (it == axes_.end()) return 0.f;
    float v = it->second.base + it->second.delta;
    for (const auto& [holder, value] : it->second.holds) v += value;
    return v;
}

void Input::setAxis(std::string_view name, float value) { axes_[canonical(name)].base = value; }

void Input::addAxisDelta(std::string_view name, float delta) {
    axes_[canonical(name)].delta += delta;
}

void Input::holdAxis(std::string_view name, const void* holder, float value) {
    axes_[canonical(name)].holds[holder] = value;
}

void Input::releaseAxis(std::string_view name, const void* holder) {
    auto it = axes_.find(canonical(name));
    if (it != axes_.end()) it->second.holds.erase(holder);
}

std::vector<std::pair<std::string, float>> Input::axes() const {
    std::vector<std::pair<std::string, float>> out;
    for (const auto& [name, a] : axes_) {
        if (float v = axis(name); v != 0.f) out.emplace_back(name, v);
    }
    return out;
}

bool Input::key(std::string_view name) const { return held_.contains(canonical(name)); }
bool Input::keyDown(std::string_view name) const { return wentDown_.contains(canonical(name)); }
bool Input::keyUp(std::string_view name) const { return cameUp_.contains(canonical(name)); }

void Input::setKey(std::string_view name, bool down) {
    std::string k = canonical(name);
    if (down) {
        if (held_.insert(k).second) wentDown_.insert(std::move(k));
    } else if (held_.erase(k) > 0) {
        cameUp_.insert(std::move(k));
    }
}

std::vector<std::string> Input::keysHeld() const { return {held_.begin(), held_.end()}; }

void Input::endFrame() {
    wentDown_.clear();
    cameUp_.clear();
    for (auto& [name, a] : axes_) a.delta = 0.f;
}

}  // namespace ih
