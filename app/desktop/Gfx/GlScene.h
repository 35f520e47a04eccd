#pragma once
// The 3D pass: every submitted mesh shaded by the sun, a sky/ground ambient, the
// scene's lamps and distance fog that melts into the horizon before the far clip,
// the land's tiles (Terrain.h) after them, then a sky gradient with the sun, its
// glow and drifting clouds where nothing was drawn. Drawing goes to an off-screen target (with
// multisampling or a lower render scale depending on the quality level) that is
// copied to the window at the end of the pass; the UI is drawn on top of that.
// Needs a current OpenGL 3.3 core context.

#include <epoxy/gl.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "app/desktop/Gfx/MeshBuilder.h"
#include "app/desktop/Gfx/ModelLoader.h"
#include "app/desktop/Gfx/TextureMaker.h"
#include "engine/core/Math.h"

namespace ih::desktop {

/// What a quality level (0..5) changes.
struct QualitySettings {
    float drawDistance = 1.f;  // fraction of the camera's far clip that is drawn
    float renderScale = 1.f;   // off-screen size against the window
    int msaaSamples = 0;
    int maxLights = 4;  // lamps lit per fragment
    bool specular = true;
    bool mipmaps = true;
    int meshDetail = 1;        // tessellation of round shapes
    bool blobShadows = true;   // soft dark discs under movable things
    bool perPixel = true;      // sun, sky light and fog per fragment (else per vertex)
    float shadowReach = 80.f;  // metres from the eye within which blobs are drawn
    /// A sun shadow map instead of blobs (the top two levels).
    bool shadowMap = false;
    int shadowSize = 2048;  // the map's side, texels
    /// Half the side of the square the map covers, metres; it is fitted ahead of
    /// the eye, where the near things stand.
    float shadowMapReach = 80.f;
    static QualitySettings forLevel(int level);
    /// The level's settings as a renderer draws them: a software rasterizer
    /// drops anti-aliasing and per-fragment lighting, so there every level still
    /// differs from its neighbours in draw distance, shadows or detail.
    static QualitySettings forRenderer(int level, bool software);
};

/// One material's share of a model's index buffer.
struct GpuPart {
    GLsizei first = 0, count = 0;
    Color color{1.f};
    Vec3 emissive{0.f};
    bool livery = false;  // takes the drawn item's colour and texture
    GLuint texture = 0;   // the model's own picture for the part, by its coordinates
};

/// A vertex as the GPU keeps it: 32 bytes where MeshVertex takes 44. Positions and
/// coordinates stay floats (a model's coordinates run in metres over its length); the
/// normal is a direction, 10 signed bits an axis (GL_INT_2_10_10_10_REV, normalised:
/// under a degree off); the tint, which may pass 1, in half floats.
struct GpuVertex {
    Vec3 position;
    uint32_t normal;
    Vec2 uv;
    uint16_t tint[4];  // the fourth is padding
};
static_assert(sizeof(GpuVertex) == 32);
/// The normal's direction in 10:10:10 signed bits, x lowest; a zero or broken normal
/// packs as zero.
uint32_t packNormal(Vec3 normal);
std::vector<GpuVertex> packVertices(const std::vector<MeshVertex>& vertices);
/// A mesh's indices as the GPU keeps them: 16 bits when every vertex can be named so
/// (up to 65,536 vertices), else 32. A triangle naming a vertex the mesh lacks has all
/// three corners put on vertex 0 (drawn as nothing) and is counted in `outside`.
struct GpuIndices {
    std::vector<uint16_t> narrow;  // used when `wide` is empty
    std::vector<uint32_t> wide;
    size_t outside = 0;
};
GpuIndices packIndices(const std::vector<uint32_t>& indices, size_t vertexCount);

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLenum indexType = GL_UNSIGNED_INT;  // GL_UNSIGNED_SHORT up to 65,536 vertices
    /// Where index `first` starts in the index buffer.
    const void* indexAt(GLsizei first) const {
        const size_t size = indexType == GL_UNSIGNED_SHORT ? sizeof(uint16_t) : sizeof(uint32_t);
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * size);
    }
    /// A model's parts; empty for shapes, which draw whole in the item's colour.
    std::vector<GpuPart> parts;
    GLsizei count = 0;
    bool twoSided = false;
    Vec3 center{0.f};  // bounding sphere, local units
    float radius = 1.f;
    float bottom = 0.f;     // lowest local y (where a model's blob shadow goes)
    float height = 0.f;     // local y extent: flat things cast no sun shadow
    float footprint = 1.f;  // half the larger of the local x and z extents
};

