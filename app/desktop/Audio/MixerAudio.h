#pragma once
// Sound through SDL2_mixer: each playing sound is one mixer channel; clips are
// converted once to the device's format and kept while the clip lives. A clip
// whose samples went back to its cache file (see loadSynthClips) is read from
// it for converting and holds only the device's copy; of the songs among them,
// only those playing keep theirs once another one is converted. Without an audio
// device every call is accepted and does nothing (the log says so once).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Assets.h"

struct Mix_Chunk;

namespace ih::desktop {

class MixerAudio {
public:
    MixerAudio();
    ~MixerAudio();
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    /// Opens the device; false (and silent from then on) when there is none.
    bool open();
    bool silent() const { return !open_; }

    /// Starts `clip`; the voice id, or 0 when nothing plays (silent, no free channel,
    /// an empty clip).
    uint32_t play(const AudioClip& clip, float volume, bool loop);
    void stop(uint32_t voice);
    void setVolume(uint32_t voice, float volume);
    bool playing(uint32_t voice) const;
    void stopAll();
    /// The listener's volume, 0..1, over everything.
    void setMasterVolume(float volume);

    /// Bytes of the device's copies of the clips (tests, stats).
    size_t convertedBytes() const;
    /// The device's copy of `clip`, or nullptr when there is none (tests).
    const std::vector<int16_t>* converted(const AudioClip& clip) const;

private:
    struct Converted {
        std::weak_ptr<LifeToken> token;
        size_t sampleCount = 0;
        bool reread = false;  // made from samples read again from the clip's cache file
        std::vector<int16_t> pcm;
        Mix_Chunk* chunk = nullptr;
    };
    using Chunks = std::unordered_map<const AudioClip*, Converted>;
    Mix_Chunk* chunkFor(const AudioClip& clip);
    int channelOf(uint32_t voice) const;
    bool chunkPlays(const Mix_Chunk* chunk) const;
    void dropChunk(Chunks::iterator it);
    void dropDeadClips();
    /// Lets go of the songs read again from their files that nothing plays, but `keep`.
    void dropIdleSongs(const AudioClip& keep);

    bool open_ = false;
    int deviceRate_ = 44100;
    int deviceChannels_ = 2;
    Chunks chunks_;
    std::vector<uint32_t> voiceOnChannel_;  // voice id per mixer channel, 0 when free
    uint32_t nextVoice_ = 1;
    int plays_ = 0;
};

}  // namespace ih::desktop
