#pragma once
// The two route-choice buttons of a junction and the choice the junction zones
// read. Both choices 0 means straight on; after any press at most one is 1.

#include <cstdint>

#include "engine/core/World.h"
#include "engine/ui/Image.h"

namespace game {

class Leftrightbuttontrain : public ih::Component {
public:
    int32_t lefttrainmoveint = 0;
    int32_t righttrainmoveint = 0;
    ih::Ref<ih::SceneObject> greenleft;
    ih::Ref<ih::SceneObject> greenright;
    /// The buttons' images: white while not chosen, green while chosen.
    ih::Ref<ih::Image> leftbtnmat;
    ih::Ref<ih::Image> rightbtnmat;

    /// Left button. Only the pressed button's colour changes.
    void lefttraindir();
    /// Right button, the mirror of the left.
    void Righttraindir();
    /// Back to straight on: called by a junction zone 3 s after the train left it.
    void indicatoroff();

    static void reflect(ih::TypeBuilder<Leftrightbuttontrain>& t);
};

}  // namespace game