struct LightDesc {
    enum Kind { Directional, Point, Spot } kind = Point;
    Vec3 position{0.f};
    Vec3 direction{0.f, 0.f, 1.f};
    Vec3 color{1.f};
    float intensity = 1.f;
    float range = 10.f;
    float spotAngle = 30.f;  // degrees, full cone
};

struct View {
    glm::mat4 view{1.f};
    glm::mat4 projection{1.f};
    Vec3 eye{0.f};
    float farClip = 1000.f;  // after the quality's draw distance
    Vec3 sunDirection = glm::normalize(Vec3{-0.4f, 0.8f, 0.35f});  // towards the sun
    Vec3 sunColor{1.f, 0.95f, 0.85f};
    Vec3 skyZenith{0.22f, 0.45f, 0.82f};
    Vec3 skyHorizon{0.7f, 0.82f, 0.93f};
    Vec3 ground{0.33f, 0.3f, 0.25f};
    std::vector<LightDesc> lights;
};

struct DrawItem {
    const GpuMesh* mesh = nullptr;
    glm::mat4 model{1.f};
    Color color{1.f};
    GLuint texture = 0;
    Vec2 uvScale{1.f};
    Vec2 uvOffset{0.f};
    bool castsBlob = false;  // gets a blob shadow (rigid, movable things)
    /// A tile of land: grass, earth and gravel shares in the vertex tints, the
    /// texture's channels their detail; drawn after the other opaque items.
    bool terrain = false;
};

/// Where a frame's drawing time goes, in milliseconds per frame. A software renderer
/// rasterizes behind the calls, so the figures come from sampled frames that wait for
/// the driver at the end of each pass (one frame in kSampleEvery).
struct PassTimes {
    static constexpr int kSampleEvery = 16;
    double sky = 0, meshes = 0, blobs = 0, shadowMap = 0, clear = 0, copy = 0, ui = 0;
    double drawCalls = 0;  // the 3D pass's, the sun's depth pass included
    int frames = 0;        // sampled frames summed
    /// The mean of the sampled frames, as "sky 0.40 ms, meshes 3.10 ms, ...; 120 draw calls".
    int format(char* out, size_t size) const;
};

class GlScene {
public:
    GlScene();
    ~GlScene();
    GlScene(const GlScene&) = delete;
    GlScene& operator=(const GlScene&) = delete;

    /// Compiles the shaders; false with a message when the driver refuses them.
    bool init(std::string& error);
    void setQuality(int level);
    /// Draws the 3D pass at this size and scales it to the window (a resolution
    /// the game asked for in full screen); 0 follows the window.
    void setRenderSize(int width, int height) {
        renderW_ = width;
        renderH_ = height;
    }
    int quality() const { return qualityLevel_; }
    const QualitySettings& settings() const { return settings_; }

