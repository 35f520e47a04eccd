#include "app/desktop/Gfx/GlScene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/packing.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/desktop/Gfx/TextureMaker.h"
#include "app/desktop/Window.h"
#include "engine/core/Log.h"

namespace ih::desktop {
namespace {

constexpr int kMaxLights = 8;

// The mesh shaders come in two builds: PER_PIXEL lights every fragment (the
// higher quality levels); otherwise the sun and the sky light are worked out
// per vertex and the fragment only textures, fogs and mixes, which is several
// times cheaper on a software rasterizer. Lamps and fog stay per fragment in
// both (fog across a large ground quad cannot be interpolated).
const char* kMeshVsBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aTint;
#ifdef INSTANCED
layout(location = 4) in mat4 aModel;  // one per drawn copy
#endif
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUv;  // scale xy, offset zw
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec2 uFogRange;
uniform mat4 uShadowMat;
out vec3 vWorld;
out vec3 vShadow;  // the point in the sun's depth map, [0, 1] in each axis
out vec3 vNormal;
out vec2 vUv;
out vec3 vTint;
out vec3 vLight;
#ifdef SUN_SHADOW
out vec3 vSun;
#endif
void main() {
#ifdef INSTANCED
    vec4 w = aModel * vec4(aPos, 1.0);
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
#else
    vec4 w = uModel * vec4(aPos, 1.0);
    vNormal = uNormalMat * aNormal;
#endif
    vWorld = w.xyz;
    // The sun's projection is orthographic: its map position is affine in the world
    // position, so working it out per vertex gives every fragment the exact value.
    vShadow = (uShadowMat * w).xyz * 0.5 + 0.5;
#ifdef TERRAIN
    vUv = w.xz * uUv.xy;  // the land's detail repeats by the metre, wherever the tile is
#else
    vUv = aUv * uUv.xy + uUv.zw;
#endif
    vTint = aTint;
#ifndef PER_PIXEL
    vec3 n = normalize(vNormal);
    vLight = mix(uGround, uSky, 0.5 + 0.5 * n.y) * 0.55;
#ifdef SUN_SHADOW
    // The sun apart: the fragment scales it by what the shadow map lets through.
    vSun = uSunColor * max(dot(n, uSunDir), 0.0) * 0.85;
#else
    vLight += uSunColor * max(dot(n, uSunDir), 0.0) * 0.85;
#endif
#else
    vLight = vec3(0.0);
#endif
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFsBody = R"(
in vec3 vWorld;
in vec3 vShadow;
in vec3 vNormal;
in vec2 vUv;
in vec3 vTint;
in vec3 vLight;
#ifdef SUN_SHADOW
in vec3 vSun;
#endif
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmissive;  // lamps and lit windows glow whatever the light
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uTwoSided;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFog;
uniform vec2 uFogRange;
uniform int uSpecular;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz, range
uniform vec4 uLightColor[8];  // rgb * intensity, kind (1 point, 2 spot)
uniform vec4 uLightDir[8];    // spot axis, cosine of the half cone
uniform int uShadowOn;
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
// The share of the sun that reaches a point: filtered taps of the sun's depth map
// (each compares four texels), fading out towards the edge of the square it covers.
float sunShare(vec3 s, float ndl) {
    if (uShadowOn == 0) return 1.0;
    vec2 off = abs(s.xy - 0.5) * 2.0;
    float edge = max(off.x, off.y);
    if (edge >= 1.0 || s.z >= 1.0) return 1.0;
    float bias = uShadowTexel * 0.25 * (1.0 + 2.0 * (1.0 - ndl));
#ifdef ONE_TAP
    float lit = texture(uShadow, vec3(s.xy, s.z - bias));
#else
    float t = uShadowTexel * 0.75;
    float lit = (texture(uShadow, vec3(s.xy + vec2(-t, -t), s.z - bias)) +
                 texture(uShadow, vec3(s.xy + vec2(t, -t), s.z - bias)) +
                 texture(uShadow, vec3(s.xy + vec2(-t, t), s.z - bias)) +
                 texture(uShadow, vec3(s.xy + vec2(t, t), s.z - bias))) * 0.25;
#endif
    return mix(lit, 1.0, smoothstep(0.85, 1.0, edge));
}
void main() {
#ifdef TERRAIN
    // Grass (the material's colour), earth and gravel by their shares, each with its
    // detail from one channel of the one texture; from afar a second, broader read
    // breaks up the repeats.
    vec3 d = texture(uTex, vUv).rgb;
#ifdef PER_PIXEL
    d *= 0.7 + 0.6 * texture(uTex, vUv * 0.0625).rgb;
#endif
    vec3 grass = uColor.rgb * vec3(0.95, 1.08, 0.85) * (0.5 + 1.05 * d.r);
    vec3 earth = vec3(0.46, 0.36, 0.24) * (0.5 + d.g);
    vec3 gravel = vec3(0.5, 0.48, 0.45) * (0.35 + 1.3 * d.b);
    vec4 albedo = vec4(vTint.r * grass + vTint.g * earth + vTint.b * gravel, 1.0);
#else
    vec4 albedo = uColor * vec4(vTint, 1.0);
    if (uHasTex != 0) albedo *= texture(uTex, vUv);
#endif
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    float fog = clamp((dist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    fog = fog * fog * (3.0 - 2.0 * fog);
#ifdef PER_PIXEL
    vec3 n = normalize(vNormal);
    vec3 v = toEye / max(dist, 1e-4);
    if (uTwoSided != 0 && dot(n, v) < 0.0) n = -n;
    vec3 light = mix(uGround, uSky, 0.5 + 0.5 * n.y) * 0.55;
    float ndl = max(dot(n, uSunDir), 0.0);
    float sun = ndl > 0.0 ? sunShare(vShadow, ndl) : 0.0;
    light += uSunColor * ndl * 0.85 * sun;
    vec3 specular = vec3(0.0);
    if (uSpecular != 0) {
        vec3 h = normalize(uSunDir + v);
        specular += uSunColor * pow(max(dot(n, h), 0.0), 40.0) * 0.2 * step(0.0, ndl) * sun;
    }
#else
    vec3 light = vLight;
#ifdef SUN_SHADOW
    // The surface's own slope against the sun, from the lit share it was given.
    float sunNdl = vSun.g / max(uSunColor.g * 0.85, 1e-3);
    if (sunNdl > 0.001) light += vSun * sunShare(vShadow, sunNdl);
#endif
    vec3 specular = vec3(0.0);
    vec3 n = normalize(vNormal);
#endif
    for (int i = 0; i < uLightCount; ++i) {
        vec3 l = uLightPos[i].xyz - vWorld;
        float d = length(l);
        l /= max(d, 1e-4);
        float att = clamp(1.0 - d / uLightPos[i].w, 0.0, 1.0);
        att *= att;
        if (uLightColor[i].w > 1.5) {
            float c = dot(-l, uLightDir[i].xyz);
            att *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.25), c);
        }
        light += uLightColor[i].rgb * att * (0.25 + max(dot(n, l), 0.0));
    }
    vec3 c = albedo.rgb * light + specular + uEmissive;
    fragColor = vec4(mix(c, uFog, fog), albedo.a);
}
)";

// The sky: the view ray of a pixel is a linear function of its screen position
// (before normalising), so the vertex stage works it out once per corner and
// the fragment only normalises, grades and adds the sun, with no powers but one
// square root: a full-screen pass that a software rasterizer can afford.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz - uEye * far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform vec2 uCloudShift;
void main() {
    vec3 dir = normalize(vRay);
    float up = dir.y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(up))
                       : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
    float s = max(dot(dir, uSunDir), 0.0);
    float s4 = s * s;
    s4 *= s4;
    float s16 = s4 * s4;
    s16 *= s16;
    // A wide soft halo and a tighter glow round the disc.
    vec3 glow = uSunColor * (s4 * 0.07 + s16 * s16 * 0.3);
    float cover = 0.0;
    if (up > 0.0) {
        // Clouds on a flat layer overhead: the ray's crossing with it, read from a
        // tiling noise that drifts with the wind; thinned towards the horizon.
        vec2 at = dir.xz / (up + 0.15) * 0.22 + uCloudShift;
        float n = texture(uClouds, at).r;
#ifdef DETAIL
        n = n * 0.75 + texture(uClouds, at * 2.7 + uCloudShift * 0.6).r * 0.25;
#endif
        cover = smoothstep(0.5, 0.78, n) * smoothstep(0.0, 0.2, up);
        vec3 lit = mix(vec3(0.72, 0.75, 0.8), vec3(1.0, 0.99, 0.97), smoothstep(0.5, 0.95, n));
        vec3 cloud = lit * (0.55 + 0.45 * uSunColor) + glow * 1.5;
        c = mix(c, cloud, cover * 0.9);
    }
    c += (glow + uSunColor * smoothstep(0.9975, 0.9995, s) * 1.5) * (1.0 - cover * 0.85);
    fragColor = vec4(c, 1.0);
}
)";

