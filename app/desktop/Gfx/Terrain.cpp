#include "app/desktop/Gfx/Terrain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "app/desktop/Gfx/GlScene.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TrackPiece.h"
#include "engine/render/Renderer.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineFollower.h"

namespace ih::desktop {
namespace {

float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

// A lattice value in -1..1, the same for the same cell on every run.
float lattice(int x, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u ^
                 seed * 83492791u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 32767.5f - 1.f;
}

float valueNoise(float x, float z, uint32_t seed) {
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    float tx = x - fx, tz = z - fz;
    tx = tx * tx * (3.f - 2.f * tx);
    tz = tz * tz * (3.f - 2.f * tz);
    const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
    const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * tz;
}

// Squared distances (in cells) from the marked cells of a row, in place: the lower
// envelope of parabolas rooted at every cell, found in one sweep.
void distanceRow(std::vector<double>& f, int n, std::vector<double>& out, std::vector<int>& v,
                 std::vector<double>& z) {
    int k = 0;
    v[0] = 0;
    z[0] = -1e30;
    z[1] = 1e30;
    for (int q = 1; q < n; ++q) {
        const double fq = f[static_cast<size_t>(q)] + static_cast<double>(q) * q;
        auto meet = [&](int p) {
            return (fq - (f[static_cast<size_t>(p)] + static_cast<double>(p) * p)) /
                   (2.0 * (q - p));
        };
        double s = meet(v[static_cast<size_t>(k)]);
        // z[0] is below any meeting point, so this stops at the first parabola.
        while (s <= z[static_cast<size_t>(k)]) s = meet(v[static_cast<size_t>(--k)]);
        ++k;
        v[static_cast<size_t>(k)] = q;
        z[static_cast<size_t>(k)] = s;
        z[static_cast<size_t>(k) + 1] = 1e30;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[static_cast<size_t>(k) + 1] < q) ++k;
        const int p = v[static_cast<size_t>(k)];
        out[static_cast<size_t>(q)] =
            static_cast<double>(q - p) * (q - p) + f[static_cast<size_t>(p)];
    }
    for (int q = 0; q < n; ++q) f[static_cast<size_t>(q)] = out[static_cast<size_t>(q)];
}

// Metres from every vertex to the nearest marked one (`marked` holds 0 there and a
// huge value elsewhere on entry).
void distanceField(std::vector<double>& grid, int nx, int nz, float cell, std::vector<float>& out) {
    const int n = std::max(nx, nz);
    std::vector<double> line(static_cast<size_t>(n)), tmp(static_cast<size_t>(n)),
        z(static_cast<size_t>(n) + 1);
    std::vector<int> v(static_cast<size_t>(n));
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i)
            line[static_cast<size_t>(i)] = grid[static_cast<size_t>(j) * nx + i];
        distanceRow(line, nx, tmp, v, z);
        for (int i = 0; i < nx; ++i)
            grid[static_cast<size_t>(j) * nx + i] = line[static_cast<size_t>(i)];
    }
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j)
            line[static_cast<size_t>(j)] = grid[static_cast<size_t>(j) * nx + i];
        distanceRow(line, nz, tmp, v, z);
        for (int j = 0; j < nz; ++j)
            grid[static_cast<size_t>(j) * nx + i] = line[static_cast<size_t>(j)];
    }
    out.resize(grid.size());
    for (size_t k = 0; k < grid.size(); ++k)
        out[k] = static_cast<float>(std::sqrt(std::min(grid[k], 1e12))) * cell;
}

constexpr double kFarAway = 1e18;

// Tiles are drawn with every vertex, or every second, fourth or eighth.
constexpr int kMaxStep = 8;

// How far a tile's skirt hangs: deeper where coarser triangles cut more off the hills.
float skirtDrop(int step) { return 2.f + 2.f * static_cast<float>(step); }

}  // namespace

