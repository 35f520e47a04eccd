#pragma once
// F9 saves the screen as "screenshot<N>.png" in the working directory, N the
// first number from screenshotCount + 1 whose file does not exist yet, so a new
// run never overwrites an earlier run's pictures.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace game {

class TakeScreenshot : public ih::Component {
public:
    int screenshotCount = 0;

    static void reflect(ih::TypeBuilder<TakeScreenshot>& t);

protected:
    void onUpdate() override;

private:
    /// Advances screenshotCount to the next free name and returns it (empty
    /// when there is none to be had).
    std::string nextFreeName();
    bool warnedNoCapture_ = false;
};

}  // namespace game
