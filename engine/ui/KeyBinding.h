#pragma once
// The keys and gamepad buttons that work one widget, declared beside it in the
// scene file. The front end reads these and nothing else to map keys: a new
// control gets its key in its scene, not in the front end.
//
// On a Button the keys click it on release, or press and hold it while down
// when `hold` is set (brake, horn, crane arrows); an AxisButton always holds.
// On a Slider `keys` and `padButtons` raise the value and the `decrease` lists
// lower it, the whole range in 1.5 s; `padTriggers` lets the analog triggers
// move it too (right raises, left lowers). A key only works a widget that takes
// input and that no panel covers.

#include <string>

#include "engine/core/World.h"

namespace ih {

class KeyBinding : public Component {
public:
    /// Key names as SDL spells them: "Space", "Up", "F", "Escape", "Left Shift".
    Array<std::string> keys;
    /// Gamepad buttons as SDL's game controller names them: "a", "b", "x", "y",
    /// "back", "start", "leftshoulder", "rightshoulder", "leftstick",
    /// "rightstick", "dpup", "dpdown", "dpleft", "dpright".
    Array<std::string> padButtons;
    /// Sliders only: the keys and buttons that lower the value.
    Array<std::string> decreaseKeys;
    Array<std::string> decreasePadButtons;
    /// Sliders only: the analog triggers move the value.
    bool padTriggers = false;
    /// Buttons only: held while the key is down instead of clicked on release.
    bool hold = false;

    static void reflect(TypeBuilder<KeyBinding>& t);
};

}  // namespace ih