float landNoise(float x, float z) {
    // Broad hills about 700 m across, with rolls of a few hundred and tens of metres on them.
    float sum = 0.f, amp = 0.55f, scale = 1.f / 700.f;
    for (uint32_t octave = 0; octave < 4; ++octave) {
        sum += amp * valueNoise(x * scale, z * scale, 11u + octave);
        amp *= 0.5f;
        scale *= 2.1f;
    }
    return std::clamp(sum / 1.03f, -1.f, 1.f);
}

TerrainShape TerrainShape::forQuality(int level) {
    TerrainShape s;
    // Nothing beyond the quality's draw distance of the farthest camera is seen.
    s.reach = 100.f + 1500.f * QualitySettings::forLevel(level).drawDistance;
    if (level <= 1) {
        s.cell = 16.f;
        s.tileCells = 16;
        s.farStep = 2;
        s.margin = 18.f;
    }
    return s;
}

void TerrainField::build(const GroundPlane& plane, const GroundFeatures& features,
                         const TerrainShape& shape) {
    plane_ = plane;
    shape_ = shape;
    height_.clear();
    clear_.clear();
    nearLine_.clear();
    nearBox_.clear();
    tiles_.clear();
    nx_ = nz_ = 0;
    const float px0 = plane.centre.x - plane.half.x, px1 = plane.centre.x + plane.half.x;
    const float pz0 = plane.centre.z - plane.half.y, pz1 = plane.centre.z + plane.half.y;
    if (!(px1 > px0) || !(pz1 > pz0)) return;

    // The built area: the things' bounds widened by the reach, within the plane.
    float lx = px1, hx = px0, lz = pz1, hz = pz0;
    for (const GroundFeatures::Box& b : features.boxes) {
        lx = std::min(lx, b.x0), hx = std::max(hx, b.x1);
        lz = std::min(lz, b.z0), hz = std::max(hz, b.z1);
    }
    for (const auto* points : {&features.linePoints, &features.pathPoints}) {
        for (Vec2 p : *points) {
            lx = std::min(lx, p.x), hx = std::max(hx, p.x);
            lz = std::min(lz, p.y), hz = std::max(hz, p.y);
        }
    }
    if (hx < lx) lx = px0, hx = px1, lz = pz0, hz = pz1;
    lx = std::max(px0, lx - shape.reach), hx = std::min(px1, hx + shape.reach);
    lz = std::max(pz0, lz - shape.reach), hz = std::min(pz1, hz + shape.reach);
    if (!(hx > lx) || !(hz > lz)) return;

    // Vertices on the world's own grid of the cell, a few million at most.
    float cell = std::max(shape.cell, 0.5f);
    while ((hx - lx) / cell * (hz - lz) / cell > 3.0e6f) cell *= 2.f;
    shape_.cell = cell;
    x0_ = std::floor(lx / cell) * cell;
    z0_ = std::floor(lz / cell) * cell;
    nx_ = static_cast<int>(std::ceil((hx - x0_) / cell)) + 1;
    nz_ = static_cast<int>(std::ceil((hz - z0_) / cell)) + 1;
    const size_t count = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);

    // Mark what the things cover; a line point marks the four corners of its cell, a
    // footprint every vertex of the cells it touches, so the triangles over them are level.
    std::vector<double> lines(count, kFarAway), boxes(count, kFarAway);
    auto cellOf = [&](float x, float z, int& i, int& j) {
        i = static_cast<int>(std::floor((x - x0_) / cell));
        j = static_cast<int>(std::floor((z - z0_) / cell));
    };
    // The gravel follows the track more closely than a cell: each corner keeps how
    // near the line passes it.
    std::vector<float> nearLine(count, 1e9f);
    auto markLine = [&](const std::vector<Vec2>& points, std::vector<double>& grid, bool track) {
        for (Vec2 p : points) {
            int i = 0, j = 0;
            cellOf(p.x, p.y, i, j);
            for (int dj = 0; dj <= 1; ++dj)
                for (int di = 0; di <= 1; ++di) {
                    const int a = i + di, b = j + dj;
                    if (a < 0 || a >= nx_ || b < 0 || b >= nz_) continue;
                    grid[at(a, b)] = 0;
                    if (!track) continue;
                    const Vec2 corner{x0_ + static_cast<float>(a) * cell,
                                      z0_ + static_cast<float>(b) * cell};
                    nearLine[at(a, b)] = std::min(nearLine[at(a, b)], glm::length(corner - p));
                }
        }
    };
    markLine(features.linePoints, lines, true);
    markLine(features.pathPoints, lines, false);
    for (const GroundFeatures::Box& b : features.boxes) {
        int i0 = 0, j0 = 0, i1 = 0, j1 = 0;
        cellOf(b.x0, b.z0, i0, j0);
        cellOf(b.x1, b.z1, i1, j1);
        i0 = std::max(i0, 0), j0 = std::max(j0, 0);
        i1 = std::min(i1 + 1, nx_ - 1), j1 = std::min(j1 + 1, nz_ - 1);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) boxes[at(i, j)] = 0;
    }
    std::vector<float> lineDist, boxDist;
    distanceField(lines, nx_, nz_, cell, lineDist);
    distanceField(boxes, nx_, nz_, cell, boxDist);
    lines = {};
    boxes = {};

    clear_.resize(count);
    height_.resize(count);
    const float border = std::min(150.f, 0.3f * std::min(plane.half.x, plane.half.y));
    for (int j = 0; j < nz_; ++j) {
        for (int i = 0; i < nx_; ++i) {
            const size_t k = at(i, j);
            const float x = x0_ + static_cast<float>(i) * cell,
                        z = z0_ + static_cast<float>(j) * cell;
            const float d = std::min(lineDist[k], boxDist[k]);
            clear_[k] = d;
            // Level within the margin, then a slow rise: a few metres within a hundred
            // metres of the line, up to sixty far off; dips a third as deep as hills.
            const float t = std::clamp((d - shape.margin) / 400.f, 0.f, 1.f);
            const float amplitude = 60.f * std::pow(t, 1.4f);
            const float edge = std::min({x - px0, px1 - x, z - pz0, pz1 - z});
            const float fade = border > 0.f ? smooth(0.f, border, edge) : 0.f;
            if (d <= shape.margin || fade <= 0.f) {
                height_[k] = plane.centre.y;
                continue;
            }
            float n = std::clamp(landNoise(x, z) * 1.6f, -1.f, 1.f);
            if (n < 0.f) n *= 0.35f;
            height_[k] = plane.centre.y + amplitude * fade * n;
        }
    }

    nearLine_ = std::move(nearLine);
    nearBox_ = std::move(boxDist);
    // Tiles, far ones wherever every vertex is well away from everything.
    const int tc = std::max(shape.tileCells, 2);
    tilesX_ = (nx_ - 2) / tc + 1;
    tilesZ_ = (nz_ - 2) / tc + 1;
    tiles_.reserve(static_cast<size_t>(tilesX_) * static_cast<size_t>(tilesZ_));
    for (int b = 0; b < tilesZ_; ++b) {
        for (int a = 0; a < tilesX_; ++a) {
            const int i0 = a * tc, i1 = std::min(i0 + tc, nx_ - 1);
            const int j0 = b * tc, j1 = std::min(j0 + tc, nz_ - 1);
            Tile t;
            float lo = 1e30f, hi = -1e30f, nearest = 1e30f;
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    lo = std::min(lo, height_[at(i, j)]);
                    hi = std::max(hi, height_[at(i, j)]);
                    nearest = std::min(nearest, clear_[at(i, j)]);
                }
            // The coarsest vertex step that fits the tile's edges (tiles on the border
            // may be narrower), and the finest a far tile needs.
            for (int step = 2; step <= kMaxStep; step *= 2) {
                if ((i1 - i0) % step || (j1 - j0) % step) break;
                t.maxStep = step;
            }
            const int farStep = std::max(shape.farStep, 1);
            t.far = farStep > 1 && nearest > shape.farFrom && farStep <= t.maxStep;
            t.minStep = t.far ? farStep : 1;
            const float skirt = skirtDrop(t.maxStep);
            t.lo = {x0_ + static_cast<float>(i0) * cell, lo - skirt,
                    z0_ + static_cast<float>(j0) * cell};
            t.hi = {x0_ + static_cast<float>(i1) * cell, hi, z0_ + static_cast<float>(j1) * cell};
            tiles_.push_back(t);
        }
    }
}

