#pragma once
// A backend that plays nothing and writes down what would be heard, for tests
// and the console. Volumes in the events are what the listener hears: the
// source's heard volume (× the one-shot's scale) × the listener volume.

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace ih {

class World;

struct AudioEvent {
    /// "play", "stop", "pause", "oneshot", "update" (volume, mute, pitch or loop
    /// changed while playing) or "listener" (listener volume changed; no source).
    std::string kind;
    double time = 0.0;       // the world's unscaled time
    std::string sourcePath;  // the source's object path
    std::string clip;        // clip name, empty when none
    float volume = 0.f;
    bool loop = false;
};

class HeadlessAudio : public AudioBackend {
public:
    HeadlessAudio();

    /// Makes a HeadlessAudio the world's audio backend and returns it.
    static HeadlessAudio& install(World& world);

    void play(const AudioSource& source) override;
    void stop(const AudioSource& source) override;
    void pause(const AudioSource& source) override;
    void update(const AudioSource& source) override;
    void playOneShot(const AudioSource& source, const std::shared_ptr<AudioClip>& clip,
                     float volume) override;
    void setListenerVolume(float volume) override;

    const std::vector<AudioEvent>& events() const { return events_; }
    /// The events so far, oldest first; the record is emptied.
    std::vector<AudioEvent> take();
    void clear() { events_.clear(); }
    float listenerVolume() const { return listener_; }

private:
    void record(const char* kind, const AudioSource& source, const std::string& clip, float volume);

    std::vector<AudioEvent> events_;
    float listener_ = 1.f;
    const World* world_ = nullptr;  // the world that owns this backend, for listener event times
};

}  // namespace ih