    /// The mesh of a primitive shape at the quality's detail (or at `detail`
    /// 0..2 when given), built on first use. A name "model:<path>" gives the
    /// model file at that path under the models folder (loaded once; a box
    /// when it is missing or unreadable, logged naming the file).
    const GpuMesh& shape(std::string_view name, int detail = -1);
    /// The detail a round shape of `radius` at `distance` from the eye is drawn
    /// with: far things get fewer triangles.
    int detailAt(float radius, float distance) const;
    /// A software rasterizer (Mesa llvmpipe and the like) draws multisampled
    /// targets and per-fragment lighting far too slowly for 60 frames a
    /// second; there the quality levels keep their other settings, with
    /// anti-aliasing off and the sun lit per vertex.
    bool softwareRenderer() const { return software_; }
    /// A mesh kept under `key` (track pieces: one per spline and its version).
    const GpuMesh& cached(const std::string& key, const std::function<MeshData()>& build);
    /// Lets go of every kept mesh whose key starts with `prefix` (not empty). Only
    /// between frames or before anything using them is submitted.
    void forgetCached(std::string_view prefix);
    /// This frame's eye (after begin()).
    Vec3 eye() const { return view_.eye; }
    /// Whether a sphere is inside this frame's view (after begin()).
    bool inView(Vec3 centre, float radius) const;
    /// The clock the clouds drift by, seconds; without it they follow the wall clock.
    void setTime(double seconds) {
        time_ = seconds;
        timeSet_ = true;
    }
    /// Where "model:" names are looked up (the assets folder's models/).
    void setModelRoot(std::filesystem::path root) { models_.setRoot(std::move(root)); }
    ModelLoader& models() { return models_; }
    /// The generated texture for a name, made on first use (0 for "").
    GLuint texture(std::string_view name);
    /// Pictures made ahead (on another thread, while the window opened): texture()
    /// uploads each when first asked instead of making it then.
    void takePictures(Pictures made);

    /// Starts a frame of `width` x `height` window pixels: sizes the target and
    /// draws the sky.
    void begin(int width, int height, const View& view);
    void submit(const DrawItem& item);
    /// Draws what was submitted (opaque first, then see-through far to near) and
    /// copies the target into the window's framebuffer.
    void end();

    /// Items drawn and culled in the last frame (the stats line, tests).
    int drawnLastFrame() const { return drawn_; }
    int culledLastFrame() const { return culled_; }
    /// The 3D pass's draw calls in the last frame, the sun's depth pass included.
    int drawCallsLastFrame() const { return drawCalls_; }
    /// How many shader programs are linked: those of the qualities drawn so far.
    int programsLinked() const {
        int n = 0;
        for (const ProgramSlot& p : programs_) n += p.id != 0;
        return n;
    }

    /// Times the passes when on (the --stats line); off, drawing never waits.
    void setPassTiming(bool on) { timing_ = on; }
    /// Around the UI's drawing, so its share is measured with the 3D passes.
    void beginUi();
    void endUi();
    /// The sums since the last take, and a fresh start.
    PassTimes takePassTimes();

private:
    GpuMesh upload(const MeshData& data);
    /// A picture kept under `name` with its mip levels (once; later calls return it).
    GLuint upload(std::string_view name, const Picture& picture);
    /// Sets a model part's colour and texture scale; returns the texture it wears.
    static GLuint partLook(const GpuPart& part, const DrawItem& d, GLint uColor, GLint uUv);
    void resizeTarget(int width, int height);
    void freeTarget();
    bool visible(const DrawItem& item) const;
    void drawSky();
    /// Draws the opaque items' depth as the sun sees them around the eye; false
    /// when the target cannot be made (the frame then falls back to blobs).
    bool drawShadowMap(const std::vector<const DrawItem*>& opaque);
    /// Groups the lamp-free opaque items that share a mesh, colour and texture
    /// (frame_.batches, inBatch); returns how many items the groups hold.
    size_t gatherBatches(const std::vector<const DrawItem*>& opaque, int maxLamps);
    void drawBatches(GLint uColor, GLint uHasTex, GLint uTwo, GLint uEmissive, GLint uUv);
    /// One item's mesh, whole or part by part with each part's look; `copies` > 0 draws
    /// that many instances of it (the instanced program bound), 0 the item alone.
    void drawMeshParts(const DrawItem& d, GLint uColor, GLint uHasTex, GLint uEmissive, GLint uUv,
                       GLsizei copies);
    /// Puts the copies' matrices in the instance buffer (a fresh store each call).
    void fillInstances(const std::vector<glm::mat4>& copies);
    /// Points a mesh's per-copy matrix at copy `first` of the instance buffer.
    void bindInstances(const GpuMesh& mesh, GLsizei first);
    /// Whether an item is drawn into this frame's sun map (after shadowMat_ is set).
    /// `groundY` is the land's level near the eye.
    bool castsSunShadow(const DrawItem& d, float reach, float groundY) const;
    /// The world height of the middle of an item's lowest level.
    static float flatBottom(const DrawItem& d);