Vec3 TerrainField::splatOf(int i, int j) const {
    // Gravel along the lines, earth in patches, on slopes and round buildings, grass
    // elsewhere; the shares' sum sets a broad light and dark variation. Worked out
    // only for the vertices a tile draws.
    const size_t k = at(i, j);
    const float cell = shape_.cell;
    const float x = x0_ + static_cast<float>(i) * cell, z = z0_ + static_cast<float>(j) * cell;
    const float gravel = 1.f - smooth(cell * 0.35f, cell * 0.85f, nearLine_[k]);
    const float slope = 1.f - vertexNormal(i, j, 1).y;
    const float patch = valueNoise(x / 160.f + 157.f, z / 160.f - 97.f, 8u) * 0.7f +
                        valueNoise(x / 50.f, z / 50.f, 4u) * 0.3f;
    float earth = 0.7f * smooth(0.5f, 0.85f, patch);
    earth = std::max(earth, smooth(0.05f, 0.15f, slope));
    earth = std::max(earth, 0.25f * (1.f - smooth(0.f, cell, nearBox_[k])));
    earth *= 1.f - gravel;
    const float grass = std::max(0.f, 1.f - gravel - earth);
    const float light = 1.f + 0.12f * valueNoise(x / 70.f, z / 70.f, 5u);
    return Vec3{grass, earth, gravel} * light;
}

