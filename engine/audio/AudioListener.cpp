/*
 * Reflects no per-object fields for the listener; its volume is static.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void AudioListener::reflect(TypeBuilder<AudioListener>&) {}

}  // namespace ih
