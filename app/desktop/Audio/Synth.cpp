#include "app/desktop/Audio/Synth.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <numbers>
#include <string>
#include <system_error>
#include <unordered_map>

#include "engine/core/Log.h"

namespace ih::desktop {
namespace {

constexpr int kRate = 44100;
// Raise whenever any clip's sound changes without its parameters below changing (a new
// envelope, filter or mix): every cached file of the old version is then ignored.
constexpr uint32_t kSynthVersion = 1;
constexpr double kTau = 2.0 * std::numbers::pi;

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// A mono buffer; with `wrap` every write lands modulo its length (loops).
struct Track {
    std::vector<float> s;
    bool wrap = false;
    int rate = kRate;

    explicit Track(double seconds, bool loops = false, int sampleRate = kRate)
        : s(static_cast<size_t>(std::lround(seconds * sampleRate)), 0.f),
          wrap(loops),
          rate(sampleRate) {}
    size_t size() const { return s.size(); }
    void add(int64_t i, double v) {
        auto n = static_cast<int64_t>(s.size());
        if (wrap) {
            while (i >= n) i -= n;
            while (i < 0) i += n;
        } else if (i < 0 || i >= n) return;
        s[static_cast<size_t>(i)] += static_cast<float>(v);
    }
};

// A small deterministic noise source.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

struct Partial {
    double ratio, amp, decay;  // decay: per second, 0 holds
};

// One note: partials over an attack/release envelope. `hold` is the time the
// note sounds before its release starts.
void note(Track& t, double start, double hz, double hold, double gain,
          const std::vector<Partial>& partials, double attack = 0.01, double release = 0.25,
          double vibrato = 0.0) {
    const double rate = t.rate;
    const double total = hold + release;
    const auto n = static_cast<int64_t>(total * rate);
    const auto first = static_cast<int64_t>(std::lround(start * rate));
    const auto attackN = std::max<int64_t>(1, static_cast<int64_t>(attack * rate));
    const auto holdN = static_cast<int64_t>(hold * rate);
    const double releaseN = std::max(1.0, release * rate);
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        if (f > rate * 0.45) continue;
        const double amp = gain * p.amp;
        const double fall = p.decay > 0 ? std::exp(-p.decay / rate) : 1.0;
        double decay = 1.0;
        // A rotating phasor instead of a sine per sample; its step is renewed
        // every 32 samples (for the vibrato) and its length re-normalised, so
        // rounding never lets it grow or shrink.
        double re = 1.0, im = 0.0, cw = 1.0, sw = 0.0;
        for (int64_t i = 0; i < n; ++i) {
            if ((i & 31) == 0) {
                double fm =
                    vibrato > 0
                        ? 1.0 + 0.004 * std::sin(kTau * vibrato * static_cast<double>(i) / rate)
                        : 1.0;
                double w = kTau * f * fm / rate;
                cw = std::cos(w);
                sw = std::sin(w);
                double m = 1.0 / std::sqrt(re * re + im * im);
                re *= m;
                im *= m;
                if (decay < 1e-5) break;  // inaudible from here on
            }
            double env = i < attackN ? static_cast<double>(i) / static_cast<double>(attackN) : 1.0;
            if (i > holdN) env *= std::max(0.0, 1.0 - static_cast<double>(i - holdN) / releaseN);
            t.add(first + i, amp * env * decay * im);
            double r2 = re * cw - im * sw;
            im = re * sw + im * cw;
            re = r2;
            decay *= fall;
        }
    }
}

const std::vector<Partial> kBell{{1, 1, 1.6}, {2.76, 0.5, 3.0}, {5.4, 0.25, 5.0}, {8.93, 0.1, 8.0}};
const std::vector<Partial> kPluck{{1, 1, 2.5}, {2, 0.45, 4.0}, {3, 0.2, 6.0}, {4, 0.08, 9.0}};
const std::vector<Partial> kPad{{1, 1, 0}, {2, 0.3, 0}, {3, 0.12, 0}, {1.003, 0.6, 0}};
const std::vector<Partial> kBass{{1, 1, 0.6}, {2, 0.35, 1.5}, {3, 0.1, 3.0}};
const std::vector<Partial> kLead{{1, 1, 0}, {2, 0.25, 0}, {3, 0.15, 0}, {5, 0.05, 0}};

// Peak-normalise with a gentle knee so nothing clips.
void finish(Track& t, double peak) {
    float m = 0.f;
    for (float v : t.s) m = std::max(m, std::abs(v));
    if (m <= 0.f) return;
    const double k = peak / m;
    for (float& v : t.s) v = static_cast<float>(std::tanh(v * k * 1.1) / std::tanh(1.1));
    float m2 = 0.f;
    for (float v : t.s) m2 = std::max(m2, std::abs(v));
    if (m2 > 0.f)
        for (float& v : t.s) v = static_cast<float>(v * peak / m2);
}

// Short fades at both ends of one-shot clips.
void fadeEnds(Track& t, double seconds = 0.004) {
    auto n = std::min(t.size() / 2, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(n);
        t.s[i] *= g;
        t.s[t.size() - 1 - i] *= g;
    }
}

// Low-passed noise over a circular buffer: two passes so the filter state at the
// seam matches, giving a loopable rumble or hiss.
void loopNoise(Track& t, double gain, double cutoffHz, uint32_t seed,
               const std::function<double(double)>& shape = nullptr) {
    Noise rnd(seed);
    std::vector<double> raw(t.size());
    for (double& v : raw) v = rnd.next();
    double a = 1.0 - std::exp(-kTau * cutoffHz / kRate), y = 0.0, y2 = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < raw.size(); ++i) {
            y += a * (raw[i] - y);
            y2 += a * (y - y2);
            if (pass == 1) {
                double time = static_cast<double>(i) / kRate;
                t.s[i] += static_cast<float>(gain * y2 * (shape ? shape(time) : 1.0));
            }
        }
    }
}

