/*
 * Prepares the process for its tests and then hands over to GoogleTest. runTests registers the
 * engine's types, then the caller's, and only afterwards runs the tests with a listener that ties
 * the log capture to each one. The engine's type names are recorded between the two registrations,
 * so that order is what keeps them apart.
 */
#include "tests/support/TestMain.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/audio/AudioTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/kits/KitTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/spline/SplineTypes.h"
#include "engine/ui/UiTypes.h"

namespace ih::test {

namespace {

// A function-local static, built on first use; registerEngineTypes fills it and engineTypeNames
// shows it read-only.
std::set<std::string>& engineNames() {
    static std::set<std::string> names;
    return names;
}

/// Empties the capture as a test starts; shows what a failed test left in it.
class LogCapture : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Log::clear(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (!info.result()->Failed()) return;
        const std::vector<LogLine> lines = Log::peek();
        if (lines.empty()) return;
        // The last lines are the ones nearest the failure.
        constexpr size_t kShown = 40;
        // With 100 lines captured, printing starts at index 60; with 40 or fewer, at 0.
        const size_t from = lines.size() > kShown ? lines.size() - kShown : 0;
        std::fprintf(stderr, "log of %s.%s (%zu lines%s):\n", info.test_suite_name(), info.name(),
                     lines.size(), from ? ", the last 40" : "");
        for (size_t i = from; i < lines.size(); ++i)
            std::fprintf(stderr, "  %s: %s\n", logLevelName(lines[i].level), lines[i].text.c_str());
    }
};

void registerEngineTypes() {
    registerCoreTypes();
    registerUiTypes();
    registerAudioTypes();
    registerRenderTypes();
    registerPhysicsTypes();
    registerSplineTypes();
    registerKitTypes();
    // Copies what the registry holds at this moment, so it must run before registerMore adds
    // further types.
    for (const TypeInfo* t : Registry::all()) engineNames().insert(t->name);
}

}  // namespace

const std::set<std::string>& engineTypeNames() { return engineNames(); }

int runTests(int argc, char** argv, void (*registerMore)()) {
    ::testing::InitGoogleTest(&argc, argv);
    Log::setEcho(false);
    registerEngineTypes();
    if (registerMore) registerMore();
    // Drops whatever the registration logged.
    Log::clear();
    ::testing::UnitTest::GetInstance()->listeners().Append(new LogCapture);
    return RUN_ALL_TESTS();
}

}  // namespace ih::test
