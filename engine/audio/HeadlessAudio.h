#pragma once
// A backend that plays nothing and writes down what would be heard, for tests
// and the console. Volumes in the events are what the listener hears: the
// source's heard volume (× the one-shot's scale) × the listener volume.

#include <cstddef>
#include <string>
#include <string_view>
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

    /// The record keeps the last `capacity()` events: a long run nobody reads (a
    /// headless playthrough) holds a bounded record, and once the record is full a new
    /// event reuses the oldest one's room instead of allocating.
    static constexpr size_t kDefaultCapacity = 512;
    void setCapacity(size_t events);
    size_t capacity() const { return capacity_; }
    /// Events that fell out of a full record since the last take() or clear().
    size_t dropped() const { return dropped_; }

    /// The events kept, oldest first.
    std::vector<AudioEvent> events() const;
    /// The events kept, oldest first; the record is emptied.
    std::vector<AudioEvent> take();
    void clear();
    float listenerVolume() const { return listener_; }

private:
    void record(const char* kind, const AudioSource& source, std::string_view clip, float volume);
    /// The slot the next event is written into (the oldest one's when full).
    AudioEvent& next();

    std::vector<AudioEvent> ring_;  // grows to capacity_, then wraps
    size_t first_ = 0;              // the oldest event's slot
    size_t count_ = 0;
    size_t capacity_ = kDefaultCapacity;
    size_t dropped_ = 0;
    float listener_ = 1.f;
    const World* world_ = nullptr;  // the world that owns this backend, for listener event times
};

}  // namespace ih
