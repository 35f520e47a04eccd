#pragma once
// What every test program does before its first test and around each one. The
// program's main (EngineMain.cpp or GameMain.cpp, by the target it links) calls
// runTests:
//
//   - the log stops echoing to stderr; its capture is emptied as each test
//     starts, and what a failed test left in it is printed after the failure;
//   - every engine component type is registered, then the game's where the
//     program links the game, once per process, so fixtures and TEST bodies
//     only register the test types of their own file.

#include <set>
#include <string>

namespace ih::test {

/// Runs the program's tests; `registerMore` (may be null) registers the types
/// of the layers above the engine.
int runTests(int argc, char** argv, void (*registerMore)());

/// The names of the types registered before the game's (the engine's own).
const std::set<std::string>& engineTypeNames();

}  // namespace ih::test