const char* kBlobFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vTint;
out vec4 fragColor;
void main() {
    float r = length(vUv - vec2(0.5)) * 2.0;
    fragColor = vec4(0.0, 0.0, 0.0, 0.35 * (1.0 - smoothstep(0.45, 1.0, r)));
}
)";

// The sun's depth pass: positions only.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

// The same for many copies of one mesh in one call.
const char* kDepthInstancedVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * aModel * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(#version 330 core
void main() {}
)";

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    // The sources are written against GLSL 3.30; the window says which line
    // this context takes instead.
    std::string text(source);
    const std::string desktopLine = "#version 330 core\n";
    if (text.rfind(desktopLine, 0) == 0) text.replace(0, desktopLine.size(), shaderVersionLine());
    const char* line = text.c_str();
    glShaderSource(s, 1, &line, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Detached as well as deleted: an attached shader lives as long as its program,
    // and a software renderer's compiled shader is megabytes the program no longer needs.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// Blending between mip levels only where the lighting is per fragment too; the
// nearest level is half the texture reads.
GLint minFilter(const QualitySettings& q) {
    if (!q.mipmaps) return GL_LINEAR;
    return q.perPixel ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
}

// The land's detail and the clouds repeat hundreds of times across the view: without
// mip levels they would shimmer at every level (and read slower from afar).
GLint minFilter(std::string_view name, const QualitySettings& q) {
    if (name == "terrain" || name == "clouds")
        return q.perPixel ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return minFilter(q);
}

void uniform(GLuint p, const char* name, Vec3 v) { glUniform3f(loc(p, name), v.x, v.y, v.z); }

}  // namespace

QualitySettings QualitySettings::forLevel(int level) {
    // Each step up draws further and casts blobs further out:
    // none at the lowest level, "more" at the top two.
    QualitySettings q;
    switch (std::clamp(level, 0, 5)) {
        case 0: q = {0.45f, 0.75f, 0, 1, false, false, 0, false, false, 0.f}; break;
        case 1: q = {0.6f, 1.f, 0, 2, false, true, 0, true, false, 20.f}; break;
        case 2: q = {0.7f, 1.f, 0, 2, false, true, 1, true, false, 40.f}; break;
        case 3: q = {0.8f, 1.f, 0, 4, false, true, 1, true, false, 60.f}; break;
        case 4: q = {0.9f, 1.f, 2, 8, true, true, 2, true, true, 100.f, true, 2048, 60.f}; break;
        case 5: q = {1.f, 1.f, 4, 8, true, true, 2, true, true, 160.f, true, 2048, 80.f}; break;
    }
    return q;
}

QualitySettings QualitySettings::forRenderer(int level, bool software) {
    QualitySettings q = forLevel(level);
    if (software) {
        q.msaaSamples = 0;
        q.perPixel = false;
        // The sun's map stays at the top two levels, small, fitted to the near
        // things and read once per pixel: the depth pass draws only what stands
        // in its square, and the filtered read already blends four texels. A
        // 2048² map at the top level took the busiest scene's window 6 MB higher.
        q.shadowSize = level >= 5 ? 1536 : 1024;
        q.shadowMapReach = level >= 5 ? 45.f : 32.f;
    }
    return q;
}

int PassTimes::format(char* out, size_t size) const {
    const double n = frames > 0 ? frames : 1;
    return std::snprintf(out, size,
                         "sky %.2f ms, meshes %.2f ms, blobs %.2f ms, shadow map %.2f ms, "
                         "see-through %.2f ms, copy %.2f ms, UI %.2f ms; %.0f draw calls",
                         sky / n, meshes / n, blobs / n, shadowMap / n, clear / n, copy / n, ui / n,
                         drawCalls / n);
}

GlScene::GlScene() = default;

void GlScene::mark(double PassTimes::*pass) {
    if (!sampling_) return;
    glFinish();
    const auto now = PassClock::now();
    passes_.*pass += std::chrono::duration<double, std::milli>(now - mark_).count();
    mark_ = now;
}

void GlScene::beginUi() {
    if (!sampling_) return;
    glFinish();
    mark_ = PassClock::now();
}

void GlScene::endUi() {
    mark(&PassTimes::ui);
    sampling_ = false;
}

PassTimes GlScene::takePassTimes() {
    PassTimes out = passes_;
    passes_ = {};
    return out;
}

GlScene::~GlScene() {
    freeTarget();
    for (auto& [name, m] : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ebo);
    }
    if (blobQuad_) {
        glDeleteVertexArrays(1, &blobQuad_->vao);
        glDeleteBuffers(1, &blobQuad_->vbo);
        glDeleteBuffers(1, &blobQuad_->ebo);
    }
    for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    for (const ProgramSlot& p : programs_) {
        if (p.id) glDeleteProgram(p.id);
    }
}

