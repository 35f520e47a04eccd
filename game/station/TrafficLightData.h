#pragma once
// The lamp on a signal button: the button's image shows `Red` while its zone
// holds trains and `green` while it lets them pass.
//
// The lamp keeps its own flag, toggled with the zone by the same button. Given
// its zone, it starts from the zone's designer value and shows the zone's state
// after every frame, so a zone that starts closed, or a button that toggles only
// one of the two, never shows the wrong colour. Without a zone the flag starts
// false (green) and follows the presses alone.

#include <memory>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/station/TrackController.h"

namespace game {

class TrafficLightData : public ih::Component {
public:
    std::shared_ptr<ih::Sprite> green;
    std::shared_ptr<ih::Sprite> Red;
    /// The stop zone this button switches; empty: the lamp follows its presses.
    ih::Ref<TrackController> zone;

    /// The signal button: toggles the lamp.
    void StopTrain();
    bool showsStop() const { return Stop; }

    static void reflect(ih::TypeBuilder<TrafficLightData>& t);

protected:
    /// Finds the image on the same object and shows the starting colour.
    void onCreate() override;
    void onLateUpdate() override;

private:
    void showLamp();

    ih::Ref<ih::Image> image_;
    bool Stop = false;
};

}  // namespace game
