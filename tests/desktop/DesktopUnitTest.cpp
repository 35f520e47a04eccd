// Parts of the front end that need no display: the synthesized clips, the
// generated meshes and textures, and the routing of pointers and keys to the
// widgets (the same calls a real finger or key makes through SDL).

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_transform.hpp>

#include "DesktopTestScene.h"
#include "app/desktop/Audio/MixerAudio.h"
#include "app/desktop/Audio/SdlAudioBackend.h"
#include "app/desktop/Audio/Synth.h"
#include "app/desktop/Gfx/GlScene.h"
#include "app/desktop/Gfx/MeshBuilder.h"
#include "app/desktop/Gfx/TextureMaker.h"
#include "app/desktop/Gfx/TrackMesh.h"
#include "app/desktop/Input/Bindings.h"
#include "app/desktop/Input/PointerRouter.h"
#include "app/desktop/Ui/UiLayout.h"
#include "app/desktop/Ui/UiPainter.h"
#include "app/desktop/Window.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/AssetFiles.h"
#include "engine/ui/AxisButton.h"
#include "engine/ui/KeyBinding.h"
#include "tests/support/AllocationCounter.h"

namespace ih::desktop::test {
namespace {

// --- sounds ------------------------------------------------------------------------------

// The game's full-screen request sets only the 3D pass's height: the picture
// keeps the drawable's shape and never draws more rows than the window has.
TEST(RenderSize, TheRequestSetsTheHeightAtTheWindowsShape) {
    struct Case {
        int w, h, request, wantW, wantH;
    };
    for (const Case& c :
         {Case{1280, 720, 0, 0, 0}, Case{1280, 720, 1080, 0, 0}, Case{1920, 1080, 720, 1280, 720},
          Case{1024, 768, 480, 640, 480}, Case{2520, 1080, 540, 1260, 540},
          Case{2340, 1080, 720, 1560, 720}, Case{1280, 720, 720, 0, 0}, Case{0, 0, 720, 0, 0}}) {
        const desktop::RenderSize r = desktop::renderSize(c.w, c.h, c.request);
        EXPECT_EQ(r.width, c.wantW) << c.w << "x" << c.h << " asked " << c.request;
        EXPECT_EQ(r.height, c.wantH) << c.w << "x" << c.h << " asked " << c.request;
    }
}

// A first run in a browser starts at a level from what the page can tell.
TEST(BrowserQuality, TheStartingLevelFollowsWhatTheBrowserTells) {
    struct Case {
        const char* what;
        BrowserTraits t;
        int want;
    };
    const Case cases[] = {
        {"nothing known", {}, 2},
        {"desktop, 16 cores, 1080p", {1920, 1080, 1.0, 16, false, 16.7}, 4},
        {"desktop, 8 cores", {1920, 1080, 1.0, 8, false, 0.0}, 4},
        {"laptop, 4 cores", {1440, 900, 2.0, 4, false, 16.7}, 2},
        {"laptop, 6 cores", {1440, 900, 2.0, 6, false, 16.7}, 3},
        {"dual core", {1366, 768, 1.0, 2, false, 0.0}, 1},
        {"phone, 8 cores: capped", {412, 915, 2.625, 8, false, 16.7}, 3},
        {"1440p at 2: too many pixels", {2560, 1440, 2.0, 8, false, 16.7}, 3},
        {"4K at 1: still full detail", {3840, 2160, 1.0, 8, false, 16.7}, 4},
        {"software renderer", {1920, 1080, 1.0, 16, true, 0.0}, 1},
        {"slow frames", {1920, 1080, 1.0, 16, false, 30.0}, 3},
        {"very slow frames", {1920, 1080, 1.0, 16, false, 50.0}, 2},
        {"phone, slow frames", {390, 844, 3.0, 4, false, 45.0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(browserQualityLevel(c.t), c.want) << c.what;
}

// The guess comes at the first frame; the timed frames (after the first few,
// which load) may lower it once, and then the choice is over.
TEST(BrowserQuality, TheFirstFramesAreTimedOnceAfterTheGuess) {
    const auto run = [](double frameSeconds, double hitchSeconds) {
        BrowserQuality q(BrowserTraits{1920, 1080, 1.0, 16, false, 0.0});
        std::vector<int> levels;
        double now = 100.0;
        for (int f = 0; f < 60; ++f) {
            now += f < BrowserQuality::kSkippedFrames ? hitchSeconds : frameSeconds;
            if (const int level = q.frame(now); level >= 0) levels.push_back(level);
        }
        EXPECT_TRUE(q.done());
        return levels;
    };
    EXPECT_EQ(run(1.0 / 60, 0.5), std::vector<int>{4});  // the hitches do not count
    EXPECT_EQ(run(1.0 / 30, 0.016), (std::vector<int>{4, 3}));
    EXPECT_EQ(run(1.0 / 20, 0.016), (std::vector<int>{4, 2}));

    // A median: a few long frames among quick ones leave the level alone.
    BrowserQuality q(BrowserTraits{1920, 1080, 1.0, 16, false, 0.0});
    double now = 0.0;
    std::vector<int> levels;
    for (int f = 0; f < 60; ++f) {
        now += f % 5 == 0 ? 0.2 : 1.0 / 60;
        if (const int level = q.frame(now); level >= 0) levels.push_back(level);
    }
    EXPECT_EQ(levels, std::vector<int>{4});
    EXPECT_NEAR(q.traits().frameMs, 1000.0 / 60, 0.01);
}

TEST(Synth, EveryNamedClipIsMadeAudibleAndWithinRange) {
    for (std::string_view name : synthClipNames()) {
        SCOPED_TRACE(std::string(name));
        auto clip = synthesizeClip(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_NEAR(clip->lengthSeconds,
                    static_cast<float>(clip->samples.size()) / clip->sampleRate, 1e-4f);
        float peak = 0.f;
        double energy = 0.0;
        for (float v : clip->samples) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LE(peak, 0.81f);
        EXPECT_GT(peak, 0.3f);
        EXPECT_GT(std::sqrt(energy / static_cast<double>(clip->samples.size())), 0.02);
    }
    EXPECT_EQ(synthesizeClip("nonsense"), nullptr);
}

TEST(Synth, LoopsRunOnIntoTheirStartWithoutAClick) {
    for (std::string_view name : synthClipNames()) {
        if (!synthClipLoops(name)) continue;
        SCOPED_TRACE(std::string(name));
        auto clip = synthesizeClip(name);
        const auto& s = clip->samples;
        // The jump from the last sample to the first is no bigger than the
        // clip's own steps from one sample to the next.
        float largestStep = 0.f;
        for (size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
        EXPECT_GT(clip->lengthSeconds, 1.f);
    }
    // One-shots start and end at silence.
    for (const char* name : {"click", "finish", "horn", "crash"}) {
        auto clip = synthesizeClip(name);
        EXPECT_LT(std::abs(clip->samples.front()), 0.01f) << name;
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f) << name;
    }
}

TEST(Synth, CatalogKeepsClipsItAlreadyHas) {
    AssetCatalog assets;
    auto own = assets.add<AudioClip>("horn");
    own->samples = {0.1f, 0.2f};
    auto placeholder = assets.add<AudioClip>("click");  // named by a scene, no sound yet
    addSynthClips(assets);
    EXPECT_EQ(assets.find<AudioClip>("horn")->samples.size(), 2u);
    EXPECT_EQ(assets.find<AudioClip>("click").get(), placeholder.get());
    EXPECT_FALSE(placeholder->samples.empty());
    for (std::string_view name : synthClipNames())
        EXPECT_TRUE(assets.find<AudioClip>(name)) << name;
}

// A folder of the test's own under the system's temporary one, empty at the start and
// removed with the test.
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

// The clip cache: a second start reads what the first wrote, sample for sample, and never
// trusts a file that is cut short, flipped or left from another version.
TEST(Synth, CachedClipsMatchTheSynthesizerAndDamagedFilesAreRebuilt) {
    const ScratchFolder scratch("ih-synth-cache");
    const std::filesystem::path& folder = scratch.path;

    AssetCatalog first;
    addSynthClips(first, folder);
    std::map<std::string, std::filesystem::file_time_type> written;
    for (std::string_view name : synthClipNames()) {
        const auto file = folder / synthCacheFileName(name);
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        written[std::string(name)] = std::filesystem::last_write_time(file);
    }
    AssetCatalog second;
    addSynthClips(second, folder);
    for (std::string_view name : synthClipNames()) {
        SCOPED_TRACE(std::string(name));
        const auto fresh = synthesizeClip(name);
        const auto cached = second.find<AudioClip>(name);
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->samples, fresh->samples);
        EXPECT_EQ(cached->sampleRate, fresh->sampleRate);
        EXPECT_EQ(cached->lengthSeconds, fresh->lengthSeconds);
        EXPECT_EQ(std::filesystem::last_write_time(folder / synthCacheFileName(name)),
                  written[std::string(name)]);  // read, not written again
    }

    // Each kind of damage to the horn's file: it is synthesized again and the file mended.
    const auto horn = folder / synthCacheFileName("horn");
    const auto good = std::filesystem::file_size(horn);
    struct Damage {
        const char* what;
        std::function<void(std::fstream&)> apply;
        uintmax_t size;  // the file's size afterwards; 0 keeps it
    };
    for (const Damage& d : {
             Damage{"cut short", nullptr, good - 100},
             Damage{"empty", nullptr, 1},
             Damage{"a sample flipped",
                    [](std::fstream& f) {
                        f.seekp(400);
                        f.put('\x7f');
                    },
                    0},
             Damage{"another version",
                    [](std::fstream& f) {
                        f.seekp(8);
                        f.put('\x63');
                    },
                    0},
             Damage{"grown", nullptr, good + 4},
         }) {
        SCOPED_TRACE(d.what);
        if (d.apply) {
            std::fstream f(horn, std::ios::in | std::ios::out | std::ios::binary);
            d.apply(f);
        }
        if (d.size) std::filesystem::resize_file(horn, d.size);
        const auto clip = cachedSynthClip("horn", folder);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->samples, synthesizeClip("horn")->samples);
        EXPECT_EQ(std::filesystem::file_size(horn), good);
        EXPECT_EQ(cachedSynthClip("horn", folder)->samples, clip->samples);
    }
    // No temporary file is left behind, and no name outside the set is made.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".clip") << entry.path();
    EXPECT_EQ(cachedSynthClip("nonsense", folder), nullptr);
    // An empty folder turns the cache off.
    EXPECT_EQ(cachedSynthClip("click", {})->samples, synthesizeClip("click")->samples);
}

// The window's clips hold no samples: each goes back to its cache file once read or
// written there, and comes back from it sample for sample, from a mended file too. A
// clip given samples since plays those. Where no file could be written the clips keep
// their samples: there is nothing to read them again from.
TEST(Synth, LoadedClipsGiveTheirSamplesBackToTheCacheAndReadTheSameOnesAgain) {
    const ScratchFolder scratch("ih-synth-release");
    const std::filesystem::path& folder = scratch.path;

    AssetCatalog assets;
    addSynthClipObjects(assets);  // as the window does: objects first, sounds later
    const auto race = assets.find<AudioClip>("music_race");
    const auto horn = assets.find<AudioClip>("horn");
    EXPECT_FALSE(synthClipReleased(*race));  // not read yet: nothing to read it from
    auto clips = loadSynthClips(folder);     // the first start: made and written
    ASSERT_EQ(clips.size(), synthClipNames().size());
    addSynthClips(assets, clips);
    for (std::string_view name : synthClipNames()) {
        SCOPED_TRACE(std::string(name));
        const auto clip = assets.find<AudioClip>(name);
        const auto fresh = synthesizeClip(name);
        EXPECT_TRUE(clip->samples.empty());
        EXPECT_TRUE(synthClipReleased(*clip));
        EXPECT_EQ(clip->lengthSeconds, fresh->lengthSeconds);
        EXPECT_EQ(clip->sampleRate, fresh->sampleRate);
    }
    EXPECT_EQ(assets.find<AudioClip>("music_race").get(), race.get());  // the same objects
    const auto raceSamples = synthesizeClip("music_race")->samples;
    const auto hornSamples = synthesizeClip("horn")->samples;
    EXPECT_EQ(releasedSynthSamples(*race), raceSamples);
    EXPECT_EQ(releasedSynthSamples(*horn), hornSamples);
    EXPECT_TRUE(race->samples.empty());  // read for the caller, not kept

    // A second start reads the files and gives the samples back the same way.
    auto again = loadSynthClips(folder);
    for (const auto& clip : again) {
        EXPECT_TRUE(clip->samples.empty()) << clip->name;
        EXPECT_TRUE(synthClipReleased(*clip)) << clip->name;
    }

    // The horn's file gone or damaged while the game runs: the same samples, file mended.
    const auto hornFile = folder / synthCacheFileName("horn");
    const auto good = std::filesystem::file_size(hornFile);
    std::filesystem::remove(hornFile);
    EXPECT_EQ(releasedSynthSamples(*horn), hornSamples);
    EXPECT_EQ(std::filesystem::file_size(hornFile), good);
    std::filesystem::resize_file(hornFile, good - 8);
    EXPECT_EQ(releasedSynthSamples(*horn), hornSamples);
    EXPECT_EQ(std::filesystem::file_size(hornFile), good);

    // Samples given to a released clip are its sound from then on.
    horn->samples = {0.25f, -0.25f};
    EXPECT_FALSE(synthClipReleased(*horn));
    EXPECT_TRUE(releasedSynthSamples(*horn).empty());
    // A clip of the same name that was never released, or an unknown one, is not.
    AudioClip other;
    other.name = "music_race";
    EXPECT_FALSE(synthClipReleased(other));
    EXPECT_TRUE(releasedSynthSamples(other).empty());

    // No cache folder can be made (a file stands in its way): every clip keeps its samples.
    const auto blocked = folder / "a-file";
    std::ofstream(blocked) << "x";
    for (const auto& clip : loadSynthClips(blocked / "cache")) {
        EXPECT_FALSE(clip->samples.empty()) << clip->name;
        EXPECT_FALSE(synthClipReleased(*clip)) << clip->name;
    }
}

// --- meshes and textures --------------------------------------------------------------

TEST(Meshes, ClosedShapesFaceOutwardsAndKeepTheirSize) {
    struct Case {
        const char* shape;
        float radius;  // farthest vertex from the centre
    };
    for (Case c : {Case{"box", 0.866f}, Case{"sphere", 0.5f}, Case{"cylinder", 1.118f},
                   Case{"capsule", 1.f}}) {
        SCOPED_TRACE(c.shape);
        MeshData m = buildShape(c.shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        float far = 0.f;
        for (const MeshVertex& v : m.vertices) far = std::max(far, glm::length(v.position));
        EXPECT_NEAR(far, c.radius, 0.01f);
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                 d = m.vertices[m.indices[i + 2]].position;
            Vec3 n = glm::cross(b - a, d - a);
            if (glm::length(n) < 1e-6f) continue;  // a sliver at a pole
            EXPECT_GT(glm::dot(n, (a + b + d) / 3.f), 0.f) << "triangle " << i / 3;
        }
    }
    EXPECT_TRUE(buildShape("plane").twoSided);
    EXPECT_EQ(buildShape("no such shape").indices.size(), buildShape("box").indices.size());
}

// A left-hand curve of radius R about (-R, 0, 0), from (0, 0, 0) heading +z, sampled
// every 1.5 m as the scene walk samples a track piece, with its tangents.
struct Arc {
    float radius = 150.f;
    std::vector<Vec3> points, tangents;
    Arc(float from, float to, float r = 150.f) : radius(r) {
        int n = std::max(1, static_cast<int>((to - from) / 1.5f));
        for (int i = 0; i <= n; ++i) {
            float a = (from + (to - from) * static_cast<float>(i) / static_cast<float>(n)) / r;
            points.push_back({-r + r * std::cos(a), 0.f, r * std::sin(a)});
            tangents.push_back({-std::sin(a), 0.f, std::cos(a)});
        }
    }
    // How far a point lies outside (+) or inside (-) the centre line, seen from above.
    float offset(Vec3 p) const { return glm::length(Vec2{p.x + radius, p.z}) - radius; }
};

size_t triangles(const MeshData& m) { return m.indices.size() / 3; }

TEST(TrackMeshes, BedRailsAndSleepersStackUpAlongACurveAndChunksJoin) {
    TrackLook first, second;
    second.from = 30.f;
    const Arc a(0.f, 30.f), b(30.f, 60.f);
    const MeshData bedA = buildBallast(a.points, first, a.tangents);
    const MeshData bedB = buildBallast(b.points, second, b.tangents);
    const MeshData rails = buildTrack(a.points, first, a.tangents);
    for (const MeshData* m : {&bedA, &bedB, &rails}) {
        ASSERT_FALSE(m->indices.empty());
        ASSERT_EQ(m->indices.size() % 3, 0u);
        // Every face looks the way its vertices' normals say (the renderer culls the rest).
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            const MeshVertex &p = m->vertices[m->indices[i]], &q = m->vertices[m->indices[i + 1]],
                             &r = m->vertices[m->indices[i + 2]];
            Vec3 n = glm::cross(q.position - p.position, r.position - p.position);
            if (glm::length(n) > 1e-9f) {
                EXPECT_GT(glm::dot(n, p.normal), 0.f) << "face " << i / 3;
            }
        }
    }
    // The bed: its crown flat and facing up, the shoulders facing up and out, wider than
    // the rails and below them.
    float bedOut = 0.f;
    for (const MeshVertex& v : bedA.vertices) {
        EXPECT_GT(v.normal.y, 0.3f);
        EXPECT_LT(v.position.y, kBallastTop + 1e-4f);
        if (std::abs(a.offset(v.position)) < kBallastHalfTop - 0.01f) {
            EXPECT_NEAR(v.position.y, kBallastTop, 1e-4f);
            EXPECT_GT(v.normal.y, 0.999f);
        }
        bedOut = std::max(bedOut, std::abs(a.offset(v.position)));
    }
    EXPECT_GT(bedOut, kBallastHalfTop);
    // Rails above the sleepers, sleepers bedded in the crown; the rail head tops one gauge
    // apart between their inner faces.
    const float inner = 0.5f * kGauge, outer = inner + 0.074f;
    std::map<float, int> headEdges{{-outer, 0}, {-inner, 0}, {inner, 0}, {outer, 0}};
    for (const MeshVertex& v : rails.vertices) {
        EXPECT_GE(v.position.y, kBallastTop - 0.05f);
        EXPECT_LT(std::abs(a.offset(v.position)), kBallastHalfTop);
        if (v.position.y < kRailTop - 1e-4f || v.normal.y < 0.99f) continue;
        bool known = false;
        for (auto& [at, seen] : headEdges)
            if (std::abs(a.offset(v.position) - at) < 1e-3f) known = true, ++seen;
        EXPECT_TRUE(known) << "a rail head edge " << a.offset(v.position) << " m off the line";
    }
    for (auto& [at, seen] : headEdges) EXPECT_GT(seen, 2) << "no head edge at " << at;
    // Where the chunks meet, every vertex of the one has its twin in the other: no gap.
    const Vec3 joint = a.points.back(), along = a.tangents.back();
    int atJoint = 0;
    for (const MeshVertex& v : bedA.vertices) {
        if (std::abs(glm::dot(v.position - joint, along)) > 1e-3f) continue;
        ++atJoint;
        float best = 1e9f;
        for (const MeshVertex& w : bedB.vertices)
            best = std::min(best, glm::length(w.position - v.position));
        EXPECT_LT(best, 1e-3f) << "bed vertex at the joint without a twin";
    }
    EXPECT_GE(atJoint, 10);
}

TEST(TrackMeshes, SleepersKeepTheirSpacingAcrossChunks) {
    auto sleepers = [](const MeshData& m) {
        std::vector<float> z;  // the middles of the sleeper tops, on a straight line along +z
        for (size_t i = 0; i + 3 < m.vertices.size(); i += 4) {
            const MeshVertex& v = m.vertices[i];
            if (std::abs(v.position.y - kSleeperTop) < 1e-4f && v.normal.y > 0.99f)
                z.push_back(0.25f * (v.position.z + m.vertices[i + 1].position.z +
                                     m.vertices[i + 2].position.z + m.vertices[i + 3].position.z));
        }
        return z;
    };
    std::vector<Vec3> whole{{0, 0, 0}, {0, 0, 13.f}}, head{{0, 0, 0}, {0, 0, 6.4f}},
        tail{{0, 0, 6.4f}, {0, 0, 13.f}};
    TrackLook later;
    later.from = 6.4f;
    std::vector<float> all = sleepers(buildTrack(whole)), parts = sleepers(buildTrack(head));
    for (float z : sleepers(buildTrack(tail, later))) parts.push_back(z);
    ASSERT_EQ(all.size(), 20u);  // 13 m at 0.65 m
    ASSERT_EQ(parts.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(all[i], (static_cast<float>(i) + 0.5f) * kSleeperSpacing, 1e-4f);
        EXPECT_NEAR(parts[i], all[i], 1e-4f);
    }
}

TEST(TrackMeshes, RailsLeaveRoomForPointsButSleepersRunOn) {
    const std::vector<Vec3> line{{0, 0, 0}, {0, 0, 20.f}};
    TrackLook plain, gapped;
    gapped.addGap(5.f, 12.f);
    const MeshData a = buildTrack(line, plain), b = buildTrack(line, gapped);
    int before = 0, after = 0;
    for (const MeshVertex& v : b.vertices) {
        if (v.position.y < kSleeperTop + 1e-3f) continue;  // sleepers
        EXPECT_FALSE(v.position.z > 5.01f && v.position.z < 11.99f) << "rail at " << v.position.z;
        before += v.position.z <= 5.01f;
        after += v.position.z >= 11.99f;
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    auto sleeperTops = [](const MeshData& m) {
        return std::count_if(m.vertices.begin(), m.vertices.end(), [](const MeshVertex& v) {
            return std::abs(v.position.y - kSleeperTop) < 1e-4f && v.normal.y > 0.99f;
        });
    };
    EXPECT_EQ(sleeperTops(a), sleeperTops(b));
}

TEST(TrackMeshes, FarChunksCostFewerTrianglesAndPaintTheSleepersIn) {
    const Arc line(0.f, 60.f);
    TrackLook nearLook, farLook;
    farLook.far = true;
    MeshData nearRails = buildTrack(line.points, nearLook, line.tangents);
    MeshData farRails = buildTrack(line.points, farLook, line.tangents);
    MeshData nearBed = buildBallast(line.points, nearLook, line.tangents);
    MeshData farBed = buildBallast(line.points, farLook, line.tangents);
    EXPECT_LT(triangles(farRails) + triangles(farBed),
              (triangles(nearRails) + triangles(nearBed)) / 4);
    for (const MeshVertex& v : farRails.vertices) EXPECT_NEAR(v.position.y, kRailTop, 1e-4f);
    // The far crown between the sleepers' ends is browner than any near gravel.
    auto crownRedness = [&](const MeshData& m) {
        float most = 0.f;
        for (const MeshVertex& v : m.vertices)
            if (v.normal.y > 0.999f && std::abs(line.offset(v.position)) < 1.35f)
                most = std::max(most, v.tint.r - v.tint.b);
        return most;
    };
    EXPECT_GT(crownRedness(farBed), crownRedness(nearBed) + 0.1f);
}

TEST(TrackMeshes, PointsBladesSwingOverWithTheSetRoute) {
    // Straight on, and a left-hand route of radius 190 m leaving from the same toe.
    std::vector<Vec3> straight, left;
    const Arc curve(0.f, 45.f, 190.f);
    for (float z = 0.f; z <= 45.f; z += 0.5f) straight.push_back({0.f, 0.f, z});
    left = curve.points;
    const std::vector<std::vector<Vec3>> routes{straight, left};
    const PointsMesh points = buildPoints(routes);
    ASSERT_EQ(points.blades.size(), 2u);  // the straight route's left blade, the curve's right
    const float stock = 0.5f * kGauge + 0.037f;
    for (const PointsBlade& b : points.blades) {
        const bool straightRoute = b.route == 0;
        // Closed, the toe lies against the inner face of its stock rail.
        EXPECT_NEAR(b.toe.x, straightRoute ? -stock + 0.069f : stock - 0.069f, 1e-3f);
        for (float open : {0.f, 0.5f, 1.f}) {
            glm::mat4 pose = bladePose(b, open);
            Vec3 toe{pose * glm::vec4(b.toe, 1.f)}, heel{pose * glm::vec4(b.heel, 1.f)};
            EXPECT_NEAR(glm::length(heel - b.heel), 0.f, 1e-4f);
            // Opening moves the toe away from the stock rail, towards the route's middle.
            const float away = straightRoute ? toe.x - b.toe.x : b.toe.x - toe.x;
            EXPECT_NEAR(away, open * kBladeThrow, 0.01f) << "open " << open;
            EXPECT_NEAR(toe.y, b.toe.y, 1e-4f);
        }
    }
    // The frog sits where the two inner rails cross, about sqrt(2 R (gauge + head)) along.
    const float crossing = std::sqrt(2.f * 190.f * (kGauge + 0.074f));
    float frogFrom = 1e9f;
    for (const MeshVertex& v : points.fixed.vertices)
        if (std::abs(v.position.y - (kRailTop - 0.005f)) < 1e-4f)
            frogFrom = std::min(frogFrom, v.position.z);
    EXPECT_NEAR(frogFrom, crossing, 1.5f);
    // Fewer than two routes are no points at all.
    EXPECT_TRUE(buildPoints(std::span(routes).first(1)).fixed.vertices.empty());
}

TEST(Textures, NamesGiveStableDistinctPictures) {
    std::set<std::vector<uint8_t>> seen;
    for (const char* name : {"checker", "stripes", "water", "grass", "sign", "sign_stop",
                             "sign_left", "road", "brick", "unknown_a", "unknown_b"}) {
        Picture a = makeTexture(name, 64), b = makeTexture(name, 64);
        EXPECT_EQ(a.width, 64);
        EXPECT_EQ(a.rgba, b.rgba) << name;
        EXPECT_TRUE(seen.insert(a.rgba).second) << name << " looks like another texture";
    }
    EXPECT_TRUE(isKnownTexture("water"));
    EXPECT_FALSE(isKnownTexture("unknown_a"));
    // Every texture the built-in materials name is drawn, not the checker of a name the
    // maker does not know (platforms and roads were checkered that way).
    AssetCatalog catalog;
    addDefaultAssets(catalog);
    for (const std::string& name : catalog.names(Material::kKind)) {
        const std::string& texture = catalog.find<Material>(name)->texture;
        if (texture.empty()) continue;
        EXPECT_TRUE(isKnownTexture(texture)) << name << ": " << texture;
    }
}

// --- quality levels ------------------------------------------------------------------

TEST(Quality, HigherLevelsNeverDrawLess) {
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        QualitySettings lo = QualitySettings::forLevel(level - 1),
                        hi = QualitySettings::forLevel(level);
        EXPECT_GE(hi.drawDistance, lo.drawDistance);
        EXPECT_GE(hi.renderScale, lo.renderScale);
        EXPECT_GE(hi.msaaSamples, lo.msaaSamples);
        EXPECT_GE(hi.maxLights, lo.maxLights);
        EXPECT_GE(hi.meshDetail, lo.meshDetail);
        EXPECT_GE(static_cast<int>(hi.specular), static_cast<int>(lo.specular));
        EXPECT_GE(static_cast<int>(hi.perPixel), static_cast<int>(lo.perPixel));
    }
    // Levels outside 0..5 are the nearest end.
    EXPECT_EQ(QualitySettings::forLevel(-3).maxLights, QualitySettings::forLevel(0).maxLights);
    EXPECT_EQ(QualitySettings::forLevel(9).msaaSamples, QualitySettings::forLevel(5).msaaSamples);
    // The lowest and highest levels really differ.
    EXPECT_LT(QualitySettings::forLevel(0).drawDistance, QualitySettings::forLevel(5).drawDistance);
    EXPECT_LT(QualitySettings::forLevel(0).renderScale, 1.f);
}

// A player who changes the level sees a change on any renderer: a software
// rasterizer drops anti-aliasing and per-fragment light, so each level must
// still draw further, shade more or build rounder shapes than the one below.
TEST(Quality, EveryStepChangesWhatIsDrawnOnEveryRenderer) {
    for (bool software : {false, true}) {
        for (int level = 1; level <= 5; ++level) {
            SCOPED_TRACE(testing::Message() << "software " << software << " level " << level);
            const QualitySettings lo = QualitySettings::forRenderer(level - 1, software),
                                  hi = QualitySettings::forRenderer(level, software);
            EXPECT_GT(hi.drawDistance, lo.drawDistance);
            EXPECT_TRUE(hi.shadowReach > lo.shadowReach || hi.meshDetail > lo.meshDetail ||
                        hi.blobShadows != lo.blobShadows)
                << "shadows or detail change too";
        }
        const QualitySettings top = QualitySettings::forRenderer(5, software);
        EXPECT_EQ(top.msaaSamples, software ? 0 : 4);
        EXPECT_EQ(top.perPixel, !software);
    }
    // The sun's shadow map at the top two levels on every renderer, blobs below; a
    // software renderer's map is small and read once a pixel, larger at the top.
    for (bool software : {false, true}) {
        SCOPED_TRACE(software);
        for (int level = 0; level <= 5; ++level)
            EXPECT_EQ(QualitySettings::forRenderer(level, software).shadowMap, level >= 4) << level;
        const QualitySettings four = QualitySettings::forRenderer(4, software),
                              five = QualitySettings::forRenderer(5, software);
        EXPECT_GE(five.shadowSize, four.shadowSize);
        EXPECT_GE(five.shadowMapReach, four.shadowMapReach);
        if (software) {
            EXPECT_LE(five.shadowSize, 2048);
        }
    }
    // Shadows: none at the lowest levels, blobs near the train, more of them at the top.
    struct Row {
        int level;
        bool blobs;
        float minReach;
    };
    for (const Row& r : {Row{0, false, 0.f}, Row{1, true, 15.f}, Row{5, true, 120.f}}) {
        SCOPED_TRACE(r.level);
        const QualitySettings q = QualitySettings::forLevel(r.level);
        EXPECT_EQ(q.blobShadows, r.blobs);
        EXPECT_GE(q.shadowReach, r.minReach);
    }
}

// --- the 3D pass's draw calls ------------------------------------------------------------

// A hidden window on SDL's off-screen video driver (no display needed), with the
// game's OpenGL context; skipped where the system has no way to make one.
class OffscreenGl : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("test", 0, 0, 320, 180, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) GTEST_SKIP() << "no OpenGL context off screen: " << SDL_GetError();
        pinLoadedLibraries();
    }
    void TearDown() override {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("SDL_VIDEODRIVER");
    }
    // The driver's libraries stay loaded after the subsystem quits: the leak checker
    // then names them at exit (and the suppressions for the driver apply) instead of
    // reporting frames of a library that is gone.
    static void pinLoadedLibraries() {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                if (info->dlpi_name && info->dlpi_name[0] == '/')
                    (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
                return 0;
            },
            nullptr);
    }
    // The view from `eye` to `at` over the 320x180 target.
    static View looking(Vec3 eye, Vec3 at, float fovDegrees, float farClip) {
        View view;
        view.eye = eye;
        view.view = glm::lookAt(eye, at, Vec3{0.f, 1.f, 0.f});
        view.projection = glm::perspective(glm::radians(fovDegrees), 320.f / 180.f, 0.3f, farClip);
        return view;
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// A field of N alike props (one mesh, one colour), as a scene's trees or fence posts
// are submitted, costs the same few draw calls whatever N is; a lamp among them
// gives the props it reaches calls of their own, and the props stay drawn.
TEST_F(OffscreenGl, AlikePropsCostAFewDrawCallsHoweverManyThereAre) {
    GlScene scene;
    std::string error;
    ASSERT_TRUE(scene.init(error)) << error;
    // Above the field, looking down on all of it.
    const View view = looking({19.f, 45.f, -25.f}, Vec3{19.f, 0.f, 19.f}, 70.f, 500.f);
    auto frame = [&](int props, bool lamp) {
        View v = view;
        if (lamp) {
            v.lights.push_back({LightDesc::Point, {19.f, 1.f, 19.f}});
            v.lights.back().range = 3.f;  // a dozen props or so
        }
        for (int level : {0, 5}) {
            scene.setQuality(level);
            scene.begin(320, 180, v);
            DrawItem tree;
            tree.mesh = &scene.shape("cylinder");
            tree.color = Color{0.2f, 0.5f, 0.2f, 1.f};
            for (int i = 0; i < props; ++i) {
                tree.model =
                    glm::translate(glm::mat4(1.f), Vec3{(i % 20) * 2.f, 0.f, (i / 20) * 2.f});
                scene.submit(tree);
            }
            scene.end();
            EXPECT_EQ(scene.drawnLastFrame(), props) << "quality " << level;
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        return scene.drawCallsLastFrame();
    };
    const int few = frame(10, false), many = frame(400, false);
    EXPECT_EQ(few, many) << "draw calls grow with the props";
    EXPECT_LE(many, 8);
    // The lamp's props are drawn one by one (their lamp list), the rest together.
    const int lit = frame(400, true);
    EXPECT_GT(lit, many);
    EXPECT_LT(lit, many + 30);
}

// A software renderer keeps every linked program's compiled form: a level links only
// what its quality draws with, and a change of quality links the rest as it needs them.
TEST_F(OffscreenGl, AQualityLinksOnlyTheProgramsItDrawsWith) {
    GlScene scene;
    std::string error;
    scene.setQuality(0);
    ASSERT_TRUE(scene.init(error)) << error;
    const View view = looking({0.f, 4.f, -8.f}, Vec3{0.f}, 70.f, 200.f);
    auto frame = [&] {
        scene.begin(320, 180, view);
        DrawItem box;
        box.mesh = &scene.shape("cube");
        box.color = Color{0.8f, 0.3f, 0.2f, 1.f};
        scene.submit(box);
        scene.end();
        EXPECT_EQ(scene.drawnLastFrame(), 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    };
    frame();
    const int low = scene.programsLinked();
    EXPECT_GE(low, 2);  // the things' and the sky's at least
    EXPECT_LE(low, 4);  // and none of the shadowed or per-pixel variants
    scene.setQuality(5);
    frame();
    const int top = scene.programsLinked();
    EXPECT_GT(top, low);
    scene.setQuality(0);
    frame();
    EXPECT_EQ(scene.programsLinked(), top) << "a program is linked once";
}

// What the GPU keeps of a mesh: 16-bit indices while every vertex can be named so, and
// a triangle naming a vertex the mesh lacks left out rather than read past the buffer.
TEST(MeshUpload, IndicesNarrowWhileEveryVertexFitsAndMissingVerticesAreLeftOut) {
    const std::vector<uint32_t> tri{0, 1, 2, 2, 1, 65535};
    GpuIndices fits = packIndices(tri, 65536);
    EXPECT_TRUE(fits.wide.empty());
    EXPECT_EQ(fits.narrow, (std::vector<uint16_t>{0, 1, 2, 2, 1, 65535}));
    EXPECT_EQ(fits.outside, 0u);
    GpuIndices big = packIndices({0, 1, 65536}, 65537);
    EXPECT_TRUE(big.narrow.empty());
    EXPECT_EQ(big.wide, (std::vector<uint32_t>{0, 1, 65536}));
    // The second triangle names vertex 7 of 4; a lone tail index past the last triangle
    // is cleared too.
    GpuIndices bad = packIndices({0, 1, 2, 1, 7, 3, 9}, 4);
    EXPECT_EQ(bad.narrow, (std::vector<uint16_t>{0, 1, 2, 0, 0, 0, 0}));
    EXPECT_EQ(bad.outside, 1u);
    // A normal's length does not count; a zero or broken one packs as nothing.
    EXPECT_EQ(packNormal({0.f, 3.f, 0.f}), packNormal({0.f, 1.f, 0.f}));
    EXPECT_EQ(packNormal({0.f, 1.f, 0.f}), 511u << 10);
    EXPECT_EQ(packNormal({-1.f, 0.f, 0.f}), 0x201u);  // -511 in ten bits
    EXPECT_EQ(packNormal({0.f, 0.f, 0.f}), 0u);
    EXPECT_EQ(packNormal({NAN, 1.f, 0.f}), 0u);
}

// The packed vertices light a face as the float ones did: a face's colour on screen is
// what the lighting gives its normal (within the framebuffer's rounding and the normal's
// 10 bits), drawn alone or as one of a group of copies, and a tint past 1 keeps its value.
TEST_F(OffscreenGl, PackedNormalsLightAFaceAsTheirDirectionSays) {
    GlScene scene;
    std::string error;
    scene.setQuality(0);  // lit per vertex on every renderer
    ASSERT_TRUE(scene.init(error)) << error;
    const View view = looking({0.f, 0.f, -6.f}, Vec3{0.f}, 60.f, 200.f);
    const Color color{0.45f, 0.4f, 0.3f, 1.f};
    const Vec3 tint{1.02f, 0.97f, 0.9f};
    const Vec3 sky = view.skyZenith * 0.6f + view.skyHorizon * 0.4f;
    auto expected = [&](Vec3 n) {
        n = glm::normalize(n);
        Vec3 light = glm::mix(view.ground, sky, 0.5f + 0.5f * n.y) * 0.55f +
                     view.sunColor * std::max(glm::dot(n, view.sunDirection), 0.f) * 0.85f;
        return Vec3{color} * tint * light;
    };
    auto pixelAt = [&](Vec3 world) {
        glm::vec4 c = view.projection * view.view * glm::vec4(world, 1.f);
        c /= c.w;
        return glm::ivec2((c.x * 0.5f + 0.5f) * 320.f, (c.y * 0.5f + 0.5f) * 180.f);
    };
    auto readPixel = [](glm::ivec2 at) {
        uint8_t rgba[4]{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(at.x, at.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Vec3{rgba[0], rgba[1], rgba[2]} / 255.f;
    };
    // Copies stand side by side; one alone in the middle.
    auto across = [](int c, int copies) {
        return copies > 1 ? 1.2f * static_cast<float>(c - 1) : 0.f;
    };
    int shown = 0;
    for (Vec3 n : {Vec3{0.f, 1.f, 0.f}, view.sunDirection, Vec3{1.f, 0.f, 0.f},
                   Vec3{0.3f, -0.5f, -0.8f}, Vec3{-0.2f, 0.6f, -0.77f}, Vec3{0.f, 0.f, -1.f}}) {
        // A square facing the eye whose vertices all carry the normal under test.
        const std::string key = "test:face:" + std::to_string(shown++);
        const GpuMesh& face = scene.cached(key, [&] {
            MeshData m;
            for (Vec2 c :
                 {Vec2{-0.5f, -0.5f}, Vec2{0.5f, -0.5f}, Vec2{0.5f, 0.5f}, Vec2{-0.5f, 0.5f}})
                m.vertices.push_back({{c.x, c.y, 0.f}, n, c + 0.5f, tint});
            m.indices = {0, 1, 2, 0, 2, 3};
            m.twoSided = true;
            return m;
        });
        for (int copies : {1, 3}) {
            scene.begin(320, 180, view);
            DrawItem item;
            item.mesh = &face;
            item.color = color;
            for (int c = 0; c < copies; ++c) {
                item.model = glm::translate(glm::mat4(1.f), Vec3{across(c, copies), 0.f, 0.f});
                scene.submit(item);
            }
            scene.end();
            ASSERT_EQ(scene.drawnLastFrame(), copies);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            const Vec3 want = expected(n);
            for (int c = 0; c < copies; ++c) {
                const Vec3 got = readPixel(pixelAt({across(c, copies), 0.f, 0.f}));
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_NEAR(got[ch], want[ch], 2.f / 255.f + 1e-4f)
                        << "normal " << n.x << "," << n.y << "," << n.z << ", copy " << c << " of "
                        << copies << ", channel " << ch;
            }
        }
    }
}

// A mesh of more vertices than 16 bits can name keeps 32-bit indices and draws whole:
// a grid over the view, the last of its rows (vertices past 65,535) included.
TEST_F(OffscreenGl, AMeshOfMoreVerticesThanShortIndicesNameDrawsWhole) {
    GlScene scene;
    std::string error;
    scene.setQuality(0);
    ASSERT_TRUE(scene.init(error)) << error;
    const View view = looking({0.f, 0.f, -6.f}, Vec3{0.f}, 60.f, 200.f);
    const Color color{0.1f, 0.6f, 0.2f, 1.f};
    for (int side : {256, 300}) {  // 65,536 vertices: the last to fit 16 bits; 90,000
        const GpuMesh& grid = scene.cached("test:grid:" + std::to_string(side), [side] {
            MeshData m;
            // 16 x 10 metres: past the view's edges at this distance.
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    const Vec2 c{static_cast<float>(i) / static_cast<float>(side - 1),
                                 static_cast<float>(j) / static_cast<float>(side - 1)};
                    m.vertices.push_back(
                        {{(c.x - 0.5f) * 16.f, (c.y - 0.5f) * 10.f, 0.f}, {0.f, 0.f, -1.f}, c});
                }
            for (int j = 0; j + 1 < side; ++j)
                for (int i = 0; i + 1 < side; ++i) {
                    const auto a = static_cast<uint32_t>(j * side + i);
                    const auto s = static_cast<uint32_t>(side);
                    m.indices.insert(m.indices.end(), {a, a + 1, a + s + 1, a, a + s + 1, a + s});
                }
            m.twoSided = true;
            return m;
        });
        EXPECT_EQ(grid.indexType,
                  static_cast<GLenum>(side * side > 65536 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT));
        scene.begin(320, 180, view);
        DrawItem item;
        item.mesh = &grid;
        item.color = color;
        scene.submit(item);
        scene.end();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Every sampled pixel shows the grid's green, none the sky.
        std::vector<uint8_t> rgba(320 * 180 * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, 320, 180, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int sky = 0;
        for (int y = 2; y < 180; y += 8)
            for (int x = 2; x < 320; x += 8) {
                const uint8_t* px = &rgba[static_cast<size_t>(y * 320 + x) * 4];
                sky += !(px[1] > px[0] + 20 && px[1] > px[2] + 20);
            }
        EXPECT_EQ(sky, 0) << side * side << " vertices";
    }
}

// --- sound backend -------------------------------------------------------------------------

class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        registerTypesOnce();
        Log::setEcho(false);
        Log::clear();
    }
};

TEST_F(Sound, WithoutADeviceEveryCallIsAcceptedAndTheLogSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    World world;
    auto backend = std::make_shared<SdlAudioBackend>();
    world.setService<AudioBackend>(std::static_pointer_cast<AudioBackend>(backend));
    EXPECT_TRUE(backend->silent());
    auto& o = world.createObject("Horn");
    auto& src = o.addComponent<AudioSource>();
    src.clip = synthesizeClip("horn");
    src.play();
    src.playOneShot(synthesizeClip("click"), 0.5f);
    AudioListener::setVolume(0.f);
    AudioListener::setVolume(1.f);
    src.stop();
    EXPECT_EQ(backend->started(), 0);
    int said = 0;
    for (const LogLine& l : Log::take())
        if (l.text.find("no audio device") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(Sound, SourcesPlayThroughTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    World world;
    auto backend = std::make_shared<SdlAudioBackend>();
    ASSERT_FALSE(backend->silent());
    world.setService<AudioBackend>(std::static_pointer_cast<AudioBackend>(backend));
    auto& o = world.createObject("Engine");
    auto& src = o.addComponent<AudioSource>();
    src.playOnAwake = false;
    src.loop = true;
    src.clip = synthesizeClip("engine");
    src.play();
    src.playOneShot(synthesizeClip("click"), 0.5f);
    EXPECT_EQ(backend->started(), 2);
    src.volume = 0.3f;
    world.frame(0.02f);  // the source passes its new volume on in its frame
    src.stop();
    EXPECT_FALSE(src.isPlaying());
    unsetenv("SDL_AUDIODRIVER");
}

// A song read again from its cache file gives the device the same samples as the song held
// in memory, keeps none of its own, and the device's copy of a song nothing plays goes when
// the next song is converted; effects and clips held in memory keep theirs.
TEST_F(Sound, ReleasedSongsPlayTheirOwnSamplesOneSongAtATime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const ScratchFolder scratch("ih-synth-mixer");
    const std::filesystem::path& folder = scratch.path;
    AssetCatalog assets;
    addSynthClips(assets, loadSynthClips(folder));
    const auto race = assets.find<AudioClip>("music_race");
    const auto menu = assets.find<AudioClip>("music_menu");
    const auto cargo = assets.find<AudioClip>("music_cargo");
    const auto horn = assets.find<AudioClip>("horn");
    ASSERT_TRUE(synthClipReleased(*race));
    const auto held = synthesizeClip("music_race");  // the same song, held in memory

    {
        MixerAudio mixer;
        ASSERT_TRUE(mixer.open());
        const uint32_t raceVoice = mixer.play(*race, 1.f, true);
        const uint32_t heldVoice = mixer.play(*held, 1.f, true);
        ASSERT_NE(raceVoice, 0u);
        ASSERT_NE(heldVoice, 0u);
        ASSERT_TRUE(mixer.converted(*race));
        ASSERT_TRUE(mixer.converted(*held));
        EXPECT_EQ(*mixer.converted(*race), *mixer.converted(*held));
        EXPECT_TRUE(race->samples.empty());
        mixer.stop(heldVoice);
        EXPECT_NE(mixer.play(*horn, 1.f, false), 0u);

        // Two songs at once keep both; once the race is stopped the next song lets it go.
        const uint32_t menuVoice = mixer.play(*menu, 1.f, true);
        EXPECT_TRUE(mixer.converted(*race));
        mixer.stop(raceVoice);
        EXPECT_NE(mixer.play(*cargo, 1.f, true), 0u);
        EXPECT_FALSE(mixer.converted(*race));
        EXPECT_TRUE(mixer.converted(*menu));  // still playing
        EXPECT_TRUE(mixer.converted(*horn));  // an effect: kept for its next play
        EXPECT_TRUE(mixer.converted(*held));  // no file to read it from again
        EXPECT_EQ(mixer.convertedBytes(),
                  (mixer.converted(*menu)->size() + mixer.converted(*cargo)->size() +
                   mixer.converted(*horn)->size() + mixer.converted(*held)->size()) *
                      sizeof(int16_t));
        // Played again, the race is read again: the same device samples.
        mixer.stop(menuVoice);
        EXPECT_NE(mixer.play(*race, 1.f, true), 0u);
        EXPECT_EQ(*mixer.converted(*race), *mixer.converted(*held));
        EXPECT_FALSE(mixer.converted(*menu));
    }

    // Through the backend a released clip starts at once: nothing is held for it.
    World world;
    auto backend = std::make_shared<SdlAudioBackend>();
    ASSERT_FALSE(backend->silent());
    world.setService<AudioBackend>(std::static_pointer_cast<AudioBackend>(backend));
    auto& src = world.createObject("Music").addComponent<AudioSource>();
    src.playOnAwake = false;
    src.loop = true;
    src.clip = race;
    src.play();
    EXPECT_EQ(backend->started(), 1);
    EXPECT_EQ(backend->held(), 0u);
    EXPECT_TRUE(backend->mixer().converted(*race));
    src.stop();
    unsetenv("SDL_AUDIODRIVER");
}

// --- pointer and key routing ------------------------------------------------------------

// The object's KeyBinding (one made if it has none), set to these keys.
KeyBinding& keysFor(SceneObject& o, std::vector<std::string> keys,
                    std::vector<std::string> pads = {}) {
    KeyBinding* existing = o.getComponent<KeyBinding>();
    auto& b = existing ? *existing : o.addComponent<KeyBinding>();
    b.keys.items() = std::move(keys);
    b.padButtons.items() = std::move(pads);
    return b;
}

// The test scene's widgets with the keys a scene file gives them: the brake
// holds on Space and A, the slider rises on Up / Page Up / D-pad up, falls on
// Down / Page Down / D-pad down, and takes the triggers.
struct BoundScene : TestScene {
    explicit BoundScene(World& world) : TestScene(world) {
        keysFor(*brakeObject, {"Space"}, {"a"}).hold = true;
        auto& s = keysFor(*sliderObject, {"Up", "PageUp"}, {"dpup"});
        s.decreaseKeys.items() = {"Down", "Page Down"};
        s.decreasePadButtons.items() = {"dpdown"};
        s.padTriggers = true;
        keysFor(*goObject, {"G"}, {"x"});
    }
};

class Routing : public ::testing::Test {
protected:
    World world;
    BoundScene scene{world};
    PointerRouter pointer;
    KeyRouter keys;
    Input& input = Input::install(world);

    void refresh() {
        pointer.setWidgets(layoutWidgets(world, 1280.f, 720.f));
        keys.setWidgets(&pointer.widgets());
    }
    Rect rectOf(const SceneObject* o) {
        return o->getComponent<UiRect>()->screenRect(1280.f, 720.f);
    }
    void SetUp() override {
        Log::setEcho(false);
        refresh();
    }
};

TEST_F(Routing, TwoFingersHoldAButtonAndDragASliderAtOnce) {
    Rect b = rectOf(scene.brakeObject), s = rectOf(scene.sliderObject);
    pointer.down(1, b.center());
    pointer.down(2, {s.x + 5.f, s.center().y});
    pointer.move(2, {s.x + s.w * 0.5f, s.center().y});
    EXPECT_TRUE(scene.brake->held);
    EXPECT_TRUE(scene.recorder->slidWhileBraking);
    EXPECT_NEAR(scene.slider->value, 50.f, 0.5f);
    EXPECT_TRUE(pointer.holdsSlider(scene.sliderObject));
    EXPECT_FALSE(pointer.holdsSlider(scene.brakeObject));
    pointer.up(2, {s.x + s.w * 0.5f, s.center().y});
    EXPECT_FALSE(pointer.holdsSlider(scene.sliderObject));
    // The first finger slides off the button before lifting: released, not clicked.
    pointer.move(1, {b.x - 50.f, b.y});
    pointer.up(1, {b.x - 50.f, b.y});
    EXPECT_FALSE(scene.brake->held);
    EXPECT_EQ(scene.recorder->presses, 1);
    EXPECT_EQ(scene.recorder->releases, 1);
    EXPECT_EQ(scene.recorder->clicks, 0);
}

TEST_F(Routing, WidgetsInFrontTakeThePointerAndDisabledOnesRefuseIt) {
    Rect b = rectOf(scene.brakeObject);
    // A picture laid over the button blocks it; a picture on the button's own child does not.
    auto& icon = world.createObject("Icon", scene.brakeObject);
    auto& ir = icon.addComponent<UiRect>();
    ir.anchorMin = {0.f, 0.f};
    ir.anchorMax = {1.f, 1.f};
    ir.size = {0.f, 0.f};
    icon.addComponent<Image>();
    refresh();
    pointer.down(1, b.center());
    pointer.up(1, b.center());
    EXPECT_EQ(scene.recorder->clicks, 1);

    auto& cover = world.createObject("Cover", world.findPath("/Canvas"));
    place(cover, {1400.f, 100.f}, {500.f, 500.f});
    cover.addComponent<Image>();
    refresh();
    pointer.down(1, b.center());
    pointer.up(1, b.center());
    EXPECT_EQ(scene.recorder->clicks, 1);
    cover.setActive(false);

    scene.brake->interactable = false;
    refresh();
    pointer.down(1, b.center());
    pointer.up(1, b.center());
    EXPECT_EQ(scene.recorder->presses, 1);
}

TEST_F(Routing, LiftingAfterTheButtonVanishedStillReleasesIt) {
    Rect b = rectOf(scene.brakeObject);
    pointer.down(1, b.center());
    scene.brakeObject->setActive(false);
    refresh();
    pointer.up(1, b.center());
    EXPECT_FALSE(scene.brake->held);
    EXPECT_EQ(scene.recorder->releases, 1);
    EXPECT_EQ(scene.recorder->clicks, 0);
}

TEST_F(Routing, KeysWorkTheWidgetsTheirSceneBindsThemTo) {
    // Found by the KeyBinding on the widget, whatever the object is called.
    scene.brakeObject->setName("SomethingElse");
    refresh();
    EXPECT_EQ(keys.target(keyControl(SDLK_SPACE)).widget,
              findWidget(pointer.widgets(), scene.brakeObject));
    EXPECT_EQ(keys.target(keyControl(SDLK_SPACE)).action, KeyAction::Hold);
    EXPECT_EQ(keys.target(keyControl(SDLK_g)).action, KeyAction::Click);
    EXPECT_EQ(keys.target(keyControl(SDLK_PAGEDOWN)).action, KeyAction::Decrease);
    EXPECT_EQ(keys.target(keyControl(SDLK_h)).widget, -1);

    keys.key(SDLK_SPACE, true, false, &input);
    EXPECT_TRUE(scene.brake->held);
    keys.key(SDLK_SPACE, true, true, &input);  // auto-repeat changes nothing
    keys.key(SDLK_SPACE, false, false, &input);
    EXPECT_EQ(scene.recorder->presses, 1);
    EXPECT_EQ(scene.recorder->releases, 1);
    EXPECT_EQ(scene.recorder->clicks, 0);  // a held key is a hold, not a tap
    EXPECT_TRUE(input.keyDown("space"));

    keys.key(SDLK_g, true, false, &input);  // a click button's key taps it
    keys.key(SDLK_g, false, false, &input);
    EXPECT_FALSE(scene.go->held);

    // Pad buttons work the same way.
    keys.pad(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(scene.brake->held);
    keys.pad(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(scene.recorder->releases, 2);
    // A held control runs the whole range (0..100 here) in 3 s.
    keys.pad(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    keys.update(1.5f, &input);
    EXPECT_NEAR(scene.slider->value, 50.f, 0.01f);
    keys.pad(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    keys.key(SDLK_DOWN, true, false, &input);
    keys.update(0.6f, &input);
    keys.key(SDLK_DOWN, false, false, &input);
    keys.update(0.6f, &input);
    EXPECT_NEAR(scene.slider->value, 30.f, 0.01f);
    // Ctrl held: five times finer.
    keys.key(SDLK_LCTRL, true, false, &input);
    keys.key(SDLK_UP, true, false, &input);
    keys.update(1.5f, &input);
    keys.key(SDLK_UP, false, false, &input);
    keys.key(SDLK_LCTRL, false, false, &input);
    EXPECT_NEAR(scene.slider->value, 40.f, 0.01f);
    keys.key(SDLK_DOWN, true, false, &input);
    keys.update(0.3f, &input);
    keys.key(SDLK_DOWN, false, false, &input);
    EXPECT_NEAR(scene.slider->value, 30.f, 0.01f);
    // The triggers: right raises, left lowers, by how far they are pulled.
    keys.padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5f, &input);
    keys.update(1.2f, &input);
    EXPECT_NEAR(scene.slider->value, 50.f, 0.01f);
    keys.padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.f, &input);
    keys.padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.f, &input);
    keys.update(0.3f, &input);
    EXPECT_NEAR(scene.slider->value, 40.f, 0.01f);
    keys.padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.f, &input);

    // An axis button always holds while its key is down.
    auto& left = world.createObject("ArrowLeft", world.findPath("/Canvas"));
    place(left, {100.f, 600.f}, {150.f, 150.f});
    auto& ab = left.addComponent<AxisButton>();
    ab.axisName = "Horizontal";
    ab.axisValue = -1.f;
    keysFor(left, {"A"});
    refresh();
    keys.key(SDLK_a, true, false, &input);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1.f);
    keys.key(SDLK_d, true, false, &input);  // no widget takes D
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1.f);
    keys.key(SDLK_a, false, false, &input);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.f);
}

TEST_F(Routing, TheFrontMostUsableWidgetTakesASharedKey) {
    // A pause-panel button drawn over the brake claims Space as well.
    auto& front = world.createObject("Front", world.findPath("/Canvas"));
    place(front, {1000.f, 600.f}, {200.f, 200.f});
    auto& button = front.addComponent<Button>();
    button.onClick.push_back(bind(*world.findPath("/Recorder"), "clicked"));
    keysFor(front, {"Space"});
    refresh();
    keys.key(SDLK_SPACE, true, false, &input);
    keys.key(SDLK_SPACE, false, false, &input);
    EXPECT_EQ(scene.recorder->clicks, 1);
    EXPECT_EQ(scene.recorder->presses, 0);
    // Once it takes no input, the one behind it gets the key again.
    button.interactable = false;
    refresh();
    keys.key(SDLK_SPACE, true, false, &input);
    EXPECT_TRUE(scene.brake->held);
    // The release goes to the button the press reached, even if the front one
    // came back in between.
    button.interactable = true;
    refresh();
    keys.key(SDLK_SPACE, false, false, &input);
    EXPECT_FALSE(scene.brake->held);
    EXPECT_EQ(scene.recorder->clicks, 1);
}

TEST_F(Routing, NamesSdlDoesNotKnowAreLoggedOncePerObject) {
    EXPECT_EQ(keyFromName("Page Up"), SDLK_PAGEUP);
    EXPECT_EQ(keyFromName("Left Shift"), SDLK_LSHIFT);
    EXPECT_EQ(keyFromName("Nokey"), SDLK_UNKNOWN);
    auto& odd = world.createObject("Odd", world.findPath("/Canvas"));
    place(odd, {1000.f, 600.f}, {200.f, 200.f});
    odd.addComponent<Button>();
    keysFor(odd, {"Nokey", "Space"}, {"zz"});
    Log::clear();
    refresh();
    refresh();
    std::vector<std::string> warnings;
    for (const LogLine& l : Log::take())
        if (l.level == LogLevel::Warning) warnings.push_back(l.text);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("/Canvas/Odd"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("\"Nokey\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("gamepad button \"zz\""), std::string::npos) << warnings[1];
}

TEST_F(Routing, SticksAreThePlatformsAxes) {
    keys.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.8f, &input);
    keys.padAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.5f, &input);  // pushed up
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.8f);
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.5f);
    keys.padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.05f, &input);  // at rest
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.f);
    keys.padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 1.f, &input);
    keys.update(0.5f, &input);
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 3.f);
}

