#pragma once
// The desktop front end: a window that plays the world the caller has set up.
//
//   ih::DesktopOptions options;
//   options.screenshotPath = "shot.png";
//   options.frames = 120;
//   return ih::runDesktop(world, options);
//
// The loop, once per frame (one animation frame in a browser): platform events
// become pointer, key and gamepad input (UI clicks and slider changes reach
// their widgets before the frame), world.frame(dt), the 3D pass and the
// widgets, the swap, then a wait for the device's target frame rate (the
// browser paces its own frames). It ends when the world asks to quit or the window
// is closed (then world.quit() flushes the store). Losing focus or being
// minimised sends world.applicationPause(true); coming back sends false.

#include <functional>
#include <string>

namespace ih {

class World;

struct DesktopOptions {
    /// With `frames` or `seconds`: write a PNG of that frame here and exit.
    std::string screenshotPath;
    int frames = 0;
    double seconds = 0;
    /// Print frame time split into logic, physics and drawing once a second.
    bool stats = false;
    bool fullscreen = false;
    int width = 1280, height = 720;
    /// Work on the world (loading the first scene) done on a second thread while
    /// the window and its context open; the front end leaves the world alone
    /// until it returns (the store's full-screen choice is read before). After it
    /// the same thread makes the pictures the loaded scene's materials name and
    /// reads the model files its renderers draw, for the first frame. Without
    /// threads it runs first. False ends the run with status 2 (it says why).
    std::function<bool()> whileOpening;
};

/// Runs the window until quit; the process exit status (0, or 2 when the
/// window, the GL context or the screenshot could not be made). `done`, when
/// set, is called with that status once the run is over and the window gone.
///
/// On a desktop this is a plain loop and returns when the run ends. In a
/// browser each animation frame runs one pass: runDesktop returns only when
/// the window cannot be opened (2); otherwise main() is unwound, the world
/// must outlive it, and `done` is where the program finishes.
int runDesktop(World& world, const DesktopOptions& options,
               std::function<void(int)> done = nullptr);

namespace desktop {
/// Allocations the UI library has made through its own allocator in this process, so
/// far (the front end installs a counting one): a steady frame adds none.
long uiLibraryAllocations();

/// Marks the end of a start-up phase of a window run (a name that lives for the
/// process, e.g. "scene"); the first mark is the clock's zero. `--stats` prints
/// the phases once the first frame is presented. Main thread only; the first 32
/// marks are kept.
void markStart(const char* phase);
}  // namespace desktop

}  // namespace ih
