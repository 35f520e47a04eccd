#include "engine/physics/CapsuleCollider.h"