std::vector<float> click() {
    Track t(0.05);
    note(t, 0, 1750, 0.004, 0.8, {{1, 1, 90}, {2.3, 0.3, 140}}, 0.0008, 0.03);
    note(t, 0, 420, 0.004, 0.4, {{1, 1, 70}}, 0.0008, 0.03);
    fadeEnds(t, 0.002);
    finish(t, 0.6);
    return t.s;
}

std::vector<float> finishJingle() {
    Track t(2.2);
    const double notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
        note(t, 0.12 * i, midiHz(notes[i]), i == 3 ? 1.0 : 0.2, 0.5, kPluck, 0.005, 0.6);
    for (double n : {60.0, 64.0, 67.0}) note(t, 0.36, midiHz(n), 1.1, 0.22, kPad, 0.05, 0.6);
    fadeEnds(t);
    finish(t, 0.75);
    return t.s;
}

std::vector<float> announcement() {
    // Three falling bell tones, the usual "attention please" of a station.
    Track t(3.2);
    const double notes[] = {79, 76, 72};
    for (int i = 0; i < 3; ++i) note(t, 0.45 * i, midiHz(notes[i]), 0.9, 0.55, kBell, 0.004, 1.2);
    fadeEnds(t);
    finish(t, 0.7);
    return t.s;
}

std::vector<float> horn() {
    // Three reed-like tones of a locomotive horn, slightly detuned against each other.
    Track t(1.6);
    const std::vector<Partial> reed{{1, 1, 0},   {2, 0.6, 0},  {3, 0.42, 0}, {4, 0.3, 0},
                                    {5, 0.2, 0}, {6, 0.12, 0}, {7, 0.07, 0}};
    for (double hz : {277.2, 349.2, 415.3}) note(t, 0, hz, 1.3, 0.33, reed, 0.06, 0.25, 5.5);
    fadeEnds(t);
    finish(t, 0.7);
    return t.s;
}

std::vector<float> engineLoop() {
    // 2 s loop; every frequency is a whole multiple of 0.5 Hz so the loop is exact.
    Track t(2.0, true);
    const double base = 48.0, firing = 12.0;
    for (size_t i = 0; i < t.size(); ++i) {
        double time = static_cast<double>(i) / kRate;
        double am = 0.75 + 0.25 * std::sin(kTau * firing * time);
        double v = std::sin(kTau * base * time) + 0.55 * std::sin(kTau * base * 2 * time + 0.3) +
                   0.3 * std::sin(kTau * base * 3 * time + 1.1) +
                   0.15 * std::sin(kTau * base * 5 * time + 2.0);
        t.s[i] += static_cast<float>(0.5 * v * am);
    }
    loopNoise(t, 1.2, 180, 7,
              [&](double time) { return 0.6 + 0.4 * std::sin(kTau * firing * time); });
    finish(t, 0.55);
    return t.s;
}

