// Heap allocations per 1000 steady frames of the busiest stretches of play, headless: the
// game starts as `ironhorse --headless` does at the stretch's scene and level, the
// player's opening runs (bench/common/SteadyScenes.h: boarding, then the speed slider),
// then frames run at 60 Hz with a counter around them.
//
//   bench_steady [--play passenger|cargo|race|traffic] [--level L] [--frames N]
//                [--sites ROWS [--depth D]]
//
// N is the play's own stretch by default (600 frames driving a train: 30 s in all). Prints one line
// per stretch of N frames (three stretches) and exits 1 when the play is not under way after them,
// so a broken scene cannot pass for an allocation-free one. --sites lists where the last stretch's
// allocations come from, most frequent call stacks first, D frames each (8).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/Boot.h"
#include "app/console/Console.h"
#include "bench/common/AllocationCounter.h"
#include "bench/common/SteadyScenes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "bench_steady: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ih;
    bench::SteadyOptions o;
    std::string error;
    if (!bench::parseSteadyOptions(argc, argv, false, o, error)) return fail(error);
    if (o.frames < 0) return fail("--frames must be positive");
    const bench::SteadyScene* play = o.play;
    const int frames = o.frames == 0 ? play->stretch : o.frames, level = o.level, sites = o.sites,
              depth = o.depth;

    Log::setEcho(false);
    bench::SteadyStart started;
    if (!bench::startSteadyPlay(*play, level, true, argv[0], started, error)) return fail(error);
    const std::filesystem::path& work = started.work;
    World& world = started.app->world();
    console::Console& console = *started.console;
    auto state = console.answer(play->check);
    std::printf("steady frames, %s (%s level %d), headless (%s)\n", play->name, play->scene, level,
                state ? state->dump().c_str() : "no answer");

    long worst = 0;
    int stretchNo = 0;
    for (const char* stretch : {"under way", "going on", "going on still"}) {
        const bool last = ++stretchNo == 3;
        if (last && sites > 0) ih::bench::recordSites(true);
        const long before = ih::bench::allocations();
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) world.frame(1.f / 60.f);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const long made = ih::bench::allocations() - before;
        if (last && sites > 0) ih::bench::recordSites(false);
        worst = std::max(worst, made);
        std::printf("  %-20s %6.1f allocations per 1000 frames, %6.1f us per frame\n", stretch,
                    static_cast<double>(made) * 1000.0 / frames, wall * 1e6 / frames);
    }
    if (sites > 0) ih::bench::printSites(stdout, sites, depth);
    auto after = console.answer(play->check);
    const char* field =
        after && after->is_object() && after->contains("timeScale") ? "timeScale" : "value";
    if (!after || !after->is_object() || !after->contains(field) || !(*after)[field].is_number() ||
        (*after)[field].get<double>() <= 0.0)
        return fail("the play is not under way: " + (after ? after->dump() : std::string("?")));
    std::printf("  %s after: %s\n", play->check, after->dump().c_str());
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return 0;
}
