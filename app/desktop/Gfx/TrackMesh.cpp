#include "app/desktop/Gfx/TrackMesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace ih::desktop {
namespace {

// Colours are absolute: the track is drawn in white with these as vertex tints.
constexpr Vec3 kHead{0.78f, 0.78f, 0.8f};  // the polished running surface
constexpr Vec3 kSteel{0.58f, 0.57f, 0.58f};
constexpr Vec3 kRust{0.45f, 0.33f, 0.25f};  // rail web and foot
constexpr Vec3 kWood{0.36f, 0.26f, 0.18f};
constexpr Vec3 kCast{0.3f, 0.3f, 0.32f};   // frog, check rails, chairs
constexpr Vec3 kMotor{0.2f, 0.3f, 0.24f};  // the point motor's housing
// Gravel under the generated rock texture (mean brightness about 0.47).
constexpr Vec3 kGravel{1.02f, 0.97f, 0.9f};

struct Frame {
    Vec3 at, dir, side, up;
    float dist;  // along the whole line
};

Frame frameAt(Vec3 at, Vec3 dir, float dist) {
    Vec3 side = glm::cross(kUp, dir);
    float l = glm::length(side);
    side = l > 1e-5f ? side / l : kRight;
    return {at, dir, side, glm::cross(dir, side), dist};
}

std::vector<Vec3> defaultLine(std::span<const Vec3> line) {
    if (line.size() >= 2) return {line.begin(), line.end()};
    return {Vec3{0.f}, Vec3{0.f, 0.f, 10.f}};
}

// One frame per distinct point, with the given tangents or ones from the neighbours.
std::vector<Frame> framesOf(std::span<const Vec3> pts, std::span<const Vec3> tangents, float from) {
    std::vector<Frame> out;
    float dist = from;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) {
            float step = glm::length(pts[i] - pts[i - 1]);
            if (step < 1e-5f) continue;
            dist += step;
        }
        Vec3 t{0.f};
        if (tangents.size() == pts.size()) t = tangents[i];
        if (glm::length(t) < 1e-5f) {
            Vec3 a = pts[i > 0 ? i - 1 : i], b = pts[std::min(i + 1, pts.size() - 1)];
            t = b - a;
        }
        if (glm::length(t) < 1e-5f) t = kForward;
        out.push_back(frameAt(pts[i], glm::normalize(t), dist));
    }
    if (out.size() == 1) out.push_back(frameAt(out[0].at + out[0].dir, out[0].dir, dist + 1.f));
    return out;
}

// The frames a smooth surface needs: the ends, and wherever the line has turned a degree
// or run 12 m since the last kept frame (a straight chunk keeps a handful; on a 200 m
// radius the chords stray under a centimetre).
std::vector<Frame> coarse(const std::vector<Frame>& f) {
    std::vector<Frame> out;
    const float turn = std::cos(glm::radians(1.f));
    for (size_t i = 0; i < f.size(); ++i) {
        bool keep = i == 0 || i + 1 == f.size();
        if (!keep) {
            const Frame& k = out.back();
            keep = glm::dot(f[i + 1].dir, k.dir) < turn || f[i + 1].dist - k.dist > 12.f;
        }
        if (keep) out.push_back(f[i]);
    }
    return out;
}

Frame lerp(const Frame& a, const Frame& b, float d) {
    float t = (d - a.dist) / std::max(b.dist - a.dist, 1e-6f);
    Vec3 dir = glm::normalize(glm::mix(a.dir, b.dir, t));
    return frameAt(glm::mix(a.at, b.at, t), dir, d);
}

// The frames from distance `d` on (the first one cut in where `d` falls).
std::vector<Frame> clipFrom(const std::vector<Frame>& f, float d) {
    if (f.empty() || d <= f.front().dist) return f;
    std::vector<Frame> out;
    for (size_t i = 1; i < f.size(); ++i) {
        if (f[i].dist <= d) continue;
        if (out.empty()) out.push_back(lerp(f[i - 1], f[i], d));
        out.push_back(f[i]);
    }
    return out;
}