std::vector<float> wheelsLoop() {
    // Rolling hiss plus the double clack of each rail joint, 1.6 s per pair of joints.
    Track t(1.6, true);
    loopNoise(t, 1.0, 420, 11);
    const std::vector<Partial> clack{{1, 1, 45}, {2.4, 0.5, 60}, {4.1, 0.25, 80}};
    for (double at : {0.0, 0.17, 0.8, 0.97}) {
        note(t, at, 95, 0.01, 1.4, clack, 0.001, 0.1);
        note(t, at, 620, 0.005, 0.35, {{1, 1, 90}}, 0.001, 0.05);
    }
    finish(t, 0.5);
    return t.s;
}

std::vector<float> brakesLoop() {
    // A metallic squeal that wavers, over a hiss; 2 s, whole-period frequencies.
    Track t(2.0, true);
    for (size_t i = 0; i < t.size(); ++i) {
        double time = static_cast<double>(i) / kRate;
        double wobble = 0.5 + 0.5 * std::sin(kTau * 1.5 * time);
        double sq = std::sin(kTau * 2600.0 * time + 3.0 * std::sin(kTau * 6.0 * time)) *
                    (0.25 + 0.3 * wobble);
        sq += 0.2 * std::sin(kTau * 3900.5 * time) * wobble;
        t.s[i] += static_cast<float>(sq * 0.35);
    }
    loopNoise(t, 1.6, 2500, 23);
    finish(t, 0.4);
    return t.s;
}

std::vector<float> crash() {
    Track t(1.8);
    Noise rnd(99);
    double y = 0.0;
    for (size_t i = 0; i < t.size(); ++i) {
        double time = static_cast<double>(i) / kRate;
        double cutoff = 3000.0 * std::exp(-time * 2.0) + 200.0;
        double a = 1.0 - std::exp(-kTau * cutoff / kRate);
        y += a * (rnd.next() - y);
        t.s[i] += static_cast<float>(y * std::exp(-time * 2.8) * 1.6);
    }
    note(t, 0, 52, 0.05, 1.2, {{1, 1, 5}, {1.5, 0.6, 7}}, 0.002, 0.8);
    for (double at : {0.05, 0.21, 0.38, 0.6})
        note(t, at, 1800 + at * 900, 0.01, 0.25, kBell, 0.001, 0.3);
    fadeEnds(t);
    finish(t, 0.8);
    return t.s;
}

std::vector<float> checkpoint() {
    Track t(0.9);
    note(t, 0, midiHz(88), 0.08, 0.5, kBell, 0.003, 0.5);
    note(t, 0.1, midiHz(95), 0.2, 0.5, kBell, 0.003, 0.6);
    fadeEnds(t);
    finish(t, 0.7);
    return t.s;
}

// --- music ------------------------------------------------------------------------------

struct Song {
    double bpm;
    int key;                  // MIDI note of the tonic
    std::vector<int> chords;  // scale degree roots in semitones, one per bar
    std::vector<bool> minor;  // per bar
    const std::vector<Partial>* arp;
    int arpPerBeat;    // arpeggio notes per beat
    double bassEvery;  // beats between bass notes
    bool lead;         // a simple melody on top
    double gain;
};

std::vector<float> music(const Song& song, int& rate) {
    rate = kRate / 2;
    const double beat = 60.0 / song.bpm;
    const int bars = static_cast<int>(song.chords.size());
    // Half the effects' rate: the music has nothing above 10 kHz.
    Track t(bars * 4 * beat, true, kRate / 2);
    const int arpShape[] = {0, 1, 2, 1, 2, 3, 2, 1};
    for (int bar = 0; bar < bars; ++bar) {
        const double barStart = bar * 4 * beat;
        const int root = song.key + song.chords[static_cast<size_t>(bar)];
        const bool minor = song.minor[static_cast<size_t>(bar)];
        const int third = minor ? 3 : 4;
        const int tones[] = {0, third, 7, 12};
        // Pad: the chord held through the bar, with a slow swell; its tail overlaps the next bar.
        for (int k : {0, third, 7})
            note(t, barStart, midiHz(root + k), 4 * beat, 0.1 * song.gain, kPad, 0.4, 0.8);
        // Bass
        for (double b = 0; b < 4; b += song.bassEvery) {
            int n = root - 24 + ((static_cast<int>(b) % 2 == 1 && song.bassEvery < 1) ? 12 : 0);
            note(t, barStart + b * beat, midiHz(n), song.bassEvery * beat * 0.8, 0.32 * song.gain,
                 kBass, 0.01, 0.12);
        }
        // Arpeggio
        const int steps = 4 * song.arpPerBeat;
        for (int i = 0; i < steps; ++i) {
            int k = tones[arpShape[i % 8]];
            note(t, barStart + i * beat / song.arpPerBeat, midiHz(root + 12 + k),
                 beat / song.arpPerBeat * 0.6, 0.16 * song.gain, *song.arp, 0.004, 0.3);
        }
        // Lead: chord tones on beats 1 and 3, a passing tone on 4.
        if (song.lead) {
            const int pick[] = {7, 4, 12, 2};
            int first = tones[static_cast<size_t>(bar % 3)];
            note(t, barStart, midiHz(root + 24 + first), beat * 1.5, 0.12 * song.gain, kLead, 0.03,
                 0.3, 5.0);
            note(t, barStart + 2 * beat,
                 midiHz(root + 24 + (pick[bar % 4] == 4 ? third : pick[bar % 4])), beat * 1.2,
                 0.1 * song.gain, kLead, 0.03, 0.3, 5.0);
        }
        // A soft tick on each beat keeps time.
        for (int b = 0; b < 4; ++b)
            note(t, barStart + b * beat, 5200, 0.002, 0.02 * song.gain, {{1, 1, 120}}, 0.001, 0.03);
    }
    finish(t, 0.45);
    return t.s;
}

