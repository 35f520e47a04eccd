#pragma once
// Calls a list of bound methods one after the other, one every `interval`
// seconds of game time, starting over after the last: the rhythm of the
// boot scene's loading caption (LoadingTextScript's OneDot .. FourDot).

#include "engine/core/World.h"
#include "engine/ui/UiBinding.h"

namespace game {

class CaptionSteps : public ih::Component {
public:
    ih::Array<ih::UiBinding> steps;
    /// Seconds between two steps; 0 or less stops the steps.
    float interval = 0.4f;

    static void reflect(ih::TypeBuilder<CaptionSteps>& t);

protected:
    void onUpdate() override;

private:
    float waited_ = 0.f;
    int next_ = 0;
};

}  // namespace game
