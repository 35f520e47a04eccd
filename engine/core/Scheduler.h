#pragma once
// Delayed calls: a component's registered method by name after N seconds of
// scaled game time. Calls run in the order they fall due; ties run in the order
// they were scheduled. A destroyed component's calls are dropped.
//
// Kept cheap with many pending (a race train holds about 270): a binary heap of
// due times over a slab of entries, each component listing its own slots so that
// cancel and is-pending look only at that component's calls. No allocation once
// the slab and heap have grown to the working size.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ih {

class Component;
class World;
struct MethodInfo;

class Scheduler {
public:
    void schedule(Component& component, const MethodInfo& method, double due);
    void cancel(Component& component, std::string_view method);
    void cancelAll(Component& component);
    bool pending(const Component& component, std::string_view method) const;

    /// Runs every call due at `now`, including calls that fall due while running.
    void runDue(World& world, double now);
    size_t pendingCount() const { return live_; }
    void reserve(size_t n);

private:
    struct Entry {
        double due = 0;
        uint64_t seq = 0;
        Component* component = nullptr;
        const MethodInfo* method = nullptr;
        bool live = false;
    };
    struct HeapItem {
        double due;
        uint64_t seq;
        uint32_t slot;
    };
    static bool later(const HeapItem& a, const HeapItem& b) {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
    void release(uint32_t slot);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::vector<HeapItem> heap_;
    uint64_t nextSeq_ = 0;
    size_t live_ = 0;
};

}  // namespace ih
