/*
 * Turns play requests into mixer voices, and keeps those that cannot start yet in held_ for poll
 * to retry. voices_ links a source to its running voice, which is how stop and update find it.
 * While opening_ is valid the other thread is using mixer_, so start and setListenerVolume check
 * ready() first, and stop and update get there only through voices_, which is empty until a start
 * succeeds.
 */
#include "app/desktop/Audio/SdlAudioBackend.h"

#include <algorithm>
#include <system_error>

#include "app/desktop/Audio/Synth.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace ih::desktop {

SdlAudioBackend::SdlAudioBackend(Open when) : listenerVolume_(AudioListener::volume()) {
#ifndef __EMSCRIPTEN__
    if (when == Open::OnAThread) {
        try {
            // The early return leaves the master volume unset; poll applies it once the device is
            // open.
            opening_ = std::async(std::launch::async, [this] { return mixer_.open(); });
            return;
        } catch (const std::system_error&) {
            // No thread to spare: open it here.
        }
    }
#else
    (void)when;
#endif
    mixer_.open();
    mixer_.setMasterVolume(listenerVolume_);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (opening_.valid()) opening_.get();  // the thread writes into mixer_
    mixer_.stopAll();
}

void SdlAudioBackend::poll() {
    if (opening_.valid()) {
        if (opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        // get() also makes the future invalid, which is what turns ready() true.
        opening_.get();
        mixer_.setMasterVolume(listenerVolume_);
    }
    if (held_.empty()) return;
    const auto now = Clock::now();
    // Age is checked before starting: a one-shot asked for 0.6 s ago is dropped unheard, while a
    // looping source waits until it is stopped or replaced.
    std::erase_if(held_, [&](const Held& h) {
        const bool expires = h.source == 0 || !h.loop;
        if (expires && std::chrono::duration<double>(now - h.asked).count() > kHoldSeconds)
            return true;
        return start(h);
    });
}

bool SdlAudioBackend::start(const Held& h) {
    if (!ready() || !h.clip) return false;
    if (h.clip->samples.empty() && !synthClipReleased(*h.clip)) return false;  // not read yet
    const uint32_t voice = mixer_.play(*h.clip, h.volume, h.loop);
    if (!voice) return true;  // silent or no channel free: nothing to wait for
    ++started_;
    // One-shots leave no entry, so a later stop or update cannot reach them.
    if (h.source != 0) voices_[h.source] = voice;
    return true;
}

void SdlAudioBackend::dropHeld(uint64_t source) {
    std::erase_if(held_, [source](const Held& h) { return h.source == source; });
}

void SdlAudioBackend::play(const AudioSource& source) {
    // Comes before the clip check, so playing a source without a clip still silences what it had.
    stop(source);
    if (!source.clip) return;
    // Pitch 0 holds the clip: nothing is heard until it changes.
    const float volume = source.pitch == 0.f ? 0.f : source.heardVolume();
    Held h{source.id(), source.clip, volume, source.loop, Clock::now()};
    if (!start(h)) held_.push_back(std::move(h));
}

void SdlAudioBackend::stop(const AudioSource& source) {
    dropHeld(source.id());
    auto it = voices_.find(source.id());
    if (it == voices_.end()) return;
    mixer_.stop(it->second);
    voices_.erase(it);
}

void SdlAudioBackend::update(const AudioSource& source) {
    const float volume = source.pitch == 0.f ? 0.f : source.heardVolume();
    // A play still waiting takes the new volume too, or it would start at the one it was asked
    // with.
    for (Held& h : held_)
        if (h.source == source.id()) h.volume = volume;
    // A voice that ended by itself keeps its entry until the next stop or play; the mixer ignores
    // an id whose channel has since been reused.
    auto it = voices_.find(source.id());
    if (it == voices_.end()) return;
    mixer_.setVolume(it->second, volume);
}

void SdlAudioBackend::playOneShot(const AudioSource&, const std::shared_ptr<AudioClip>& clip,
                                  float volume) {
    if (!clip) return;
    Held h{0, clip, volume, false, Clock::now()};
    if (!start(h)) held_.push_back(std::move(h));
}

void SdlAudioBackend::setListenerVolume(float volume) {
    // Stored even while the device opens, so poll has the latest value to apply.
    listenerVolume_ = volume;
    if (ready()) mixer_.setMasterVolume(volume);
}

void SdlAudioBackend::forget(const AudioSource& source) { stop(source); }

}  // namespace ih::desktop
