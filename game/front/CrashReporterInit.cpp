#include "game/front/CrashReporterInit.h"

#include "engine/services/ads/CrashReporter.h"

namespace game {

void CrashReporterInit::onStart() {
    ih::World* w = &world();
    if (!w->findService<ih::CrashReporter>()) {
        ih::logWarning("CrashReporterInit: no crash reporter");
        return;
    }
    w->service<ih::CrashReporter>().checkAndFixDependencies([w](ih::DependencyStatus status) {
        // The reporter is a service of the world, so it is still there when
        // the posted work runs; this component need not be.
        w->post([w, status] {
            auto* reporter = w->findService<ih::CrashReporter>();
            if (!reporter) return;
            if (status == ih::DependencyStatus::Available) {
                reporter->setReportUncaughtExceptionsAsFatal(true);
            } else {
                ih::logError("Crash reporter: the reporting application is not to be used.");
                ih::logError("Could not resolve all crash reporter dependencies: {}",
                             ih::dependencyStatusName(status));
            }
        });
    });
}

}  // namespace game