bool GlScene::init(std::string& error) {
    glGenVertexArrays(1, &emptyVao_);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string_view name = renderer ? renderer : "";
    software_ = name.find("llvmpipe") != std::string_view::npos ||
                name.find("softpipe") != std::string_view::npos ||
                name.find("SwiftShader") != std::string_view::npos;
    if (software_)
        logDebug("desktop: software renderer '{}': no anti-aliasing, lighting per vertex", name);
    MeshData quad;
    Vec3 n{0.f, 1.f, 0.f};
    quad.vertices = {{{-0.5f, 0.f, -0.5f}, n, {0, 0}},
                     {{-0.5f, 0.f, 0.5f}, n, {0, 1}},
                     {{0.5f, 0.f, 0.5f}, n, {1, 1}},
                     {{0.5f, 0.f, -0.5f}, n, {1, 0}}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    blobQuad_ = std::make_unique<GpuMesh>(upload(quad));
    setQuality(qualityLevel_);
    ready_ = true;
    return linkForQuality(&error);
}

namespace {

// The sources of a program: the mesh family is one body with the variant's defines.
std::pair<std::string, std::string> meshSources(const char* defines) {
    const std::string head = std::string("#version 330 core\n") + defines;
    return {head + kMeshVsBody, head + kMeshFsBody};
}

}  // namespace

GLuint GlScene::program(Prog kind) {
    ProgramSlot& slot = programs_[static_cast<size_t>(kind)];
    if (slot.tried) return slot.id;
    slot.tried = true;
    // Lit per vertex with the sun's share read once per fragment: the shadowed levels
    // of a software renderer.
    constexpr const char* kShadow = "#define SUN_SHADOW 1\n#define ONE_TAP 1\n";
    std::pair<std::string, std::string> src;
    switch (kind) {
        case Prog::Mesh: src = meshSources(""); break;
        case Prog::MeshPixel: src = meshSources("#define PER_PIXEL 1\n"); break;
        case Prog::MeshShadow: src = meshSources(kShadow); break;
        case Prog::Terrain: src = meshSources("#define TERRAIN 1\n"); break;
        case Prog::TerrainPixel:
            src = meshSources("#define TERRAIN 1\n#define PER_PIXEL 1\n");
            break;
        case Prog::TerrainShadow:
            src = meshSources((std::string("#define TERRAIN 1\n") + kShadow).c_str());
            break;
        case Prog::Instanced: src = meshSources("#define INSTANCED 1\n"); break;
        case Prog::InstancedShadow:
            src = meshSources((std::string("#define INSTANCED 1\n") + kShadow).c_str());
            break;
        case Prog::InstancedPixel:
            src = meshSources("#define INSTANCED 1\n#define PER_PIXEL 1\n");
            break;
        case Prog::Sky: src = {kSkyVs, kSkyFs}; break;
        case Prog::SkyDetail:
            src = {kSkyVs, std::string("#version 330 core\n#define DETAIL 1\n") +
                               (kSkyFs + std::strlen("#version 330 core\n"))};
            break;
        case Prog::Blob: src = {meshSources("").first, kBlobFs}; break;
        case Prog::Depth: src = {kDepthVs, kDepthFs}; break;
        case Prog::DepthInstanced: src = {kDepthInstancedVs, kDepthFs}; break;
        case Prog::Count: return 0;
    }
    std::string error;
    slot.id = link(src.first.c_str(), src.second.c_str(), error);
    if (!slot.id) {
        programError_ = error;
        logWarning("desktop: the driver refused shader program {}, drawing without it: {}",
                   static_cast<int>(kind), error);
    }
    return slot.id;
}

GLuint GlScene::meshProgramFor(bool land, bool instanced, bool sunShadows) {
    const int variant = settings_.perPixel ? 2 : sunShadows ? 1 : 0;
    GLuint p = 0;
    if (instanced) {
        // 0 here draws each copy on its own.
        return program(variant == 2   ? Prog::InstancedPixel
                       : variant == 1 ? Prog::InstancedShadow
                                      : Prog::Instanced);
    }
    if (land) {
        p = program(variant == 2   ? Prog::TerrainPixel
                    : variant == 1 ? Prog::TerrainShadow
                                   : Prog::Terrain);
        if (!p) p = program(Prog::Terrain);
    } else if (variant > 0) {
        p = program(variant == 2 ? Prog::MeshPixel : Prog::MeshShadow);
    }
    return p ? p : program(Prog::Mesh);
}

bool GlScene::linkForQuality(std::string* error) {
    std::vector<Prog> wanted = {settings_.perPixel ? Prog::SkyDetail : Prog::Sky};
    if (settings_.perPixel) {
        wanted.insert(wanted.end(), {Prog::MeshPixel, Prog::TerrainPixel});
    } else if (settings_.shadowMap) {
        // The plain programs only for a frame the sun's map cannot be drawn in.
        wanted.insert(wanted.end(), {Prog::MeshShadow, Prog::TerrainShadow});
    } else {
        wanted.insert(wanted.end(), {Prog::Mesh, Prog::Terrain});
    }
    if (settings_.shadowMap) wanted.push_back(Prog::Depth);
    else if (settings_.blobShadows) wanted.push_back(Prog::Blob);
    for (Prog k : wanted) {
        if (program(k)) continue;
        if (error) *error = programError_;
        return false;
    }
    return true;
}

void GlScene::setQuality(int level) {
    level = std::clamp(level, 0, 5);
    QualitySettings next = QualitySettings::forRenderer(level, software_);
    if (next.mipmaps != settings_.mipmaps || next.perPixel != settings_.perPixel) {
        for (auto& [name, t] : textures_) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(name, next));
        }
    }
    settings_ = next;
    qualityLevel_ = level;
    if (ready_) linkForQuality(nullptr);
}

uint32_t packNormal(Vec3 normal) {
    // The shaders normalise after transforming it: only the direction counts, and a unit
    // vector uses the whole of each axis's 10 bits.
    const float length = glm::length(normal);
    if (!(length > 0.f) || !std::isfinite(length)) return 0;
    normal /= length;
    auto bits = [](float v) {
        const long q = std::lround(std::clamp(v, -1.f, 1.f) * 511.f);
        return static_cast<uint32_t>(q) & 0x3ffu;
    };
    return bits(normal.x) | bits(normal.y) << 10 | bits(normal.z) << 20;
}

std::vector<GpuVertex> packVertices(const std::vector<MeshVertex>& vertices) {
    std::vector<GpuVertex> out(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const MeshVertex& v = vertices[i];
        GpuVertex& g = out[i];
        g.position = v.position;
        g.normal = packNormal(v.normal);
        g.uv = v.uv;
        for (int c = 0; c < 3; ++c) g.tint[c] = glm::packHalf1x16(v.tint[c]);
        g.tint[3] = 0;
    }
    return out;
}

GpuIndices packIndices(const std::vector<uint32_t>& indices, size_t vertexCount) {
    GpuIndices out;
    std::vector<uint32_t> checked(indices.begin(), indices.end());
    for (size_t t = 0; t + 3 <= checked.size(); t += 3) {
        if (checked[t] < vertexCount && checked[t + 1] < vertexCount &&
            checked[t + 2] < vertexCount)
            continue;
        checked[t] = checked[t + 1] = checked[t + 2] = 0;
        ++out.outside;
    }
    // A tail short of a triangle is never drawn, but it must not name a missing vertex.
    for (size_t i = checked.size() / 3 * 3; i < checked.size(); ++i) checked[i] = 0;
    if (vertexCount <= 65536) {
        out.narrow.assign(checked.begin(), checked.end());
    } else {
        out.wide = std::move(checked);
    }
    return out;
}