Song songFor(std::string_view name) {
    if (name == "music_passenger")
        return {96,
                55,
                {0, 5, 9, 7, 0, 5, 2, 7},
                {false, false, true, false, false, false, true, false},
                &kPluck,
                2,
                2,
                true,
                1.0};
    if (name == "music_cargo")
        return {88,
                50,
                {0, 8, 3, 10, 0, 8, 10, 7},
                {true, false, false, false, true, false, false, false},
                &kPluck,
                2,
                1,
                false,
                1.0};
    if (name == "music_traffic")
        return {112,
                53,
                {0, 7, 9, 5, 0, 7, 5, 7},
                {false, false, true, false, false, false, false, false},
                &kBell,
                2,
                1,
                true,
                0.9};
    if (name == "music_race")
        return {140,
                57,
                {0, 8, 3, 10, 0, 8, 10, 10},
                {true, false, false, false, true, false, false, false},
                &kPluck,
                4,
                0.5,
                true,
                1.0};
    return {100,
            60,
            {0, 7, 9, 5, 0, 7, 5, 7},
            {false, false, true, false, false, false, false, false},
            &kBell,
            2,
            2,
            true,
            1.0};
}

// --- the clip cache ---------------------------------------------------------------------
// A file is a header, the samples as 32-bit floats, and a checksum of both; it is used only
// when its size, header and checksum all agree.

constexpr char kMagic[8] = {'I', 'H', 'C', 'L', 'I', 'P', '1', '\0'};

struct CacheHeader {
    char magic[8];
    uint32_t version;
    uint32_t sampleRate;
    uint32_t channels;
    uint32_t reserved;
    uint64_t key;
    uint64_t sampleCount;
};
static_assert(sizeof(CacheHeader) == 40);

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
};

// What decides a clip's samples besides the code: its name, the version, and for music
// the song's settings (so retuning a song needs no version bump).
uint64_t clipKey(std::string_view name) {
    Fnv f;
    f.value(kSynthVersion);
    f.bytes(name.data(), name.size());
    if (name.rfind("music_", 0) == 0) {
        const Song song = songFor(name);
        f.value(song.bpm);
        f.value(song.key);
        for (int c : song.chords) f.value(c);
        for (bool m : song.minor) f.value(m);
        for (const Partial& p : *song.arp) {
            f.value(p.ratio);
            f.value(p.amp);
            f.value(p.decay);
        }
        f.value(song.arpPerBeat);
        f.value(song.bassEvery);
        f.value(song.lead);
        f.value(song.gain);
    }
    return f.h;
}

uint64_t fileChecksum(const CacheHeader& header, const std::vector<float>& samples) {
    Fnv f;
    f.value(header);
    f.bytes(samples.data(), samples.size() * sizeof(float));
    return f.h;
}

