#pragma once
// What actually makes sound. Sources call the world's backend
// (world.findService<ih::AudioBackend>()); with none set they stay silent but
// keep their play state. The desktop front end mixes through SDL2_mixer; tests
// and the console use HeadlessAudio, which writes down what would be heard.
//
// Calls come from the main thread. A source is identified by AudioSource::id(),
// which is never reused in a process. Read the source's state in the call
// (clip, loop, heardVolume(), pitch, playbackTime()); the reference is only good
// for the duration of the call.

#include <memory>

#include "engine/core/Assets.h"

namespace ih {

class AudioSource;

class AudioBackend {
public:
    AudioBackend();
    virtual ~AudioBackend();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    /// Start the source's clip from playbackTime() (restarting it when it was
    /// already playing), looping when source.loop.
    virtual void play(const AudioSource& source) = 0;
    /// Silence the source; a later play() starts from the beginning.
    virtual void stop(const AudioSource& source) = 0;
    /// Hold the source where it is; play() resumes from playbackTime().
    virtual void pause(const AudioSource& source) { stop(source); }
    /// The source's volume, mute, pitch or loop changed while it plays.
    virtual void update(const AudioSource& /*source*/) {}
    /// Play `clip` once at `volume` (the source's heard volume times the
    /// one-shot's scale), independently of the source's own clip.
    virtual void playOneShot(const AudioSource& source, const std::shared_ptr<AudioClip>& clip,
                             float volume) = 0;
    /// The process-wide listener volume changed (AudioListener::setVolume); it
    /// scales everything heard. A new backend reads AudioListener::volume().
    virtual void setListenerVolume(float volume) = 0;
    /// The source leaves the world; drop whatever is held for it.
    virtual void forget(const AudioSource& /*source*/) {}
};

}  // namespace ih
