#pragma once
// The animated "Loading" caption. The scene steps it (see CaptionSteps).

#include "engine/core/World.h"

namespace ih {
class Label;
}

namespace game {

class LoadingTextScript : public ih::Component {
public:
    /// The label on this component's own object, found at start.
    ih::Ref<ih::Label> loadingText;

    void OneDot();
    void TwoDot();
    void ThreeDot();
    void FourDot();

    static void reflect(ih::TypeBuilder<LoadingTextScript>& t);

protected:
    void onStart() override;
};

}  // namespace game
