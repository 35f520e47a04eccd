#include "engine/physics/RailCollider.h"