// The frames up to distance `d` (the last one cut in where `d` falls).
std::vector<Frame> clipTo(const std::vector<Frame>& f, float d) {
    if (f.empty() || d >= f.back().dist) return f;
    std::vector<Frame> out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i].dist < d) {
            out.push_back(f[i]);
            continue;
        }
        if (i > 0) out.push_back(lerp(f[i - 1], f[i], d));
        break;
    }
    return out;
}

// Indices of a quad, turned so that its face looks along the vertices' normal.
void quadIndices(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const Vec3 pa = m.vertices[a].position;
    Vec3 n = glm::cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
    if (glm::length(n) < 1e-12f)
        n = glm::cross(m.vertices[c].position - pa, m.vertices[d].position - pa);
    if (glm::dot(n, m.vertices[a].normal) >= 0.f)
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    else m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
}

void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec3 tint) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0.f, 0.f}, tint});
    m.vertices.push_back({b, n, {1.f, 0.f}, tint});
    m.vertices.push_back({c, n, {1.f, 1.f}, tint});
    m.vertices.push_back({d, n, {0.f, 1.f}, tint});
    quadIndices(m, base, base + 1, base + 2, base + 3);
}

// A box centred on `c` with half extents `h` along the axes x (side), y (up), z (dir);
// `faces` leaves out the bottom, and the ends along x when `ends` is false.
void addBox(MeshData& m, Vec3 c, Vec3 x, Vec3 y, Vec3 z, Vec3 h, Vec3 tint, bool ends = true) {
    Vec3 X = x * h.x, Y = y * h.y, Z = z * h.z;
    addQuad(m, c + Y - X - Z, c + Y + X - Z, c + Y + X + Z, c + Y - X + Z, y, tint);
    addQuad(m, c - Z - X - Y, c - Z + X - Y, c - Z + X + Y, c - Z - X + Y, -z, tint);
    addQuad(m, c + Z - X - Y, c + Z + X - Y, c + Z + X + Y, c + Z - X + Y, z, tint);
    if (!ends) return;
    addQuad(m, c - X - Z - Y, c - X + Z - Y, c - X + Z + Y, c - X - Z + Y, -x, tint);
    addQuad(m, c + X - Z - Y, c + X + Z - Y, c + X + Z + Y, c + X - Z + Y, x, tint);
}

uint32_t hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u + (a << 6) + (a >> 2));
    h ^= h >> 15, h *= 0x2c1b3c6du, h ^= h >> 12;
    return h;
}

float jitter(uint32_t a, uint32_t b) {  // 0..1
    return static_cast<float>(hash(a, b) & 0xffffu) / 65535.f;
}

// A cross-section swept along the frames. `profile` runs from the left over the top to
// the right (x across, y up), so each edge faces (-dy, dx). `tint(edge, frame)` colours
// the edge's vertices at a frame.
template <class Tint>
void sweep(MeshData& m, const std::vector<Frame>& frames, std::span<const Vec2> profile,
           float across, float lift, Tint tint) {
    if (frames.size() < 2) return;
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        Vec2 p = profile[k], q = profile[k + 1];
        Vec2 e = q - p;
        Vec2 n2 = glm::normalize(Vec2{-e.y, e.x});
        auto base = static_cast<uint32_t>(m.vertices.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            Vec3 n = glm::normalize(f.side * n2.x + f.up * n2.y);
            Vec3 t = tint(k, i);
            for (Vec2 v : {p, q}) {
                Vec3 at = f.at + f.side * (across + v.x) + f.up * (v.y + lift);
                m.vertices.push_back({at, n, {across + v.x, f.dist}, t});
            }
        }
        for (uint32_t i = 0; i + 1 < frames.size(); ++i) {
            uint32_t a = base + 2 * i;
            quadIndices(m, a, a + 1, a + 3, a + 2);
        }
    }
}