std::shared_ptr<AudioClip> readCached(std::string_view name, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    CacheHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return nullptr;
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kSynthVersion ||
        header.key != clipKey(name) || header.channels != 1 || header.sampleRate == 0 ||
        header.sampleRate > 192000)
        return nullptr;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || header.sampleCount > (1ull << 28) ||
        size != sizeof header + header.sampleCount * sizeof(float) + sizeof(uint64_t))
        return nullptr;
    std::vector<float> samples(static_cast<size_t>(header.sampleCount));
    uint64_t sum = 0;
    if (!in.read(reinterpret_cast<char*>(samples.data()),
                 static_cast<std::streamsize>(samples.size() * sizeof(float))) ||
        !in.read(reinterpret_cast<char*>(&sum), sizeof sum) || sum != fileChecksum(header, samples))
        return nullptr;
    for (float v : samples) {
        if (!std::isfinite(v)) return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->sampleRate = static_cast<int>(header.sampleRate);
    clip->channels = 1;
    clip->lengthSeconds = static_cast<float>(samples.size()) / static_cast<float>(clip->sampleRate);
    clip->samples = std::move(samples);
    return clip;
}

// Written beside its final name and renamed over it: a reader (another start at the same
// time) sees the old file or the whole new one, never half of it. True once the whole file
// is in place.
bool writeCached(const AudioClip& clip, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        logDebug("audio: no sound cache in {} ({})", file.parent_path().string(), ec.message());
        return false;
    }
    CacheHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kSynthVersion;
    header.sampleRate = static_cast<uint32_t>(clip.sampleRate);
    header.channels = 1;
    header.key = clipKey(clip.name);
    header.sampleCount = clip.samples.size();
    const uint64_t sum = fileChecksum(header, clip.samples);
    auto temp = file;
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(clip.samples.data()),
                  static_cast<std::streamsize>(clip.samples.size() * sizeof(float)));
        out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            logDebug("audio: could not write the sound cache file {}", temp.string());
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

// The clip, read from its file in `folder` or made and written there; `onDisk` tells
// whether a whole file of it is in the folder afterwards.
std::shared_ptr<AudioClip> cachedClip(std::string_view name, const std::filesystem::path& folder,
                                      bool& onDisk) {
    onDisk = false;
    if (std::find(synthClipNames().begin(), synthClipNames().end(), name) == synthClipNames().end())
        return nullptr;
    if (folder.empty()) return synthesizeClip(name);
    const auto file = folder / synthCacheFileName(name);
    if (auto clip = readCached(name, file)) {
        onDisk = true;
        return clip;
    }
    auto clip = synthesizeClip(name);
    if (clip) onDisk = writeCached(*clip, file);
    return clip;
}

// The clips that gave their samples back to their cache files, by object. The token tells
// a clip that still lives from one destroyed and another made at its address.
struct Released {
    std::weak_ptr<LifeToken> token;
    std::string name;
    std::filesystem::path folder;
    size_t sampleCount = 0;
};

struct ReleasedClips {
    std::mutex lock;
    std::unordered_map<const AudioClip*, Released> clips;

    // Under `lock`: the entry of a clip that is still released, else nullptr.
    const Released* find(const AudioClip& clip) {
        auto it = clips.find(&clip);
        if (it == clips.end()) return nullptr;
        auto token = it->second.token.lock();
        if (!token || token->target != &clip) {
            clips.erase(it);
            return nullptr;
        }
        // Samples given to the clip since are its sound from then on.
        return clip.samples.empty() ? &it->second : nullptr;
    }
    // Under `lock`.
    void add(const AudioClip& clip, Released r) {
        std::erase_if(clips, [](const auto& e) {
            auto token = e.second.token.lock();
            return !token || token->target != e.first;
        });
        clips[&clip] = std::move(r);
    }
};

ReleasedClips& releasedClips() {
    static ReleasedClips r;
    return r;
}

// Gives the clip's samples back to its whole file in `folder`.
void release(AudioClip& clip, const std::filesystem::path& folder) {
    Released r{clip.lifeToken(), clip.name, folder, clip.samples.size()};
    std::vector<float>().swap(clip.samples);
    auto& all = releasedClips();
    std::lock_guard<std::mutex> hold(all.lock);
    all.add(clip, std::move(r));
}

}  // namespace

const std::vector<std::string_view>& synthClipNames() {
    static const std::vector<std::string_view> names{
        "click",           "finish",      "announcement",  "horn",       "engine",
        "wheels",          "brakes",      "crash",         "checkpoint", "music_menu",
        "music_passenger", "music_cargo", "music_traffic", "music_race"};
    return names;
}

bool synthClipLoops(std::string_view name) {
    return name == "engine" || name == "wheels" || name == "brakes" || name.rfind("music_", 0) == 0;
}

