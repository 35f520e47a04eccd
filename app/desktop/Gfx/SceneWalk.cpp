#include "app/desktop/Gfx/SceneWalk.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/desktop/Gfx/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Renderer.h"
#include "engine/spline/Spline.h"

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

// The spline a track renderer follows: on its own object, else on its parent.
const Spline* trackSpline(const SceneObject& o) {
    if (auto* s = o.getComponent<Spline>()) return s;
    if (o.parent()) return o.parent()->getComponent<Spline>();
    return nullptr;
}

// What a track piece's meshes depend on: its points, shape and placement.
size_t trackHash(const SceneObject& o, const Spline& s) {
    size_t h = std::hash<uint64_t>{}(o.id());
    auto mixIn = [&h](float v) {
        h ^= std::hash<float>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    for (const Vec3& p : s.points) mixIn(p.x), mixIn(p.y), mixIn(p.z);
    mixIn(s.closed ? 1.f : 0.f);
    mixIn(static_cast<float>(s.shape));
    for (Vec3 v : {o.position(), o.lossyScale(), s.object().position()})
        mixIn(v.x), mixIn(v.y), mixIn(v.z);
    return h;
}

// The mesh keys of one track piece's chunks, "track:<hash>:<chunk>", made when the piece
// first shows or changes, so a steady frame builds no string for them.
struct TrackKeys {
    size_t hash = 0;
    std::vector<std::string> chunks;
};

const std::vector<std::string>& trackKeys(const SceneObject& o, const Spline& s, int count) {
    static std::unordered_map<uint64_t, TrackKeys> known;
    // Ids are never reused; pieces of earlier scenes are let go now and then.
    if (known.size() > 4096) known.clear();
    TrackKeys& k = known[o.id()];
    const size_t h = trackHash(o, s);
    if (k.hash != h || k.chunks.size() != static_cast<size_t>(count)) {
        k.hash = h;
        k.chunks.clear();
        const std::string base = "track:" + std::to_string(h) + ":";
        for (int c = 0; c < count; ++c) k.chunks.push_back(base + std::to_string(c));
    }
    return k.chunks;
}

// Track pieces are cut into chunks of about 60 m, each its own mesh, so the
// view culls and fogs them like any other object.
constexpr float kChunk = 60.f;

std::vector<Vec3> trackLine(const SceneObject& o, const Spline& s, float from, float to) {
    int n = std::max(1, static_cast<int>((to - from) / 1.5f));
    std::vector<Vec3> local;
    local.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        Vec3 world =
            s.sampleAtDistance(from + (to - from) * static_cast<float>(i) / static_cast<float>(n))
                .position;
        local.push_back(o.inverseTransformPoint(world));
    }
    return local;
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
    for (Renderer* r : renderers.of(world)) {
        if (!r->isLive()) continue;
        const SceneObject& o = r->object();
        std::string_view shape =
            r->mesh ? std::string_view(r->mesh->shape) : std::string_view("box");
        DrawItem item;
        if (shape == "track") {
            item.model = o.localToWorld();
            const Spline* s = trackSpline(o);
            if (!s || s->length() <= 0.f) {
                item.mesh = &gl.shape("track");
            } else {
                const float len = s->length();
                const int chunks = std::clamp(static_cast<int>(std::ceil(len / kChunk)), 1, 2000);
                const std::vector<std::string>& keys = trackKeys(o, *s, chunks);
                for (int c = 0; c < chunks; ++c) {
                    // One reference captured: the builder fits std::function's own room.
                    struct Piece {
                        const SceneObject& o;
                        const Spline& s;
                        float from, to;
                    } at{o, *s, len * static_cast<float>(c) / static_cast<float>(chunks),
                         len * static_cast<float>(c + 1) / static_cast<float>(chunks)};
                    DrawItem piece = item;
                    piece.mesh = &gl.cached(keys[static_cast<size_t>(c)], [&at] {
                        return buildTrack(trackLine(at.o, at.s, at.from, at.to));
                    });
                    if (const Material* m = r->drawnMaterial()) {
                        piece.color = m->color;
                        piece.texture = gl.texture(m->texture);
                        piece.uvScale = m->mainTextureScale;
                        piece.uvOffset = m->mainTextureOffset;
                    }
                    gl.submit(piece);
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