constexpr float kHeadHalf = 0.037f;
constexpr Vec2 kRailProfile[] = {
    {-0.075f, 0.2f},        {-0.02f, 0.228f},      {-0.02f, 0.3f},      {-kHeadHalf, 0.312f},
    {-kHeadHalf, kRailTop}, {kHeadHalf, kRailTop}, {kHeadHalf, 0.312f}, {0.02f, 0.3f},
    {0.02f, 0.228f},        {0.075f, 0.2f}};
constexpr Vec2 kRailStrip[] = {{-kHeadHalf, kRailTop}, {kHeadHalf, kRailTop}};

// Where a rail's middle lies off the centre line: the gauge is measured between the
// inner faces of the two heads.
float railAxis(float gauge) { return 0.5f * gauge + kHeadHalf; }
// A blade: a rail planed thin, its head a little lower than the stock rail's.
constexpr Vec2 kBladeProfile[] = {
    {-0.05f, 0.2f}, {-0.02f, 0.335f}, {0.02f, 0.345f}, {0.03f, 0.345f}, {0.05f, 0.2f}};
constexpr Vec2 kCheckProfile[] = {{-0.03f, 0.2f}, {-0.03f, 0.34f}, {0.03f, 0.34f}, {0.03f, 0.2f}};

Vec3 railTint(size_t edge, bool far) {
    if (far) return kSteel;
    if (edge == 4) return kHead;
    if (edge == 3 || edge == 5) return kSteel;
    return kRust;
}

void addRail(MeshData& m, const std::vector<Frame>& frames, float across, float lift, bool far) {
    if (far) sweep(m, frames, kRailStrip, across, lift, [](size_t, size_t) { return kSteel; });
    else
        sweep(m, frames, kRailProfile, across, lift,
              [](size_t k, size_t) { return railTint(k, false); });
}

}  // namespace

MeshData buildTrack(std::span<const Vec3> centreLine, const TrackLook& look,
                    std::span<const Vec3> tangents) {
    std::vector<Vec3> line = defaultLine(centreLine);
    if (line.size() != centreLine.size()) tangents = {};
    const std::vector<Frame> all = framesOf(line, tangents, look.from);
    MeshData m;
    // The rails run between the gaps left for points.
    const std::vector<Frame> kept = coarse(all);
    std::vector<Vec2> runs{{kept.front().dist, kept.back().dist}};
    for (int g = 0; g < look.gapCount; ++g) {
        const Vec2 gap = look.railGaps[static_cast<size_t>(g)];
        std::vector<Vec2> left;
        for (Vec2 r : runs) {
            if (gap.y <= r.x || gap.x >= r.y) {
                left.push_back(r);
                continue;
            }
            if (gap.x > r.x) left.push_back({r.x, gap.x});
            if (gap.y < r.y) left.push_back({gap.y, r.y});
        }
        runs = std::move(left);
    }
    const float half = railAxis(look.gauge);
    for (Vec2 r : runs) {
        const std::vector<Frame> rails = clipTo(clipFrom(kept, r.x), r.y);
        for (float s : {-half, half}) addRail(m, rails, s, -look.drop * 0.5f, look.far);
    }
    if (look.far || all.size() < 2) return m;
    // Sleepers at the middles of whole spacings along the whole line.
    const float spacing = std::max(look.sleeperSpacing, 0.2f);
    const float first = all.front().dist, last = all.back().dist;
    size_t seg = 0;
    for (auto k = static_cast<int64_t>(std::ceil(first / spacing - 0.5f));; ++k) {
        float d = (static_cast<float>(k) + 0.5f) * spacing;
        if (d >= last) break;
        if (d < first) continue;
        while (seg + 2 < all.size() && all[seg + 1].dist <= d) ++seg;
        Frame f = lerp(all[seg], all[seg + 1], d);
        auto kk = static_cast<uint32_t>(k);
        Vec3 tint = kWood * (0.85f + 0.3f * jitter(kk, 7u));
        Vec3 c = f.at + f.up * (kSleeperTop - 0.06f - look.drop);
        addBox(m, c, f.side, f.up, f.dir, {0.5f * look.gauge + 0.55f, 0.06f, 0.12f}, tint, false);
    }
    return m;
}

