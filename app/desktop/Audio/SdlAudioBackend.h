#pragma once
// The engine's audio backend on SDL2_mixer: each playing AudioSource holds one
// mixer channel (looping or not), one-shots take a channel of their own, and
// the listener volume is the mixer's master volume. Without an audio device it
// accepts every call and stays silent.
//
// The device may be opened on a second thread (a sound server can take a tenth
// of a second to answer, or to say there is none): the window shows its first
// frame meanwhile. Until the device is open, and while a clip still waits for
// its samples (the clip cache is read on a thread too), a play is held and
// starts at the first poll() that can start it; a stop or a new play replaces
// it. Held one-shots and plays of clips that do not loop are dropped after
// kHoldSeconds: heard later than that they would no longer belong to what
// the player did.

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/desktop/Audio/MixerAudio.h"
#include "engine/audio/AudioBackend.h"

namespace ih::desktop {

class SdlAudioBackend : public AudioBackend {
public:
    enum class Open { Now, OnAThread };
    static constexpr double kHoldSeconds = 0.5;

    /// Opens the device, at once or on a second thread (logging once when there
    /// is none); a build without threads opens it at once either way.
    explicit SdlAudioBackend(Open when = Open::Now);
    ~SdlAudioBackend() override;

    /// Once a frame, on the main thread: takes the device when its opening has
    /// finished, then starts the held plays that can start.
    void poll();
    /// The device's opening has finished (it is open, or there is none).
    bool ready() const { return !opening_.valid(); }
    /// True once it is known there is no device; false while it opens.
    bool silent() const { return ready() && mixer_.silent(); }

    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void update(const AudioSource& source) override;
    void playOneShot(const AudioSource& source, const std::shared_ptr<AudioClip>& clip,
                     float volume) override;
    void setListenerVolume(float volume) override;
    void forget(const AudioSource& source) override;

    /// Voices started since the backend opened (tests, stats).
    int started() const { return started_; }
    /// Plays waiting for the device or their clip's samples (tests).
    size_t held() const { return held_.size(); }
    /// The mixer, for what it holds (tests, stats).
    const MixerAudio& mixer() const { return mixer_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Held {
        uint64_t source = 0;  // 0: a one-shot
        std::shared_ptr<AudioClip> clip;
        float volume = 1.f;
        bool loop = false;
        Clock::time_point asked;
    };
    /// Starts now when the device and the clip allow; false when it must wait.
    bool start(const Held& h);
    void dropHeld(uint64_t source);

    MixerAudio mixer_;
    std::future<bool> opening_;  // valid while the device opens on its thread
    float listenerVolume_ = 1.f;
    std::unordered_map<uint64_t, uint32_t> voices_;  // source id -> voice
    std::vector<Held> held_;
    int started_ = 0;
};

}  // namespace ih::desktop
