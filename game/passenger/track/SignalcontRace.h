#pragma once
// The crossing signal without screen notices, with two vehicles that cross on
// their `Movement` while red. Red for 20 s, busy panel for 4 s.

#include "game/passenger/track/LineSignal.h"
#include "game/passenger/track/Movement.h"

namespace game {

class SignalcontRace : public LineSignal {
public:
    ih::Ref<Movement> car1;
    ih::Ref<Movement> car2;

    void Delay() override;

    static void reflect(ih::TypeBuilder<SignalcontRace>& t);

protected:
    void red() override;
};

}  // namespace game