// A full-screen panel in front of the HUD (an instruction card, say) keeps the
// keys off the widgets it covers, as it keeps fingers off them.
TEST_F(Routing, KeysLeaveCoveredWidgetsAlone) {
    keys.key(SDLK_TAB, true, false, &input);
    ASSERT_GE(keys.focused(), 0);
    auto& panel = world.createObject("Panel", world.findPath("/Canvas"));
    auto& pr = panel.addComponent<UiRect>();
    pr.anchorMin = {0.f, 0.f};
    pr.anchorMax = {1.f, 1.f};
    pr.size = {0.f, 0.f};
    panel.addComponent<Image>();
    refresh();
    EXPECT_EQ(keys.focused(), -1);
    EXPECT_TRUE(focusOrder(pointer.widgets()).empty());
    keys.key(SDLK_SPACE, true, false, &input);
    keys.key(SDLK_UP, true, false, &input);
    keys.update(0.5f, &input);
    keys.key(SDLK_RETURN, true, false, &input);
    EXPECT_FALSE(scene.brake->held);
    EXPECT_EQ(scene.slider->value, 0.f);
    EXPECT_EQ(scene.recorder->clicks, 0);
    keys.key(SDLK_SPACE, false, false, &input);
    keys.key(SDLK_UP, false, false, &input);

    // The focus is gone for good, not back when the panel goes.
    panel.setActive(false);
    refresh();
    EXPECT_EQ(keys.focused(), -1);

    // A brake held before the panel came up still lets go with its key.
    keys.key(SDLK_SPACE, true, false, &input);
    panel.setActive(true);
    refresh();
    keys.key(SDLK_SPACE, false, false, &input);
    EXPECT_FALSE(scene.brake->held);
    EXPECT_EQ(scene.recorder->releases, 1);
}