GpuMesh GlScene::upload(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    const std::vector<GpuVertex> packed = packVertices(data.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(GpuVertex)),
                 packed.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    const GpuIndices indices = packIndices(data.indices, data.vertices.size());
    if (indices.outside)
        logWarning(
            "desktop: a mesh of {} vertices named {} outside them; those triangles are "
            "left out",
            data.vertices.size(), indices.outside);
    m.indexType = indices.wide.empty() ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    if (indices.wide.empty())
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.narrow.size() * sizeof(uint16_t)),
                     indices.narrow.data(), GL_STATIC_DRAW);
    else
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.wide.size() * sizeof(uint32_t)),
                     indices.wide.data(), GL_STATIC_DRAW);
    auto attr = [](GLuint index, GLint n, GLenum type, GLboolean normalised, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, n, type, normalised, sizeof(GpuVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attr(0, 3, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, position));
    // The shaders read the normal's xyz; the two-bit w is left at 0.
    attr(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, offsetof(GpuVertex, normal));
    attr(2, 2, GL_FLOAT, GL_FALSE, offsetof(GpuVertex, uv));
    attr(3, 3, GL_HALF_FLOAT, GL_FALSE, offsetof(GpuVertex, tint));
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(data.indices.size());
    m.twoSided = data.twoSided;
    Vec3 lo{1e30f}, hi{-1e30f};
    for (const MeshVertex& v : data.vertices)
        lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
    m.center = data.vertices.empty() ? Vec3{0.f} : (lo + hi) * 0.5f;
    float r = 0.f;
    for (const MeshVertex& v : data.vertices) r = std::max(r, glm::length(v.position - m.center));
    m.radius = r;
    m.bottom = data.vertices.empty() ? 0.f : lo.y;
    m.height = data.vertices.empty() ? 0.f : hi.y - lo.y;
    m.footprint = data.vertices.empty() ? 0.f : std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f;
    return m;
}

int GlScene::detailAt(float radius, float distance) const {
    // Screen share of the shape: beyond ~1/40 of the view it needs no more than the lowest detail.
    float share = radius / std::max(distance, 0.01f);
    int d = settings_.meshDetail;
    if (share < 0.025f) d = 0;
    else if (share < 0.08f) d = std::min(d, 1);
    return d;
}

const GpuMesh& GlScene::shape(std::string_view name, int detail) {
    if (std::string_view path = modelPath(name); !path.empty()) {
        auto it = meshes_.find(name);
        if (it != meshes_.end()) return *it->second;
        const size_t bar = path.rfind('|');
        const std::string_view fallback =
            bar == std::string_view::npos ? std::string_view("box") : path.substr(bar + 1);
        const ModelData* model = models_.load(path.substr(0, bar));
        if (!model) return shape(fallback, detail);  // the loader has said why, once
        const MergedModel merged = mergeAlikeParts(*model);
        auto m = std::make_unique<GpuMesh>(upload(merged.mesh));
        for (const MergedModel::Range& r : merged.parts) {
            const ModelPart& p = model->parts[static_cast<size_t>(r.source)];
            // Merged parts are drawn white: their colours are in the vertices.
            GpuPart part{static_cast<GLsizei>(r.firstIndex), static_cast<GLsizei>(r.indexCount),
                         r.baked ? Color{1.f} : p.baseColor, p.emissive, p.livery};
            if (!p.texture.rgba.empty()) {
                // Keyed by the picture itself: the models share a dozen detail
                // pictures, each uploaded once however many parts wear it.
                const std::string_view bytes(reinterpret_cast<const char*>(p.texture.rgba.data()),
                                             p.texture.rgba.size());
                const std::string key =
                    fmt::format("picture:{}x{}:{:016x}", p.texture.width, p.texture.height,
                                std::hash<std::string_view>{}(bytes));
                part.texture = upload(key, p.texture);
            }
            // A glow picture lights the part by its mean: windows and lamps are
            // small on screen, and a second picture per fragment is not worth it.
            if (!p.emissiveTexture.rgba.empty()) {
                Vec3 mean{0.f};
                const Picture& g = p.emissiveTexture;
                for (size_t i = 0; i + 3 < g.rgba.size(); i += 4)
                    mean += Vec3{g.rgba[i], g.rgba[i + 1], g.rgba[i + 2]};
                mean /= 255.f * static_cast<float>(g.rgba.size() / 4);
                part.emissive *= mean;
            }
            m->parts.push_back(part);
        }
        return *meshes_.emplace(std::string(name), std::move(m)).first->second;
    }
    if (detail < 0) detail = settings_.meshDetail;
    // Asked for once per drawn object a frame: the key is built in a kept string.
    shapeKey_.assign("shape:");
    shapeKey_.append(name);
    shapeKey_ += '@';
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, detail).ptr;
    shapeKey_.append(digits, end);
    auto it = meshes_.find(shapeKey_);
    if (it != meshes_.end()) return *it->second;
    auto m = std::make_unique<GpuMesh>(upload(buildShape(name, detail)));
    return *meshes_.emplace(shapeKey_, std::move(m)).first->second;
}

const GpuMesh& GlScene::cached(const std::string& key, const std::function<MeshData()>& build) {
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return *it->second;
    auto m = std::make_unique<GpuMesh>(upload(build()));
    return *meshes_.emplace(key, std::move(m)).first->second;
}

void GlScene::forgetCached(std::string_view prefix) {
    if (prefix.empty()) return;
    for (auto it = meshes_.lower_bound(prefix);
         it != meshes_.end() && it->first.rfind(prefix, 0) == 0;) {
        glDeleteVertexArrays(1, &it->second->vao);
        glDeleteBuffers(1, &it->second->vbo);
        glDeleteBuffers(1, &it->second->ebo);
        it = meshes_.erase(it);
    }
}

bool GlScene::inView(Vec3 centre, float radius) const {
    for (const auto& p : planes_) {
        if (glm::dot(Vec3{p}, centre) + p.w < -radius) return false;
    }
    return true;
}

namespace {

// The picture and every mip level below it, each a 2x2 box filter of the one above.
// Made here rather than by glGenerateMipmap: a software driver compiles its blit
// shaders on the first such call, a tenth of a second of the first frame.
void uploadWithMips(const Picture& img) {
    int w = img.width, h = img.height;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    Picture above = img, below;
    for (int level = 1; w > 1 || h > 1; ++level) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        below.width = nw;
        below.height = nh;
        below.rgba.assign(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4, 0);
        for (int y = 0; y < nh; ++y) {
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const uint8_t* a = above.pixel(x0, y0);
                const uint8_t* b = above.pixel(x1, y0);
                const uint8_t* c = above.pixel(x0, y1);
                const uint8_t* d = above.pixel(x1, y1);
                uint8_t* out = below.pixel(x, y);
                for (int k = 0; k < 4; ++k)
                    out[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     below.rgba.data());
        std::swap(above, below);
        w = nw;
        h = nh;
    }
}

}  // namespace

GLuint GlScene::texture(std::string_view name) {
    if (name.empty()) return 0;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    if (auto made = premade_.find(name); made != premade_.end()) {
        const GLuint t = upload(name, made->second);
        premade_.erase(made);
        return t;
    }
    return upload(name, makeTexture(name, kRendererTextureSize));
}

void GlScene::takePictures(Pictures made) { premade_.merge(made); }

GLuint GlScene::upload(std::string_view name, const Picture& img) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    uploadWithMips(img);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter(name, settings_));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures_.emplace(std::string(name), t);
    return t;
}

void GlScene::freeTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveRb_) glDeleteRenderbuffers(1, &resolveRb_);
    fbo_ = colorRb_ = depthRb_ = resolveFbo_ = resolveRb_ = 0;
}

