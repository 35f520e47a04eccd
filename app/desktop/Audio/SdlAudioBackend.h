#pragma once
// The engine's audio backend on SDL2_mixer: each playing AudioSource holds one
// mixer channel (looping or not), one-shots take a channel of their own, and
// the listener volume is the mixer's master volume. Without an audio device it
// accepts every call and stays silent.

#include <cstdint>
#include <unordered_map>

#include "app/desktop/Audio/MixerAudio.h"
#include "engine/audio/AudioBackend.h"

namespace ih::desktop {

class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the device (logging once when there is none).
    SdlAudioBackend();
    ~SdlAudioBackend() override;

    bool silent() const { return mixer_.silent(); }

    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void update(const AudioSource& source) override;
    void playOneShot(const AudioSource& source, const std::shared_ptr<AudioClip>& clip,
                     float volume) override;
    void setListenerVolume(float volume) override;
    void forget(const AudioSource& source) override;

    /// Voices started since the backend opened (tests, stats).
    int started() const { return started_; }

private:
    MixerAudio mixer_;
    std::unordered_map<uint64_t, uint32_t> voices_;  // source id -> voice
    int started_ = 0;
};

}  // namespace ih::desktop
