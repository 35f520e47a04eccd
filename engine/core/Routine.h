#pragma once
// Timed sequences as C++20 coroutines.
//
//   ih::Routine Blink(Lamp& lamp) {
//       for (;;) {
//           lamp.on = !lamp.on;
//           co_await ih::waitSeconds(0.5f);   // scaled game time
//       }
//   }
//   ...  startRoutine(Blink(*this), "Blink");
//
// `co_await waitSeconds(s)` resumes in the first frame whose scaled game time is at
// least s later (time scale 0 holds it, 2 halves the wait in real time);
// `co_await nextFrame()` resumes in the next frame. Resumption happens in the
// frame's sequence pass, after the due delayed calls (Lifecycle.h).

#include <cstdint>
#include <exception>
#include <utility>

// The WebAssembly toolchain's C++ library has these names only under
// <experimental/coroutine>; every other build takes <coroutine> and fails without it.
#if defined(__EMSCRIPTEN__)
#include <experimental/coroutine>
namespace ih::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace ih::coro
#else
#include <coroutine>
namespace ih::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace ih::coro
#endif

namespace ih {

using RoutineId = uint64_t;

struct RoutineWait {
    enum Kind { Seconds, Frame } kind = Frame;
    float seconds = 0.f;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        auto await_transform(RoutineWait w) {
            wait = w;
            return coro::suspend_always{};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

inline RoutineWait waitSeconds(float seconds) { return {RoutineWait::Seconds, seconds}; }
inline RoutineWait nextFrame() { return {RoutineWait::Frame, 0.f}; }

}  // namespace ih
