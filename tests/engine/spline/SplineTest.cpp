/*
 * Checks the geometry of a spline: its length, sampling by arc length, nearest point, behaviour
 * past the ends and control point indices out of range. One parameterised test takes the same
 * measurements over a table of open, closed, straight and curved shapes with known midpoints;
 * plain tests cover the ends and the faults.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/spline/Spline.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct ShapeCase {
    const char* name;
    SplineShape shape;
    bool closed;
    std::vector<Vec3> points;
    Vec3 offset;   // the spline object's position
    float length;  // < 0: only checked to be positive
    Vec3 middle;   // world position at relative 0.5
    Vec3 middleDirection;
    bool evenCurvature = true;  // equal arc steps then give equal chords
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// With this handle the cubic stays close to the true arc, so the cases can expect a length of pi *
// 10 / 2 = 15.71 and a midpoint at 10 * cos(45 degrees) = 7.071 on both axes.
const float k = 0.5523f * 10.f;  // cubic handle length of a quarter circle, radius 10

// The closed loop reaches point 2 half way by symmetry. The Catmull-Rom tangent there is parallel
// to the line from point 1 to point 3, which gives -z.
const ShapeCase kShapes[] = {
    // Points bunched at one end: only an arc-length walk puts 0.5 half way.
    {"straight through uneven points",
     SplineShape::CatmullRom,
     false,
     {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}},
     {0, 0, 0},
     10.f,
     {5, 0, 0},
     {1, 0, 0}},
    {"straight bezier with bunched handles",
     SplineShape::Bezier,
     false,
     {{0, 0, 0}, {0, 0, 0.2f}, {0, 0, 0.4f}, {0, 0, 8}},
     {0, 0, 0},
     8.f,
     {0, 0, 4},
     {0, 0, 1}},
    {"quarter circle",
     SplineShape::Bezier,
     false,
     {{10, 0, 0}, {10, 0, k}, {k, 0, 10}, {0, 0, 10}},
     {0, 0, 0},
     std::numbers::pi_v<float> * 5.f,
     {7.071f, 0, 7.071f},
     {-0.7071f, 0, 0.7071f}},
    {"quarter circle on a moved object",
     SplineShape::Bezier,
     false,
     {{10, 0, 0}, {10, 0, k}, {k, 0, 10}, {0, 0, 10}},
     {0, 3, 100},
     std::numbers::pi_v<float> * 5.f,
     {7.071f, 3, 107.071f},
     {-0.7071f, 0, 0.7071f}},
    {"closed loop, point 2 opposite point 0",
     SplineShape::CatmullRom,
     true,
     {{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}},
     {0, 0, 0},
     -1.f,
     {-10, 0, 0},
     {0, 0, -1},
     false},
};

class SplineShapes : public test::TestWorld, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SplineShapes, ArcLengthPutsTheMiddleHalfWayAlong) {
    World& w = world();
    const ShapeCase& c = GetParam();
    SceneObject& o = w.createObject("Track");
    o.setPosition(c.offset);
    auto& s = o.addComponent<Spline>();
    s.setShape(c.shape);
    s.setClosed(c.closed);
    s.setPoints(c.points);

    if (c.length >= 0.f) {
        EXPECT_NEAR(s.length(), c.length, c.length * 0.002f);
    } else {
        EXPECT_GT(s.length(), 0.f);
    }
    const SplineSample m = s.sampleAt(0.5f);
    expectNear(m.position, c.middle, 0.02f);
    expectNear(m.direction, c.middleDirection, 0.01f);
    EXPECT_NEAR(m.distance, s.length() * 0.5f, 1e-3f);
    EXPECT_NEAR(s.distanceAt(0.25f), s.length() * 0.25f, 1e-3f);
    // The nearest point of the curve to the middle is the middle.
    EXPECT_NEAR(s.nearestRelative(m.position + Vec3(0, 0.5f, 0)), 0.5f, 0.01f);
    // Equal steps of relative position are equal steps along the curve.
    float previous = 0.f;
    Vec3 last = s.positionAt(0.f);
    for (int i = 1; i <= 10; ++i) {
        // On a closed spline the last step stops just short of 1, where the position would wrap to
        // the start of the lap.
        const Vec3 here =
            s.positionAt(0.1f * static_cast<float>(i) - (c.closed && i == 10 ? 1e-4f : 0.f));
        const float chord = glm::length(here - last);
        // The first chord has no predecessor to compare with. The tolerance is 2% of a step plus
        // 0.01, so 0.03 for a length of 10.
        if (i > 1 && c.evenCurvature) {
            EXPECT_NEAR(chord, previous, 0.02f * s.length() / 10.f + 0.01f) << "step " << i;
        }
        previous = chord;
        last = here;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SplineShapes, ::testing::ValuesIn(kShapes), [](const auto& info) {
    std::string n = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in these names. The cast matters
    // because isalnum is undefined for negative char values.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A bare world each: TEST_F would need a fixture of the component's own name.
TEST(Spline, EndsClampOpenAndWrapClosed) {
    World w;
    auto& open = w.createObject("Open").addComponent<Spline>();
    open.setPoints({{0, 0, 0}, {10, 0, 0}});
    expectNear(open.positionAt(1.5f), {10, 0, 0}, 1e-3f);
    expectNear(open.positionAt(-1.f), {0, 0, 0}, 1e-3f);
    EXPECT_EQ(open.controlPointCount(), 2);
    EXPECT_FLOAT_EQ(open.controlPointDistance(1), 10.f);

    auto& loop = w.createObject("Loop").addComponent<Spline>();
    loop.setClosed(true);
    loop.setPoints({{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}});
    EXPECT_EQ(loop.controlPointCount(), 4);
    expectNear(loop.positionAt(1.5f), loop.positionAt(0.5f), 1e-3f);
    // Minus half a lap wraps to plus half a lap, which is point 2.
    expectNear(loop.sampleAtDistance(-loop.length() * 0.5f).position, {-10, 0, 0}, 0.02f);
}

TEST(Spline, ControlPointOutOfRangeIsAFaultNotACrash) {
    World w;
    auto& s = w.createObject("Track").addComponent<Spline>();
    s.setPoints({{0, 0, 0}, {10, 0, 0}});
    // Two points make 0 and 1 the valid indices, so 2 is the first one past the end.
    EXPECT_THROW(s.controlPointDistance(2), Fault);
    EXPECT_THROW(s.controlPointDistance(-1), Fault);

    auto& empty = w.createObject("Empty").addComponent<Spline>();
    // A spline that was never given points still has to answer, with length 0 and the origin.
    EXPECT_FLOAT_EQ(empty.length(), 0.f);
    expectNear(empty.positionAt(0.5f), {0, 0, 0}, 1e-6f);
}

}  // namespace
