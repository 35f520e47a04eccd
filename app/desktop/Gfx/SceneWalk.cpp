#include "app/desktop/Gfx/SceneWalk.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/Gfx/Terrain.h"
#include "app/desktop/Gfx/TrackMesh.h"
#include "engine/physics/TrackPiece.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineConnection.h"

namespace ih::desktop {
namespace {

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

glm::mat4 viewMatrix(Vec3 eye, Quat rotation) {
    // The engine's axes are left-handed; GL looks down -z, so forward maps to -z
    // and the matrix mirrors (GlScene flips the front-face winding to match).
    Vec3 f = rotation * kForward, u = rotation * kUp, r = rotation * kRight;
    glm::mat4 v(1.f);
    v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z;
    v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z;
    v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z;
    v[3][0] = -glm::dot(r, eye);
    v[3][1] = -glm::dot(u, eye);
    v[3][2] = glm::dot(f, eye);
    return v;
}

// The centre line a track renderer follows: the object's TrackPiece (what the trains run
// on), else a Spline on the object or its parent.
struct Line {
    const TrackPiece* piece = nullptr;
    const Spline* spline = nullptr;
    explicit operator bool() const { return piece || spline; }
    float length() const { return piece ? piece->length() : spline->length(); }
    Vec3 point(float d) const {
        return piece ? piece->pointAt(d) : spline->sampleAtDistance(d).position;
    }
    Vec3 direction(float d) const {
        return piece ? piece->tangentAt(d) : spline->sampleAtDistance(d).direction;
    }
};

Line trackLineOf(const SceneObject& o) {
    if (auto* p = o.getComponent<TrackPiece>()) return {p, nullptr};
    if (auto* s = o.getComponent<Spline>()) return {nullptr, s};
    if (o.parent()) return {nullptr, o.parent()->getComponent<Spline>()};
    return {};
}

// What a track piece's meshes depend on: its points, shape and placement, and `salt`
// (how it is drawn at a junction).
size_t trackHash(const SceneObject& o, const Line& line, size_t salt = 0) {
    size_t h = std::hash<uint64_t>{}(o.id()) ^ (salt * 0x9e3779b97f4a7c15ull);
    auto mixIn = [&h](float v) {
        h ^= std::hash<float>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    const Array<Vec3>& points = line.piece ? line.piece->points : line.spline->points;
    for (const Vec3& p : points) mixIn(p.x), mixIn(p.y), mixIn(p.z);
    if (line.piece) {
        mixIn(line.piece->smooth ? 3.f : 4.f);
    } else {
        mixIn(line.spline->closed ? 1.f : 0.f);
        mixIn(static_cast<float>(line.spline->shape));
    }
    const SceneObject& owner = line.piece ? line.piece->object() : line.spline->object();
    for (Vec3 v : {o.position(), o.lossyScale(), owner.position(), owner.lossyScale()})
        mixIn(v.x), mixIn(v.y), mixIn(v.z);
    for (float v : {o.rotation().x, o.rotation().y, o.rotation().z, o.rotation().w}) mixIn(v);
    return h;
}

// Track pieces are cut into chunks of about 60 m, each its own meshes (ballast, and rails
// with sleepers), so the view culls and fogs them like any other object. Chunks whose
// nearest end is beyond kFarTrack take the far meshes.
constexpr float kChunk = 60.f;
constexpr float kFarTrack = 120.f;
constexpr const char* kBallastTexture = "rock";

// The mesh keys of one track piece's chunks, "track:<hash>:<chunk><kind>", made when the
// piece first shows or changes, so a steady frame builds no string for them; with each
// chunk's middle in world space for the choice of detail.
struct TrackKeys {
    size_t hash = 0;
    std::vector<std::string> keys;  // per chunk: near rails, far rails, near bed, far bed
    std::vector<Vec3> middles;
    bool built = false;  // every chunk's meshes made
};

TrackKeys& trackKeys(const SceneObject& o, const Line& s, int count, size_t salt) {
    static std::unordered_map<uint64_t, TrackKeys> known;
    // Ids are never reused; pieces of earlier scenes are let go now and then.
    if (known.size() > 4096) known.clear();
    TrackKeys& k = known[o.id() * 4 + (salt & 3)];
    const size_t h = trackHash(o, s, salt);
    if (k.hash != h || k.middles.size() != static_cast<size_t>(count)) {
        k.hash = h;
        k.built = false;
        k.keys.clear();
        k.middles.clear();
        const std::string base = "track:" + std::to_string(h) + ":";
        const float len = s.length();
        for (int c = 0; c < count; ++c) {
            for (const char* kind : {"r", "rf", "b", "bf"})
                k.keys.push_back(base + std::to_string(c) + kind);
            float mid = len * (static_cast<float>(c) + 0.5f) / static_cast<float>(count);
            k.middles.push_back(s.point(mid));
        }
    }
    return k;
}

struct TrackLine {
    std::vector<Vec3> points, tangents;
};

TrackLine trackLine(const SceneObject& o, const Line& s, float from, float to) {
    int n = std::max(1, static_cast<int>((to - from) / 1.5f));
    TrackLine line;
    line.points.reserve(static_cast<size_t>(n) + 1);
    line.tangents.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        float d = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
        line.points.push_back(o.inverseTransformPoint(s.point(d)));
        line.tangents.push_back(o.inverseTransformDirection(s.direction(d)));
    }
    return line;
}

// Submits a track piece's chunks: the bed under the generated gravel, then rails and
// sleepers, both in their own vertex colours.
void submitTrack(GlScene& gl, const SceneObject& o, const Line& s, const Material* material,
                 Vec3 eye, TrackLook look, size_t salt) {
    const float len = s.length();
    const int chunks = std::clamp(static_cast<int>(std::ceil(len / kChunk)), 1, 2000);
    TrackKeys& keys = trackKeys(o, s, chunks, salt);
    const float chunkLen = len / static_cast<float>(chunks);
    // One reference captured: the builders fit std::function's own room.
    struct Piece {
        const SceneObject& o;
        const Line& s;
        TrackLook look;
        float to;
    };
    auto piece = [&](int c, bool far) {
        Piece at{o, s, look, chunkLen * static_cast<float>(c + 1)};
        at.look.from = chunkLen * static_cast<float>(c);
        at.look.far = far;
        return at;
    };
    auto bedOf = [&](size_t ci, const Piece& at) -> const GpuMesh& {
        return gl.cached(keys.keys[ci * 4 + (at.look.far ? 3 : 2)], [&at] {
            TrackLine l = trackLine(at.o, at.s, at.look.from, at.to);
            return buildBallast(l.points, at.look, l.tangents);
        });
    };
    auto railsOf = [&](size_t ci, const Piece& at) -> const GpuMesh& {
        return gl.cached(keys.keys[ci * 4 + (at.look.far ? 1 : 0)], [&at] {
            TrackLine l = trackLine(at.o, at.s, at.look.from, at.to);
            return buildTrack(l.points, at.look, l.tangents);
        });
    };
    if (!keys.built && meshesUpFront(gl.quality())) {
        // Every chunk near and far, made when the piece first shows: as the train runs
        // on, a frame only picks among kept meshes (at the top qualities they are made
        // when first seen, see meshesUpFront).
        for (int c = 0; c < chunks; ++c) {
            for (bool far : {false, true}) {
                const Piece at = piece(c, far);
                bedOf(static_cast<size_t>(c), at);
                railsOf(static_cast<size_t>(c), at);
            }
        }
        keys.built = true;
    }
    DrawItem item;
    item.model = o.localToWorld();
    item.color = Color{1.f, 1.f, 1.f, material ? material->color.a : 1.f};
    const GLuint gravel = gl.texture(kBallastTexture);
    for (int c = 0; c < chunks; ++c) {
        const auto ci = static_cast<size_t>(c);
        const bool far = glm::length(keys.middles[ci] - eye) - 0.5f * chunkLen > kFarTrack;
        const Piece at = piece(c, far);
        DrawItem bed = item;
        bed.mesh = &bedOf(ci, at);
        bed.texture = gravel;
        bed.uvScale = Vec2{0.5f};
        gl.submit(bed);
        DrawItem rails = item;
        rails.mesh = &railsOf(ci, at);
        gl.submit(rails);
    }
}

// --- points ---------------------------------------------------------------------------------
//
// Sibling track pieces whose lines start at one spot make a junction: all of them are
// drawn, the inactive routes too (the game switches routes by activating one of them),
// with points at their start whose blades lie closed for the active route.

// A route leaves the points from distance `at` along its line, towards its end (`sign` 1)
// or its start (-1).
struct JunctionRoute {
    const SceneObject* o;
    Line s;
    const Material* material;
    float at = 0.f, sign = 1.f;
};

struct Junction {
    std::vector<JunctionRoute> routes;
    size_t hash = 0;
    int set = -1;  // the active route, -1 none
    /// Lines starting at one spot are drawn with their points (routes switched by
    /// activation); lines joined by a SplineConnection draw themselves.
    bool drawsRoutes = true;
    /// The connection whose junction flag sets the route; valid until the world's
    /// structure changes, when the junctions are found afresh.
    const SplineConnection* join = nullptr;
};

// Per frame: the stretches of each line (by the object holding it) left without rails
// because points lie there.
using RailGaps = std::unordered_map<const SceneObject*, std::vector<Vec2>>;

const SceneObject& lineOwner(const Line& l) {
    return l.piece ? l.piece->object() : l.spline->object();
}

void addGap(RailGaps& gaps, const JunctionRoute& r) {
    float a = r.at, b = r.at + r.sign * kBladeLength;
    gaps[&lineOwner(r.s)].push_back({std::min(a, b), std::max(a, b)});
}

// Blade positions of the junctions seen, eased towards their routes' states.
struct BladeState {
    std::vector<float> open;
};

// The points' blades (pivots only: the meshes live in the GPU cache) and the routes they
// were built from, worked out once per junction layout.
struct PointsInfo {
    std::vector<std::vector<Vec3>> routes;  // local to the first route's object
    std::vector<PointsBlade> blades;
    std::string fixedKey;
    std::vector<std::string> bladeKeys;
};

bool isTrack(const Renderer& r) { return r.mesh && r.mesh->shape == "track"; }

void findJunctions(const SceneObject& parent, std::vector<Junction>& out) {
    struct Candidate {
        JunctionRoute route;
        Vec3 start;
    };
    std::vector<Candidate> lines;
    for (SceneObject* c : parent.children()) {
        const Renderer* r = c->getComponent<Renderer>();
        if (!r || !r->enabled() || !isTrack(*r)) continue;
        const Line s = trackLineOf(*c);
        if (!s || s.length() < 2.f * kBladeLength) continue;
        lines.push_back({{c, s, r->drawnMaterial()}, s.point(0.f)});
    }
    std::vector<bool> used(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        Junction j;
        for (size_t k = i; k < lines.size(); ++k) {
            if (used[k] || glm::length(lines[k].start - lines[i].start) > 0.3f) continue;
            used[k] = true;
            j.routes.push_back(lines[k].route);
        }
        if (j.routes.size() < 2) continue;
        for (size_t k = 0; k < j.routes.size(); ++k) {
            const SceneObject& o = *j.routes[k].o;
            j.hash ^= trackHash(o, j.routes[k].s) + 0x9e3779b97f4a7c15ull + (j.hash << 6);
            if (j.set < 0 && o.activeInHierarchy()) j.set = static_cast<int>(k);
        }
        out.push_back(std::move(j));
    }
}

// The points of a SplineConnection that joins a line's inner control point (the through
// line) with the start or end of others (the branches): one junction per branch, set to
// the branch while the connection's junction flag is on.
void connectionJunctions(const SplineConnection& c, std::vector<Junction>& out, RailGaps& gaps) {
    auto usable = [](const SplineJoinPoint& p) {
        const Spline* s = p.spline.get();
        if (!s || !s->isLive() || p.point < 0 || p.point >= s->controlPointCount()) return false;
        const Renderer* r = s->object().getComponent<Renderer>();
        return r && r->isLive() && isTrack(*r) && s->length() > 2.f * kBladeLength;
    };
    const SplineJoinPoint* through = nullptr;
    for (const SplineJoinPoint& p : c.points)
        if (usable(p) && p.point > 0 && p.point + 1 < p.spline->controlPointCount()) {
            through = &p;
            break;
        }
    if (!through) return;
    const Spline& ts = *through->spline;
    const float dq = ts.controlPointDistance(through->point);
    for (const SplineJoinPoint& p : c.points) {
        if (&p == through || !usable(p)) continue;
        const Spline& bs = *p.spline;
        const int last = bs.controlPointCount() - 1;
        if (p.point != 0 && p.point != last) continue;
        JunctionRoute branch{&bs.object(), Line{nullptr, &bs},
                             bs.object().getComponent<Renderer>()->drawnMaterial(),
                             p.point == 0 ? 0.f : bs.length(), p.point == 0 ? 1.f : -1.f};
        const Vec3 leaving = bs.sampleAtDistance(branch.at).direction * branch.sign;
        const float sign = glm::dot(leaving, ts.sampleAtDistance(dq).direction) >= 0.f ? 1.f : -1.f;
        JunctionRoute straight{&ts.object(), Line{nullptr, &ts},
                               ts.object().getComponent<Renderer>()->drawnMaterial(), dq, sign};
        Junction j;
        j.drawsRoutes = false;
        j.set = c.useJunction() ? 1 : 0;
        j.join = &c;
        j.hash = trackHash(ts.object(), straight.s, 0x51) ^
                 (trackHash(bs.object(), branch.s, 0x52) << 1) ^
                 std::hash<uint64_t>{}(c.object().id());
        addGap(gaps, straight);
        addGap(gaps, branch);
        j.routes = {straight, branch};
        out.push_back(std::move(j));
    }
}

const PointsInfo& pointsOf(const Junction& j) {
    static std::unordered_map<size_t, PointsInfo> known;
    if (known.size() > 512) known.clear();
    auto it = known.find(j.hash);
    if (it != known.end()) return it->second;
    const SceneObject& base = lineOwner(j.routes[0].s);
    PointsInfo info;
    for (const JunctionRoute& r : j.routes) {
        std::vector<Vec3> line;
        const float room = r.sign > 0.f ? r.s.length() - r.at : r.at;
        const float reach = std::min(room, 45.f);
        for (float d = 0.f; d <= reach + 1e-3f; d += 0.5f)
            line.push_back(base.inverseTransformPoint(r.s.point(r.at + r.sign * d)));
        info.routes.push_back(std::move(line));
    }
    info.blades = buildPoints(info.routes).blades;
    const std::string key = "points:" + std::to_string(j.hash);
    info.fixedKey = key + ":f";
    for (PointsBlade& b : info.blades) {
        b.mesh = {};
        info.bladeKeys.push_back(key + ":b" + std::to_string(info.bladeKeys.size()));
    }
    return known.emplace(j.hash, std::move(info)).first->second;
}

void submitJunction(GlScene& gl, const Junction& j, Vec3 eye, float dt) {
    for (size_t k = 0; j.drawsRoutes && k < j.routes.size(); ++k) {
        TrackLook look;
        look.addGap(0.f, kBladeLength);
        look.drop = 0.012f * static_cast<float>(k);
        submitTrack(gl, *j.routes[k].o, j.routes[k].s, j.routes[k].material, eye, look, 1 + k);
    }
    const PointsInfo& info = pointsOf(j);
    static std::unordered_map<size_t, BladeState> states;
    if (states.size() > 512) states.clear();
    auto [it, fresh] = states.try_emplace(j.hash);
    std::vector<float>& open = it->second.open;
    open.resize(j.routes.size(), 1.f);
    // A throw takes about 0.6 s; a junction seen for the first time stands as it is set.
    for (size_t k = 0; k < open.size(); ++k) {
        float target = static_cast<int>(k) == j.set ? 0.f : 1.f;
        float step = fresh ? 1.f : dt / 0.6f;
        open[k] += std::clamp(target - open[k], -step, step);
    }
    const glm::mat4 model = lineOwner(j.routes[0].s).localToWorld();
    DrawItem fixed;
    fixed.model = model;
    fixed.mesh = &gl.cached(info.fixedKey, [&info] { return buildPoints(info.routes).fixed; });
    gl.submit(fixed);
    for (size_t b = 0; b < info.blades.size(); ++b) {
        DrawItem blade;
        blade.model = model * bladePose(info.blades[b], open[info.blades[b].route]);
        blade.mesh = &gl.cached(info.bladeKeys[b], [&info, b] {
            return std::move(buildPoints(info.routes).blades[b].mesh);
        });
        gl.submit(blade);
    }
}

// What the junctions are found from: the live track renderers and connections, with
// where their lines lie.
size_t layoutOf(const std::vector<Renderer*>& renderers,
                const std::vector<SplineConnection*>& joins) {
    size_t h = 0x1a7;
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (const Renderer* r : renderers) {
        if (!r->isLive() || !isTrack(*r)) continue;
        const SceneObject& o = r->object();
        const Line s = trackLineOf(o);
        mix(s ? trackHash(o, s) : std::hash<uint64_t>{}(o.id()));
        mix(o.parent() ? o.parent()->id() : 0);
    }
    for (const SplineConnection* c : joins)
        if (c->isLive()) mix(std::hash<uint64_t>{}(c->object().id()));
    return h;
}

}  // namespace

bool buildView(const World& world, int width, int height, const QualitySettings& quality,
               View& view) {
    const float aspect =
        static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    Camera* cam = Camera::current(world);
    view.lights.clear();
    if (!cam) {
        view.eye = {0.f, 2.f, -10.f};
        view.view = viewMatrix(view.eye, Quat{1.f, 0.f, 0.f, 0.f});
        view.farClip = 1000.f * quality.drawDistance;
        view.projection = glm::perspective(glm::radians(60.f), aspect, 0.3f, view.farClip);
        return false;
    }
    const SceneObject& o = cam->object();
    view.eye = o.position();
    view.view = viewMatrix(view.eye, o.rotation());
    const float nearClip = std::max(cam->nearClip, 0.01f);
    view.farClip = std::max(cam->farClipPlane * quality.drawDistance, nearClip * 2.f);
    if (cam->orthographic) {
        float hh = std::max(cam->orthographicSize, 0.01f);
        view.projection = glm::ortho(-hh * aspect, hh * aspect, -hh, hh, nearClip, view.farClip);
    } else {
        view.projection = glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 1.f, 179.f)),
                                           aspect, nearClip, view.farClip);
    }
    // The camera's background colour sets the sky: deeper at the zenith, paler
    // towards the horizon, where the fog takes the same colour.
    Vec3 bg = rgb(cam->clearColor);
    view.skyZenith = glm::clamp(bg * 1.35f, Vec3{0.f}, Vec3{1.f});
    view.skyHorizon = glm::mix(bg, Vec3{1.f}, 0.6f);

    bool sunSet = false;
    static ObjectsOfType<Light> lights;
    for (Light* l : lights.of(world)) {
        if (!l->isLive()) continue;
        const SceneObject& lo = l->object();
        if (l->type == LightType::Directional) {
            if (sunSet) continue;
            view.sunDirection = -glm::normalize(lo.rotation() * kForward);
            view.sunColor = rgb(l->color) * l->intensity;
            sunSet = true;
            continue;
        }
        LightDesc d;
        d.kind = l->type == LightType::Spot ? LightDesc::Spot : LightDesc::Point;
        d.position = lo.position();
        d.direction = lo.rotation() * kForward;
        d.color = rgb(l->color);
        d.intensity = l->intensity;
        d.range = l->range;
        d.spotAngle = l->spotAngle;
        view.lights.push_back(d);
    }
    return true;
}

