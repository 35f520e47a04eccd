// A steady-state frame must not touch the heap: every-frame calls, waiting
// sequences and delayed calls that re-arm themselves run on storage that has
// already grown to its working size.
//
// Global operator new is replaced for this whole test program; it counts only
// while a window is open, so the test framework's own allocations are left out.
// AddressSanitizer brings its own allocator, so the test is skipped there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "engine/core/FilePrefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"

#if defined(__SANITIZE_ADDRESS__)
#define IH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IH_ASAN 1
#endif
#endif

#ifndef IH_ASAN

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size, std::size_t align = 0) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (::posix_memalign(&p, align, size) != 0) p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}

// Out of line, so the compiler does not pair an inlined new with free and warn.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = allocate(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = allocate(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

#endif  // IH_ASAN

namespace {

using namespace ih;

// A bit of everything a level does every frame.
struct Busy : Component {
    float position = 0, speed = 3;
    int ticks = 0, pulses = 0, blinks = 0, steps = 0, fixed = 0;
    bool lamp = false;

    void onStart() override {
        invoke("Tick", 0.01f);
        startRoutine(Blink(), "Blink");
        startRoutine(EveryFrame(), "EveryFrame");
    }
    void onUpdate() override {
        position += speed * world().time().deltaTime;
        invoke("Pulse", 0.f);  // due in this frame's pass
        if (isInvoking("Never")) position = 0;
    }
    void onLateUpdate() override {
        position *= 0.999f;
        world().prefs().setInt("Levek", 1);  // the same value again: no save
    }
    void onFixedUpdate() override { ++fixed; }
    /// Re-arms itself: one delayed call scheduled and fired every frame.
    void Tick() {
        ++ticks;
        invoke("Tick", 0.01f);
    }
    void Pulse() { ++pulses; }
    void Never() {}

    Routine Blink() {
        for (;;) {
            lamp = !lamp;
            ++blinks;
            co_await waitSeconds(0.05f);
        }
    }
    Routine EveryFrame() {
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }

    static void reflect(TypeBuilder<Busy>& t) {
        t.method("Tick", &Busy::Tick);
        t.method("Pulse", &Busy::Pulse);
        t.method("Never", &Busy::Never);
    }
};

TEST(Allocation, ASteadyFrameDoesNotAllocate) {
#ifdef IH_ASAN
    GTEST_SKIP() << "allocation counting is not reliable under AddressSanitizer";
#else
    Registry::add<Busy>("AllocationBusy");
    Log::setEcho(false);
    Log::clear();
    std::string dir = (std::filesystem::temp_directory_path() / "ih-alloc-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    World world;
    auto prefs = std::make_shared<FilePrefs>(std::filesystem::path(dir) / "prefs.json");
    world.setPrefs(prefs);
    std::vector<Busy*> busy;
    for (int i = 0; i < 40; ++i) busy.push_back(&world.createObject("B" + std::to_string(i)).addComponent<Busy>());
    busy[0]->invoke("Never", 1e6f);  // a call that stays pending throughout

    for (int i = 0; i < 120; ++i) world.frame(1.f / 60);  // warm-up: storage grows here
    const int ticks0 = busy[0]->ticks, pulses0 = busy[0]->pulses, blinks0 = busy[0]->blinks,
              steps0 = busy[0]->steps, fixed0 = busy[0]->fixed;

    long worst = 0;
    int worstFrame = -1;
    for (int i = 0; i < 300; ++i) {
        allocations = 0;
        counting = true;
        world.frame(1.f / 60);
        counting = false;
        if (allocations > worst) {
            worst = allocations;
            worstFrame = i;
        }
    }
    EXPECT_EQ(worst, 0) << "frame " << worstFrame << " after warm-up allocated " << worst << " times";
    // The window really covered the work described above.
    EXPECT_EQ(busy[0]->ticks - ticks0, 300);
    EXPECT_EQ(busy[0]->pulses - pulses0, 300);
    EXPECT_EQ(busy[0]->steps - steps0, 300);
    EXPECT_GE(busy[0]->blinks - blinks0, 70);
    EXPECT_GE(busy[0]->fixed - fixed0, 240);
    EXPECT_TRUE(busy[0]->isInvoking("Never"));
    EXPECT_FALSE(prefs->dirty());
    EXPECT_EQ(FilePrefs(prefs->path()).getInt("Levek"), 1);
    EXPECT_TRUE(Log::peek().empty());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
#endif
}

}  // namespace
