#pragma once
// The preferences store: named signed 32-bit integers that survive restarts.
// Reading an absent key gives 0; a key written with 0 is present.

#include <map>
#include <string>
#include <string_view>

namespace ih {

class Prefs {
public:
    virtual ~Prefs() = default;
    virtual int getInt(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    /// Every key and value, sorted by key (the console's "prefs").
    virtual std::map<std::string, int, std::less<>> all() const = 0;
    /// Makes every write so far durable; cheap when nothing changed. The world
    /// calls it at the end of every frame, on application pause and on quit.
    virtual void flush() {}
    /// Why progress is not being saved (the store could not be read, or saving
    /// keeps failing), or empty while it is. The window shows it to the player;
    /// a headless run reports it at exit.
    virtual std::string savingProblem() const { return {}; }
};

/// A store that lives only as long as the process (tests, tools).
class MemoryPrefs : public Prefs {
public:
    int getInt(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    bool hasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    std::map<std::string, int, std::less<>> all() const override { return values_; }

private:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace ih
