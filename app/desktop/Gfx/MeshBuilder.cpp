/*
 * Turns a primitive's name into vertices and triangle indices on the CPU. buildShape picks the
 * shape and its segment count, and the helpers append to one MeshData, each taking the current
 * vertex count as its base, so a cylinder's side and its two caps can follow one another in the
 * same buffers. Round shapes are a profile of rings swept about the y axis; flat ones and the box
 * are made of quads. A track is handed on whole to buildTrack.
 */
#include "app/desktop/Gfx/MeshBuilder.h"

#include "app/desktop/Gfx/TrackMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ih::desktop {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The corners go round the edge in order, and a to c is the diagonal both triangles share. With 4
// vertices already in the mesh, base is 4 and the indices are 4 5 6 and 4 6 7. Corners are not
// shared with a neighbouring quad, so each face keeps its own flat normal.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 uvScale = {1.f, 1.f}) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0.f, 0.f}});
    m.vertices.push_back({b, n, {uvScale.x, 0.f}});
    m.vertices.push_back({c, n, {uvScale.x, uvScale.y}});
    m.vertices.push_back({d, n, {0.f, uvScale.y}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// An axis-aligned box from `lo` to `hi`, faces wound counter-clockwise seen from outside.
void addBox(MeshData& m, Vec3 lo, Vec3 hi) {
    Vec3 s = hi - lo;
    auto P = [&](float x, float y, float z) {
        return Vec3{lo.x + x * s.x, lo.y + y * s.y, lo.z + z * s.z};
    };
    addQuad(m, P(1, 0, 0), P(1, 1, 0), P(1, 1, 1), P(1, 0, 1), {1, 0, 0});
    addQuad(m, P(0, 0, 1), P(0, 1, 1), P(0, 1, 0), P(0, 0, 0), {-1, 0, 0});
    addQuad(m, P(0, 1, 0), P(0, 1, 1), P(1, 1, 1), P(1, 1, 0), {0, 1, 0});
    addQuad(m, P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1), {0, -1, 0});
    addQuad(m, P(1, 0, 1), P(1, 1, 1), P(0, 1, 1), P(0, 0, 1), {0, 0, 1});
    addQuad(m, P(0, 0, 0), P(0, 1, 0), P(1, 1, 0), P(1, 0, 0), {0, 0, -1});
}

// A surface of revolution about y: `profile` gives (radius, y, normal radial, normal y)
// for each ring, from bottom to top.
struct Ring {
    float radius, y, nr, ny, v;
};

// A ring has segments + 1 vertices: the last stands where the first does but carries u = 1 instead
// of 0, so the picture does not run backwards across the seam. With 20 segments the stride is 21,
// and the first two triangles are 0 21 1 and 1 21 22.
void addLathe(MeshData& m, const std::vector<Ring>& rings, int segments) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        for (int i = 0; i <= segments; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(segments);
            float a = u * 2.f * kPi;
            float c = std::cos(a), s = std::sin(a);
            m.vertices.push_back({{r.radius * c, r.y, r.radius * s},
                                  glm::normalize(Vec3{r.nr * c, r.ny, r.nr * s}),
                                  {u, r.v}});
        }
    }
    auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t ring = 0; ring + 1 < rings.size(); ++ring) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            uint32_t a = base + ring * stride + i, b = a + 1, c = a + stride, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
}

void addDisc(MeshData& m, float radius, float y, bool up, int segments) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    Vec3 n{0.f, up ? 1.f : -1.f, 0.f};
    m.vertices.push_back({{0.f, y, 0.f}, n, {0.5f, 0.5f}});
    for (int i = 0; i <= segments; ++i) {
        float a = static_cast<float>(i) / static_cast<float>(segments) * 2.f * kPi;
        float c = std::cos(a), s = std::sin(a);
        m.vertices.push_back({{radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        uint32_t a = centre + 1 + i, b = a + 1;
        // The rim runs from +x towards +z, so caps facing up and down need opposite corner orders.
        if (up) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

// Rings of a hemisphere-capped shape: radius r, straight part from -half to +half.
std::vector<Ring> capsuleRings(float r, float half, int capRings) {
    // The lower cap ends and the upper one starts at full radius, and the strip between those two
    // rings is the straight side. With half = 0 they coincide and the strip has no height, which
    // gives a sphere. v follows the height: r = half = 0.5 puts 0.25 and 0.75 on them.
    std::vector<Ring> rings;
    float total = 2.f * (half + r);
    auto v = [&](float y) { return (y + half + r) / total; };
    for (int i = 0; i <= capRings; ++i) {
        float t = -kPi / 2.f + static_cast<float>(i) / static_cast<float>(capRings) * (kPi / 2.f);
        float y = -half + r * std::sin(t);
        rings.push_back({r * std::cos(t), y, std::cos(t), std::sin(t), v(y)});
    }
    for (int i = 0; i <= capRings; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(capRings) * (kPi / 2.f);
        float y = half + r * std::sin(t);
        rings.push_back({r * std::cos(t), y, std::cos(t), std::sin(t), v(y)});
    }
    return rings;
}

}  // namespace

MeshData buildShape(std::string_view shape, int detail) {
    detail = std::clamp(detail, 0, 2);
    // Gives 12, 20 or 28 segments; a detail outside the range has been clamped to the nearest end.
    const int segments = 12 + 8 * detail;
    MeshData m;
    if (shape == "sphere") {
        addLathe(m, capsuleRings(0.5f, 0.f, segments / 2), segments);
    } else if (shape == "capsule") {
        addLathe(m, capsuleRings(0.5f, 0.5f, segments / 3), segments);
    } else if (shape == "cylinder") {
        // The side's normals are purely radial, while the caps bring their own vertices with
        // vertical ones, which keeps the rim a sharp edge.
        addLathe(m, {{0.5f, -1.f, 1.f, 0.f, 0.f}, {0.5f, 1.f, 1.f, 0.f, 1.f}}, segments);
        addDisc(m, 0.5f, 1.f, true, segments);
        addDisc(m, 0.5f, -1.f, false, segments);
    } else if (shape == "plane") {
        addQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
        m.twoSided = true;
    } else if (shape == "quad") {
        addQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                {0, 0, -1});
        m.twoSided = true;
    } else if (shape == "track") {
        return buildTrack({});
    } else {
        addBox(m, Vec3{-0.5f}, Vec3{0.5f});
    }
    return m;
}

}  // namespace ih::desktop