float TerrainField::gridHeight(int i, int j) const {
    return height_[at(std::clamp(i, 0, nx_ - 1), std::clamp(j, 0, nz_ - 1))];
}

Vec3 TerrainField::vertexNormal(int i, int j, int step) const {
    const float dx = gridHeight(i + step, j) - gridHeight(i - step, j);
    const float dz = gridHeight(i, j + step) - gridHeight(i, j - step);
    return glm::normalize(Vec3{-dx, 2.f * shape_.cell * static_cast<float>(step), -dz});
}

float TerrainField::heightAt(float x, float z) const {
    if (empty()) return plane_.centre.y;
    const float u = (x - x0_) / shape_.cell, v = (z - z0_) / shape_.cell;
    if (u < 0.f || v < 0.f || u > static_cast<float>(nx_ - 1) || v > static_cast<float>(nz_ - 1))
        return plane_.centre.y;
    const int i = std::min(static_cast<int>(u), nx_ - 2),
              j = std::min(static_cast<int>(v), nz_ - 2);
    const float fx = u - static_cast<float>(i), fz = v - static_cast<float>(j);
    const float a = height_[at(i, j)], b = height_[at(i, j + 1)];
    const float c = height_[at(i + 1, j + 1)], d = height_[at(i + 1, j)];
    // The split the triangles use: from (i, j) to (i + 1, j + 1).
    if (fz >= fx) return a + fx * (c - b) + fz * (b - a);
    return a + fx * (d - a) + fz * (c - d);
}

float TerrainField::clearanceAt(float x, float z) const {
    if (empty()) return std::numeric_limits<float>::infinity();
    const int i = std::clamp(static_cast<int>(std::lround((x - x0_) / shape_.cell)), 0, nx_ - 1);
    const int j = std::clamp(static_cast<int>(std::lround((z - z0_) / shape_.cell)), 0, nz_ - 1);
    return clear_[at(i, j)];
}

Vec3 TerrainField::splatAt(float x, float z) const {
    if (empty()) return {1.f, 0.f, 0.f};
    const int i = std::clamp(static_cast<int>(std::lround((x - x0_) / shape_.cell)), 0, nx_ - 1);
    const int j = std::clamp(static_cast<int>(std::lround((z - z0_) / shape_.cell)), 0, nz_ - 1);
    return splatOf(i, j);
}

int TerrainField::Tile::stepFor(int wanted) const {
    int step = minStep;
    while (step * 2 <= std::min(wanted, maxStep)) step *= 2;
    return step;
}

