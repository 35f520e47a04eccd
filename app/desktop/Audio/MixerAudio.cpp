#include "app/desktop/Audio/MixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/desktop/Audio/Synth.h"
#include "engine/core/Log.h"

namespace ih::desktop {
namespace {
constexpr int kChannels = 32;
// A converted clip this large (a song: 2.4 MB and up, where the longest effect is 0.6 MB)
// whose samples can be read again is let go once it is idle and another one is converted:
// the device's copy of one song at a time.
constexpr size_t kSongBytes = size_t{1} << 20;

// The sound library behind SDL writes its own lines to stderr while it looks
// for a device (eight of them on a machine without sound); the log line below
// says what the player needs to know. Its error handler is set to one that
// says nothing, through the library's own call, found at run time: the game
// does not link it, and the device may be opened on a second thread, where
// parking stderr would also hide the main thread's lines.
void quietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}

void silenceSoundLibrary() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!lib) return false;  // no such library: no lines from it either
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
            set(quietSoundLibrary);
        return true;  // kept loaded: the handler lives in it
    }();
    (void)done;
#endif
}

int mixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME));
}
}  // namespace

MixerAudio::MixerAudio() = default;

MixerAudio::~MixerAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
        // The audio subsystem stays initialised, like video: unloading the
        // sound driver library at run time only hides its allocations.
        Mix_CloseAudio();
    }
}

bool MixerAudio::open() {
    if (open_) return true;
    int failed = 0;
    std::string why;
    {
        silenceSoundLibrary();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failed = 1;
            why = SDL_GetError();
        } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            failed = 2;
            why = Mix_GetError();
        }
    }
    if (failed) {
        logWarning("audio: no audio device ({}); the game runs silent", why);
        if (failed == 2) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&deviceRate_, &format, &deviceChannels_);
    if (format != AUDIO_S16SYS) {
        logWarning("audio: device format {:#x} is not 16-bit; the game runs silent", format);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    voiceOnChannel_.assign(kChannels, 0);
    open_ = true;
    return true;
}

void MixerAudio::dropChunk(Chunks::iterator it) {
    // No channel may go on playing samples that are gone.
    for (int ch = 0; ch < kChannels; ++ch) {
        if (Mix_GetChunk(ch) == it->second.chunk) Mix_HaltChannel(ch);
    }
    Mix_FreeChunk(it->second.chunk);
    chunks_.erase(it);
}

void MixerAudio::dropDeadClips() {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        auto next = std::next(it);
        if (it->second.token.expired() || !it->second.token.lock()->target) dropChunk(it);
        it = next;
    }
}

bool MixerAudio::chunkPlays(const Mix_Chunk* chunk) const {
    for (int ch = 0; ch < kChannels; ++ch) {
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) return true;
    }
    return false;
}

void MixerAudio::dropIdleSongs(const AudioClip& keep) {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        auto next = std::next(it);
        const Converted& c = it->second;
        if (it->first != &keep && c.reread && c.pcm.size() * sizeof(int16_t) > kSongBytes &&
            !chunkPlays(c.chunk))
            dropChunk(it);
        it = next;
    }
}

Mix_Chunk* MixerAudio::chunkFor(const AudioClip& clip) {
    // A clip whose samples went back to its cache file is read from it again for
    // converting, and its floats are let go as soon as the device's copy is made.
    const bool reread = clip.samples.empty() && synthClipReleased(clip);
    auto it = chunks_.find(&clip);
    if (it != chunks_.end() && !it->second.token.expired() && it->second.reread == reread &&
        (reread || it->second.sampleCount == clip.samples.size()))
        return it->second.chunk;
    if (it != chunks_.end()) dropChunk(it);
    std::vector<float> read;
    if (reread) read = releasedSynthSamples(clip);
    const std::vector<float>& samples = reread ? read : clip.samples;
    const int inChannels = std::max(clip.channels, 1);
    const size_t frames = samples.size() / static_cast<size_t>(inChannels);
    if (frames == 0) return nullptr;
    // Linear resampling to the device rate; mono is spread to both sides.
    const double step = static_cast<double>(std::max(clip.sampleRate, 1)) / deviceRate_;
    const auto outFrames = static_cast<size_t>(static_cast<double>(frames) / step);
    Converted c;
    c.token = clip.lifeToken();
    c.sampleCount = samples.size();
    c.reread = reread;
    if (reread && outFrames * static_cast<size_t>(deviceChannels_) * sizeof(int16_t) > kSongBytes)
        dropIdleSongs(clip);
    c.pcm.resize(outFrames * static_cast<size_t>(deviceChannels_));
    for (size_t f = 0; f < outFrames; ++f) {
        double pos = static_cast<double>(f) * step;
        auto i0 = std::min(static_cast<size_t>(pos), frames - 1);
        size_t i1 = i0 + 1 < frames ? i0 + 1 : 0;  // loops run on into their start
        auto t = static_cast<float>(pos - static_cast<double>(i0));
        for (int ch = 0; ch < deviceChannels_; ++ch) {
            int src = std::min(ch, inChannels - 1);
            float a = samples[i0 * static_cast<size_t>(inChannels) + static_cast<size_t>(src)];
            float b = samples[i1 * static_cast<size_t>(inChannels) + static_cast<size_t>(src)];
            float v = std::clamp(a + (b - a) * t, -1.f, 1.f);
            c.pcm[f * static_cast<size_t>(deviceChannels_) + static_cast<size_t>(ch)] =
                static_cast<int16_t>(std::lround(v * 32767.f));
        }
    }
    std::vector<float>().swap(read);
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.pcm.data()),
                                static_cast<Uint32>(c.pcm.size() * sizeof(int16_t)));
    if (!c.chunk) return nullptr;
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(&clip, std::move(c));
    return chunk;
}

size_t MixerAudio::convertedBytes() const {
    size_t bytes = 0;
    for (const auto& [clip, c] : chunks_) bytes += c.pcm.size() * sizeof(int16_t);
    return bytes;
}

const std::vector<int16_t>* MixerAudio::converted(const AudioClip& clip) const {
    auto it = chunks_.find(&clip);
    return it == chunks_.end() ? nullptr : &it->second.pcm;
}

uint32_t MixerAudio::play(const AudioClip& clip, float volume, bool loop) {
    if (!open_) return 0;
    if (++plays_ % 64 == 0) dropDeadClips();
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return 0;
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return 0;
    Mix_Volume(ch, mixVolume(volume));
    uint32_t voice = nextVoice_++;
    if (nextVoice_ == 0) nextVoice_ = 1;
    voiceOnChannel_[static_cast<size_t>(ch)] = voice;
    return voice;
}

int MixerAudio::channelOf(uint32_t voice) const {
    if (!open_ || voice == 0) return -1;
    for (int ch = 0; ch < kChannels; ++ch) {
        if (voiceOnChannel_[static_cast<size_t>(ch)] == voice) return ch;
    }
    return -1;
}

void MixerAudio::stop(uint32_t voice) {
    int ch = channelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    voiceOnChannel_[static_cast<size_t>(ch)] = 0;
}

void MixerAudio::setVolume(uint32_t voice, float volume) {
    int ch = channelOf(voice);
    if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

bool MixerAudio::playing(uint32_t voice) const {
    int ch = channelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudio::stopAll() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(voiceOnChannel_.begin(), voiceOnChannel_.end(), 0u);
}

void MixerAudio::setMasterVolume(float volume) {
    if (open_) Mix_MasterVolume(mixVolume(volume));
}

}  // namespace ih::desktop
