#pragma once
// Hands a car's collisions to its train. The physics layer tells only the
// components of the colliding objects, and a train's component sits on one car;
// without this a car further back could be hit, or hit another train's car
// further back, and no train would know. trainController puts one on each of
// its other cars when it is created; scenes need not.

#include "engine/core/World.h"

namespace ih {
struct Collision;
}

namespace game {

class trainController;

class TrainCarContact : public ih::Component {
public:
    ih::Ref<trainController> train;

    static void reflect(ih::TypeBuilder<TrainCarContact>& t);

protected:
    void onCollisionEnter(const ih::Collision& collision) override;
};

}  // namespace game