// An instruction card with a single OK over the HUD: the OK has the focus as it
// appears, so Enter answers it; with the card gone, two buttons again, no
// button takes the focus by itself.
TEST_F(Routing, ASoleButtonTakesTheFocus) {
    refresh();
    EXPECT_EQ(keys.focused(), -1);
    auto& panel = world.createObject("Card", world.findPath("/Canvas"));
    auto& pr = panel.addComponent<UiRect>();
    pr.anchorMin = {0.f, 0.f};
    pr.anchorMax = {1.f, 1.f};
    pr.size = {0.f, 0.f};
    panel.addComponent<Image>();
    auto& ok = world.createObject("Ok", &panel);
    ok.addComponent<UiRect>().size = {200.f, 100.f};
    ok.addComponent<Image>();
    ok.addComponent<Button>();
    refresh();
    ASSERT_GE(keys.focused(), 0);
    EXPECT_EQ(pointer.widgets()[static_cast<size_t>(keys.focused())].object, &ok);
    panel.setActive(false);
    refresh();
    EXPECT_EQ(keys.focused(), -1);
}

// A tapped button looks pressed while its key is down, as under a finger.
TEST_F(Routing, ATappedButtonStaysLitWhileItsKeyIsDown) {
    refresh();
    keys.key(SDLK_g, true, false, &input);
    EXPECT_TRUE(keys.lit(scene.goObject));
    EXPECT_FALSE(keys.lit(scene.brakeObject));
    keys.key(SDLK_g, false, false, &input);
    EXPECT_FALSE(keys.lit(scene.goObject));
}

