// The land under a scene: level wherever the game has things, rising away from
// them, the same every run, and built again only when what stands on it changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DesktopTestScene.h"
#include "app/desktop/Gfx/Terrain.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TrackPiece.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineTypes.h"
#include "tests/support/AllocationCounter.h"

namespace ih::desktop::test {
namespace {

constexpr float kGroundY = -0.6f;

// A line that bends, a station building beside it, a solid wall away from the line,
// a path on a spline, and a train body (which moves, so it does not count).
class TerrainTest : public ::testing::Test {
protected:
    TerrainTest() {
        registerTypesOnce();
        static bool once = (registerPhysicsTypes(), registerSplineTypes(), true);
        (void)once;
        ground = &world.createObject("Ground");
        ground->setPosition({0.f, kGroundY, 300.f});
        ground->setLocalScale({120.f, 1.f, 160.f});
        auto& r = ground->addComponent<Renderer>();
        r.mesh = world.assets().find<Mesh>("plane");
        r.sharedMaterial = world.assets().find<Material>("Ground");

        SceneObject& line = world.createObject("Line");
        auto& piece = line.addComponent<TrackPiece>();
        piece.points = {Vec3{0, 0, -90}, Vec3{0, 0, 120}, Vec3{22, 1.5f, 270}, Vec3{30, 2, 620}};

        SceneObject& house = world.createObject("House");
        house.setPosition({-40.f, 3.f, 150.f});
        house.setLocalScale({16.f, 6.f, 30.f});
        auto& hr = house.addComponent<Renderer>();
        hr.mesh = world.assets().find<Mesh>("box");

        SceneObject& wall = world.createObject("Wall");
        wall.setPosition({-260.f, 1.f, 500.f});
        auto& box = wall.addComponent<BoxCollider>();
        box.size = {40.f, 2.f, 4.f};

        SceneObject& path = world.createObject("Path");
        auto& s = path.addComponent<Spline>();
        s.setPoints({Vec3{200, 0, 0}, Vec3{260, 0, 200}, Vec3{200, 0, 400}});

        train = &world.createObject("Train");
        train->setPosition({300.f, 1.f, 800.f});
        train->addComponent<Rigidbody>();
        auto& tr = train->addComponent<Renderer>();
        tr.mesh = world.assets().find<Mesh>("box");
    }

    GroundPlane plane() const { return {{0.f, kGroundY, 300.f}, {600.f, 800.f}}; }

    TerrainField field(const TerrainShape& shape = {}) {
        TerrainField f;
        f.build(plane(), collectGroundFeatures(world, *ground), shape);
        return f;
    }

    // The largest rise or dip over a ring round (x, z).
    static float reliefAround(const TerrainField& f, Vec2 at, float from, float to) {
        float most = 0.f;
        for (int a = 0; a < 72; ++a) {
            for (float r = from; r <= to; r += 10.f) {
                const float t = static_cast<float>(a) * 0.0872665f;
                const float h = f.heightAt(at.x + r * std::cos(t), at.y + r * std::sin(t));
                most = std::max(most, std::abs(h - kGroundY));
            }
        }
        return most;
    }

