#pragma once
// Switches on fatal crash reports at start, once the crash reporter says its
// dependencies are in place. The reporter answers on its worker thread; the
// answer is handled on the main thread in the frame after it arrived.

#include "engine/core/World.h"

namespace game {

class CrashReporterInit : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<CrashReporterInit>&) {}

protected:
    void onStart() override;
};

}  // namespace game