MeshData TerrainField::tileMesh(size_t index, int wanted) const {
    MeshData m;
    if (index >= tiles_.size()) return m;
    const int tc = std::max(shape_.tileCells, 2);
    const int a = static_cast<int>(index) % tilesX_, b = static_cast<int>(index) / tilesX_;
    const int i0 = a * tc, i1 = std::min(i0 + tc, nx_ - 1);
    const int j0 = b * tc, j1 = std::min(j0 + tc, nz_ - 1);
    const Tile& t = tiles_[index];
    const int step = t.stepFor(wanted);
    const int cols = (i1 - i0) / step + 1, rows = (j1 - j0) / step + 1;
    auto vertex = [&](int i, int j, float drop) {
        MeshVertex v;
        v.position = {x0_ + static_cast<float>(i) * shape_.cell, height_[at(i, j)] - drop,
                      z0_ + static_cast<float>(j) * shape_.cell};
        v.normal = vertexNormal(i, j, step);
        v.uv = {v.position.x, v.position.z};
        v.tint = splatOf(i, j);
        return v;
    };
    m.vertices.reserve(static_cast<size_t>(cols * rows + 2 * (cols + rows) * 2));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.vertices.push_back(vertex(i0 + c * step, j0 + r * step, 0.f));
    auto id = [cols](int c, int r) { return static_cast<uint32_t>(r * cols + c); };
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < cols; ++c) {
            const uint32_t p = id(c, r), q = id(c, r + 1), s = id(c + 1, r + 1), d = id(c + 1, r);
            m.indices.insert(m.indices.end(), {p, q, s, p, s, d});
        }
    }
    // Skirts: a strip hanging from each edge, so no sky shows through the seam where
    // the neighbour draws the edge with other vertices. They face out of the tile:
    // through a seam the eye sees the far tile's skirt from outside it, so the tile
    // can be drawn one-sided (the backs of hills are never shaded).
    const float drop = skirtDrop(step);
    auto skirt = [&](int count, bool flip, auto edgeIndex) {
        const auto base = static_cast<uint32_t>(m.vertices.size());
        for (int e = 0; e < count; ++e) {
            MeshVertex v = m.vertices[edgeIndex(e)];
            v.position.y -= drop;
            m.vertices.push_back(v);
        }
        for (int e = 0; e + 1 < count; ++e) {
            const uint32_t p = edgeIndex(e), q = edgeIndex(e + 1);
            const uint32_t ps = base + static_cast<uint32_t>(e), qs = ps + 1;
            if (flip) m.indices.insert(m.indices.end(), {p, qs, ps, p, q, qs});
            else m.indices.insert(m.indices.end(), {p, ps, qs, p, qs, q});
        }
    };
    skirt(cols, true, [&](int e) { return id(e, 0); });
    skirt(cols, false, [&](int e) { return id(e, rows - 1); });
    skirt(rows, false, [&](int e) { return id(0, e); });
    skirt(rows, true, [&](int e) { return id(cols - 1, e); });
    return m;
}

// --- the scene's level things ------------------------------------------------------------

namespace {

bool moves(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent()) {
        if (p->getComponent<Rigidbody>() || p->getComponent<RailCar>() ||
            p->getComponent<SplineFollower>())
            return true;
    }
    return false;
}

void mixIn(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

// The world box of a local box under a transform, as a footprint.
GroundFeatures::Box footprint(const glm::mat4& m, Vec3 lo, Vec3 hi) {
    GroundFeatures::Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 8; ++k) {
        const Vec3 c{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        const Vec3 w{m * glm::vec4(c, 1.f)};
        b.x0 = std::min(b.x0, w.x), b.x1 = std::max(b.x1, w.x);
        b.z0 = std::min(b.z0, w.z), b.z1 = std::max(b.z1, w.z);
    }
    return b;
}

void shapeBounds(std::string_view shape, Vec3& lo, Vec3& hi) {
    lo = Vec3{-0.5f}, hi = Vec3{0.5f};
    if (shape == "plane") lo = {-5.f, 0.f, -5.f}, hi = {5.f, 0.f, 5.f};
    else if (shape == "cylinder" || shape == "capsule") lo.y = -1.f, hi.y = 1.f;
    else if (shape == "quad") lo.z = hi.z = 0.f;
}

}  // namespace

