#pragma once
// The listener: a marker component on the object that hears (the camera), and
// the process-wide listener volume that scales every sound. The volume lives
// for the process like the platform's own, so it survives scene loads; the
// gameplay scenes drop it to 0 while paused and the menu restores 1.

#include "engine/core/World.h"

namespace ih {

class AudioListener : public Component {
public:
    static float volume();
    /// Clamped into 0..1 (NaN is ignored); every live backend hears about the
    /// change at once.
    static void setVolume(float volume);

    static void reflect(TypeBuilder<AudioListener>& t);
};

}  // namespace ih
