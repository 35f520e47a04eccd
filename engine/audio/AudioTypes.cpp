/*
 * Registers both audio types and exposes the process-wide listener volume as a static field on the
 * listener's type. Reads return the current value; a write that is not a number throws FieldError
 * before anything changes.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ReflectionCodec.h"

namespace ih {

void registerAudioTypes() {
    Registry::add<AudioSource>("AudioSource");
    TypeInfo& listener = Registry::add<AudioListener>("AudioListener");
    // Keeps a repeated registration from adding a second entry.
    if (!listener.staticField("volume")) {
        // Through setVolume, so the console's writes are clamped and heard.
        StaticFieldInfo volume;
        volume.name = "volume";
        volume.get = [] { return Json(AudioListener::volume()); };
        volume.set = [](const Json& j) {
            if (!j.is_number())
                throw FieldError("expected a number 0..1, got " + detail::jsonTypeName(j));
            AudioListener::setVolume(j.get<float>());
        };
        listener.statics.push_back(std::move(volume));
    }
}

}  // namespace ih