bool isGroundPlane(const Renderer& r) {
    if (!r.mesh || r.mesh->shape != "plane") return false;
    const Material* m = r.drawnMaterial();
    if (!m) return false;
    const std::string_view name = m->name;
    if (name != "Ground" && name != "Ground (Instance)") return false;
    // Level and square to the world's axes: the field is laid out along x and z.
    const Quat q = r.object().rotation();
    return glm::dot(q * kUp, kUp) > 0.999f && std::abs(glm::dot(q * kForward, kForward)) > 0.999f;
}

GroundFeatures collectGroundFeatures(const World& world, const SceneObject& ground,
                                     const LocalBounds& bounds) {
    GroundFeatures f;
    collectGroundFeatures(world, ground, bounds, f);
    return f;
}

void collectGroundFeatures(const World& world, const SceneObject& ground, const LocalBounds& bounds,
                           GroundFeatures& f) {
    // Kept lists: a world whose structure changes every frame (things switched on and
    // off) is looked over again without a new list each time.
    static ObjectsOfType<Renderer> renderers;
    static ObjectsOfType<Collider> colliders;
    static ObjectsOfType<TrackPiece> pieces;
    static ObjectsOfType<Spline> splines;
    f.boxes.clear();
    f.linePoints.clear();
    f.pathPoints.clear();
    f.ids.clear();
    uint64_t h = 0x5eed;
    const Vec3 gs = ground.lossyScale();
    const float groundArea = 100.f * std::abs(gs.x * gs.z);
    auto addBox = [&](const GroundFeatures::Box& b, uint64_t id) {
        // Something as large as the ground itself is another ground, not a thing on it.
        if ((b.x1 - b.x0) * (b.z1 - b.z0) > 0.5f * groundArea) return;
        f.boxes.push_back(b);
        f.ids.push_back(id);
        mixIn(h, id);
    };
    for (Renderer* r : renderers.of(world)) {
        const SceneObject& o = r->object();
        if (!r->isLive() || &o == &ground || moves(o)) continue;
        const std::string_view shape = r->mesh ? std::string_view(r->mesh->shape) : "box";
        if (shape == "track" || isGroundPlane(*r)) continue;
        Vec3 lo, hi;
        if (!bounds || !bounds(*r, lo, hi)) shapeBounds(r->fallbackShape(), lo, hi);
        addBox(footprint(o.localToWorld(), lo, hi), o.id() * 4 + 1);
    }
    for (Collider* c : colliders.of(world)) {
        const SceneObject& o = c->object();
        if (!c->isLive() || c->isTrigger || dynamic_cast<RailCollider*>(c) || moves(o)) continue;
        Vec3 half{0.5f};
        if (auto* b = dynamic_cast<BoxCollider*>(c)) half = glm::abs(b->size) * 0.5f;
        else if (auto* s = dynamic_cast<SphereCollider*>(c)) half = Vec3{std::abs(s->radius)};
        else if (auto* k = dynamic_cast<CapsuleCollider*>(c))
            half = {std::abs(k->radius), std::abs(k->height) * 0.5f, std::abs(k->radius)};
        addBox(footprint(o.localToWorld(), c->center - half, c->center + half), o.id() * 4 + 2);
    }
    for (TrackPiece* t : pieces.of(world)) {
        if (!t->isLive()) continue;
        const auto& samples = t->samples();
        // Samples every half metre: every fourth is close enough.
        for (size_t k = 0; k < samples.size(); k += 4)
            f.linePoints.push_back({samples[k].point.x, samples[k].point.z});
        if (!samples.empty())
            f.linePoints.push_back({samples.back().point.x, samples.back().point.z});
        f.ids.push_back(t->object().id() * 4 + 3);
        mixIn(h, t->object().id() * 4 + 3);
    }
    // A spline is a track when a track renderer draws it: on its object or a child.
    auto drawnAsTrack = [](const SceneObject& o) {
        auto isTrack = [](const SceneObject& x) {
            const Renderer* r = x.getComponent<Renderer>();
            return r && r->mesh && r->mesh->shape == "track";
        };
        if (isTrack(o)) return true;
        for (const SceneObject* c : o.children())
            if (isTrack(*c) && !c->getComponent<Spline>()) return true;
        return false;
    };
    for (Spline* s : splines.of(world)) {
        if (!s->isLive() || moves(s->object())) continue;
        std::vector<Vec2>& out = drawnAsTrack(s->object()) ? f.linePoints : f.pathPoints;
        const float len = s->length();
        const int n = std::clamp(static_cast<int>(len / 2.f), 1, 20000);
        for (int k = 0; k <= n; ++k) {
            const Vec3 p =
                s->sampleAtDistance(len * static_cast<float>(k) / static_cast<float>(n)).position;
            out.push_back({p.x, p.z});
        }
        f.ids.push_back(s->object().id() * 4);
        mixIn(h, s->object().id() * 4);
    }
    std::sort(f.ids.begin(), f.ids.end());
    mixIn(h, f.boxes.size());
    mixIn(h, f.linePoints.size());
    mixIn(h, f.pathPoints.size());
    f.identity = h;
}

