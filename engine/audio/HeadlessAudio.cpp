#include "engine/audio/HeadlessAudio.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace ih {

HeadlessAudio::HeadlessAudio() : listener_(AudioListener::volume()) {}

HeadlessAudio& HeadlessAudio::install(World& world) {
    auto audio = std::make_shared<HeadlessAudio>();
    audio->world_ = &world;
    world.setService<AudioBackend>(audio);
    return *audio;
}

void HeadlessAudio::record(const char* kind, const AudioSource& source, const std::string& clip,
                           float volume) {
    AudioEvent e;
    e.kind = kind;
    e.time = source.world().time().unscaledTime;
    e.sourcePath = source.object().path();
    e.clip = clip;
    e.volume = volume * listener_;
    e.loop = source.loop;
    events_.push_back(std::move(e));
}

static std::string clipName(const AudioSource& s) { return s.clip ? s.clip->name : std::string(); }

void HeadlessAudio::play(const AudioSource& s) { record("play", s, clipName(s), s.heardVolume()); }
void HeadlessAudio::stop(const AudioSource& s) { record("stop", s, clipName(s), s.heardVolume()); }
void HeadlessAudio::pause(const AudioSource& s) {
    record("pause", s, clipName(s), s.heardVolume());
}
void HeadlessAudio::update(const AudioSource& s) {
    record("update", s, clipName(s), s.heardVolume());
}

void HeadlessAudio::playOneShot(const AudioSource& s, const std::shared_ptr<AudioClip>& clip,
                                float volume) {
    record("oneshot", s, clip ? clip->name : std::string(), volume);
}

void HeadlessAudio::setListenerVolume(float volume) {
    listener_ = volume;
    AudioEvent e;
    e.kind = "listener";
    if (world_) e.time = world_->time().unscaledTime;
    e.volume = volume;
    events_.push_back(std::move(e));
}

std::vector<AudioEvent> HeadlessAudio::take() {
    std::vector<AudioEvent> out;
    out.swap(events_);
    return out;
}

}  // namespace ih
