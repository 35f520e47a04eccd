#include "engine/physics/Trains.h"

#include "engine/physics/RailCar.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TrackPiece.h"

namespace ih {

struct Trains::State {};

Trains::Trains() : s_(std::make_unique<State>()) {}
Trains::~Trains() = default;
void Trains::addCar(RailCar&) {}
void Trains::addTrack(TrackPiece&) {}
void Trains::forget(const Trackable&) {}
void Trains::step(float, Vec3) {}
bool Trains::isRailBound(const Rigidbody&) const { return false; }
RailCar* Trains::carrierOf(const Rigidbody&) const { return nullptr; }

}  // namespace ih