void submitScene(const World& world, GlScene& gl, Vec3 eye, double seconds) {
    static ObjectsOfType<Renderer> renderers;
    static ObjectsOfType<ParticleEffect> particles;
    // Junctions are found among the parents of the track pieces drawn, afresh whenever
    // the world's structure changes (a switch thrown by activation changes it too); in
    // between only the connections' flags are read, so a steady frame allocates nothing.
    static std::vector<Junction> junctions;
    static std::unordered_set<const SceneObject*> seenParents, inJunction;
    static RailGaps gaps;
    static ObjectsOfType<SplineConnection> joins;
    static const World* junctionWorld = nullptr;
    static uint64_t junctionGeneration = 0;
    static double lastSeconds = seconds;
    const auto dt = static_cast<float>(std::clamp(seconds - lastSeconds, 0.0, 0.1));
    lastSeconds = seconds;
    static size_t junctionLayout = 0;
    bool findJunctionsNow =
        &world != junctionWorld || world.structureGeneration() != junctionGeneration;
    if (findJunctionsNow && &world == junctionWorld) {
        // Something came or went: the junctions are found again only when the lines
        // drawn or the connections between them did (a crossing's stop lines switched
        // on and off leave them as they are).
        junctionGeneration = world.structureGeneration();
        findJunctionsNow = layoutOf(renderers.of(world), joins.of(world)) != junctionLayout;
    }
    if (findJunctionsNow) {
        junctionWorld = &world;
        junctionGeneration = world.structureGeneration();
        junctionLayout = layoutOf(renderers.of(world), joins.of(world));
        junctions.clear();
        seenParents.clear();
        inJunction.clear();
        gaps.clear();
        for (SplineConnection* c : joins.of(world))
            if (c->isLive()) connectionJunctions(*c, junctions, gaps);
    } else {
        for (Junction& j : junctions)
            if (j.join) j.set = j.join->useJunction() ? 1 : 0;
    }
    for (Renderer* r : renderers.of(world)) {
        if (!r->isLive()) continue;
        const SceneObject& o = r->object();
        std::string_view shape =
            r->mesh ? std::string_view(r->mesh->shape) : std::string_view("box");
        DrawItem item;
        if (shape == "track") {
            item.model = o.localToWorld();
            const Line s = trackLineOf(o);
            if (!s || s.length() <= 0.f) {
                item.mesh = &gl.shape("track");
            } else {
                if (findJunctionsNow && o.parent() && seenParents.insert(o.parent()).second) {
                    const size_t before = junctions.size();
                    findJunctions(*o.parent(), junctions);
                    for (size_t j = before; j < junctions.size(); ++j)
                        for (const JunctionRoute& route : junctions[j].routes)
                            inJunction.insert(route.o);
                }
                if (!inJunction.count(&o)) {
                    TrackLook look;
                    size_t salt = 0;
                    if (auto g = gaps.find(&lineOwner(s)); g != gaps.end()) {
                        for (Vec2 v : g->second) {
                            look.addGap(v.x, v.y);
                            salt =
                                salt * 31 + std::hash<float>{}(v.x) + 7 * std::hash<float>{}(v.y);
                        }
                        salt = salt * 4 + 3;  // never one of a junction route's salts
                    }
                    submitTrack(gl, o, s, r->drawnMaterial(), eye, look, salt);
                }
                continue;
            }
        } else if (shape == "plane" && isGroundPlane(*r)) {
            submitGround(world, *r, gl);
            continue;
        } else {
            item.model = o.localToWorld();
            const bool round = shape == "sphere" || shape == "capsule" || shape == "cylinder";
            int detail = -1;
            if (round) {
                float scale =
                    std::max({glm::length(Vec3{item.model[0]}), glm::length(Vec3{item.model[1]}),
                              glm::length(Vec3{item.model[2]})});
                detail = gl.detailAt(scale, glm::length(Vec3{item.model[3]} - eye));
            }
            item.mesh = &gl.shape(shape, detail);
        }
        if (const Material* m = r->drawnMaterial()) {
            item.color = m->color;
            item.texture = gl.texture(m->texture);
            item.uvScale = m->mainTextureScale;
            item.uvOffset = m->mainTextureOffset;
        }
        item.castsBlob = r->castShadows && shape != "plane" && shape != "quad" &&
                         shape != "track" &&
                         item.mesh->radius * glm::length(Vec3{item.model[0]}) < 6.f;
        gl.submit(item);
    }
    for (const Junction& j : junctions) submitJunction(gl, j, eye, dt);
    // Particles: soft puffs rising and fading over the run.
    for (ParticleEffect* p : particles.of(world)) {
        if (!p->isLive() || !p->isPlaying()) continue;
        const float run = std::max(p->duration, 0.05f);
        const float t = std::fmod(p->elapsed(), run) / run;
        const Vec3 at = p->object().position();
        for (int i = 0; i < 14; ++i) {
            float phase = std::fmod(t + static_cast<float>(i) / 14.f, 1.f);
            float a = static_cast<float>(i) * 2.399f + static_cast<float>(seconds) * 0.3f;
            Vec3 pos =
                at + Vec3{std::cos(a) * phase * 1.6f, phase * 3.f, std::sin(a) * phase * 1.6f};
            float size = 0.3f + phase * 0.9f;
            DrawItem item;
            item.mesh = &gl.shape("sphere");
            item.model = glm::scale(glm::translate(glm::mat4(1.f), pos), Vec3{size});
            item.color = p->color;
            item.color.a *= (1.f - phase) * 0.8f;
            gl.submit(item);
        }
    }
}

}  // namespace ih::desktop
