#include "engine/audio/AudioListener.h"

namespace ih {

void AudioListener::reflect(TypeBuilder<AudioListener>&) {}

}  // namespace ih
