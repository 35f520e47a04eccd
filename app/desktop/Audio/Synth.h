#pragma once
// The game's sounds, synthesized at start instead of shipped: effects, the
// station chime, the train's horn, engine, wheel and brake sounds, and a music
// loop for the menu and each mode. Loops are written into a circular buffer
// (note tails wrap to the start), so the last sample runs smoothly into the
// first and a looping source never clicks at the seam.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Assets.h"

namespace ih::desktop {

/// Every clip name the synthesizer makes, in a fixed order.
const std::vector<std::string_view>& synthClipNames();

/// Whether the clip is meant to be played looping (engine, wheels, brakes, music).
bool synthClipLoops(std::string_view name);

/// One clip by name (mono, 44.1 kHz); nullptr for a name it does not know.
std::shared_ptr<AudioClip> synthesizeClip(std::string_view name);

/// Adds every clip to the catalog; clips already there (from a scene or a
/// test) are left alone.
void addSynthClips(AssetCatalog& assets);

}  // namespace ih::desktop