// A key, pad button or trigger moving the slider lights it while it works it
// (the painter then draws its handle held, as under a finger), and only it.
TEST_F(Routing, ASliderLightsWhileAKeyMovesIt) {
    struct Case {
        const char* what;
        std::function<void(bool)> work;
    };
    const Case cases[] = {
        {"Up", [&](bool on) { keys.key(SDLK_UP, on, false, &input); }},
        {"Page Down", [&](bool on) { keys.key(SDLK_PAGEDOWN, on, false, &input); }},
        {"D-pad up", [&](bool on) { keys.pad(SDL_CONTROLLER_BUTTON_DPAD_UP, on); }},
        {"right trigger",
         [&](bool on) { keys.padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, on ? 0.8f : 0.f, &input); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.slider->setValue(0.5f);
        EXPECT_FALSE(keys.lit(scene.sliderObject));
        c.work(true);
        keys.update(1.f / 60.f, &input);
        EXPECT_TRUE(keys.lit(scene.sliderObject));
        EXPECT_FALSE(keys.lit(scene.brakeObject));
        EXPECT_NE(scene.slider->value, 0.5f);
        c.work(false);
        keys.update(1.f / 60.f, &input);
        EXPECT_FALSE(keys.lit(scene.sliderObject));
    }
    // At the top of its range the held key still shows on the handle.
    scene.slider->setValue(scene.slider->maxValue);
    keys.key(SDLK_UP, true, false, &input);
    keys.update(1.f / 60.f, &input);
    EXPECT_TRUE(keys.lit(scene.sliderObject));
    keys.key(SDLK_UP, false, false, &input);
}

TEST_F(Routing, SpeedKeysMoveWholeNumberSlidersOneStepAtATime) {
    scene.slider->wholeNumbers = true;
    scene.slider->maxValue = 10.f;
    keys.key(SDLK_UP, true, false, &input);
    keys.update(1.f / 60.f, &input);
    EXPECT_FLOAT_EQ(scene.slider->value, 1.f);  // a tap always moves it
    for (int i = 0; i < 24; ++i) keys.update(1.f / 60.f, &input);
    EXPECT_FLOAT_EQ(scene.slider->value, 2.f);  // then a step every 18 frames (10 in 3 s)
    keys.key(SDLK_UP, false, false, &input);
    keys.update(1.f / 60.f, &input);
    EXPECT_FLOAT_EQ(scene.slider->value, 2.f);
}

TEST_F(Routing, TabMovesTheFocusAndEnterClicksIt) {
    keys.key(SDLK_TAB, true, false, &input);
    int first = keys.focused();
    ASSERT_GE(first, 0);
    keys.key(SDLK_TAB, false, false, &input);
    // Reading order: the two buttons sit on one row, the go button to the left.
    EXPECT_EQ(pointer.widgets()[static_cast<size_t>(first)].object, scene.goObject);
    keys.key(SDLK_TAB, true, false, &input);
    EXPECT_EQ(pointer.widgets()[static_cast<size_t>(keys.focused())].object, scene.brakeObject);
    keys.key(SDLK_RETURN, true, false, &input);
    EXPECT_EQ(scene.recorder->clicks, 1);
}

// The UI's side of a steady frame in the window: the widgets laid out twice (for the
// pointer and for drawing), a finger dragging the speed slider (its bound method called
// every frame) while a key holds the brake, and the panel painted with wrapped labels
// and a readout whose text changes every frame, into ImGui's draw lists: after a
// warm-up neither the heap nor ImGui's own allocator is touched.
long gImGuiAllocations = 0;

TEST_F(Routing, ASteadyFrameOfTheWidgetsAllocatesNothing) {
    auto& readout = world.createObject("Readout", scene.goObject->parent());
    place(readout, {700.f, 500.f}, {300.f, 120.f});
    auto& speed = readout.addComponent<Label>();
    auto& notice = world.createObject("Notice", scene.goObject->parent());
    place(notice, {700.f, 300.f}, {260.f, 200.f});
    auto& wrapped = notice.addComponent<Label>();
    wrapped.text = "Brake now to stop inside the platform zone\nthe doors open there";
    wrapped.fontSize = 30.f;

    ImGui::SetAllocatorFunctions(
        [](size_t n, void*) {
            ++gImGuiAllocations;
            return std::malloc(n);
        },
        [](void* p, void*) { std::free(p); });
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1280.f, 720.f};
    io.DeltaTime = 1.f / 60.f;
    unsigned char* pixels = nullptr;
    int aw = 0, ah = 0;
    UiPainter painter;
    painter.loadFonts();
    io.Fonts->GetTexDataAsRGBA32(&pixels, &aw, &ah);
    painter.lit = [this](const SceneObject* o) { return keys.lit(o) || pointer.holdsSlider(o); };
    std::vector<UiWidget> drawn;
    const Rect s = rectOf(scene.sliderObject);
    auto frame = [&](int f) {
        pointer.layOut(world, 1280.f, 720.f);
        keys.setWidgets(&pointer.widgets());
        pointer.move(PointerRouter::kMouse,
                     {s.x + s.w * static_cast<float>(f % 50) / 50.f, s.center().y});
        if (f == 10) keys.key(SDLK_SPACE, true, false, &input);  // held from here on
        keys.update(1.f / 60.f, &input);
        world.frame(1.f / 60.f);
        // "NN km/h": short enough for the string's own room, as the game's readouts are.
        speed.text.assign(std::to_string(f % 90)).append(" km/h");
        ImGui::NewFrame();
        layoutWidgets(world, 1280.f, 720.f, drawn);
        painter.paint(*ImGui::GetBackgroundDrawList(), drawn, keys.focused(), f % 2 == 0, f / 60.0,
                      1280.f, 720.f);
        ImGui::Render();
    };
    pointer.down(PointerRouter::kMouse, s.center());
    for (int f = 0; f < 120; ++f) frame(f);  // warm-up: lists and ImGui's buffers grow
    const long news = ih::test::allocations(), ui = gImGuiAllocations;
    for (int f = 120; f < 240; ++f) frame(f);
    EXPECT_EQ(ih::test::allocations() - news, 0);
    EXPECT_EQ(gImGuiAllocations - ui, 0);
    pointer.up(PointerRouter::kMouse, s.center());
    ImGui::DestroyContext();
    // The frames were real ones: the slider followed the pointer, the brake the key.
    EXPECT_EQ(scene.recorder->presses, 1);
    EXPECT_TRUE(scene.brake->held);
    EXPECT_GT(scene.recorder->speedCalls, 100);
}

