#pragma once
// What a player reads off a signal or a junction: lamps on the track and the
// colour and picture of its button. It watches one switch — a stop zone's
// TrackController (on: trains are held) or a JunctionController (on: the next
// train takes the branch) — and after every frame shows `onObjects` and hides
// `offObjects` while the switch is on, the other way round while it is off,
// and tints the Image on its own object (if any) with `onColor` or `offColor`,
// giving it `onSprite` or `offSprite` when those are set.
//
// It only shows: the buttons still toggle the switches themselves, so a lamp
// can never hold or release a train.

#include <memory>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "game/station/JunctionController.h"
#include "game/station/TrackController.h"

namespace game {

class RouteIndicator : public ih::Component {
public:
    /// The switch shown: a stop zone, or (when no zone is set) a junction.
    ih::Ref<TrackController> signal;
    ih::Ref<JunctionController> junction;
    ih::Array<ih::Ref<ih::SceneObject>> onObjects;
    ih::Array<ih::Ref<ih::SceneObject>> offObjects;
    ih::Color onColor{1.f, 1.f, 1.f, 1.f};
    ih::Color offColor{1.f, 1.f, 1.f, 1.f};
    std::shared_ptr<ih::Sprite> onSprite;
    std::shared_ptr<ih::Sprite> offSprite;

    /// The switch's state now; false without a switch.
    bool switchOn() const;

    static void reflect(ih::TypeBuilder<RouteIndicator>& t);

protected:
    void onCreate() override;
    void onLateUpdate() override;

private:
    void showState(bool on);

    ih::Ref<ih::Image> image_;
    bool shown_ = false;
    bool known_ = false;
};

}  // namespace game
