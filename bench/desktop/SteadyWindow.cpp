// Heap allocations per steady frame in the window, on the game's own scenes: the game
// starts as `ironhorse --scene S --level L` does, the play's opening runs through the
// console before the window opens (bench/common/SteadyScenes.h), then the window draws
// WARM frames on its fixed 60 Hz clock and FRAMES more with the counters around them.
//
//   ih_desktop_steady [--play passenger|cargo|race|traffic] [--level L] [--warm W]
//                     [--frames N] [--size WxH] [--sites ROWS [--depth D]]
//
// Prints "steady: P: A allocations, N operator new, U ui per 1000 frames" (A counts every
// malloc of the main thread and the others, the GL driver's included; N the C++ ones;
// U those of the UI library's own allocator) and, with --sites, where the main thread's
// came from. Exits 1 when the play is not under way at the end.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/Boot.h"
#include "app/console/Console.h"
#include "app/desktop/Desktop.h"
#include "bench/common/AllocationCounter.h"
#include "bench/common/SteadyScenes.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

using namespace ih;

int fail(const std::string& why) {
    std::fprintf(stderr, "ih_desktop_steady: %s\n", why.c_str());
    return 1;
}

// Takes the counters at the start of frame `from` and of frame `to`: the frames between
// are whole passes of the loop (events, the world's frame, drawing, the swap).
class Meter : public FrameHook {
public:
    Meter(int64_t from, int64_t to, bool sites) : from_(from), to_(to), sites_(sites) {}
    void beforeFrame(World&) override {
        if (frame_ == from_) {
            if (sites_) bench::recordSites(true);
            all_ = bench::allocations();
            news_ = bench::newCalls();
            ui_ = desktop::uiLibraryAllocations();
        } else if (frame_ == to_) {
            all_ = bench::allocations() - all_;
            news_ = bench::newCalls() - news_;
            ui_ = desktop::uiLibraryAllocations() - ui_;
            if (sites_) bench::recordSites(false);
            done_ = true;
        }
        ++frame_;
    }
    bool done() const { return done_; }
    long all() const { return all_; }
    long news() const { return news_; }
    long ui() const { return ui_; }

private:
    int64_t from_, to_, frame_ = 0;
    bool sites_;
    bool done_ = false;
    long all_ = 0, news_ = 0, ui_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    bench::SteadyOptions o;
    o.frames = 300;
    std::string error;
    if (!bench::parseSteadyOptions(argc, argv, true, o, error)) return fail(error);
    if (o.frames <= 0 || o.warm < 0) return fail("--frames must be positive, --warm not negative");
    const bench::SteadyScene* play = o.play;
    const int warm = o.warm, frames = o.frames, level = o.level, width = o.width, height = o.height,
              sites = o.sites, depth = o.depth;

    Log::setEchoLevel(LogLevel::Warning);
    bench::SteadyStart started;
    if (!bench::startSteadyPlay(*play, level, false, argv[0], started, error)) return fail(error);
    const std::filesystem::path& work = started.work;
    World& world = started.app->world();
    console::Console& console = *started.console;

    Meter meter(warm, static_cast<int64_t>(warm) + frames, sites > 0);
    world.addHook(&meter);
    DesktopOptions d;
    d.frames = warm + frames + 1;
    d.width = width;
    d.height = height;
    const int status = runDesktop(world, d);
    world.removeHook(&meter);
    if (status != 0) return fail("the window run ended with status " + std::to_string(status));
    if (!meter.done()) return fail("the run ended before its last counted frame");
    const double per = 1000.0 / frames;
    std::printf(
        "steady: %s: %.1f allocations, %.1f operator new, %.1f ui per 1000 frames "
        "(%s level %d, %dx%d, frames %d..%d)\n",
        play->name, static_cast<double>(meter.all()) * per, static_cast<double>(meter.news()) * per,
        static_cast<double>(meter.ui()) * per, play->scene, level, width, height, warm,
        warm + frames);
    if (sites > 0) bench::printSites(stdout, sites, depth);
    auto after = console.answer(play->check);
    const char* field =
        after && after->is_object() && after->contains("timeScale") ? "timeScale" : "value";
    if (!after || !after->is_object() || !after->contains(field) || !(*after)[field].is_number() ||
        (*after)[field].get<double>() <= 0.0)
        return fail("the play is not under way: " + (after ? after->dump() : std::string("?")));
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return 0;
}
