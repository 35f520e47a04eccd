#pragma once
// Blinks the user-interface image on its own object red and green, 0.5 s of game
// time per colour, red first, while the component is enabled. Disabled, the
// image is white again.

#include "engine/core/World.h"
#include "engine/ui/Image.h"

namespace game {

class Leftrightindiator : public ih::Component {
public:
    /// The next colour: 0 red, 1 green.
    int switchbtn = 0;

    static void reflect(ih::TypeBuilder<Leftrightindiator>& t);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    ih::Routine blink();
    ih::Image& image() const;
    bool stop_ = false;
};

}  // namespace game
