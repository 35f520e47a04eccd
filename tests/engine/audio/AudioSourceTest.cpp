/*
 * Checks when an audio source counts as playing, how its playing time moves, and which calls it
 * sends to the audio backend. Sources are made in a small world that is advanced by hand, frame by
 * frame, with no real sound involved. The headless backend records each call as an event with its
 * kind, source path, clip and volume, and the tests compare that record with an expected list.
 * Reading it with events() leaves it as it is, while take() empties it, so a later take() shows
 * just what happened in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudio.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

/// The listener volume is process-wide: each test starts at full volume and
/// leaves it so.
struct FullVolume {
    FullVolume() { AudioListener::setVolume(1.f); }
    ~FullVolume() { AudioListener::setVolume(1.f); }
};

// The two clips carry a length and no samples, which is enough here because playing time is worked
// out from the length: click ends after one second, music after three.
class AudioSourceTest : public test::TestWorld {
protected:
    AudioSourceTest() {
        click = world().assets().add<AudioClip>("click");
        click->lengthSeconds = 1.f;
        music = world().assets().add<AudioClip>("music");
        music->lengthSeconds = 3.f;
    }
    // The backend is installed by the first call that wants one and then shared, so the sources of
    // a test write into a single record. With withBackend false nothing is installed, and a test
    // must set audio itself before reading it. Play on awake is switched off so that the record
    // holds just the plays a test asks for.
    AudioSource& makeSource(const char* name, bool withBackend = true) {
        if (withBackend && !audio) audio = &HeadlessAudio::install(world());
        auto& s = world().createObject(name).addComponent<AudioSource>();
        s.playOnAwake = false;
        return s;
    }
    // Rounds up to whole frames: run(0.6f) makes three frames of 0.25 s. The small tolerance keeps
    // rounding in the summed steps from adding a frame at the end.
    void run(float seconds, float step = 0.25f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) world().frame(step);
    }
    // Held as a member so that full volume comes back even when a failed ASSERT leaves the test
    // body early.
    FullVolume volume;
    std::shared_ptr<AudioClip> click, music;
};

TEST_F(AudioSourceTest, AClipStopsAfterItsLengthInRealTime) {
    struct Case {
        const char* name;
        bool backend;
        float timeScale, pitch;
        bool loop;
        float playingUntil;  // real seconds; <0: still playing after 4 s
    };
    // The end is the clip's length divided by the pitch: one second at pitch 2 ends at 0.5 s. A
    // time scale of 0 changes nothing, since sources run on real time.
    const Case cases[] = {
        {"plain", true, 1.f, 1.f, false, 1.f},       {"no backend", false, 1.f, 1.f, false, 1.f},
        {"paused game", true, 0.f, 1.f, false, 1.f}, {"double pitch", true, 1.f, 2.f, false, 0.5f},
        {"looping", true, 1.f, 1.f, true, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        World& w = world();
        auto clip = std::make_shared<AudioClip>();
        clip->lengthSeconds = 1.f;
        if (c.backend) HeadlessAudio::install(w);
        w.time().timeScale = c.timeScale;
        auto& s = w.createObject("Source").addComponent<AudioSource>();
        s.clip = clip;
        s.pitch = c.pitch;
        s.loop = c.loop;
        s.play();
        float t = 0.f;
        // Steps of 0.125 s add up exactly in a float, so the end can be compared directly: eight
        // frames make 1 s. The limit of 4 s is what ends the looping case.
        while (t < 4.f && s.isPlaying()) {
            w.frame(0.125f);
            t += 0.125f;
        }
        if (c.playingUntil < 0) {
            EXPECT_TRUE(s.isPlaying());
        } else {
            EXPECT_FLOAT_EQ(t, c.playingUntil);
            EXPECT_EQ(s.time, 0.f);
        }
    }
}

TEST_F(AudioSourceTest, TheBackendHearsVolumeMuteAndListenerVolume) {
    AudioSource& menu = makeSource("Menuaudio");
    menu.clip = music;
    menu.loop = true;
    menu.volume = 0.5f;
    menu.play();
    AudioListener::setVolume(0.5f);
    menu.mute = true;
    world().frame(0.02f);  // the change reaches the backend in the source's frame call
    menu.playOneShot(click, 0.7f);
    // No frame runs before the next one-shot, so unmuting sends no update of its own, yet the
    // one-shot already carries the new volume.
    menu.mute = false;
    menu.playOneShot(click, 0.7f);
    AudioListener::setVolume(2.f);  // clamped
    menu.stop();

    struct Expect {
        const char* kind;
        const char* clip;
        float volume;
    };
    // A source's events carry its own volume times the listener's, times the one-shot's scale, or
    // 0 while muted: 0.5 * 0.5 * 0.7 = 0.175. The stop shows 0.5 again because the listener is
    // back at 1.
    const Expect expected[] = {
        {"play", "music", 0.5f},   {"listener", "", 0.5f},       {"update", "music", 0.f},
        {"oneshot", "click", 0.f}, {"oneshot", "click", 0.175f}, {"listener", "", 1.f},
        {"stop", "music", 0.5f},
    };
    auto events = audio->take();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].clip, expected[i].clip);
        EXPECT_FLOAT_EQ(events[i].volume, expected[i].volume);
        if (events[i].kind != "listener") {
            EXPECT_EQ(events[i].sourcePath, "/Menuaudio");
        }
    }
    EXPECT_FALSE(menu.isPlaying());
}

// The window's first scene starts its sources before the sound backend is there: the
// backend hears those still playing in their first frame with it, once each; those that
// ended or were stopped meanwhile stay quiet.
TEST_F(AudioSourceTest, PlaysAskedBeforeTheBackendReachItOnceItIsThere) {
    AudioSource& menu = makeSource("Menuaudio", false);
    menu.clip = music;
    menu.loop = true;
    AudioSource& jingle = makeSource("Jingle", false);
    jingle.clip = click;
    AudioSource& horn = makeSource("Horn", false);
    horn.clip = music;
    menu.play();
    jingle.play();
    horn.play();
    horn.stop();
    run(1.5f);  // the jingle (one second) is over
    menu.volume = 0.5f;
    audio = &HeadlessAudio::install(world());
    // Two frames, so a play announced again in the second one would show up as an extra event.
    run(0.5f);
    auto events = audio->take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "play");
    EXPECT_EQ(events[0].clip, "music");
    EXPECT_EQ(events[0].sourcePath, "/Menuaudio");
    EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
    EXPECT_TRUE(menu.isPlaying());
    menu.stop();
    EXPECT_EQ(audio->take().size(), 1u);  // the stop, and no play again
    run(0.5f);
    EXPECT_TRUE(audio->take().empty());
}

TEST_F(AudioSourceTest, ListenerVolumeIsClamped) {
    struct Case {
        float set, volume;
    };
    // NaN compares false with both bounds and would slip through a plain clamp; it has to come out
    // as 0.
    const Case cases[] = {{0.3f, 0.3f}, {1.5f, 1.f}, {-1.f, 0.f}, {NAN, 0.f}};
    for (const Case& c : cases) {
        AudioListener::setVolume(c.set);
        EXPECT_EQ(AudioListener::volume(), c.volume) << c.set;
    }
    const StaticFieldInfo* field = Registry::find("AudioListener")->staticField("volume");
    ASSERT_NE(field, nullptr);
    field->set(Json(7));  // the console's write goes through the same clamp
    EXPECT_EQ(AudioListener::volume(), 1.f);
}

TEST_F(AudioSourceTest, OneShotsLeaveThePlayStateAlone) {
    AudioSource& s = makeSource("Horn");
    s.playOneShot(click);
    EXPECT_FALSE(s.isPlaying());
    // A null clip is ignored and leaves no event.
    s.playOneShot(nullptr);
    ASSERT_EQ(audio->events().size(), 1u);
    EXPECT_EQ(audio->events()[0].kind, "oneshot");
    EXPECT_FLOAT_EQ(audio->events()[0].volume, 1.f);
}

TEST_F(AudioSourceTest, PauseResumesWhereItStopped) {
    AudioSource& s = makeSource("Engine");
    s.clip = music;
    s.play();
    run(1.f);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    run(5.f);
    EXPECT_FLOAT_EQ(s.playbackTime(), 1.f);
    s.play();
    // The 5 s spent paused don't count: 1 s before the pause plus 1.75 s leaves the clip at 2.75
    // of 3 s, and the next frame ends it.
    run(1.75f);
    EXPECT_TRUE(s.isPlaying());
    run(0.25f);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, SwitchingTheSourceOffStopsItAndOnPlaysOnAwake) {
    AudioSource& s = makeSource("Music");
    s.clip = music;
    s.loop = true;
    s.playOnAwake = true;
    // The source was added to an active object with play on awake off, so the object is switched
    // off and on to give it a fresh awakening with the flag set.
    s.object().setActive(false);
    s.object().setActive(true);
    EXPECT_TRUE(s.isPlaying());
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();  // a disabled source stays silent and says so
    EXPECT_FALSE(s.isPlaying());
    auto kinds = [&] {
        std::vector<std::string> out;
        for (auto& e : audio->events()) out.push_back(e.kind);
        return out;
    }();
    // Just one play and one stop: the refused play on the disabled source never reaches the
    // backend.
    EXPECT_EQ(kinds, (std::vector<std::string>{"play", "stop"}));
    bool warned = false;
    for (auto& l : Log::take())
        warned |= l.level == LogLevel::Warning && l.text.find("/Music") != std::string::npos;
    EXPECT_TRUE(warned);
}

// A full record drops its oldest events and keeps the newest in order, their paths and
// clips written into the slots the dropped ones left (a short path over a long one, a
// listener event over a source's); a larger capacity keeps what is there.
TEST_F(AudioSourceTest, TheRecordKeepsTheNewestEventsInOrder) {
    AudioSource& deep = makeSource("Deep");
    // As a child of Deep its path is "/Deep/Lower", longer than its parent's, which gives the
    // record paths of different lengths to overwrite.
    SceneObject& low = world().createObject("Lower", &deep.object());
    AudioSource& lowSource = low.addComponent<AudioSource>();
    lowSource.playOnAwake = false;
    audio->setCapacity(3);
    deep.playOneShot(music);       // dropped
    lowSource.playOneShot(click);  // dropped
    lowSource.playOneShot(music);
    AudioListener::setVolume(0.5f);
    deep.playOneShot(click);
    EXPECT_EQ(audio->dropped(), 2u);
    struct Expect {
        const char* kind;
        const char* path;
        const char* clip;
    };
    const Expect expected[] = {
        {"oneshot", "/Deep/Lower", "music"}, {"listener", "", ""}, {"oneshot", "/Deep", "click"}};
    // The first round reads the record in place and the second takes it, so both ways must give
    // the same order.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto events = round == 0 ? audio->events() : audio->take();
        ASSERT_EQ(events.size(), std::size(expected));
        for (size_t i = 0; i < events.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(events[i].kind, expected[i].kind);
            EXPECT_EQ(events[i].sourcePath, expected[i].path);
            EXPECT_EQ(events[i].clip, expected[i].clip);
        }
    }
    EXPECT_TRUE(audio->take().empty());
    // Taking the record also resets the count of dropped events.
    EXPECT_EQ(audio->dropped(), 0u);
    deep.playOneShot(click);
    lowSource.playOneShot(click);
    audio->setCapacity(1);  // a smaller record keeps the newest
    ASSERT_EQ(audio->events().size(), 1u);
    EXPECT_EQ(audio->events()[0].sourcePath, "/Deep/Lower");
    audio->setCapacity(8);
    deep.playOneShot(music);
    ASSERT_EQ(audio->events().size(), 2u);
    EXPECT_EQ(audio->events()[1].sourcePath, "/Deep");
}

}  // namespace
