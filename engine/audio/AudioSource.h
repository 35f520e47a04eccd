#pragma once
// A sound source on a scene object. Play state follows unscaled time, so a
// pause (time scale 0) does not hold a clip: a non-looping clip stops after
// length / pitch real seconds, with or without a backend.
//
// Turning the component off or hiding its object stops it; turning it on plays
// it again when playOnAwake is set. Changes of volume, mute, pitch and loop
// made while playing reach the backend in the source's next every-frame call.

#include <cstdint>
#include <memory>

#include "engine/core/World.h"

namespace ih {

class AudioBackend;

class AudioSource : public Component {
public:
    AudioSource();
    AudioSource(const AudioSource& other);

    std::shared_ptr<AudioClip> clip;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;
    /// 0..1 (values outside are heard clamped).
    float volume = 1.f;
    /// Playback speed; 1 is normal. 0 holds the clip where it is.
    float pitch = 1.f;
    /// Seconds into the clip, refreshed by play/stop/pause and every frame; read
    /// playbackTime() for the exact value between frames.
    float time = 0.f;

    /// Starts the clip from its beginning (from where it was, after pause()).
    /// Nothing plays without a clip. A disabled source logs a warning and stays
    /// silent.
    void play();
    void stop();
    void pause();
    /// Plays `clip` once at volume × `volumeScale`, alongside the source's own
    /// clip; it does not change isPlaying().
    void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.f);
    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused; }
    float playbackTime() const;

    /// What a listener at volume 1 hears: 0 when muted, else volume in 0..1.
    float heardVolume() const;
    /// Never reused in a process; backends key their channels by it.
    uint64_t id() const { return id_; }

    static void reflect(TypeBuilder<AudioSource>& t);

protected:
    void onEnable() override;
    void onUpdate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    enum class State { Stopped, Playing, Paused };
    AudioBackend* backend() const;
    double now() const;
    void settle();  // a finished non-looping clip becomes Stopped

    void mark();  // restarts the clock of playbackTime() from where it is now
    void markSent();

    uint64_t id_;
    State state_ = State::Stopped;
    // Playing: the clip time was `markTime_` at unscaled time `markAt_` and has
    // run at `rate_` since. Paused: `markTime_` is where it stopped.
    double markAt_ = 0.0;
    float markTime_ = 0.f;
    float rate_ = 1.f;
    // What the backend last heard, to notice changes made to the fields.
    float sentVolume_ = 1.f;
    float sentPitch_ = 1.f;
    bool sentMute_ = false;
    bool sentLoop_ = false;
    // Whether the backend heard the current play: one asked before the world had a
    // backend (a scene loaded while the window opens) is passed on once there is one.
    bool reached_ = false;
};

}  // namespace ih
