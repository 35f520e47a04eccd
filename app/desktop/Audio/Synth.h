#pragma once
// The game's sounds, synthesized at start instead of shipped: effects, the
// station chime, the train's horn, engine, wheel and brake sounds, and a music
// loop for the menu and each mode. Loops are written into a circular buffer
// (note tails wrap to the start), so the last sample runs smoothly into the
// first and a looping source never clicks at the seam.

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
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

/// The folder clips are cached in between starts: $IRONHORSE_CACHE_DIR when set (an empty
/// value turns the cache off), else $XDG_CACHE_HOME/ironhorse, else ~/.cache/ironhorse.
std::filesystem::path synthCacheFolder();

/// The cache file of one clip; its name carries the synthesizer's version and a hash of
/// the clip's parameters, so a changed sound never reads an old file.
std::string synthCacheFileName(std::string_view name);

/// One clip from `folder` when a whole, matching file is there; else synthesized and
/// written there (atomically: a temporary file renamed into place). An empty folder
/// synthesizes only. A damaged or short file is rebuilt, never trusted.
std::shared_ptr<AudioClip> cachedSynthClip(std::string_view name,
                                           const std::filesystem::path& folder);

/// Adds every clip to the catalog, through the cache in `folder`; clips already there
/// (from a scene or a test) are left alone.
void addSynthClips(AssetCatalog& assets, const std::filesystem::path& folder);
/// The same through synthCacheFolder().
void addSynthClips(AssetCatalog& assets);

/// Every clip through the cache in `folder`, without a catalog: the part of
/// addSynthClips that may run on another thread while the window opens. Once
/// `stop` is set (a run that ends while they are still being made) it makes no
/// more and returns those it has: quitting does not wait for the synthesiser.
///
/// The window keeps no clip's samples: each clip whose whole file is in the folder
/// comes back released, its name, rate and length set, its samples empty, and the
/// mixer reads them again from the file when it converts the clip for the device
/// (releasedSynthSamples). Without a cache (an empty folder, or none could be
/// written) the clips keep their samples.
std::vector<std::shared_ptr<AudioClip>> loadSynthClips(const std::filesystem::path& folder,
                                                       const std::atomic<bool>* stop = nullptr);
/// An object without samples for every clip the catalog lacks, so what asks for
/// a clip by name finds it before its samples are read; addSynthClips fills them.
void addSynthClipObjects(AssetCatalog& assets);
/// Gives the catalog the clips loadSynthClips made, leaving alone those already there.
/// A clip object already in the catalog takes on the clip's sound, released or not.
void addSynthClips(AssetCatalog& assets, std::vector<std::shared_ptr<AudioClip>> clips);

/// Whether the clip gave its samples back to its cache file (see loadSynthClips): its
/// samples are empty but there to be read. Samples given to the clip since end it.
bool synthClipReleased(const AudioClip& clip);
/// A released clip's samples, read from its file (made again, and the file mended, when
/// the file has gone or is damaged): the same samples it gave back. Empty for a clip that
/// is not released. The clip keeps no copy.
std::vector<float> releasedSynthSamples(const AudioClip& clip);

}  // namespace ih::desktop