void GlScene::resizeTarget(int width, int height) {
    int samples = settings_.msaaSamples;
    // Without multisampling or scaling the pass draws straight into the window:
    // a copy of the whole frame costs several milliseconds on a software renderer.
    if (samples == 0 && width == windowW_ && height == windowH_) {
        freeTarget();
        targetW_ = width;
        targetH_ = height;
        targetSamples_ = 0;
        return;
    }
    const bool needResolve = samples > 0 && (width != windowW_ || height != windowH_);
    if (width == targetW_ && height == targetH_ && samples == targetSamples_ && fbo_ &&
        (resolveFbo_ != 0) == needResolve)
        return;
    freeTarget();
    targetW_ = width;
    targetH_ = height;
    targetSamples_ = samples;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        logWarning("desktop: off-screen target {}x{} with {} samples refused; drawing without it",
                   width, height, samples);
        freeTarget();
    }
    // A scaled multisampled target resolves first at its own size, then scales.
    if (fbo_ && needResolve) {
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glGenRenderbuffers(1, &resolveRb_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  resolveRb_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlScene::begin(int width, int height, const View& view) {
    windowW_ = std::max(width, 1);
    windowH_ = std::max(height, 1);
    const int baseW = renderW_ > 0 ? renderW_ : windowW_,
              baseH = renderH_ > 0 ? renderH_ : windowH_;
    int w = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(baseW) * settings_.renderScale)));
    int h = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(baseH) * settings_.renderScale)));
    resizeTarget(w, h);
    view_ = view;
    viewProj_ = view.projection * view.view;
    // Frustum planes (Gribb-Hartmann), normalised so distances are in world units.
    glm::mat4 m = glm::transpose(viewProj_);
    planes_[0] = m[3] + m[0];
    planes_[1] = m[3] - m[0];
    planes_[2] = m[3] + m[1];
    planes_[3] = m[3] - m[1];
    planes_[4] = m[3] + m[2];
    planes_[5] = m[3] - m[2];
    for (auto& p : planes_) p /= glm::length(glm::vec3(p));
    items_.clear();
    sampling_ = timing_ && frameNo_++ % PassTimes::kSampleEvery == 0;
    if (sampling_) {
        glFinish();
        mark_ = PassClock::now();
    }

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, fbo_ ? targetW_ : windowW_, fbo_ ? targetH_ : windowH_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(view.skyHorizon.r, view.skyHorizon.g, view.skyHorizon.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool GlScene::visible(const DrawItem& item) const {
    Vec3 centre{item.model * glm::vec4(item.mesh->center, 1.f)};
    float scale = std::max({glm::length(Vec3{item.model[0]}), glm::length(Vec3{item.model[1]}),
                            glm::length(Vec3{item.model[2]})});
    float r = item.mesh->radius * scale;
    for (const auto& p : planes_) {
        if (glm::dot(Vec3{p}, centre) + p.w < -r) return false;
    }
    return true;
}

void GlScene::drawSky() {
    // After the opaque pass, at the far plane with the depth test on: only the
    // pixels no object covers run the sky's shader.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    GLuint sky = program(settings_.perPixel ? Prog::SkyDetail : Prog::Sky);
    if (!sky) sky = program(Prog::Sky);
    if (!sky) return;  // the clear's colour stands in for it
    glUseProgram(sky);
    glm::mat4 inv = glm::inverse(viewProj_);
    glUniformMatrix4fv(loc(sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    uniform(sky, "uEye", view_.eye);
    uniform(sky, "uZenith", view_.skyZenith);
    uniform(sky, "uHorizon", view_.skyHorizon);
    uniform(sky, "uGround", view_.ground);
    uniform(sky, "uSunDir", view_.sunDirection);
    uniform(sky, "uSunColor", view_.sunColor);
    // The wind takes the clouds across a texture's width in about twenty minutes.
    const double seconds =
        timeSet_ ? time_ : std::chrono::duration<double>(PassClock::now() - born_).count();
    const float drift = static_cast<float>(std::fmod(seconds / 1200.0, 1.0));
    glUniform2f(loc(sky, "uCloudShift"), drift, drift * 0.37f);
    glUniform1i(loc(sky, "uClouds"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture("clouds"));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
}

bool GlScene::drawShadowMap(const std::vector<const DrawItem*>& opaque) {
    if (shadowBroken_) return false;
    const GLuint depthProgram = program(Prog::Depth);
    if (!depthProgram) return false;
    const int size = std::clamp(settings_.shadowSize, 256, 4096);
    if (shadowFbo_ && shadowTexSize_ != size) {
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
        shadowFbo_ = shadowTex_ = 0;
    }
    if (!shadowFbo_) {
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        // Sixteen bits: the sun's square is at most a few hundred metres deep, so a
        // step is a few millimetres, far inside the bias; half the memory of 24 bits
        // (which a software renderer keeps in 32).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // glDrawBuffers, not glDrawBuffer: the one both GL 3.3 and GLES 3 have.
        const GLenum noColour = GL_NONE;
        glDrawBuffers(1, &noColour);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logWarning("desktop: the sun's shadow target was refused; blob shadows instead");
            glDeleteFramebuffers(1, &shadowFbo_);
            glDeleteTextures(1, &shadowTex_);
            shadowFbo_ = shadowTex_ = 0;
            shadowBroken_ = true;
            glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
            return false;
        }
        shadowTexSize_ = size;
    }
    // A square seen from the sun, as wide as the quality's reach, centred ahead of
    // the eye so it covers what is near and in view; its centre moves in whole
    // texels so edges do not crawl.
    const float reach = std::clamp(std::min(settings_.shadowMapReach, view_.farClip), 10.f, 160.f);
    const Vec3 toSun = glm::normalize(view_.sunDirection);
    const Vec3 up = std::abs(toSun.y) > 0.99f ? Vec3{0.f, 0.f, 1.f} : Vec3{0.f, 1.f, 0.f};
    const glm::mat4 inv = glm::inverse(viewProj_);
    const glm::vec4 nearPt = inv * glm::vec4(0.f, 0.f, -1.f, 1.f),
                    farPt = inv * glm::vec4(0.f, 0.f, 1.f, 1.f);
    Vec3 ahead = Vec3{farPt} / farPt.w - Vec3{nearPt} / nearPt.w;
    ahead.y = 0.f;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec3{0.f};
    glm::mat4 look = glm::lookAt(Vec3{0.f}, -toSun, up);
    const float texel = 2.f * reach / static_cast<float>(size);
    Vec3 centre{look * glm::vec4(view_.eye + ahead * (reach * 0.6f), 1.f)};
    centre.x = std::floor(centre.x / texel) * texel;
    centre.y = std::floor(centre.y / texel) * texel;
    const Vec3 worldCentre{glm::inverse(look) * glm::vec4(centre, 1.f)};
    const float depth = std::max(reach * 4.f, 200.f);
    const glm::mat4 lightView = glm::lookAt(worldCentre + toSun * depth * 0.5f, worldCentre, up);
    const glm::mat4 lightProj = glm::ortho(-reach, reach, -reach, reach, 0.f, depth);
    shadowMat_ = lightProj * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // A slope-scaled offset against acne on surfaces the sun grazes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(depthProgram);
    glUniformMatrix4fv(loc(depthProgram, "uViewProj"), 1, GL_FALSE, glm::value_ptr(shadowMat_));
    const GLint uModel = loc(depthProgram, "uModel");
    // Casters by mesh: copies of one mesh (trees, posts, coaches) go in one call.
    std::vector<const DrawItem*>& casters = frame_.casters;
    casters.clear();
    // The level of the land near the eye: the lowest thing standing in the square.
    float groundY = 1e30f;
    for (const DrawItem* d : opaque) {
        const Vec3 c{d->model * glm::vec4(d->mesh->center, 1.f)};
        if (glm::length(Vec2{c.x - worldCentre.x, c.z - worldCentre.z}) < reach)
            groundY = std::min(groundY, flatBottom(*d));
    }
    for (const DrawItem* d : opaque) {
        if (castsSunShadow(*d, reach, groundY)) casters.push_back(d);
    }
    // By mesh, then by item: the depth a map keeps does not depend on the drawing
    // order, and std::sort takes no heap buffer each frame as a stable sort does.
    std::sort(casters.begin(), casters.end(), [](const DrawItem* a, const DrawItem* b) {
        const std::less<const void*> before;
        return a->mesh != b->mesh ? before(a->mesh, b->mesh) : before(a, b);
    });
    std::vector<glm::mat4>& copies = frame_.instances;
    copies.clear();
    frame_.batches.clear();
    // Without it the copies go one by one.
    const GLuint depthInstanced = program(Prog::DepthInstanced);
    for (size_t g = 0; g < casters.size();) {
        size_t e = g + 1;
        while (e < casters.size() && casters[e]->mesh == casters[g]->mesh) ++e;
        if (e - g >= kMinBatch && depthInstanced) {
            frame_.batches.push_back(
                {casters[g], static_cast<GLsizei>(copies.size()), static_cast<GLsizei>(e - g)});
            for (size_t k = g; k < e; ++k) copies.push_back(casters[k]->model);
        } else {
            for (size_t k = g; k < e; ++k) {
                glBindVertexArray(casters[k]->mesh->vao);
                glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(casters[k]->model));
                glDrawElements(GL_TRIANGLES, casters[k]->mesh->count, casters[k]->mesh->indexType,
                               nullptr);
                ++drawCalls_;
            }
        }
        g = e;
    }
    if (!frame_.batches.empty()) {
        glUseProgram(depthInstanced);
        glUniformMatrix4fv(loc(depthInstanced, "uViewProj"), 1, GL_FALSE,
                           glm::value_ptr(shadowMat_));
        fillInstances(copies);
        for (const Batch& b : frame_.batches) {
            bindInstances(*b.item->mesh, b.first);
            glDrawElementsInstanced(GL_TRIANGLES, b.item->mesh->count, b.item->mesh->indexType,
                                    nullptr, b.count);
            ++drawCalls_;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    mark(&PassTimes::shadowMap);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, fbo_ ? targetW_ : windowW_, fbo_ ? targetH_ : windowH_);
    return true;
}

void GlScene::fillInstances(const std::vector<glm::mat4>& copies) {
    if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto bytes = static_cast<GLsizeiptr>(copies.size() * sizeof(glm::mat4));
    instanceBytes_ = std::max(instanceBytes_, bytes);
    // A fresh store each time, so the driver need not wait for the last draws from it.
    glBufferData(GL_ARRAY_BUFFER, instanceBytes_, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, copies.data());
}

void GlScene::bindInstances(const GpuMesh& mesh, GLsizei first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(
            4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
            reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(glm::mat4) +
                                          c * sizeof(glm::vec4)));
        glVertexAttribDivisor(4 + c, 1);
    }
}

GLuint GlScene::partLook(const GpuPart& part, const DrawItem& d, GLint uColor, GLint uUv) {
    // The livery parts wear the renderer's colour; the others keep their own. A
    // part's own picture is laid by its own coordinates and multiplied by that
    // colour (so a livery still tints a textured livery part); otherwise a livery
    // part takes the renderer's texture at the renderer's scale.
    const Color c = part.livery ? d.color : Color{Vec3{part.color}, d.color.a};
    glUniform4f(uColor, c.r, c.g, c.b, c.a);
    if (part.texture) {
        glUniform4f(uUv, 1.f, 1.f, 0.f, 0.f);
        return part.texture;
    }
    glUniform4f(uUv, d.uvScale.x, d.uvScale.y, d.uvOffset.x, d.uvOffset.y);
    return part.livery ? d.texture : 0;
}

size_t GlScene::gatherBatches(const std::vector<const DrawItem*>& opaque, int maxLamps) {
    FrameLists& f = frame_;
    f.inBatch.assign(opaque.size(), 0);
    f.batches.clear();
    f.instances.clear();
    f.order.clear();
    for (size_t i = 0; i < opaque.size(); ++i) {
        const DrawItem& d = *opaque[i];
        // An item a lamp reaches keeps its own lamp list.
        bool lamp = false;
        if (maxLamps > 0) {
            const Vec3 c{d.model * glm::vec4(d.mesh->center, 1.f)};
            const float r = d.mesh->radius *
                            std::max({glm::length(Vec3{d.model[0]}), glm::length(Vec3{d.model[1]}),
                                      glm::length(Vec3{d.model[2]})});
            for (const glm::vec4& l : f.lampPos) {
                if (glm::length(Vec3{l} - c) < l.w + r) {
                    lamp = true;
                    break;
                }
            }
        }
        if (!lamp) f.order.push_back(static_cast<int>(i));
    }
    // Alike items side by side, each group near to far: the position in the near-to-far
    // list is the last key, which gives a stable sort's order without the buffer a
    // stable sort takes from the heap every frame.
    auto key = [&](int i) {
        const DrawItem& d = *opaque[static_cast<size_t>(i)];
        return std::make_tuple(d.mesh, d.texture, d.color.r, d.color.g, d.color.b, d.color.a,
                               d.uvScale.x, d.uvScale.y, d.uvOffset.x, d.uvOffset.y);
    };
    std::sort(f.order.begin(), f.order.end(), [&](int a, int b) {
        const auto ka = key(a), kb = key(b);
        return ka < kb || (ka == kb && a < b);
    });
    size_t total = 0;
    for (size_t g = 0; g < f.order.size();) {
        size_t e = g + 1;
        while (e < f.order.size() && key(f.order[e]) == key(f.order[g])) ++e;
        if (e - g >= kMinBatch) {
            Batch b;
            b.item = opaque[static_cast<size_t>(f.order[g])];
            b.first = static_cast<GLsizei>(f.instances.size());
            b.count = static_cast<GLsizei>(e - g);
            for (size_t k = g; k < e; ++k) {
                const auto i = static_cast<size_t>(f.order[k]);
                f.inBatch[i] = 1;
                f.instances.push_back(opaque[i]->model);
            }
            f.batches.push_back(b);
            total += e - g;
        }
        g = e;
    }
    return total;
}

void GlScene::drawBatches(GLint uColor, GLint uHasTex, GLint uTwo, GLint uEmissive, GLint uUv) {
    const FrameLists& f = frame_;
    fillInstances(f.instances);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : f.batches) {
        const DrawItem& d = *b.item;
        bindInstances(*d.mesh, b.first);
        if (d.mesh->twoSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glUniform1i(uTwo, d.mesh->twoSided ? 1 : 0);
        glUniform4f(uUv, d.uvScale.x, d.uvScale.y, d.uvOffset.x, d.uvOffset.y);
        drawMeshParts(d, uColor, uHasTex, uEmissive, uUv, b.count);
        drawn_ += b.count;
    }
}

void GlScene::drawMeshParts(const DrawItem& d, GLint uColor, GLint uHasTex, GLint uEmissive,
                            GLint uUv, GLsizei copies) {
    const GpuMesh& mesh = *d.mesh;
    auto draw = [copies, &mesh](GLsizei count, GLsizei first) {
        const void* at = mesh.indexAt(first);
        if (copies > 0) glDrawElementsInstanced(GL_TRIANGLES, count, mesh.indexType, at, copies);
        else glDrawElements(GL_TRIANGLES, count, mesh.indexType, at);
    };
    if (d.mesh->parts.empty()) {
        glUniform4f(uColor, d.color.r, d.color.g, d.color.b, d.color.a);
        glUniform1i(uHasTex, d.texture ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, d.texture);
        draw(d.mesh->count, 0);
        ++drawCalls_;
        return;
    }
    // The livery parts wear the renderer's material; the rest keep their own.
    for (const GpuPart& part : d.mesh->parts) {
        const GLuint tex = partLook(part, d, uColor, uUv);
        glUniform3f(uEmissive, part.emissive.x, part.emissive.y, part.emissive.z);
        glUniform1i(uHasTex, tex ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, tex);
        draw(part.count, part.first);
        ++drawCalls_;
    }
    glUniform3f(uEmissive, 0.f, 0.f, 0.f);
}

bool GlScene::castsSunShadow(const DrawItem& d, float reach, float groundY) const {
    if (d.terrain) return false;
    const float r =
        d.mesh->radius * std::max({glm::length(Vec3{d.model[0]}), glm::length(Vec3{d.model[1]}),
                                   glm::length(Vec3{d.model[2]})});
    // Roads, track beds and water lie flat on the land and only receive; a flat
    // thing raised over it (a canopy, a bridge deck) casts.
    if (flatBottom(d) < groundY + 1.f && d.mesh->height * glm::length(Vec3{d.model[1]}) < 0.4f)
        return false;
    if (r > reach * 4.f) return false;
    const glm::vec4 c = shadowMat_ * d.model * glm::vec4(d.mesh->center, 1.f);
    const float margin = 1.f + r / reach;
    return std::abs(c.x) <= margin && std::abs(c.y) <= margin;
}

float GlScene::flatBottom(const DrawItem& d) {
    return (d.model * glm::vec4(d.mesh->center.x, d.mesh->bottom, d.mesh->center.z, 1.f)).y;
}

void GlScene::submit(const DrawItem& item) {
    if (item.mesh && item.mesh->count > 0 && item.color.a > 0.003f) items_.push_back(item);
}

void GlScene::end() {
    drawn_ = culled_ = drawCalls_ = 0;
    std::vector<const DrawItem*>& opaque = frame_.opaque;
    std::vector<const DrawItem*>& clear = frame_.clear;
    std::vector<const DrawItem*>& land = frame_.land;
    opaque.clear();
    clear.clear();
    land.clear();
    opaque.reserve(items_.size());
    for (const DrawItem& it : items_) {
        if (!visible(it)) {
            ++culled_;
            continue;
        }
        if (it.terrain) land.push_back(&it);
        else (it.color.a < 0.999f ? clear : opaque).push_back(&it);
    }
    // Near to far, so hidden pixels fail the depth test before they are shaded
    // (it matters more than state changes on a software renderer).
    auto depth = [this](const DrawItem* d) {
        return glm::length(Vec3{d->model * glm::vec4(d->mesh->center, 1.f)} - view_.eye);
    };
    std::sort(opaque.begin(), opaque.end(),
              [&](const DrawItem* a, const DrawItem* b) { return depth(a) < depth(b); });
    std::sort(clear.begin(), clear.end(),
              [&](const DrawItem* a, const DrawItem* b) { return depth(a) > depth(b); });
    std::sort(land.begin(), land.end(),
              [&](const DrawItem* a, const DrawItem* b) { return depth(a) < depth(b); });

    // The target's clear goes with the sky; sorting and culling with the meshes.
    mark(&PassTimes::sky);
    const bool sunShadows = settings_.shadowMap && !opaque.empty() && drawShadowMap(opaque);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The engine's axes are left-handed (x right, y up, z forward); the view
    // matrix mirrors them into GL's, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    GLuint p = meshProgramFor(false, false, sunShadows);
    // What every item of a frame shares, set on each program the frame draws with.
    auto frameUniforms = [&](GLuint p) {
        glUseProgram(p);
        glUniformMatrix4fv(loc(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
        uniform(p, "uEye", view_.eye);
        uniform(p, "uSunDir", view_.sunDirection);
        uniform(p, "uSunColor", view_.sunColor);
        uniform(p, "uSky", view_.skyZenith * 0.6f + view_.skyHorizon * 0.4f);
        uniform(p, "uGround", view_.ground);
        uniform(p, "uFog", view_.skyHorizon);
        glUniform2f(loc(p, "uFogRange"), view_.farClip * 0.3f, view_.farClip * 0.98f);
        glUniform1i(loc(p, "uSpecular"), settings_.specular ? 1 : 0);
        glUniform1i(loc(p, "uTex"), 0);
        // The shadow sampler keeps its own unit even when unused: two sampler
        // kinds on one unit make the driver refuse the draw.
        glUniform1i(loc(p, "uShadow"), 1);
        glUniform1i(loc(p, "uShadowOn"), sunShadows ? 1 : 0);
        glUniformMatrix4fv(loc(p, "uShadowMat"), 1, GL_FALSE, glm::value_ptr(shadowMat_));
        glUniform1f(loc(p, "uShadowTexel"),
                    1.f / static_cast<float>(shadowTexSize_ > 0 ? shadowTexSize_ : 1));
    };
    frameUniforms(p);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sunShadows ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // Lamps nearest the eye win when there are more than the quality allows.
    std::vector<LightDesc>& lamps = frame_.lamps;
    lamps.clear();
    for (const LightDesc& l : view_.lights) {
        if (l.kind != LightDesc::Directional) lamps.push_back(l);
    }
    std::sort(lamps.begin(), lamps.end(), [&](const LightDesc& a, const LightDesc& b) {
        return glm::length(a.position - view_.eye) < glm::length(b.position - view_.eye);
    });
    // Each object is lit only by the lamps whose reach touches it (most by
    // none, so their fragments skip the lamp loop).
    std::vector<glm::vec4>& lampPos = frame_.lampPos;
    std::vector<glm::vec4>& lampCol = frame_.lampCol;
    std::vector<glm::vec4>& lampDir = frame_.lampDir;
    lampPos.clear();
    lampCol.clear();
    lampDir.clear();
    for (const LightDesc& l : lamps) {
        lampPos.push_back({l.position, std::max(l.range, 0.01f)});
        lampCol.push_back({l.color * l.intensity, l.kind == LightDesc::Spot ? 2.f : 1.f});
        lampDir.push_back({glm::normalize(l.direction),
                           std::cos(glm::radians(std::clamp(l.spotAngle, 1.f, 179.f) * 0.5f))});
    }
    const int maxLamps = std::min(settings_.maxLights, kMaxLights);
    std::vector<int>& lit = frame_.lit;
    std::vector<int>& uploaded = frame_.uploaded;
    lit.clear();
    uploaded.assign(1, -1);
    GLint uLightCount = loc(p, "uLightCount"), uLightPos = loc(p, "uLightPos"),
          uLightColor = loc(p, "uLightColor"), uLightDir = loc(p, "uLightDir");
    auto chooseLamps = [&](const DrawItem& d) {
        lit.clear();
        Vec3 c{d.model * glm::vec4(d.mesh->center, 1.f)};
        float r =
            d.mesh->radius * std::max({glm::length(Vec3{d.model[0]}), glm::length(Vec3{d.model[1]}),
                                       glm::length(Vec3{d.model[2]})});
        for (size_t i = 0; i < lampPos.size() && static_cast<int>(lit.size()) < maxLamps; ++i) {
            if (glm::length(Vec3{lampPos[i]} - c) < lampPos[i].w + r)
                lit.push_back(static_cast<int>(i));
        }
        if (lit == uploaded) return;
        glm::vec4 pos[kMaxLights]{}, col[kMaxLights]{}, dir[kMaxLights]{};
        for (size_t k = 0; k < lit.size(); ++k) {
            pos[k] = lampPos[static_cast<size_t>(lit[k])];
            col[k] = lampCol[static_cast<size_t>(lit[k])];
            dir[k] = lampDir[static_cast<size_t>(lit[k])];
        }
        glUniform1i(uLightCount, static_cast<int>(lit.size()));
        if (!lit.empty()) {
            glUniform4fv(uLightPos, kMaxLights, glm::value_ptr(pos[0]));
            glUniform4fv(uLightColor, kMaxLights, glm::value_ptr(col[0]));
            glUniform4fv(uLightDir, kMaxLights, glm::value_ptr(dir[0]));
        }
        uploaded = lit;
    };

    GLint uModel = loc(p, "uModel"), uNormal = loc(p, "uNormalMat"), uUv = loc(p, "uUv"),
          uColor = loc(p, "uColor"), uHasTex = loc(p, "uHasTex"), uTwo = loc(p, "uTwoSided"),
          uEmissive = loc(p, "uEmissive");
    const GpuMesh* boundMesh = nullptr;
    // Switches the items' program (the meshes' or the land's) with all its uniforms.
    auto useProgram = [&](GLuint next) {
        p = next;
        frameUniforms(p);
        uLightCount = loc(p, "uLightCount"), uLightPos = loc(p, "uLightPos"),
        uLightColor = loc(p, "uLightColor"), uLightDir = loc(p, "uLightDir");
        uModel = loc(p, "uModel"), uNormal = loc(p, "uNormalMat"), uUv = loc(p, "uUv"),
        uColor = loc(p, "uColor"), uHasTex = loc(p, "uHasTex"), uTwo = loc(p, "uTwoSided"),
        uEmissive = loc(p, "uEmissive");
        uploaded.assign(1, -1);
        boundMesh = nullptr;
    };
    auto drawOne = [&](const DrawItem& d) {
        chooseLamps(d);
        if (d.mesh != boundMesh) {
            glBindVertexArray(d.mesh->vao);
            boundMesh = d.mesh;
            if (d.mesh->twoSided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            glUniform1i(uTwo, d.mesh->twoSided ? 1 : 0);
        }
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(d.model));
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(d.model));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4f(uUv, d.uvScale.x, d.uvScale.y, d.uvOffset.x, d.uvOffset.y);
        glActiveTexture(GL_TEXTURE0);
        drawMeshParts(d, uColor, uHasTex, uEmissive, uUv, 0);
        ++drawn_;
    };
    glDisable(GL_BLEND);
    // Repeated scenery (trees, houses, posts, coaches of one livery): items of one
    // mesh, colour and texture that no lamp reaches are drawn together, one
    // instanced call per group (per part for a model), after the rest.
    const size_t batched = gatherBatches(opaque, maxLamps);
    for (size_t i = 0; i < opaque.size(); ++i) {
        if (!frame_.inBatch[i]) drawOne(*opaque[i]);
    }
    const GLuint meshes = p;
    if (batched > 0) {
        const GLuint inst = meshProgramFor(false, true, sunShadows);
        if (inst) {
            useProgram(inst);
            glUniform1i(uLightCount, 0);
            glUniform3f(uEmissive, 0.f, 0.f, 0.f);
            drawBatches(uColor, uHasTex, uTwo, uEmissive, uUv);
        } else {
            // The driver refused the instanced build: each copy on its own.
            for (size_t i = 0; i < opaque.size(); ++i) {
                if (frame_.inBatch[i]) drawOne(*opaque[i]);
            }
        }
    }
    if (!land.empty()) {
        // After the things standing on it, so what they cover fails the depth test.
        useProgram(meshProgramFor(true, false, sunShadows));
        glUniform1i(uTwo, 0);
        for (const DrawItem* d : land) drawOne(*d);
    }
    mark(&PassTimes::meshes);
    drawSky();
    mark(&PassTimes::sky);
    if (p != meshes) useProgram(meshes);
    glUseProgram(p);
    uploaded.assign(1, -1);
    boundMesh = nullptr;
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);

    const GLuint blob = settings_.blobShadows && !sunShadows ? program(Prog::Blob) : 0;
    if (blob) {
        glUseProgram(blob);
        glUniformMatrix4fv(loc(blob, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform4f(loc(blob, "uUv"), 1.f, 1.f, 0.f, 0.f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.f, -2.f);
        glBindVertexArray(blobQuad_->vao);
        GLint bModel = loc(blob, "uModel");
        const float blobReach = std::min(view_.farClip, settings_.shadowReach);
        for (const DrawItem* d : opaque) {
            if (!d->castsBlob) continue;
            if (glm::length(Vec3{d->model[3]} - view_.eye) > blobReach)
                break;  // sorted near to far
            // A disc on the ground below the object, as wide as the object.
            Vec3 c{d->model[3]};
            float w = d->mesh->radius * 1.6f *
                      std::max(glm::length(Vec3{d->model[0]}), glm::length(Vec3{d->model[2]}));
            float ground = c.y - d->mesh->radius * glm::length(Vec3{d->model[1]}) * 0.75f;
            if (!d->mesh->parts.empty()) {
                // Models stand on their origin: the disc goes under their
                // lowest point, as wide as their footprint.
                Vec3 foot{d->model *
                          glm::vec4(d->mesh->center.x, d->mesh->bottom, d->mesh->center.z, 1.f)};
                c = foot;
                ground = foot.y;
                w = d->mesh->footprint * 1.3f *
                    std::max(glm::length(Vec3{d->model[0]}), glm::length(Vec3{d->model[2]}));
            }
            glm::mat4 m(1.f);
            m[0][0] = w;
            m[2][2] = w;
            m[3] = glm::vec4(c.x, ground, c.z, 1.f);
            glUniformMatrix4fv(bModel, 1, GL_FALSE, glm::value_ptr(m));
            glDrawElements(GL_TRIANGLES, blobQuad_->count, blobQuad_->indexType, nullptr);
            ++drawCalls_;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glUseProgram(p);
        boundMesh = nullptr;
        mark(&PassTimes::blobs);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem* d : clear) drawOne(*d);
    mark(&PassTimes::clear);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);

    if (fbo_) {
        GLuint from = fbo_;
        if (resolveFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, targetW_, targetH_,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            from = resolveFbo_;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        bool same = targetW_ == windowW_ && targetH_ == windowH_;
        glBlitFramebuffer(0, 0, targetW_, targetH_, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, windowW_, windowH_);
    mark(&PassTimes::copy);
    if (sampling_) {
        ++passes_.frames;
        passes_.drawCalls += drawCalls_;
    }
}

}  // namespace ih::desktop
