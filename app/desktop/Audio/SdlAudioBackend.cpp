#include "app/desktop/Audio/SdlAudioBackend.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace ih::desktop {

SdlAudioBackend::SdlAudioBackend() {
    mixer_.open();
    mixer_.setMasterVolume(AudioListener::volume());
}

SdlAudioBackend::~SdlAudioBackend() { mixer_.stopAll(); }

void SdlAudioBackend::play(const AudioSource& source) {
    stop(source);
    if (!source.clip || source.clip->samples.empty()) return;
    // Pitch 0 holds the clip: nothing is heard until it changes.
    float volume = source.pitch == 0.f ? 0.f : source.heardVolume();
    uint32_t voice = mixer_.play(*source.clip, volume, source.loop);
    if (voice) {
        voices_[source.id()] = voice;
        ++started_;
    }
}

void SdlAudioBackend::stop(const AudioSource& source) {
    auto it = voices_.find(source.id());
    if (it == voices_.end()) return;
    mixer_.stop(it->second);
    voices_.erase(it);
}

void SdlAudioBackend::update(const AudioSource& source) {
    auto it = voices_.find(source.id());
    if (it == voices_.end()) return;
    mixer_.setVolume(it->second, source.pitch == 0.f ? 0.f : source.heardVolume());
}

void SdlAudioBackend::playOneShot(const AudioSource&, const std::shared_ptr<AudioClip>& clip,
                                  float volume) {
    if (!clip || clip->samples.empty()) return;
    if (mixer_.play(*clip, volume, false)) ++started_;
}

void SdlAudioBackend::setListenerVolume(float volume) { mixer_.setMasterVolume(volume); }

void SdlAudioBackend::forget(const AudioSource& source) { stop(source); }

}  // namespace ih::desktop
