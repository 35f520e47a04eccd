#pragma once
// An animator's parameters. The game sets named booleans (and triggers, ints,
// floats); the front end, or any component, reads them to pose the object. The
// clips themselves are authored elsewhere: `controller` names them.
//
// `parameters` lists the names the controller knows, from the scene file. A
// name outside the list is still stored, but logs one warning per animator and
// name, so a misspelt parameter is found without flooding the log from an
// every-frame call.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace ih {

class Animator : public Component {
public:
    std::string controller;
    std::vector<std::string> parameters;
    /// Playback speed of the clips; 0 holds them.
    float speed = 1.f;

    void setBool(std::string_view name, bool value);
    /// False for a name never set.
    bool getBool(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    /// A trigger stays set until a reader consumes it (consumeTrigger) or it is
    /// reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getTrigger(std::string_view name) const;
    bool consumeTrigger(std::string_view name);

    bool knows(std::string_view name) const;
    const std::map<std::string, bool, std::less<>>& bools() const { return bools_; }
    const std::map<std::string, int, std::less<>>& integers() const { return ints_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::set<std::string, std::less<>>& triggers() const { return triggers_; }

    static void reflect(TypeBuilder<Animator>& t);

private:
    void check(std::string_view name);

    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
    std::set<std::string, std::less<>> triggers_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace ih
