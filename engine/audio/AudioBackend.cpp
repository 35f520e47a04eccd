#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioListener.h"

namespace ih {

namespace {
// Main thread only, like every audio call.
std::vector<AudioBackend*>& backends() {
    static std::vector<AudioBackend*> list;
    return list;
}
float listenerVolume = 1.f;
}  // namespace

AudioBackend::AudioBackend() { backends().push_back(this); }

AudioBackend::~AudioBackend() {
    auto& list = backends();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float AudioListener::volume() { return listenerVolume; }

void AudioListener::setVolume(float v) {
    if (std::isnan(v)) return;
    v = std::clamp(v, 0.f, 1.f);
    if (v == listenerVolume) return;
    listenerVolume = v;
    // A copy: a backend may be made or dropped while it hears the change.
    const std::vector<AudioBackend*> list = backends();
    for (AudioBackend* b : list) b->setListenerVolume(v);
}

}  // namespace ih
