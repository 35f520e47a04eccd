/*
 * Drives spline followers along small hand-made tracks and checks where they end up, which events
 * and bindings fire, which spline they take at a join, and that a steady run allocates nothing.
 * One fixture builds splines, followers and connections in a test world; a derived one adds a main
 * line with branches. Motion comes either from world frames, which apply the time scale, or from
 * calling advance directly with seconds. Table-driven loops that build followers destroy them and
 * run a zero-length frame before the next case.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/ReflectionCodec.h"
#include "engine/spline/SplineBindingCodec.h"
#include "engine/spline/SplineConnection.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineJunction.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

/// Receives the follower events that a scene binds by name.
struct Probe : Component {
    // Grows by one for Arrived and Ping and by the bound argument for Count, so a single total
    // shows which bindings ran.
    int hits = 0;
    SceneObject* last = nullptr;
    void Arrived(SceneObject* o) {
        ++hits;
        last = o;
    }
    void Ping() { ++hits; }
    void Count(int n) { hits += n; }
    // The strings given here are the method names that the bindings in these tests use.
    static void reflect(TypeBuilder<Probe>& t) {
        t.method("Arrived", &Probe::Arrived);
        t.method("Ping", &Probe::Ping);
        t.method("Count", &Probe::Count);
    }
};

// Compares each axis separately, so a failure shows which component is off.
void expectNear(Vec3 a, Vec3 b, float tol = 0.02f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class Follow : public test::TestWorld {
protected:
    void SetUp() override { Registry::add<Probe>("Probe"); }

    // The object is left where it was created, so the points double as world coordinates in the
    // expectations.
    Spline& track(const char* name, std::vector<Vec3> points, bool closed = false) {
        auto& s = world().createObject(name).addComponent<Spline>();
        s.setClosed(closed);
        s.setPoints(std::move(points));
        return s;
    }
    // The unit is set before the position because start is read in that unit: on a 100 m track, 10
    // as Distance and 0.1 as Relative are the same place.
    SplineFollower& follower(Spline& s, float start, float speed,
                             PositionUnit unit = PositionUnit::Distance) {
        auto& f = world().createObject("Car").addComponent<SplineFollower>();
        f.positionUnit = unit;
        f.setSpline(&s);
        f.setPosition(start);
        f.setSpeed(speed);
        return f;
    }
    // Each pair is a spline and the index of its control point that lies at the join.
    SplineConnection& connect(std::initializer_list<std::pair<Spline*, int>> members) {
        auto& c = world().createObject("Join").addComponent<SplineConnection>();
        for (auto [s, p] : members) c.join(*s, p);
        return c;
    }
};

// --- speed, position, time ---------------------------------------------------------------

TEST_F(Follow, SpeedIsStoredAsAMagnitude) {
    auto& s = track("A", {{0, 0, 0}, {100, 0, 0}});
    auto& f = follower(s, 0, 0);
    // A negative speed is mirrored, not clamped: 20 - 25 is -5 and is stored as 5, not 0.
    const struct {
        float set, stored;
    } cases[] = {{-20, 20}, {20, 20}, {0, 0}, {20 - 25, 5}, {-0.5f, 0.5f}};
    for (auto c : cases) {
        f.setSpeed(c.set);
        EXPECT_FLOAT_EQ(f.speed(), c.stored) << "set " << c.set;
    }
    // A designer value read from a scene is a magnitude too.
    auto& g = world().createObject("Designed").addComponent<SplineFollower>();
    ReadContext r = world().readContext();
    // Writes through the reflected field instead of calling setSpeed, so the sign has to be
    // dropped on this path as well.
    g.type().field("speed")->set(g, Json(-12.5), r);
    EXPECT_FLOAT_EQ(g.speed(), 12.5f);
}

TEST_F(Follow, MovesInScaledFrameTimeInEitherDirection) {
    auto& s = track("A", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    // Ten frames of 0.1 s at speed 10 cover 10 m times the time scale. Relative 0.1 starts at x =
    // 10 and at scale 2 ends at 30; backward from relative 1 runs from 100 to 90; scale 0 leaves
    // the follower at 10.
    const struct {
        FollowDirection way;
        PositionUnit unit;
        float start, timeScale;
        float expectX;
    } cases[] = {
        {FollowDirection::Forward, PositionUnit::Distance, 10, 1, 20},
        {FollowDirection::Forward, PositionUnit::Relative, 0.1f, 2, 30},
        {FollowDirection::Backward, PositionUnit::Relative, 1, 1, 90},
        {FollowDirection::Forward, PositionUnit::Distance, 10, 0, 10},
    };
    for (auto c : cases) {
        auto& f = follower(s, c.start, 10, c.unit);
        f.setDirection(c.way);
        world().frame(0.f);  // its start: it moves from the next physics step on
        world().time().timeScale = c.timeScale;
        for (int i = 0; i < 10; ++i) world().frame(0.1f);
        EXPECT_NEAR(f.object().position().x, c.expectX, 1e-3f) << "start " << c.start;
        // It faces the way it travels.
        EXPECT_NEAR(f.object().forward().x, c.way == FollowDirection::Forward ? 1.f : -1.f, 1e-3f);
        world().destroy(f.object());
        world().frame(0.f);
    }
    // The last case leaves the scale at 0, which would keep the follower below from moving at all.
    world().time().timeScale = 1;

    auto& held = follower(s, 10, 10);
    held.setFollow(false);
    // These five frames must add nothing, and they are not made up later: the one frame after
    // release adds 0.1 s * 10 = 1 m, giving 11 m, or 0.11 of the track.
    for (int i = 0; i < 5; ++i) world().frame(0.1f);
    EXPECT_FLOAT_EQ(held.distance(), 10.f);
    held.setFollow(true);
    world().frame(0.1f);
    EXPECT_NEAR(held.distance(), 11.f, 1e-4f);
    EXPECT_NEAR(held.relativePosition(), 0.11f, 1e-5f);
}

// --- events ------------------------------------------------------------------------------

TEST_F(Follow, ControlPointAndEndEventsFireInOrderAndTheEndOnce) {
    auto& s = track("A", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
    auto& loop = track("Loop", {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}}, true);
    // The point a follower starts on is not reported, so a run from 0 begins with p1. At an end
    // the control point comes first, then the end event. In Loop mode the jump from the far end
    // back to the start reports no p0, whereas a closed spline does report p0 before each
    // completed lap.
    const struct {
        Spline* spline;
        FollowDirection way;
        float start;  // relative
        float seconds;
        std::vector<std::string> events;
        SplineEndMode endMode = SplineEndMode::Stop;
    } cases[] = {
        {&s, FollowDirection::Forward, 0.f, 10, {"p1", "p2", "p3", "end"}},
        {&s, FollowDirection::Backward, 1.f, 10, {"p2", "p1", "p0", "end"}},
        {&s, FollowDirection::Forward, 0.5f, 10, {"p2", "p3", "end"}},
        {&s,
         FollowDirection::Forward,
         0.5f,
         4.4f,
         {"p2", "p3", "end", "p2", "p1", "p0", "end"},
         SplineEndMode::PingPong},
        {&s,
         FollowDirection::Forward,
         0.5f,
         4.6f,
         {"p2", "p3", "end", "p1", "p2", "p3", "end"},
         SplineEndMode::Loop},
        // A closed spline has no end; passing point 0 completes a lap.
        {&loop,
         FollowDirection::Forward,
         0.f,
         loop.length() * 2.f / 10.f + 0.05f,
         {"p1", "p2", "p3", "p0", "end", "p1", "p2", "p3", "p0", "end"}},
        {&loop,
         FollowDirection::Backward,
         0.f,
         loop.length() / 10.f + 0.05f,
         {"p3", "p2", "p1", "p0", "end"}},
    };
    for (const auto& c : cases) {
        auto& f = follower(*c.spline, c.start, 10, PositionUnit::Relative);
        f.setDirection(c.way);
        f.endMode = c.endMode;
        // The callbacks below hold a reference to this vector, so the follower is destroyed before
        // it goes out of scope.
        std::vector<std::string> seen;
        f.controlPointPassed = [&](SplineFollower&, int p) {
            seen.push_back("p" + std::to_string(p));
        };
        f.endReached = [&](SplineFollower&) { seen.push_back("end"); };
        // Steps run while t is below the limit, so the time rounds up to whole quarter seconds.
        // 4.4 gives 18 steps, or 45 m: from 15 m that is 15 to the far end and exactly 30 back,
        // hence the second end. 4.6 gives 19 steps, or 47.5 m, which stops 2.5 m into the third
        // pass, short of point 1. On the closed track the run ends at most 3 m past point 0, while
        // the next point is over 14 m away.
        for (float t = 0; t < c.seconds; t += 0.25f) f.advance(0.25f);
        EXPECT_EQ(seen, c.events) << c.spline->object().name() << " from " << c.start;
        world().destroy(f.object());
        world().frame(0.f);
    }
}

TEST_F(Follow, SceneBindingsCallTheNamedMethodWithTheFollowersObject) {
    auto& s = track("A", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    SceneObject& manager = world().createObject("Manager");
    auto& probe = manager.addComponent<Probe>();
    auto& f = follower(s, 0, 10);
    f.onEnd.push_back({&manager, "Probe", "Arrived", ""});
    f.onControlPoint.push_back({&manager, "Probe", "Ping", ""});
    // Broken bindings are logged with the follower, the field and the index.
    f.onEnd.push_back({&manager, "Probe", "Count", "10"});
    f.onEnd.push_back({&manager, "Nope", "Arrived", ""});
    f.onEnd.push_back({&manager, "Probe", "Count", "many"});
    f.onEnd.push_back({nullptr, "Probe", "Arrived", ""});

    // Three seconds cover the 20 m at speed 10 with time to spare. The end fires once, so the
    // surplus frames add no hits.
    for (int i = 0; i < 30; ++i) world().frame(0.1f);
    EXPECT_EQ(probe.hits, 2 + 1 + 10);  // two points passed, one end, the end's count
    EXPECT_EQ(probe.last, &f.object());
    std::vector<std::string> errors;
    for (auto& l : Log::take())
        if (l.level == LogLevel::Error) errors.push_back(l.text);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("onEnd[2] names component 'Nope'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("onEnd[3] argument 'many' for Probe.Count (int)"), std::string::npos)
        << errors[1];
    EXPECT_NE(errors[2].find("onEnd[4] has no target"), std::string::npos) << errors[2];
}

TEST_F(Follow, ABindingsArgumentIsNullWhenItHasNone) {
    // Scene files and the validator read the argument as JSON: an empty one is
    // null (an object method then gets the follower's object), a value is kept.
    ReadContext r = world().readContext();
    const struct {
        Json read;
        std::string text;
        // Numbers and booleans come back as strings, so 10 is written as "10". A quoted string
        // keeps its inner quotes in the text, which tells it apart from bare text.
        Json written;
    } cases[] = {{nullptr, "", nullptr}, {"", "", nullptr},      {"10", "10", "10"},
                 {10, "10", "10"},       {true, "true", "true"}, {"\"Red\"", "\"Red\"", "\"Red\""}};
    for (const auto& c : cases) {
        // The preset text shows that reading null or an empty string clears the argument instead
        // of leaving the old one in place.
        SplineBindingArgument a("stale");
        Codec<SplineBindingArgument>::read(a, c.read, r);
        EXPECT_EQ(a.text, c.text) << c.read.dump();
        EXPECT_EQ(Codec<SplineBindingArgument>::write(a, world().writeContext()), c.written)
            << c.read.dump();
    }
}

// --- connections -------------------------------------------------------------------------

// Main line A runs along +x; at x = 50 (A's point 1) branches leave it.
class Junction : public Follow {
protected:
    // The tracks merely share coordinates here; nothing joins them until a test calls connect.
    // Bback covers the same ground as B with its points reversed, so leaving the join along it
    // means travelling backward.
    void SetUp() override {
        Follow::SetUp();
        a = &track("A", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
        b = &track("B", {{50, 0, 0}, {50, 0, 25}, {50, 0, 50}});          // leaves forward
        bBack = &track("Bback", {{50, 0, 50}, {50, 0, 25}, {50, 0, 0}});  // ends at the join
        c = &track("C", {{50, 0, 0}, {50, 0, -25}, {50, 0, -50}});        // leaves forward
        d = &track("D", {{70, 0, 20}, {50, 0, 0}, {30, 0, -20}});         // crosses, running back
    }
    Spline *a, *b, *bBack, *c, *d;
};

TEST_F(Junction, StayAndBranchHandling) {
    // Of the 60 m, 50 lead to the join and 10 lie beyond it, so staying ends at x = 60 and taking
    // B at z = 10. On D, going forward from the join would turn back against the travel along +x,
    // so the follower runs it backward towards (70, 0, 20); 10 m on that diagonal is 10 / sqrt(2)
    // = 7.071 on each axis.
    const struct {
        const char* name;
        ConnectionHandling handling;
        Spline* other;  // joined to A's point 1
        int point;
        int junctionFlag;  // -1: no metadata
        bool takesIt;
        FollowDirection way;
        Vec3 at;  // after 60 m from x = 0
    } cases[] = {
        {"stay", ConnectionHandling::Stay, b, 0, -1, false, FollowDirection::Forward, {60, 0, 0}},
        {"stay ignores an open junction",
         ConnectionHandling::Stay,
         b,
         0,
         1,
         false,
         FollowDirection::Forward,
         {60, 0, 0}},
        {"branch",
         ConnectionHandling::Branch,
         b,
         0,
         -1,
         true,
         FollowDirection::Forward,
         {50, 0, 10}},
        {"branch onto a spline that ends at the join",
         ConnectionHandling::Branch,
         bBack,
         2,
         -1,
         true,
         FollowDirection::Backward,
         {50, 0, 10}},
        {"branch onto a crossing spline that runs back",
         ConnectionHandling::Branch,
         d,
         1,
         -1,
         true,
         FollowDirection::Backward,
         {57.071f, 0, 7.071f}},
        {"junction closed",
         ConnectionHandling::Junction,
         b,
         0,
         0,
         false,
         FollowDirection::Forward,
         {60, 0, 0}},
        {"junction open",
         ConnectionHandling::Junction,
         b,
         0,
         1,
         true,
         FollowDirection::Forward,
         {50, 0, 10}},
    };
    for (const auto& cs : cases) {
        auto& join = connect({{a, 1}, {cs.other, cs.point}});
        // The junction component sits on the connection's own object; 1 opens it and 0 closes it.
        if (cs.junctionFlag >= 0)
            join.object().addComponent<SplineJunction>().UseJunction = cs.junctionFlag == 1;
        auto& f = follower(*a, 0, 10);
        f.setHandling(cs.handling);
        // With a single other member there is one candidate, so the result does not depend on this
        // seed.
        f.setSeed(7);
        // One six-second step crosses the join partway, so the remaining 10 m must be spent on the
        // spline that was chosen.
        f.advance(6.f);
        EXPECT_EQ(f.currentSpline(), cs.takesIt ? cs.other : a) << cs.name;
        EXPECT_EQ(f.direction, cs.way) << cs.name;
        expectNear(f.object().position(), cs.at);
        // The connection has to go as well, or A's point 1 would still be joined to this case's
        // spline in the next one.
        world().destroy(join.object());
        world().destroy(f.object());
        world().frame(0.f);
    }
}

TEST_F(Junction, BranchPicksAtRandomAmongTheOthersRepeatablyBySeed) {
    connect({{a, 1}, {b, 0}, {c, 0}});
    // Sends a fresh follower through the join and returns the spline it ends on, so two calls with
    // one seed start from the same state.
    auto pick = [&](uint64_t seed) {
        auto& f = follower(*a, 0, 10);
        f.setBranch();
        f.setSeed(seed);
        f.advance(6.f);
        Spline* on = f.currentSpline();
        world().destroy(f.object());
        world().frame(0.f);
        return on;
    };
    std::set<Spline*> seen;
    // The picks are fixed by the seeds, so needing both B and C among sixteen of them gives the
    // same result on each run.
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        Spline* first = pick(seed);
        EXPECT_EQ(pick(seed), first) << "seed " << seed;
        EXPECT_NE(first, a) << "the current spline is never picked";
        seen.insert(first);
    }
    EXPECT_EQ(seen, (std::set<Spline*>{b, c}));

    // The world's shared generator is seedable too.
    auto shared = [&] {
        // No seed is set on this follower, so its pick comes from the world's generator, which
        // advances from one call to the next.
        auto& f = follower(*a, 0, 10);
        f.setBranch();
        f.advance(6.f);
        Spline* on = f.currentSpline();
        world().destroy(f.object());
        world().frame(0.f);
        return on;
    };
    splineRandom(world()).setSeed(99);
    // Calls in a braced list are evaluated left to right, so both runs draw in the same order.
    std::vector<Spline*> run1{shared(), shared(), shared(), shared()};
    splineRandom(world()).setSeed(99);
    std::vector<Spline*> run2{shared(), shared(), shared(), shared()};
    EXPECT_EQ(run1, run2);
}

TEST_F(Junction, PlayersChoiceOverridesTheHandlingOnce) {
    auto& join = connect({{a, 1}, {b, 0}, {c, 0}});
    auto& f = follower(*a, 0, 10);
    f.setStay();
    // Stay alone would keep the follower on A, so ending on C can come only from this choice. It
    // is used up at the join, after which no choice is pending.
    f.chooseAtNextConnection(c);
    Spline* taken = nullptr;
    f.connectionTaken = [&](SplineFollower&, SplineConnection& via, Spline& from, Spline& to) {
        EXPECT_EQ(&via, &join);
        EXPECT_EQ(&from, a);
        taken = &to;
    };
    f.advance(6.f);
    EXPECT_EQ(taken, c);
    EXPECT_EQ(f.pendingChoice(), nullptr);
    expectNear(f.object().position(), {50, 0, -10});

    // A disabled connection is no junction at all.
    join.setEnabled(false);
    auto& g = follower(*a, 0, 10);
    // Branch would leave A at an enabled join, so still being on A shows that the disabled one was
    // passed over.
    g.setBranch();
    g.advance(6.f);
    EXPECT_EQ(g.currentSpline(), a);
}

TEST_F(Junction, TrailersKeepTheirDistancesAlongThePathTaken) {
    // In the second case the lead runs backward on the branch, so its distance on that spline
    // falls as it moves. The spacing has to follow the path travelled, not the spline's own
    // distance.
    const struct {
        Spline* branch;
        int point;
    } cases[] = {{b, 0}, {bBack, 2}};
    for (auto cs : cases) {
        auto& join = connect({{a, 1}, {cs.branch, cs.point}});
        auto& f = follower(*a, 30, 10);
        SceneObject& car = world().createObject("Car2");
        SceneObject& axle = world().createObject("Axle");
        f.trailers.push_back({&car, 10});
        // Each distance counts from the vehicle directly ahead, not from the lead: 30 - 10 = 20
        // for the car, then 20 - 12 = 8 for the axle.
        f.trailers.push_back({&axle, 12});
        f.setBranch();
        // The helper set the position before any trailer was attached. Setting it again places the
        // trailers at once, without a frame, as the next two checks expect.
        f.setPosition(30);
        expectNear(car.position(), {20, 0, 0});
        expectNear(axle.position(), {8, 0, 0});
        // Lead 5 m onto the branch: the first trailer is still on A, 5 m short of the join.
        f.advance(2.5f);
        expectNear(f.object().position(), {50, 0, 5});
        expectNear(car.position(), {45, 0, 0});
        expectNear(axle.position(), {33, 0, 0});
        EXPECT_NEAR(car.forward().x, 1.f, 1e-3f);
        // Lead 25 m on: both trailers have followed it round the corner.
        f.advance(2.f);
        expectNear(f.object().position(), {50, 0, 25});
        expectNear(car.position(), {50, 0, 15});
        expectNear(axle.position(), {50, 0, 3});
        EXPECT_NEAR(axle.forward().z, 1.f, 1e-3f)
            << "faces the way of travel on a reversed spline too";
        world().destroy(join.object());
        world().destroy(f.object());
        world().destroy(car);
        world().destroy(axle);
        world().frame(0.f);
    }
}

// --- per-frame cost ------------------------------------------------------------------------

TEST_F(Follow, ThirtyBranchingFollowersAllocateNothingPerFrame) {
    // Two loops that share a point: Branch followers swap loops every lap.
    auto& east = track("East", {{0, 0, 0}, {20, 0, 20}, {40, 0, 0}, {20, 0, -20}}, true);
    auto& west = track("West", {{0, 0, 0}, {-20, 0, -20}, {-40, 0, 0}, {-20, 0, 20}}, true);
    connect({{&east, 0}, {&west, 0}});
    SceneObject& manager = world().createObject("Manager");
    auto& probe = manager.addComponent<Probe>();
    int branches = 0;
    for (int i = 0; i < 30; ++i) {
        // Starts are spread from 0 to 0.87 of a lap, so the followers reach the shared point in
        // different frames.
        auto& f = follower(i % 2 ? east : west, 0.03f * static_cast<float>(i), 25,
                           PositionUnit::Relative);
        f.setBranch();
        f.setSeed(static_cast<uint64_t>(i + 1));
        f.onControlPoint.push_back({&manager, "Probe", "Arrived", ""});
        f.connectionTaken = [&branches](SplineFollower&, SplineConnection&, Spline&, Spline&) {
            ++branches;
        };
        for (int t = 0; t < 2; ++t) f.trailers.push_back({&world().createObject("Trailer"), 6});
    }
    for (int i = 0; i < 5; ++i) world().frame(1.f / 60.f);  // starts and first calls

    // Read only after the warm-up frames, so allocations made on first use are not charged to the
    // measured run.
    const long before = ih::test::allocations();
    for (int i = 0; i < 600; ++i) world().frame(1.f / 60.f);
    EXPECT_EQ(ih::test::allocations() - before, 0);
    // A run in which nothing happened would also allocate nothing, so these totals prove that
    // bindings fired and loops were swapped. Ten seconds at speed 25 is 250 m, and a lap is at
    // least 113 m, the length of the square through its points.
    EXPECT_GT(probe.hits, 200);
    EXPECT_GT(branches, 30);
}

}  // namespace