// The wheel and a pinch both feed "Mouse ScrollWheel", one frame's worth at a
// time; only two fingers pinch, and a finger landing or lifting never makes
// the zoom jump.
TEST(ScrollZoom, WheelAndTwoFingerPinchFeedTheScrollAxis) {
    Input input;
    ScrollZoom zoom;
    const float h = 720.f;  // a tenth of it, 72 px of spreading, is one step

    zoom.wheel(1.f, &input);
    zoom.wheel(2.f, &input);
    zoom.wheel(std::nanf(""), &input);
    zoom.wheel(3.f, nullptr);
    EXPECT_FLOAT_EQ(input.axis(ScrollZoom::kAxis), 3.f);
    input.endFrame();
    EXPECT_EQ(input.axis(ScrollZoom::kAxis), 0.f);
    zoom.wheel(-1.f, &input);
    EXPECT_FLOAT_EQ(input.axis(ScrollZoom::kAxis), -1.f);
    input.endFrame();

    // A lone finger (and one nobody put down) never zooms.
    zoom.fingerDown(1, {100.f, 300.f});
    zoom.fingerMove(1, {400.f, 300.f}, h, &input);
    zoom.fingerMove(9, {0.f, 0.f}, h, &input);
    EXPECT_EQ(input.axis(ScrollZoom::kAxis), 0.f);

    // Spreading by 72 px zooms in one step, closing by 144 px out two.
    zoom.fingerDown(2, {500.f, 300.f});
    zoom.fingerMove(2, {572.f, 300.f}, h, &input);
    EXPECT_NEAR(input.axis(ScrollZoom::kAxis), 1.f, 1e-4f);
    input.endFrame();
    zoom.fingerMove(1, {544.f, 300.f}, h, &input);
    EXPECT_NEAR(input.axis(ScrollZoom::kAxis), -2.f, 1e-4f);
    input.endFrame();

    // A third finger ends the pinch; when it lifts, the two go on from where
    // they are then, not from where they were.
    zoom.fingerDown(3, {10.f, 10.f});
    zoom.fingerMove(2, {700.f, 300.f}, h, &input);
    EXPECT_EQ(input.axis(ScrollZoom::kAxis), 0.f);
    zoom.fingerUp(3);
    zoom.fingerMove(2, {700.f, 300.f}, h, &input);
    EXPECT_EQ(input.axis(ScrollZoom::kAxis), 0.f);
    zoom.fingerMove(2, {736.f, 300.f}, h, &input);
    EXPECT_NEAR(input.axis(ScrollZoom::kAxis), 0.5f, 1e-4f);
    input.endFrame();

    // One finger lifting ends it too; a window with no height gives no zoom.
    zoom.fingerUp(1);
    zoom.fingerMove(2, {100.f, 300.f}, h, &input);
    zoom.fingerDown(4, {200.f, 300.f});
    zoom.fingerMove(4, {400.f, 300.f}, 0.f, &input);
    EXPECT_EQ(input.axis(ScrollZoom::kAxis), 0.f);
    EXPECT_EQ(zoom.fingers(), 2u);
    zoom.cancelAll();
    zoom.fingerDown(5, {300.f, 300.f});
    zoom.fingerMove(5, {100.f, 300.f}, h, &input);
    EXPECT_EQ(input.axis(ScrollZoom::kAxis), 0.f);
    EXPECT_EQ(zoom.fingers(), 1u);
}

}  // namespace
}  // namespace ih::desktop::test
