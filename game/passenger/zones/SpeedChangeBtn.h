#pragma once
// The fast-forward button's picture: flips between its two sprites on each
// press. The time scale is the manager's business, not this one's.

#include <memory>

#include "engine/core/World.h"
#include "engine/ui/Image.h"

namespace game {

class SpeedChangeBtn : public ih::Component {
public:
    std::shared_ptr<ih::Sprite> SpeedNormal;
    std::shared_ptr<ih::Sprite> Speed2x;
    /// True while the fast-forward sprite is shown.
    bool SpeedIncrease = false;

    void Speedincrease();

    static void reflect(ih::TypeBuilder<SpeedChangeBtn>& t);

protected:
    void onCreate() override { img = object().getComponent<ih::Image>(); }

private:
    ih::Ref<ih::Image> img;
};

}  // namespace game