MeshData buildBallast(std::span<const Vec3> centreLine, const TrackLook& look,
                      std::span<const Vec3> tangents) {
    std::vector<Vec3> line = defaultLine(centreLine);
    if (line.size() != centreLine.size()) tangents = {};
    const std::vector<Frame> frames = coarse(framesOf(line, tangents, look.from));
    const float top = kBallastTop - look.drop, band = 0.5f * look.gauge + 0.55f;
    const float w = kBallastHalfTop, foot = w + 1.3f, low = -0.45f - look.drop;
    const Vec2 profile[] = {{-foot, low}, {-w, top}, {-band, top},
                            {band, top},  {w, top},  {foot, low}};
    MeshData m;
    const size_t lastFrame = frames.size() - 1;
    sweep(m, frames, profile, 0.f, 0.f, [&](size_t edge, size_t i) {
        // The chunk's end sections stay plain so neighbouring chunks meet in one colour.
        float v = 1.f;
        if (i != 0 && i != lastFrame) {
            auto d = static_cast<uint32_t>(std::lround(frames[i].dist * 3.f));
            v = 0.88f + 0.22f * jitter(d, static_cast<uint32_t>(edge));
        }
        Vec3 c = kGravel * v;
        if (edge == 0 || edge == 4) c *= 0.92f;  // the shoulders: looser, a shade darker
        // Far away the sleepers are painted into the crown between their ends.
        if (look.far && edge == 2) c = glm::mix(c, kWood * 2.1f, 0.55f);
        return c;
    });
    return m;
}