    using PassClock = std::chrono::steady_clock;
    /// On a sampled frame: waits for the driver and adds the time since the last mark.
    void mark(double PassTimes::*pass);

    QualitySettings settings_;
    int qualityLevel_ = 3;
    bool timing_ = false, sampling_ = false;
    int frameNo_ = 0;
    PassClock::time_point mark_{};
    PassTimes passes_;
    bool software_ = false;
    // The shader programs a frame may draw with. Each is linked the first time a
    // frame (or a change of quality) needs it: a software renderer keeps every linked
    // program's compiled form, and a level draws with a third of them.
    enum class Prog : uint8_t {
        Mesh,        // lit per vertex: every level's things, and every fallback
        MeshPixel,   // lit per fragment (a GPU's top levels)
        MeshShadow,  // per vertex, the sun's share per fragment from the map
        Terrain,     // the land's detail blended from its texture's channels
        TerrainPixel,
        TerrainShadow,
        Instanced,  // the mesh programs for copies drawn in one call
        InstancedShadow,
        InstancedPixel,
        Sky,
        SkyDetail,
        Blob,
        Depth,  // the sun's map
        DepthInstanced,
        Count
    };
    struct ProgramSlot {
        GLuint id = 0;
        bool tried = false;  // linked or refused: never tried again
    };
    std::array<ProgramSlot, static_cast<size_t>(Prog::Count)> programs_{};
    std::string programError_;  // the last refusal's log
    bool ready_ = false;        // init() has run: a change of quality links its programs
    /// The program, linked on first use; 0 when the driver refused it (said once).
    GLuint program(Prog kind);
    /// The mesh family's program for this frame's lighting, falling back to the plain
    /// per-vertex one when the driver refuses the variant.
    GLuint meshProgramFor(bool land, bool instanced, bool sunShadows);
    /// Links what frames at the current quality draw with, so a quality's first frame
    /// does not wait for it and a refusal is said when the quality is chosen.
    bool linkForQuality(std::string* error);
    double time_ = 0;
    bool timeSet_ = false;
    PassClock::time_point born_ = PassClock::now();
    GLuint emptyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowTexSize_ = 0;
    bool shadowBroken_ = false;  // the driver refused the shadow target once
    glm::mat4 shadowMat_{1.f};
    std::map<std::string, std::unique_ptr<GpuMesh>, std::less<>> meshes_;
    std::map<std::string, GLuint, std::less<>> textures_;
    Pictures premade_;  // made ahead, not yet uploaded (takePictures)
    std::unique_ptr<GpuMesh> blobQuad_;
    ModelLoader models_;

    // Off-screen target
    GLuint fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    GLuint resolveFbo_ = 0, resolveRb_ = 0;
    int targetW_ = 0, targetH_ = 0, targetSamples_ = -1;
    int windowW_ = 0, windowH_ = 0;
    int renderW_ = 0, renderH_ = 0;

    View view_;
    glm::mat4 viewProj_{1.f};
    glm::vec4 planes_[6]{};
    std::vector<DrawItem> items_;
    /// Fewer alike items than this are drawn one by one.
    static constexpr size_t kMinBatch = 3;
    struct Batch {
        const DrawItem* item = nullptr;  // the nearest of the group, for its looks
        GLsizei first = 0, count = 0;    // its copies' matrices in the instance buffer
    };
    GLuint instanceVbo_ = 0;
    GLsizeiptr instanceBytes_ = 0;
    int drawn_ = 0, culled_ = 0, drawCalls_ = 0;
    // end()'s working lists, kept from frame to frame so a steady frame allocates nothing.
    struct FrameLists {
        std::vector<const DrawItem*> opaque, clear, land;
        std::vector<LightDesc> lamps;
        std::vector<glm::vec4> lampPos, lampCol, lampDir;
        std::vector<int> lit, uploaded;
        std::vector<int> order;
        std::vector<const DrawItem*> casters;
        std::vector<char> inBatch;
        std::vector<Batch> batches;
        std::vector<glm::mat4> instances;
    } frame_;
    std::string shapeKey_;  // shape()'s look-up key, built in place
};

}  // namespace ih::desktop
