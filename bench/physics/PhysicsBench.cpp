// The busiest physics step the game has: two trains of six cars on their own
// loops, 40 trigger zones along the lines, 10 road vehicles driving on the
// ground and casting three sensor rays each, 30 kinematic bodies moved by the
// game every step. Reports time per step and heap allocations per step.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TrackPiece.h"

#include "bench/common/AllocationCounter.h"

namespace {

using namespace ih;

constexpr float kPi = 3.14159265f;

// Drives a car the way the locomotive controller does: velocity towards the
// forward direction at up to 5 m/s², braking through the angular drag.
class BenchDriver : public Component {
public:
    float targetSpeed = 25.f;

protected:
    void onFixedUpdate() override {
        Rigidbody& b = *body;
        const float dt = world().time().deltaTime;
        b.angularDrag = 0.1f;
        const Vec3 goal = b.forward() * targetSpeed;
        const Vec3 d = goal - b.velocity;
        const float l = glm::length(d);
        b.velocity = l <= 5.f * dt ? goal : b.velocity + d / l * (5.f * dt);
    }
    void onCreate() override { body = getComponent<Rigidbody>(); }
    Rigidbody* body = nullptr;
};

// A road vehicle: pushes itself forward and looks ahead with three rays.
class BenchVehicle : public Component {
public:
    int hits = 0;

protected:
    void onCreate() override {
        body = getComponent<Rigidbody>();
        physics = world().findService<PhysicsWorld>();
    }
    void onFixedUpdate() override {
        const Vec3 p = object().position(), f = object().forward(), r = object().right();
        if (glm::length(body->velocity) < 8.f) body->addForce(f * (body->mass * 4.f));
        RaycastHit hit;
        if (physics->raycast(p + Vec3(0, 1, 0), f, 6.f, hit)) ++hits;
        if (physics->raycast(p + r * 0.8f + Vec3(0, 1, 0), f, 6.f, hit)) ++hits;
        if (physics->raycast(p + r * 0.8f + Vec3(0, 1, 1.7f), f, 6.f, hit)) ++hits;
    }
    Rigidbody* body = nullptr;
    PhysicsWorld* physics = nullptr;
};

// A spline-driven body: the game moves it every step.
class BenchMover : public Component {
public:
    float phase = 0.f;
    Vec3 centre{0.f};

protected:
    void onFixedUpdate() override {
        phase += 0.02f * 0.3f;
        object().setPosition(centre + Vec3(std::cos(phase) * 20.f, 1.f, std::sin(phase) * 20.f));
    }
};

class BenchZone : public Component {
public:
    long notices = 0;

protected:
    void onTriggerEnter(Collider&) override { ++notices; }
    void onTriggerStay(Collider&) override { ++notices; }
    void onTriggerExit(Collider&) override { ++notices; }
};

// What a scene holds; the default is the busiest level's step.
struct SceneSize {
    int lines = 2;          // ovals, each with its train of six and 20 zones
    int propGroups = 30;    // groups of 10 static colliders
    int vehicles = 10;      // road vehicles with three rays each
    int movers = 30;        // kinematic bodies moved every step
    bool ownProps = false;  // each oval gets its own group of props beside it
};

struct Scene {
    World world;
    std::shared_ptr<PhysicsWorld> physics;

    explicit Scene(SceneSize size = {}) {
        static bool registered = [] {
            registerPhysicsTypes();
            Registry::add<BenchDriver>("BenchDriver");
            Registry::add<BenchVehicle>("BenchVehicle");
            Registry::add<BenchMover>("BenchMover");
            Registry::add<BenchZone>("BenchZone");
            return true;
        }();
        (void)registered;
        physics = PhysicsWorld::install(world);

        // The road vehicles' ground; the ovals lie in rows of ten beyond it, 300 m
        // apart across and 700 m along.
        SceneObject& ground = world.createObject("ground");
        ground.setPosition({0, -0.5f, -500});
        ground.addComponent<BoxCollider>().size = {2000, 1, 400};

        for (int line = 0; line < size.lines; ++line) {
            const float x = static_cast<float>(line % 10) * 300.f;
            const float z = static_cast<float>(line / 10) * 700.f;
            loop(x, z, line);
            if (size.ownProps) props(Vec3(x + 60.f, 0, z + 100.f), "props" + std::to_string(line));
        }
        // Scenery: static colliders in groups, as a level's props would be.
        for (int g = 0; g < size.propGroups; ++g)
            props(Vec3(-300.f + static_cast<float>(g) * 25.f, 0, 600), "props" + std::to_string(g));
        for (int i = 0; i < size.vehicles; ++i) {
            SceneObject& v = world.createObject("vehicle" + std::to_string(i));
            v.setPosition({-400.f + static_cast<float>(i) * 80.f, 0.8f, -500.f});
            auto& b = v.addComponent<Rigidbody>();
            b.mass = 1200.f;
            b.freezeRotation();
            v.addComponent<BoxCollider>().size = {1.8f, 1.4f, 4.2f};
            v.addComponent<BenchVehicle>();
        }
        for (int i = 0; i < size.movers; ++i) {
            SceneObject& m = world.createObject("mover" + std::to_string(i));
            m.addComponent<Rigidbody>().isKinematic = true;
            m.addComponent<BoxCollider>().size = {3, 3, 10};
            auto& mv = m.addComponent<BenchMover>();
            mv.centre = {-600.f + static_cast<float>(i % 10) * 60.f, 0.f,
                         -800.f - static_cast<float>(i / 10) * 60.f};
            mv.phase = static_cast<float>(i);
        }
    }

