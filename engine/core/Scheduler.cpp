/*
 * Keeps delayed calls in a slab of entries with a heap over it that brings the earliest due time
 * to the front. A pending call is held in three places: its entry, the component's invokes_ list
 * and one heap item. release() clears the first two, while the heap item stays until runDue() pops
 * it and only then frees the slot for schedule() to reuse.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/core/World.h"

namespace ih {

void Scheduler::reserve(size_t n) {
    entries_.reserve(n);
    free_.reserve(n);
    heap_.reserve(n);
}

void Scheduler::schedule(Component& component, const MethodInfo& method, double due) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    e = {due, nextSeq_++, &component, &method, true};
    heap_.push_back({due, e.seq, slot});
    std::push_heap(heap_.begin(), heap_.end(), later);
    component.invokes_.push_back(slot);
    ++live_;
}

void Scheduler::release(uint32_t slot) {
    Entry& e = entries_[slot];
    if (!e.live) return;
    e.live = false;
    auto& list = e.component->invokes_;
    auto it = std::find(list.begin(), list.end(), slot);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
    e.component = nullptr;
    --live_;
    // The slot goes back to the free list when its heap item is popped, so a
    // stale heap item can never point at a reused slot.
}

void Scheduler::cancel(Component& component, std::string_view method) {
    // Goes from the back because release() moves the last slot into the hole, and that slot has
    // already been checked.
    for (size_t i = component.invokes_.size(); i-- > 0;) {
        uint32_t slot = component.invokes_[i];
        if (entries_[slot].method->name == method) release(slot);
    }
}

void Scheduler::cancelAll(Component& component) {
    while (!component.invokes_.empty()) release(component.invokes_.back());
}

bool Scheduler::pending(const Component& component, std::string_view method) const {
    for (uint32_t slot : component.invokes_)
        if (entries_[slot].method->name == method) return true;
    return false;
}

void Scheduler::runDue(World& world, double now) {
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const HeapItem item = heap_.back();
        heap_.pop_back();
        Entry& e = entries_[item.slot];
        const bool fire = e.live && e.seq == item.seq;
        // Copied out before the call: the method may schedule more, which can grow entries_ and
        // leave e dangling.
        Component* c = e.component;
        const MethodInfo* m = e.method;
        // Released before the call, so the method is no longer pending while it runs and can
        // schedule itself again.
        if (fire) release(item.slot);
        free_.push_back(item.slot);
        if (fire && c && !c->destroyed()) world.callMethod(*c, *m, Arg{});
    }
}

}  // namespace ih