    World world;
    SceneObject* ground = nullptr;
    SceneObject* train = nullptr;
};

TEST_F(TerrainTest, TheLandIsLevelUnderEveryThingAtEveryQuality) {
    const GroundFeatures features = collectGroundFeatures(world, *ground);
    EXPECT_EQ(features.boxes.size(), 2u) << "the house and the wall; not the train, not the ground";
    for (int quality : {0, 5}) {
        SCOPED_TRACE(quality);
        TerrainField f;
        f.build(plane(), features, TerrainShape::forQuality(quality));
        ASSERT_FALSE(f.empty());
        // Every track point, with a few metres either side of the line.
        const TrackPiece& piece = *world.findObjectOfType<TrackPiece>();
        for (const TrackSample& s : piece.samples()) {
            for (float side : {-4.f, 0.f, 4.f})
                ASSERT_FLOAT_EQ(f.heightAt(s.point.x + side, s.point.z), kGroundY) << s.distance;
        }
        for (float d = 0.f; d < 500.f; d += 3.f) {
            const Vec3 p = world.findObjectOfType<Spline>()->sampleAtDistance(d).position;
            ASSERT_FLOAT_EQ(f.heightAt(p.x, p.z), kGroundY) << "path at " << d;
        }
        // The house's and the wall's footprints, corners and edges included.
        struct Box {
            float x0, z0, x1, z1;
        };
        for (Box b : {Box{-48, 135, -32, 165}, Box{-280, 498, -240, 502}}) {
            for (float x = b.x0; x <= b.x1; x += 2.f)
                for (float z = b.z0; z <= b.z1; z += 1.f)
                    ASSERT_FLOAT_EQ(f.heightAt(x, z), kGroundY) << x << ", " << z;
        }
    }
}

TEST_F(TerrainTest, HillsGrowWithTheDistanceFromTheThingsAndFadeAtTheBorder) {
    const TerrainField f = field();
    // Measured round the line's far end, so that nothing else is near.
    const Vec2 end{30.f, 620.f};
    const float near = reliefAround(f, end, 30.f, 60.f);
    const float middle = reliefAround(f, end, 150.f, 200.f);
    const float far = reliefAround(f, end, 350.f, 400.f);
    EXPECT_LT(near, 4.f) << "a few metres near the line";
    EXPECT_GT(middle, near);
    EXPECT_GT(far, middle);
    EXPECT_GT(far, 10.f) << "tens of metres far off";
    EXPECT_LT(far, 50.f);
    // Back to the plane's height along its border, where the flat plane ended.
    for (float z = -500.f; z <= 1100.f; z += 25.f) {
        EXPECT_FLOAT_EQ(f.heightAt(-600.f, z), kGroundY);
        EXPECT_FLOAT_EQ(f.heightAt(600.f, z), kGroundY);
    }
    // Gravel along the line, grass or earth away from it.
    EXPECT_GT(f.splatAt(0.f, 50.f).z, 0.5f);
    const Vec3 away = f.splatAt(400.f, 900.f);
    EXPECT_LT(away.z, 0.01f);
    EXPECT_GT(away.x + away.y, 0.8f);
}

TEST_F(TerrainTest, TheSameSceneGivesTheSameLandAndTilesMatchTheHeights) {
    const TerrainField a = field(), b = field();
    ASSERT_EQ(a.tiles().size(), b.tiles().size());
    for (float x = -590.f; x < 600.f; x += 37.f)
        for (float z = -490.f; z < 1100.f; z += 41.f) ASSERT_EQ(a.heightAt(x, z), b.heightAt(x, z));
    // Every tile's top vertices lie on the land at every step it may be drawn with;
    // far tiles never take every vertex.
    bool sawFar = false, sawNear = false;
    for (size_t k = 0; k < a.tiles().size(); ++k) {
        const TerrainField::Tile& t = a.tiles()[k];
        ASSERT_EQ(t.far, t.minStep > 1);
        ASSERT_LE(t.minStep, t.maxStep);
        for (int step : {1, 8}) {
            const MeshData m = a.tileMesh(k, step);
            ASSERT_FALSE(m.indices.empty());
            sawFar |= a.tiles()[k].far;
            sawNear |= !a.tiles()[k].far;
            for (const MeshVertex& v : m.vertices) {
                const float land = a.heightAt(v.position.x, v.position.z);
                // Skirt vertices hang a few metres below their edge.
                ASSERT_TRUE(std::abs(v.position.y - land) < 1e-3f || v.position.y < land - 2.f)
                    << "tile " << k << " at " << v.position.x << ", " << v.position.z;
                ASSERT_GE(a.tiles()[k].hi.y + 1e-3f, v.position.y);
            }
            for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
            // Drawn one-sided: the land's triangles face up, the skirts out of the tile
            // (wound as every mesh: the face looks along (b - a) x (c - a)).
            ASSERT_FALSE(m.twoSided);
            const Vec3 middle = (t.lo + t.hi) * 0.5f;
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                const Vec3 a = m.vertices[m.indices[i]].position;
                const Vec3 b = m.vertices[m.indices[i + 1]].position;
                const Vec3 c = m.vertices[m.indices[i + 2]].position;
                const Vec3 n = glm::cross(b - a, c - a);
                const Vec3 out = (a + b + c) / 3.f - middle;
                ASSERT_TRUE(n.y > 0.f || (std::abs(n.y) < 1e-3f * glm::length(n) &&
                                          n.x * out.x + n.z * out.z > 0.f))
                    << "tile " << k << " step " << step << " triangle " << i / 3;
            }
        }
        // The window makes a tile's meshes up front for the steps from minStep to
        // maxStep: whatever the eye's distance asks for must be one of them.
        for (int wanted = 1; wanted <= 16; ++wanted) {
            const int step = t.stepFor(wanted);
            ASSERT_TRUE(step >= t.minStep && step <= t.maxStep && (step & (step - 1)) == 0)
                << "tile " << k << " asked for " << wanted << " gave " << step;
        }
    }
    EXPECT_TRUE(sawFar);
    EXPECT_TRUE(sawNear);
}

TEST_F(TerrainTest, ThingsMovingOrComingAndGoingChangeTheFieldOnlyWhenTheyStandStill) {
    const GroundFeatures before = collectGroundFeatures(world, *ground);
    // The train moving and a body arriving leave the land as it is.
    train->setPosition({-300.f, 1.f, 900.f});
    world.instantiate(*train);
    EXPECT_EQ(collectGroundFeatures(world, *ground).identity, before.identity);
    // A new building does not; the land under it turns level.
    SceneObject& shed = world.createObject("Shed");
    shed.setPosition({350.f, 2.f, 950.f});
    shed.setLocalScale({10.f, 4.f, 10.f});
    shed.addComponent<Renderer>().mesh = world.assets().find<Mesh>("box");
    const GroundFeatures after = collectGroundFeatures(world, *ground);
    EXPECT_NE(after.identity, before.identity);
    TerrainField f;
    f.build(plane(), before, {});
    EXPECT_NE(f.heightAt(350.f, 950.f), kGroundY) << "the fixture's shed stands on a slope first";
    f.build(plane(), after, {});
    EXPECT_FLOAT_EQ(f.heightAt(350.f, 950.f), kGroundY);
    // Leaving, it takes its identity with it.
    shed.setActive(false);
    EXPECT_EQ(collectGroundFeatures(world, *ground).identity, before.identity);
}

// A crossing's stop line switched on and off as trains pass: the window looks the
// scene over again each time, and must neither rebuild the land nor allocate.
TEST_F(TerrainTest, ThingsSwitchedOffAndOnAgainNeedNoNewFieldAndNoAllocation) {
    SceneObject& stop = world.createObject("StopLine");
    stop.setPosition({-120.f, 1.f, 40.f});
    stop.addComponent<BoxCollider>().size = {0.6f, 2.f, 3.6f};
    const GroundFeatures built = collectGroundFeatures(world, *ground);
    ASSERT_EQ(built.boxes.size(), 3u);
    ASSERT_TRUE(std::is_sorted(built.ids.begin(), built.ids.end()));

    GroundFeatures kept;
    collectGroundFeatures(world, *ground, {}, kept);
    stop.setActive(false);
    collectGroundFeatures(world, *ground, {}, kept);
    stop.setActive(true);
    const long before = ih::test::allocations();
    for (int round = 0; round < 4; ++round) {
        stop.setActive(round % 2 == 1);
        collectGroundFeatures(world, *ground, {}, kept);
        EXPECT_TRUE(coversFeatures(built.ids, kept)) << "round " << round;
    }
    EXPECT_EQ(ih::test::allocations() - before, 0);

    // Gone, it leaves level ground behind: the field still serves. A new thing does not.
    stop.setActive(false);
    collectGroundFeatures(world, *ground, {}, kept);
    EXPECT_NE(kept.identity, built.identity);
    EXPECT_TRUE(coversFeatures(built.ids, kept));
    SceneObject& shed = world.createObject("Shed");
    shed.setPosition({350.f, 2.f, 950.f});
    shed.addComponent<Renderer>().mesh = world.assets().find<Mesh>("box");
    collectGroundFeatures(world, *ground, {}, kept);
    EXPECT_FALSE(coversFeatures(built.ids, kept));
    EXPECT_FALSE(coversFeatures(kept.ids, built)) << "the stop line is not in the new list";
}

TEST(TerrainNoise, IsFixedSmoothAndWithinRange) {
    float lo = 1.f, hi = -1.f;
    for (float x = -3000.f; x < 3000.f; x += 97.f) {
        for (float z = -3000.f; z < 3000.f; z += 89.f) {
            const float n = landNoise(x, z);
            lo = std::min(lo, n), hi = std::max(hi, n);
            ASSERT_EQ(n, landNoise(x, z));
            // A step of a metre never jumps: hills, not cliffs.
            ASSERT_LT(std::abs(landNoise(x + 1.f, z) - n), 0.02f);
        }
    }
    EXPECT_LT(lo, -0.3f);
    EXPECT_GT(hi, 0.3f);
}

}  // namespace
}  // namespace ih::desktop::test