    void props(Vec3 at, const std::string& name) {
        SceneObject& group = world.createObject(name);
        group.setPosition(at);
        for (int i = 0; i < 10; ++i) {
            SceneObject& prop = world.createObject("prop", &group);
            prop.setLocalPosition({0, 1, static_cast<float>(i) * 8.f});
            prop.addComponent<BoxCollider>().size = {2, 2, 2};
        }
    }

    void track(const char* name, std::vector<Vec3> points) {
        SceneObject& o = world.createObject(name);
        o.setTag("Rails");
        o.addComponent<TrackPiece>().points = Array<Vec3>(std::move(points));
        o.addComponent<RailCollider>();
    }

    // An oval: two 400 m straights joined by 60 m half circles; a train of six on it.
    void loop(float x, float z0, int line) {
        auto arc = [&](Vec3 c, float from) {
            std::vector<Vec3> p;
            for (int i = 0; i <= 18; ++i) {
                const float a = from + static_cast<float>(i) * kPi / 18.f;
                p.push_back(c + Vec3(-std::cos(a) * 60.f, 0.f, std::sin(a) * 60.f));
            }
            return p;
        };
        track("up", {{x, 0, z0}, {x, 0, z0 + 400}});
        track("far", arc({x + 60.f, 0, z0 + 400}, 0.f));
        track("down", {{x + 120.f, 0, z0 + 400}, {x + 120.f, 0, z0}});
        track("near", arc({x + 60.f, 0, z0}, kPi));
        for (int z = 0; z < 10; ++z) {
            for (int side = 0; side < 2; ++side) {
                SceneObject& t = world.createObject("zone");
                t.setPosition({x + 120.f * static_cast<float>(side), 2,
                               z0 + 20.f + static_cast<float>(z) * 38.f});
                auto& c = t.addComponent<BoxCollider>();
                c.size = {6, 4, 6};
                c.isTrigger = true;
                t.addComponent<BenchZone>();
            }
        }
        SceneObject* leader = nullptr;
        for (int i = 0; i < 6; ++i) {
            SceneObject& car = world.createObject("car" + std::to_string(line) + std::to_string(i));
            car.setPosition({x, 0, z0 + 200.f - 15.f * static_cast<float>(i)});
            auto& b = car.addComponent<Rigidbody>();
            b.mass = 20000.f;
            auto& shell = car.addComponent<BoxCollider>();
            shell.center = {0, 2, 0};
            shell.size = {3, 3, 12};
            car.addComponent<RailCar>();
            car.addComponent<BenchDriver>();
            SceneObject& back = world.createObject("back", &car);
            back.setLocalPosition({0, 1, -7});
            back.addComponent<Rigidbody>().isKinematic = true;
            if (leader)
                car.addComponent<Joint>().connectedBody =
                    leader->find("back")->getComponent<Rigidbody>();
            leader = &car;
        }
    }
};

void BM_BusiestStep(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 500; ++i) scene.world.frame(0.02f);  // warm up: pairs, pools, routes
    long steps = 0;
    const long before = ih::bench::allocations();
    for (auto _ : state) {
        scene.world.frame(0.02f);
        ++steps;
    }
    const long allocations = ih::bench::allocations() - before;
    state.counters["allocs_per_step"] =
        steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
    // Evidence that the scene is busy: zone notices per step, the lead car's speed.
    long notices = 0;
    for (auto* z : scene.world.findObjectsOfType<BenchZone>()) notices += z->notices;
    state.counters["zone_notices"] = static_cast<double>(notices);
    if (auto* lead = scene.world.findObjectOfType<RailCar>())
        state.counters["lead_speed"] = lead->forwardSpeed();
}
BENCHMARK(BM_BusiestStep)->Unit(benchmark::kMicrosecond);

// The physics step alone, without the components' own per-step work.
void BM_PhysicsStepOnly(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 500; ++i) scene.world.frame(0.02f);
    long steps = 0;
    const long before = ih::bench::allocations();
    for (auto _ : state) {
        scene.physics->step(scene.world, 0.02f);
        ++steps;
    }
    const long allocations = ih::bench::allocations() - before;
    state.counters["allocs_per_step"] =
        steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_PhysicsStepOnly)->Unit(benchmark::kMicrosecond);

// Cost against content: `range(0)` ovals, each with its train of six, its 20 zones
// and its 10 props, one step of 0.02 s a frame. "game_x" is game time over wall time;
// "vs_linear" is cost(K) / (K * cost(1)), at most 1 when the cost grows no faster
// than the content (the series runs from K = 1 up, so one train is measured first).
void BM_TrainsScaling(benchmark::State& state) {
    static double costOfOne = 0.0;
    const int k = static_cast<int>(state.range(0));
    SceneSize size;
    size.lines = k;
    size.propGroups = 0;
    size.vehicles = 0;
    size.movers = 0;
    size.ownProps = true;
    Scene scene(size);
    for (int i = 0; i < 200; ++i) scene.world.frame(0.02f);
    long frames = 0;
    const long before = ih::bench::allocations();
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.world.frame(0.02f);
        ++frames;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cost = frames ? wall / static_cast<double>(frames) : 0.0;
    if (k == 1) costOfOne = cost;
    state.counters["game_x"] = cost > 0 ? 0.02 / cost : 0.0;
    if (costOfOne > 0) state.counters["vs_linear"] = cost / (static_cast<double>(k) * costOfOne);
    state.counters["allocs_per_frame"] =
        frames
            ? static_cast<double>(ih::bench::allocations() - before) / static_cast<double>(frames)
            : 0.0;
    long notices = 0;
    for (auto* z : scene.world.findObjectsOfType<BenchZone>()) notices += z->notices;
    if (notices == 0) state.SkipWithError("no train passed a zone: the scene is not driven");
}
BENCHMARK(BM_TrainsScaling)
    ->Arg(1)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
