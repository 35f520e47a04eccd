#pragma once
// Runs the timed sequences of all components (Routine.h).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace ih {

class Component;
class World;

class RoutineRunner {
public:
    ~RoutineRunner();
    RoutineId start(World& world, Component& owner, Routine routine, std::string_view name);
    void stop(RoutineId id);
    void stop(const Component& owner, std::string_view name);
    void stopAll(const Component& owner);
    bool running(const Component& owner, std::string_view name) const;
    size_t count() const;

    /// Resumes every routine whose wait is over (sequence pass of the frame).
    void resumeDue(World& world);
    void clear();

private:
    struct Entry {
        RoutineId id = 0;
        Component* owner = nullptr;
        Routine::Handle handle;
        std::string name;
        double resumeAt = 0;      // scaled time, for Seconds waits
        int64_t resumeFrame = 0;  // frame count, for Frame waits
        RoutineWait::Kind kind = RoutineWait::Frame;
        bool alive = false;
    };
    /// Runs the routine until its next wait; false when it ended.
    bool step(World& world, Entry& e);
    void compact();

    std::vector<Entry> entries_;
    RoutineId nextId_ = 1;
    int busy_ = 0;  // depth of resumes in progress; handles are destroyed only at 0
    bool needsCompact_ = false;
};

}  // namespace ih
