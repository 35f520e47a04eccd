#include "tests/game/race/RaceFixture.h"
