#pragma once
// The ground of a scene drawn as land: a scene's flat ground plane (a Renderer with
// the "plane" mesh and the ground material) becomes a height field in tiles. The
// land stays at the plane's height wherever the game has something (a margin round
// every track and path line, every footprint of a renderer or a solid collider) and
// rises into hills and falls into gentle dips with the distance from them: a few
// metres near the line, tens of metres far off, back to the plane's height along
// its border. The heights come from a fixed noise of the world position, so a scene
// always gets the same land.
//
// Each vertex carries how much grass, earth and gravel it shows (in MeshVertex's
// tint): gravel along the lines, earth in patches, on steep ground and round
// buildings, grass elsewhere. GlScene draws the tiles with its terrain shader.
//
// The field is built when a scene (or the set of things standing in it) changes and
// kept; tiles far from everything, or far from the eye, use fewer vertices.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop/Gfx/MeshBuilder.h"
#include "engine/core/Math.h"

namespace ih {
class World;
class SceneObject;
class Renderer;
}  // namespace ih

namespace ih::desktop {

class GlScene;
struct DrawItem;

/// Where the land must stay level, in world x and z.
struct GroundFeatures {
    struct Box {
        float x0, z0, x1, z1;
    };
    std::vector<Box> boxes;        // footprints of things standing on the ground
    std::vector<Vec2> linePoints;  // samples along track lines, a few metres apart (gravel)
    std::vector<Vec2> pathPoints;  // along other paths (walkers', road vehicles')
    /// Which objects they came from: equal identities need no new field.
    uint64_t identity = 0;
    /// The same objects one by one, in order (see coversFeatures).
    std::vector<uint64_t> ids;
};

/// Whether a field built for the things `builtIds` (GroundFeatures::ids) still serves
/// `now`: nothing in `now` is new. Things that have left leave level ground behind,
/// which does no harm, and things switched off and on again (a crossing's stop lines)
/// cost no new field each time.
bool coversFeatures(const std::vector<uint64_t>& builtIds, const GroundFeatures& now);

struct TerrainShape {
    float cell = 8.f;       // vertex spacing, metres
    int tileCells = 32;     // cells along a tile's edge
    int farStep = 4;        // tiles far from everything take every farStep-th vertex
    float margin = 12.f;    // level ground within this distance of anything
    float reach = 1600.f;   // the land is built this far beyond the outermost thing
    float farFrom = 220.f;  // a tile whose every vertex is this far from things is far

    /// The shape for a quality level: coarser cells at the lowest levels.
    static TerrainShape forQuality(int level);
};

/// The flat plane the land replaces: its centre (the height it stays at) and its
/// half size along x and z.
struct GroundPlane {
    Vec3 centre{0.f};
    Vec2 half{5.f};
};

class TerrainField {
public:
    struct Tile {
        Vec3 lo{0.f}, hi{0.f};         // bounds of its vertices, skirts included
        bool far = false;              // far from everything: never drawn with every vertex
        int minStep = 1, maxStep = 1;  // the vertex steps it may be drawn with
        /// The step nearest `wanted` that the tile allows (a power of two).
        int stepFor(int wanted) const;
    };

    void build(const GroundPlane& plane, const GroundFeatures& features, const TerrainShape& shape);
    bool empty() const { return nx_ < 2 || nz_ < 2; }

    /// The land's height at a world point, as the full-detail triangles draw it; the
    /// plane's height outside the built area.
    float heightAt(float x, float z) const;
    /// Metres to the nearest level thing (track line or footprint), as the field saw it.
    float clearanceAt(float x, float z) const;
    /// The grass, earth and gravel shares at the vertex nearest a point.
    Vec3 splatAt(float x, float z) const;

    const std::vector<Tile>& tiles() const { return tiles_; }
    /// Tile `index`'s triangles in world space with every `step`-th vertex (as near
    /// as the tile allows: Tile::stepFor), with skirts hanging from its edges to hide
    /// the seams where it meets a tile drawn with another step.
    MeshData tileMesh(size_t index, int step = 1) const;
    const GroundPlane& plane() const { return plane_; }

private:
    size_t at(int i, int j) const { return static_cast<size_t>(j) * nx_ + i; }
    float gridHeight(int i, int j) const;
    Vec3 vertexNormal(int i, int j, int step) const;
    Vec3 splatOf(int i, int j) const;

    GroundPlane plane_;
    TerrainShape shape_;
    float x0_ = 0.f, z0_ = 0.f;  // world position of vertex (0, 0)
    int nx_ = 0, nz_ = 0;        // vertices along x and z
    int tilesX_ = 0, tilesZ_ = 0;
    std::vector<float> height_;
    std::vector<float> clear_;     // metres to the nearest thing
    std::vector<float> nearLine_;  // how near a track line passes a vertex, metres
    std::vector<float> nearBox_;   // metres to the nearest footprint
    std::vector<Tile> tiles_;
};

/// The noise the hills are made of, -1..1 at any world point (fixed: the same land
/// every run).
float landNoise(float x, float z);

/// Reads a bounds box of a renderer's drawn mesh in its object's space; false when it
/// does not know it (the unit box is used then).
using LocalBounds = std::function<bool(const Renderer&, Vec3& lo, Vec3& hi)>;

/// The level things of the world's running scene that stand on `ground`'s plane:
/// live track pieces and splines as lines (those that carry a track renderer as
/// track lines, the rest as paths), live renderers (but `ground` and track
/// meshes) and solid colliders as footprints. Things that move (bodies, cars on
/// rails, spline followers and whatever they carry) are left out: they go where the
/// lines and footprints already are.
GroundFeatures collectGroundFeatures(const World& world, const SceneObject& ground,
                                     const LocalBounds& bounds = {});
/// The same into `out`, whose lists keep their room: asked again for an unchanged
/// scene, it allocates nothing.
void collectGroundFeatures(const World& world, const SceneObject& ground, const LocalBounds& bounds,
                           GroundFeatures& out);

/// Whether a renderer is a ground plane the land replaces (the "plane" mesh with the
/// ground material, lying level).
bool isGroundPlane(const Renderer& r);

/// Whether the window makes every land tile and track chunk mesh when a scene shows,
/// so that no later frame builds one as the eye moves (quality 0..5). Not at the top
/// two levels: their finer land and larger targets leave no room in the memory budget
/// for meshes of places the eye may never come near, so those are made when first seen.
inline bool meshesUpFront(int quality) { return quality <= 3; }

/// Draws the ground plane `r` as land: builds (or keeps) its field and submits the
/// tiles in view with its material's colour. Falls back to the flat plane when the
/// field cannot be made.
void submitGround(const World& world, const Renderer& r, GlScene& gl);

}  // namespace ih::desktop
