/*
 * Keeps started coroutines in one list and resumes each when its wait is over. start takes over
 * the coroutine frame and runs it to its first wait; resumeDue later picks the due entries, and
 * both go through step, which resumes, reports an escaped exception and records the next wait.
 * Stopping only clears alive, because a routine may stop itself or others while it is running.
 * compact destroys the dead frames once busy_ is back at 0.
 */
#include "engine/core/RoutineRunner.h"

#include <algorithm>

#include "engine/core/World.h"

namespace ih {

RoutineRunner::~RoutineRunner() { clear(); }

// Destroys the frames at once without looking at busy_, so no routine may be running when this is
// called.
void RoutineRunner::clear() {
    for (auto& e : entries_) {
        if (e.handle) e.handle.destroy();
    }
    entries_.clear();
}

RoutineId RoutineRunner::start(World& world, Component& owner, Routine routine,
                               std::string_view name) {
    // Ids begin at 1, so 0 means nothing was started.
    if (!routine.valid()) return 0;
    Entry e;
    e.id = nextId_++;
    e.owner = &owner;
    // The entry now owns the frame; Entry has no destructor, so only clear and compact free it.
    e.handle = routine.release();
    e.name = std::string(name);
    e.alive = true;
    entries_.push_back(std::move(e));
    const RoutineId id = entries_.back().id;
    // Run to the first wait now, as a component expects of a freshly started sequence.
    step(world, entries_.back());
    return id;
}

bool RoutineRunner::step(World& world, Entry& entry) {
    // Resuming may start other routines and grow entries_, so work from copies.
    Routine::Handle h = entry.handle;
    Component* owner = entry.owner;
    const RoutineId id = entry.id;
    ++busy_;
    h.resume();
    --busy_;
    // Looked up again by id, since a routine started during the resume may have reallocated
    // entries_ and left the passed reference dangling.
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& x) { return x.id == id; });
    if (it == entries_.end()) return false;  // cannot happen: stop only marks
    Entry& e = *it;
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            world.reportFault(*owner, e.name.empty() ? "routine" : e.name.c_str(), ex.what());
        } catch (...) {
            world.reportFault(*owner, "routine", "unknown error");
        }
        e.alive = false;
    }
    if (h.done()) e.alive = false;
    if (!e.alive) {
        needsCompact_ = true;
        return false;
    }
    const RoutineWait w = h.promise().wait;
    e.kind = w.kind;
    if (w.kind == RoutineWait::Seconds && w.seconds > 0) {
        // Counted from the current time: a 0.5 s wait reached at 10.02 is due at 10.52.
        e.resumeAt = world.time().time + static_cast<double>(w.seconds);
    } else {
        // A wait of zero or negative seconds also lands here, so such a loop still yields once per
        // frame.
        e.kind = RoutineWait::Frame;
        // Between frames, frameCount already names the frame that runs next.
        e.resumeFrame = world.time().frameCount + (world.inFrame() ? 1 : 0);
    }
    return true;
}

void RoutineRunner::stop(RoutineId id) {
    for (auto& e : entries_)
        if (e.id == id && e.alive) {
            e.alive = false;
            needsCompact_ = true;
        }
    compact();
}

void RoutineRunner::stop(const Component& owner, std::string_view name) {
    for (auto& e : entries_)
        if (e.owner == &owner && e.alive && e.name == name) {
            e.alive = false;
            needsCompact_ = true;
        }
    compact();
}

void RoutineRunner::stopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner && e.alive) {
            e.alive = false;
            needsCompact_ = true;
        }
    compact();
}

bool RoutineRunner::running(const Component& owner, std::string_view name) const {
    for (auto& e : entries_)
        if (e.owner == &owner && e.alive && e.name == name) return true;
    return false;
}

size_t RoutineRunner::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive; }));
}

void RoutineRunner::resumeDue(World& world) {
    // Held for the whole pass, so nothing is erased and the indexes stay valid.
    ++busy_;
    const int64_t frame = world.time().frameCount;
    const double now = world.time().time;
    // Routines started during this pass have already run their first step.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.alive) continue;
        const bool due =
            e.kind == RoutineWait::Seconds ? e.resumeAt <= now : e.resumeFrame <= frame;
        if (due) step(world, entries_[i]);
    }
    --busy_;
    compact();
}

void RoutineRunner::compact() {
    // When this returns early for busy_, needsCompact_ stays set for a later call.
    if (!needsCompact_ || busy_ > 0) return;
    needsCompact_ = false;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
        if (e.alive) return false;
        if (e.handle) e.handle.destroy();
        e.handle = {};
        return true;
    });
    // Survivors were moved by copying their handles, so dropping the tail destroys no live frame.
    entries_.erase(it, entries_.end());
}

}  // namespace ih