PointsMesh buildPoints(std::span<const std::vector<Vec3>> routes, float gauge) {
    PointsMesh out;
    const size_t n = routes.size();
    if (n < 2) return out;
    std::vector<std::vector<Frame>> frames;
    for (const std::vector<Vec3>& r : routes) frames.push_back(framesOf(defaultLine(r), {}, 0.f));
    const Frame toe = frames[0].front();
    // Order the routes from left to right by where they are at their far ends.
    std::vector<float> lateral(n);
    for (size_t i = 0; i < n; ++i) lateral[i] = glm::dot(frames[i].back().at - toe.at, toe.side);
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return lateral[a] < lateral[b]; });
    const float half = railAxis(gauge);
    auto upTo = [](const std::vector<Frame>& f, float d) {
        std::vector<Frame> out;
        for (size_t i = 0; i < f.size(); ++i) {
            if (f[i].dist >= d) {
                out.push_back(i > 0 ? lerp(f[i - 1], f[i], d) : f[i]);
                break;
            }
            out.push_back(f[i]);
        }
        return out;
    };
    // Stock rails: the outer rails of the leftmost and rightmost routes.
    addRail(out.fixed, upTo(frames[order.front()], kBladeLength), -half, 0.f, false);
    addRail(out.fixed, upTo(frames[order.back()], kBladeLength), half, 0.f, false);
    // Blades: every other rail, planed against the stock rail's inner face when closed.
    const float inset = 2.f * kHeadHalf - 0.005f;
    for (size_t rank = 0; rank < n; ++rank) {
        const size_t r = order[rank];
        const std::vector<Frame> blade = upTo(frames[r], kBladeLength);
        for (int sideSign : {-1, 1}) {
            if ((sideSign < 0 && rank == 0) || (sideSign > 0 && rank + 1 == n)) continue;
            const float across = static_cast<float>(sideSign) * (half - inset);
            PointsBlade b;
            b.route = r;
            sweep(b.mesh, blade, kBladeProfile, across, 0.f,
                  [](size_t k, size_t) { return k == 2 ? kHead : kSteel; });
            const Frame& heel = blade.back();
            const Frame& tip = blade.front();
            b.heel = heel.at + heel.side * across;
            b.toe = tip.at + tip.side * across;
            // Open, the toe stands off the stock rail towards the route's middle.
            b.toeShift = -tip.side * (static_cast<float>(sideSign) * kBladeThrow);
            b.up = tip.up;
            out.blades.push_back(std::move(b));
        }
    }
    // A frog where each pair of neighbouring routes' inner rails cross, check rails
    // opposite it on the outer rails.
    for (size_t rank = 0; rank + 1 < n; ++rank) {
        const std::vector<Frame>& a = frames[order[rank]];
        const std::vector<Frame>& b = frames[order[rank + 1]];
        size_t j = 0;
        for (const Frame& fa : a) {
            if (fa.dist < kBladeLength) continue;
            while (j + 1 < b.size() && b[j + 1].dist <= fa.dist) ++j;
            if (j + 1 >= b.size()) break;
            Frame fb = lerp(b[j], b[j + 1], fa.dist);
            Vec3 ra = fa.at + fa.side * half, lb = fb.at - fb.side * half;
            if (glm::dot(lb - ra, toe.side) < 0.f) continue;
            // The nose, and the vee behind it that opens between the two rails.
            Vec3 nose = 0.5f * (ra + lb), dir = glm::normalize(fa.dir + fb.dir);
            Vec3 side = glm::normalize(glm::cross(kUp, dir)), up = glm::cross(dir, side);
            Vec3 tail = nose + dir * 2.5f;
            float spread = glm::max(glm::length(glm::cross(fb.dir, fa.dir)), 0.02f) * 2.5f;
            Vec3 tl = tail - side * (0.5f * spread), tr = tail + side * (0.5f * spread);
            Vec3 h = up * (kRailTop - 0.005f), lowH = up * 0.2f;
            addQuad(out.fixed, nose + h, tr + h, tl + h, tl + h, up, kHead);
            addQuad(out.fixed, nose + lowH, tr + lowH, tr + h, nose + h,
                    glm::normalize(glm::cross(up, tr - nose)), kCast);
            addQuad(out.fixed, tl + lowH, nose + lowH, nose + h, tl + h,
                    glm::normalize(glm::cross(nose - tl, up)), kCast);
            // A cast base plate under the crossing.
            addBox(out.fixed, nose + dir * 0.5f + up * 0.205f, side, up, dir,
                   {0.3f + 0.5f * spread, 0.01f, 2.f}, kCast);
            // Check rails guide the far wheel past the gap at the nose.
            for (auto [f, s] : {std::pair{fa, -1.f}, std::pair{fb, 1.f}}) {
                Frame c0 = f, c1 = frameAt(f.at + f.dir * 4.f, f.dir, f.dist + 4.f);
                c0.at -= f.dir * 1.f;
                sweep(out.fixed, std::vector<Frame>{c0, c1}, kCheckProfile, s * (half - 0.1f), 0.f,
                      [](size_t, size_t) { return kCast; });
            }
            break;
        }
    }
    // The point motor beside the right stock rail, its drive rod across to the blades.
    const Frame m0 = frames[order.back()].front();
    Vec3 box = m0.at + m0.dir * 0.8f + m0.side * (half + 0.95f) + m0.up * 0.26f;
    addBox(out.fixed, box, m0.side, m0.up, m0.dir, {0.22f, 0.16f, 0.36f}, kMotor);
    addBox(out.fixed, m0.at + m0.dir * 0.8f + m0.side * 0.45f + m0.up * 0.23f, m0.side, m0.up,
           m0.dir, {half + 0.35f, 0.015f, 0.025f}, kCast);
    return out;
}

glm::mat4 bladePose(const PointsBlade& b, float open) {
    open = std::clamp(open, 0.f, 1.f);
    Vec3 arm = b.toe - b.heel;
    Vec3 turn = glm::cross(b.up, arm);
    float len2 = glm::dot(turn, turn);
    if (len2 < 1e-8f || open == 0.f) return glm::mat4(1.f);
    float angle = open * glm::dot(b.toeShift, turn) / len2;
    glm::mat4 t = glm::translate(glm::mat4(1.f), b.heel);
    t = glm::rotate(t, angle, b.up);
    return glm::translate(t, -b.heel);
}

}  // namespace ih::desktop