bool coversFeatures(const std::vector<uint64_t>& builtIds, const GroundFeatures& now) {
    return std::includes(builtIds.begin(), builtIds.end(), now.ids.begin(), now.ids.end());
}

// --- drawing ------------------------------------------------------------------------------

namespace {

struct GroundState {
    const World* world = nullptr;
    uint64_t generation = 0;
    uint64_t identity = 0;
    uint64_t planeIdentity = 0;
    std::vector<uint64_t> builtIds;  // the things the field was built for, in order
    std::string prefix;
    std::vector<std::string> keys;
    GroundFeatures features;  // kept: its lists' room is used again
    TerrainField field;
};

int slotOf(int step) {
    int slot = 0;
    for (int s = step; s > 1; s /= 2) ++slot;
    return slot;
}

uint64_t planeIdentity(const GroundPlane& p, int quality) {
    uint64_t h = static_cast<uint64_t>(quality);
    for (float v : {p.centre.x, p.centre.y, p.centre.z, p.half.x, p.half.y})
        mixIn(h, std::hash<float>{}(v));
    return h;
}

}  // namespace

void submitGround(const World& world, const Renderer& r, GlScene& gl) {
    DrawItem flat;
    flat.model = r.object().localToWorld();
    flat.mesh = &gl.shape("plane");
    if (const Material* m = r.drawnMaterial()) {
        flat.color = m->color;
        flat.texture = gl.texture(m->texture);
        flat.uvScale = m->mainTextureScale;
        flat.uvOffset = m->mainTextureOffset;
    }
    static std::unordered_map<uint64_t, GroundState> grounds;
    const SceneObject& o = r.object();
    if (grounds.size() > 8 && !grounds.count(o.id())) {
        for (auto& [id, s] : grounds) gl.forgetCached(s.prefix);
        grounds.clear();
    }
    GroundState& s = grounds[o.id()];
    const Vec3 scale = o.lossyScale();
    const GroundPlane plane{o.position(), {5.f * std::abs(scale.x), 5.f * std::abs(scale.z)}};
    if (s.world != &world || s.generation != world.structureGeneration() || s.keys.empty()) {
        // Model renderers are as large as their model; the rest are their shape.
        auto bounds = [&gl](const Renderer& rr, Vec3& lo, Vec3& hi) {
            if (!rr.mesh || rr.mesh->shape.rfind("model:", 0) != 0) return false;
            const GpuMesh& m = gl.shape(rr.mesh->shape);
            const float up = std::max(m.center.y - m.bottom, 0.f);
            lo = {m.center.x - m.footprint, m.bottom, m.center.z - m.footprint};
            hi = {m.center.x + m.footprint, m.center.y + up, m.center.z + m.footprint};
            return true;
        };
        collectGroundFeatures(world, o, bounds, s.features);
        const GroundFeatures& features = s.features;
        uint64_t identity = features.identity;
        const uint64_t planeId = planeIdentity(plane, gl.quality());
        mixIn(identity, planeId);
        const bool fits =
            s.world == &world && planeId == s.planeIdentity && coversFeatures(s.builtIds, features);
        if (!fits || s.keys.empty()) {
            gl.forgetCached(s.prefix);
            const auto start = std::chrono::steady_clock::now();
            s.field.build(plane, features, TerrainShape::forQuality(gl.quality()));
            const auto& tiles = s.field.tiles();
            const auto far = std::count_if(tiles.begin(), tiles.end(),
                                           [](const TerrainField::Tile& t) { return t.far; });
            logDebug(
                "desktop: land for '{}': {} tiles ({} far), {} footprints, {} line points, "
                "{:.1f} ms",
                o.name(), tiles.size(), far, features.boxes.size(),
                features.linePoints.size() + features.pathPoints.size(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            s.identity = identity;
            s.planeIdentity = planeId;
            s.builtIds = features.ids;
            s.prefix = "terrain:" + std::to_string(o.id()) + ":" + std::to_string(identity) + ":";
            s.keys.clear();
            // One key for each tile and step.
            for (size_t k = 0; k < s.field.tiles().size(); ++k)
                for (int step = 1; step <= kMaxStep; step *= 2)
                    s.keys.push_back(s.prefix + std::to_string(k) + "/" + std::to_string(step));
            // Every tile with every step it may be drawn with, made now: as the eye
            // moves, a frame only picks among kept meshes and builds none.
            for (size_t k = 0; meshesUpFront(gl.quality()) && k < tiles.size(); ++k) {
                for (int step = tiles[k].minStep; step <= tiles[k].maxStep; step *= 2) {
                    const TerrainField& field = s.field;
                    gl.cached(s.keys[k * 4 + static_cast<size_t>(slotOf(step))],
                              [&field, k, step] { return field.tileMesh(k, step); });
                }
            }
        }
        s.world = &world;
        s.generation = world.structureGeneration();
    }
    if (s.field.empty()) {
        gl.submit(flat);
        return;
    }
    DrawItem item = flat;
    item.model = glm::mat4(1.f);
    item.terrain = true;
    item.castsBlob = false;
    item.texture = gl.texture("terrain");
    item.uvScale = Vec2{1.f / 3.f};  // one repeat of the detail every three metres
    const auto& tiles = s.field.tiles();
    for (size_t k = 0; k < tiles.size(); ++k) {
        const Vec3 centre = (tiles[k].lo + tiles[k].hi) * 0.5f;
        const float radius = glm::length(tiles[k].hi - tiles[k].lo) * 0.5f;
        if (!gl.inView(centre, radius)) continue;
        const TerrainField& field = s.field;
        // Fewer vertices with the distance from the eye: a triangle a few pixels
        // wide costs a software renderer as much to set up as a large one.
        const Vec3 eye = gl.eye();
        const float dx = std::max({tiles[k].lo.x - eye.x, eye.x - tiles[k].hi.x, 0.f});
        const float dz = std::max({tiles[k].lo.z - eye.z, eye.z - tiles[k].hi.z, 0.f});
        const float away = std::sqrt(dx * dx + dz * dz);
        const int wanted = away < 160.f ? 1 : away < 360.f ? 2 : away < 700.f ? 4 : 8;
        const int step = tiles[k].stepFor(wanted);
        // One reference captured: the builder fits std::function's own room, so a
        // tile already built costs no allocation.
        const struct {
            const TerrainField& field;
            size_t k;
            int step;
        } tile{field, k, step};
        item.mesh = &gl.cached(s.keys[k * 4 + static_cast<size_t>(slotOf(step))],
                               [&tile] { return tile.field.tileMesh(tile.k, tile.step); });
        gl.submit(item);
    }
}

}  // namespace ih::desktop
