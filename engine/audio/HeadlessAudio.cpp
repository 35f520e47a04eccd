/*
 * Turns backend calls into events in a bounded ring. record() and setListenerVolume() take a slot
 * from next() and overwrite all its fields, and events() reads the ring out oldest first. The
 * listener volume is multiplied in as a source event is written, so a later change leaves earlier
 * events as they were.
 */
#include "engine/audio/HeadlessAudio.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace ih {

HeadlessAudio::HeadlessAudio() : listener_(AudioListener::volume()) {}

// The local pointer ends on return, so the returned reference relies on the world keeping the
// service.
HeadlessAudio& HeadlessAudio::install(World& world) {
    auto audio = std::make_shared<HeadlessAudio>();
    audio->world_ = &world;
    world.setService<AudioBackend>(audio);
    return *audio;
}

AudioEvent& HeadlessAudio::next() {
    if (count_ < capacity_) {
        // first_ stays 0 until the record is full, so slots fill in order. After clear() they
        // still hold old contents, which is why callers must set every field.
        const size_t slot = (first_ + count_++) % capacity_;
        if (slot >= ring_.size()) ring_.resize(slot + 1);
        return ring_[slot];
    }
    // The oldest slot becomes the newest. With capacity 4 and first_ at 3, slot 3 is reused and
    // slot 0 is now the oldest.
    AudioEvent& oldest = ring_[first_];
    first_ = (first_ + 1) % capacity_;
    ++dropped_;
    return oldest;
}

void HeadlessAudio::record(const char* kind, const AudioSource& source, std::string_view clip,
                           float volume) {
    // Every field is written in place, so a reused slot keeps its strings' room.
    AudioEvent& e = next();
    e.kind = kind;
    e.time = source.world().time().unscaledTime;
    source.object().writePath(e.sourcePath);
    e.clip = clip;
    e.volume = volume * listener_;
    e.loop = source.loop;
}

// The view points into the clip's own name and must not outlive it; record() copies the text at
// once.
static std::string_view clipName(const AudioSource& s) {
    return s.clip ? std::string_view(s.clip->name) : std::string_view();
}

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
    record("oneshot", s, clip ? std::string_view(clip->name) : std::string_view(), volume);
}

void HeadlessAudio::setListenerVolume(float volume) {
    listener_ = volume;
    AudioEvent& e = next();
    e.kind = "listener";
    // Without install() there is no world to ask, so the event is stamped 0.
    e.time = world_ ? world_->time().unscaledTime : 0.0;
    e.sourcePath.clear();
    e.clip.clear();
    e.volume = volume;
    e.loop = false;
}

void HeadlessAudio::setCapacity(size_t events) {
    std::vector<AudioEvent> kept = take();
    // At least 1, because next() takes slots modulo the capacity.
    capacity_ = events > 0 ? events : 1;
    if (ring_.size() > capacity_) ring_.resize(capacity_);
    // Keeps the newest events: 10 kept with a new capacity of 4 gives 6, so the last four are
    // written back and 6 count as dropped.
    const size_t from = kept.size() > capacity_ ? kept.size() - capacity_ : 0;
    dropped_ = from;
    for (size_t i = from; i < kept.size(); ++i) next() = std::move(kept[i]);
}

std::vector<AudioEvent> HeadlessAudio::events() const {
    std::vector<AudioEvent> out;
    out.reserve(count_);
    for (size_t i = 0; i < count_; ++i) out.push_back(ring_[(first_ + i) % capacity_]);
    return out;
}

std::vector<AudioEvent> HeadlessAudio::take() {
    std::vector<AudioEvent> out = events();
    clear();
    return out;
}

// The slots stay allocated, so their strings' room is reused by later events.
void HeadlessAudio::clear() {
    first_ = 0;
    count_ = 0;
    dropped_ = 0;
}

}  // namespace ih
