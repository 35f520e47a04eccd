#include "engine/physics/SphereCollider.h"
