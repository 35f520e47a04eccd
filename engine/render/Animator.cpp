#include "engine/render/Animator.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"

namespace ih {

bool Animator::knows(std::string_view name) const {
    return std::find(parameters.begin(), parameters.end(), name) != parameters.end();
}

void Animator::check(std::string_view name) {
    if (knows(name) || warned_.contains(name)) return;
    warned_.emplace(name);
    logWarning("Animator on {}: unknown parameter '{}'", object().path(), name);
}

void Animator::setBool(std::string_view name, bool value) {
    check(name);
    bools_.insert_or_assign(std::string(name), value);
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::setInteger(std::string_view name, int value) {
    check(name);
    ints_.insert_or_assign(std::string(name), value);
}

int Animator::getInteger(std::string_view name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::setFloat(std::string_view name, float value) {
    check(name);
    floats_.insert_or_assign(std::string(name), value);
}

float Animator::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

void Animator::setTrigger(std::string_view name) {
    check(name);
    triggers_.emplace(name);
}

void Animator::resetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::getTrigger(std::string_view name) const {
    return triggers_.find(name) != triggers_.end();
}

bool Animator::consumeTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end()) return false;
    triggers_.erase(it);
    return true;
}

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller);
    t.field("parameters", &Animator::parameters);
    t.field("speed", &Animator::speed);
    t.state("bools", &Animator::bools_);
    t.state("integers", &Animator::ints_);
    t.state("floats", &Animator::floats_);
}

}  // namespace ih
