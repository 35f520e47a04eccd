#pragma once
// One traffic level's trains: releases them one after another at their delays
// and shows each train's "+1" marker when it is counted.
//
// `Train`, `TrainIndicator` and `spawningTime` are parallel (one entry per
// train, in release order); `TrainEngines` holds the same trains' components
// and `Trainplusone` their markers, parallel to it. The validator reports
// arrays of unequal length and a level without trains; at run time a missing
// delay counts as 0 s and a missing indicator or marker is skipped (each
// logged), so a level with slips in its data can still be completed.

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace game {

class trainController;

class levelscript : public ih::Component {
public:
    /// The trains in release order; hidden until released.
    ih::Array<ih::Ref<ih::SceneObject>> Train;
    /// Each train's on-screen indicator, shown with it.
    ih::Array<ih::Ref<ih::SceneObject>> TrainIndicator;
    /// Seconds of game time before each release, counted from the one before.
    ih::Array<float> spawningTime;
    ih::Array<ih::Ref<trainController>> TrainEngines;
    /// Each train's "+1" marker, shown when it is counted.
    ih::Array<ih::Ref<ih::SceneObject>> Trainplusone;

    /// Starts the release sequence; a second call while it runs does nothing.
    void spawnTrain();
    /// Hides every train and releases no more.
    void DeactivateAllTrain();
    /// Shows the "+1" marker of the train whose component sits on `train`.
    void TrainPlusOnefunc(ih::SceneObject* train);
    /// Releases no more trains (the level has failed).
    void holdRelease();

    /// Trains released so far.
    int released() const { return released_; }
    /// Everything in this level's data that would make it misbehave, one line each.
    std::vector<std::string> dataErrors() const;

    static void reflect(ih::TypeBuilder<levelscript>& t);

protected:
    /// Hides every train: none runs before its release.
    void onCreate() override;

private:
    ih::Routine release();
    void hideTrains();

    int released_ = 0;
    bool releasing_ = false;
};

}  // namespace game