std::shared_ptr<AudioClip> synthesizeClip(std::string_view name) {
    std::vector<float> s;
    int rate = kRate;
    if (name == "click") s = click();
    else if (name == "finish") s = finishJingle();
    else if (name == "announcement") s = announcement();
    else if (name == "horn") s = horn();
    else if (name == "engine") s = engineLoop();
    else if (name == "wheels") s = wheelsLoop();
    else if (name == "brakes") s = brakesLoop();
    else if (name == "crash") s = crash();
    else if (name == "checkpoint") s = checkpoint();
    else if (name.rfind("music_", 0) == 0 &&
             std::find(synthClipNames().begin(), synthClipNames().end(), name) !=
                 synthClipNames().end())
        s = music(songFor(name), rate);
    else return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->sampleRate = rate;
    clip->channels = 1;
    clip->lengthSeconds = static_cast<float>(s.size()) / static_cast<float>(rate);
    clip->samples = std::move(s);
    return clip;
}

std::filesystem::path synthCacheFolder() {
    if (const char* own = std::getenv("IRONHORSE_CACHE_DIR")) return own;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "ironhorse";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "ironhorse";
    return {};
}

std::string synthCacheFileName(std::string_view name) {
    return fmt::format("{}.v{}.{:016x}.clip", name, kSynthVersion, clipKey(name));
}

std::shared_ptr<AudioClip> cachedSynthClip(std::string_view name,
                                           const std::filesystem::path& folder) {
    bool onDisk = false;
    return cachedClip(name, folder, onDisk);
}

bool synthClipReleased(const AudioClip& clip) {
    auto& all = releasedClips();
    std::lock_guard<std::mutex> hold(all.lock);
    return all.find(clip) != nullptr;
}

std::vector<float> releasedSynthSamples(const AudioClip& clip) {
    Released r;
    {
        auto& all = releasedClips();
        std::lock_guard<std::mutex> hold(all.lock);
        const Released* found = all.find(clip);
        if (!found) return {};
        r = *found;
    }
    bool onDisk = false;
    auto read = cachedClip(r.name, r.folder, onDisk);
    if (read && read->samples.size() != r.sampleCount) {
        // Only another build's file under the same name could do this (a change of sound
        // without a new version): this build's own sound, of the length the game was given.
        logDebug("audio: the sound cache gave {} another length; made again", r.name);
        read = synthesizeClip(r.name);
    }
    return read ? std::move(read->samples) : std::vector<float>{};
}

void addSynthClips(AssetCatalog& assets) { addSynthClips(assets, synthCacheFolder()); }

void addSynthClips(AssetCatalog& assets, const std::filesystem::path& folder) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (std::string_view name : synthClipNames()) {
        auto existing = assets.find<AudioClip>(name);
        if (existing && !existing->samples.empty()) continue;
        clips.push_back(cachedSynthClip(name, folder));
    }
    addSynthClips(assets, std::move(clips));
}

std::vector<std::shared_ptr<AudioClip>> loadSynthClips(const std::filesystem::path& folder,
                                                       const std::atomic<bool>* stop) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (std::string_view name : synthClipNames()) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        bool onDisk = false;
        auto clip = cachedClip(name, folder, onDisk);
        if (clip && onDisk) release(*clip, folder);
        clips.push_back(std::move(clip));
    }
    return clips;
}

void addSynthClipObjects(AssetCatalog& assets) {
    for (std::string_view name : synthClipNames()) {
        if (assets.find<AudioClip>(name)) continue;
        auto clip = std::make_shared<AudioClip>();
        clip->name = std::string(name);
        assets.add(clip);
    }
}

void addSynthClips(AssetCatalog& assets, std::vector<std::shared_ptr<AudioClip>> clips) {
    for (auto& clip : clips) {
        if (!clip) continue;
        auto existing = assets.find<AudioClip>(clip->name);
        if (existing && (!existing->samples.empty() || synthClipReleased(*existing))) continue;
        if (existing) {
            // Keep the scene's object (sources may hold it); give it the sound, or where
            // the sound was given back to its file, the file.
            existing->sampleRate = clip->sampleRate;
            existing->channels = clip->channels;
            existing->lengthSeconds = clip->lengthSeconds;
            existing->samples = std::move(clip->samples);
            auto& all = releasedClips();
            std::lock_guard<std::mutex> hold(all.lock);
            if (const Released* r = all.find(*clip); r && existing->samples.empty()) {
                Released copy = *r;  // before the table changes under `r`
                copy.token = existing->lifeToken();
                all.add(*existing, std::move(copy));
            }
        } else {
            assets.add(clip);
        }
    }
}

}  // namespace ih::desktop
