// Costs of the engine core's frame loop.
//
//   bench_core --benchmark_counters_tabular=true
//
// "per_call" is seconds per engine call (printed with an SI prefix: 20n is
// 20 ns). Budgets on one core: every-frame calls 50 ns, delayed calls 500 ns.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"

namespace {

using namespace ih;

int64_t engineCalls = 0;

// Does what a small track component does each call: reads the time, moves a
// value, counts.
struct Mover : Component {
    float position = 0, speed = 1, drag = 0.99f;
    void onUpdate() override {
        position += speed * world().time().deltaTime;
        ++engineCalls;
    }
    void onLateUpdate() override {
        speed *= drag;
        ++engineCalls;
    }
    void onFixedUpdate() override {
        speed += 0.001f;
        ++engineCalls;
    }
};

// A frame of `range(0)` live components; a frame of 0.02 s runs exactly one
// physics step, so every component gets three calls.
void FrameWithActiveComponents(benchmark::State& state) {
    Log::setEcho(false);
    Registry::add<Mover>("BenchMover");
    World world;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) world.createObject("M" + std::to_string(i)).addComponent<Mover>();
    for (int i = 0; i < 10; ++i) world.frame(0.02f);
    engineCalls = 0;
    for (auto _ : state) world.frame(0.02f);
    state.counters["calls_per_frame"] = benchmark::Counter(static_cast<double>(engineCalls) /
                                                           static_cast<double>(state.iterations()));
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(engineCalls),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameWithActiveComponents)->Arg(2000)->Arg(200);

// A delayed call that re-arms itself one second later, as blinking signals and
// timed hints do.
struct Repeater : Component {
    void Again() {
        ++engineCalls;
        invoke("Again", 1.f);
    }
    static void reflect(TypeBuilder<Repeater>& t) { t.method("Again", &Repeater::Again); }
};

// `range(0)` calls pending, due times spread over one second; each step of 1/60 s
// fires the due ones (about a sixtieth), and each fired call schedules its next
// run, so the pending count stays constant. A call is one schedule plus one fire.
void DelayedCallsPending(benchmark::State& state) {
    Log::setEcho(false);
    Registry::add<Repeater>("BenchRepeater");
    World world;
    const auto pending = static_cast<int>(state.range(0));
    constexpr int kPerComponent = 10;
    std::vector<Repeater*> owners;
    for (int i = 0; i < pending / kPerComponent; ++i)
        owners.push_back(&world.createObject("R" + std::to_string(i)).addComponent<Repeater>());
    uint32_t lcg = 12345;
    for (int k = 0; k < pending; ++k) {
        lcg = lcg * 1664525u + 1013904223u;
        owners[static_cast<size_t>(k) % owners.size()]->invoke(
            "Again", static_cast<float>(lcg >> 8) / 16777216.f);
    }
    world.scheduler().reserve(static_cast<size_t>(pending) * 2);
    Scheduler& scheduler = world.scheduler();
    auto step = [&] {
        world.time().time += 1.0 / 60;
        scheduler.runDue(world, world.time().time);
    };
    for (int i = 0; i < 120; ++i) step();
    engineCalls = 0;
    for (auto _ : state) step();
    if (scheduler.pendingCount() != static_cast<size_t>(pending))
        state.SkipWithError("pending count drifted");
    state.counters["calls_per_step"] = benchmark::Counter(static_cast<double>(engineCalls) /
                                                          static_cast<double>(state.iterations()));
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(engineCalls),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DelayedCallsPending)->Arg(10000)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
