/*
 * Tracks a clip's play state by arithmetic on the world's unscaled clock and tells the backend
 * about changes. The position is extrapolated on demand from a mark (clip time, clock time, rate),
 * so nothing accumulates per frame. play(), stop() and pause() first settle a clip that has run
 * out, then change the state and call the backend. The every-frame call passes on a play that no
 * backend heard, sends changed fields and refreshes `time`.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/core/ReflectionCodec.h"

namespace ih {

namespace {
uint64_t nextSourceId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
// A negative pitch still runs the clock forward: -2 counts as 2. NaN holds the clip, as 0 does.
float rateOf(float pitch) { return std::isnan(pitch) ? 0.f : std::fabs(pitch); }
}  // namespace

AudioSource::AudioSource() : id_(nextSourceId()) {}

// The copy takes a fresh id and starts Stopped with its clock unset, even when the original is
// playing.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      mute(other.mute),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      volume(other.volume),
      pitch(other.pitch),
      id_(nextSourceId()) {}

AudioBackend* AudioSource::backend() const { return world().findService<AudioBackend>(); }

double AudioSource::now() const { return world().time().unscaledTime; }

float AudioSource::heardVolume() const {
    if (mute || std::isnan(volume)) return 0.f;
    return std::clamp(volume, 0.f, 1.f);
}

float AudioSource::playbackTime() const {
    if (state_ == State::Stopped) return 0.f;
    if (state_ == State::Paused) return markTime_;
    const float length = clip ? clip->lengthSeconds : 0.f;
    // Marked at 1 s with rate 2, the clock reads 7 s after 3 real seconds; a 5 s clip then gives 2
    // when looping and 5 when not.
    const float t = markTime_ + static_cast<float>(now() - markAt_) * rate_;
    // Negated so that a NaN length also gives 0; fmod by a zero length would give NaN.
    if (!(length > 0.f)) return 0.f;
    if (loop) return std::fmod(t, length);
    return std::min(t, length);
}

bool AudioSource::isPlaying() const {
    if (state_ != State::Playing || !clip) return false;
    // A looping clip plays until stopped, even one whose length is not known.
    if (loop) return true;
    return markTime_ + static_cast<float>(now() - markAt_) * rate_ < clip->lengthSeconds;
}

// Changes only this side's state; no stop is sent to the backend.
void AudioSource::settle() {
    if (state_ == State::Playing && !isPlaying()) {
        state_ = State::Stopped;
        time = 0.f;
    }
}

void AudioSource::mark() {
    // With the loop flag the clock ran under, which may just have changed.
    float t = markTime_ + static_cast<float>(now() - markAt_) * rate_;
    const float length = clip ? clip->lengthSeconds : 0.f;
    // Folding keeps whole past rounds out of the mark. If a 5 s loop has run 12 s when loop is
    // turned off, the mark becomes 2 and the last 3 s still play; at 12 the clip would count as
    // finished.
    if (sentLoop_ && length > 0.f) t = std::fmod(t, length);
    markTime_ = t;
    markAt_ = now();
    rate_ = rateOf(pitch);
}

void AudioSource::markSent() {
    sentVolume_ = volume;
    sentPitch_ = pitch;
    sentMute_ = mute;
    sentLoop_ = loop;
}

void AudioSource::play() {
    if (!isLive()) {
        logWarning("AudioSource on {} is disabled or inactive: play ignored", object().path());
        return;
    }
    settle();
    // Only a paused source keeps its place; one that is already playing restarts from 0.
    const float from = state_ == State::Paused ? markTime_ : 0.f;
    if (!clip) {
        state_ = State::Stopped;
        return;
    }
    state_ = State::Playing;
    markTime_ = from;
    markAt_ = now();
    rate_ = rateOf(pitch);
    time = from;
    markSent();
    auto* b = backend();
    reached_ = b != nullptr;
    if (b) b->play(*this);
}

void AudioSource::stop() {
    settle();
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    time = 0.f;
    if (auto* b = backend()) b->stop(*this);
}

void AudioSource::pause() {
    settle();
    if (state_ != State::Playing) return;
    // Must be read while the state is still Playing: once Paused, playbackTime() returns the old
    // mark.
    markTime_ = playbackTime();
    state_ = State::Paused;
    time = markTime_;
    if (auto* b = backend()) b->pause(*this);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        logWarning("AudioSource on {}: playOneShot without a clip", object().path());
        return;
    }
    if (!isLive()) {
        logWarning("AudioSource on {} is disabled or inactive: playOneShot ignored",
                   object().path());
        return;
    }
    // There is no upper limit on the scale: a heard volume of 0.5 at scale 3 reaches the backend
    // as 1.5.
    const float scale = std::isnan(volumeScale) ? 0.f : std::max(volumeScale, 0.f);
    if (auto* b = backend()) b->playOneShot(*this, oneShot, heardVolume() * scale);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onUpdate() {
    settle();
    // The clock has been running since play(), so a late backend joins partway: 2 s later at rate
    // 1, playbackTime() gives it 2.
    if (state_ == State::Playing && !reached_) {
        if (auto* b = backend()) {
            markSent();
            reached_ = true;
            b->play(*this);
        }
    }
    if (state_ == State::Playing &&
        (volume != sentVolume_ || mute != sentMute_ || pitch != sentPitch_ || loop != sentLoop_)) {
        // mark() goes first because it needs the old sentLoop_, which markSent() overwrites.
        mark();
        markSent();
        if (auto* b = backend()) b->update(*this);
    }
    time = playbackTime();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
    if (auto* b = backend()) b->forget(*this);
}

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("mute", &AudioSource::mute);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.state("time", &AudioSource::time);
    t.method("play", &AudioSource::play);
    t.method("stop", &AudioSource::stop);
    t.method("pause", &AudioSource::pause);
}

}  // namespace ih
