/*
 * Paints square opaque pictures by arithmetic, choosing the pattern by name. makeTexture matches
 * the name, builds a painter (a function from u and v to a colour) and hands it to paint, which
 * runs it once per pixel and stores bytes. Most natural surfaces mix two colours by noise, while
 * signs and simple patterns test regions of u and v. The noise is a pure function of position and
 * seed, and the seed comes from the name, so "rails" and "metal" share a painter yet differ in
 * grain. Nothing is cached here: makeTextures only avoids painting a name twice within one call.
 */
#include "app/desktop/Gfx/TextureMaker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace ih::desktop {
namespace {

struct Rgb {
    float r, g, b;
};

// Does not clamp t: a factor slightly above 1 runs a little past b, and toByte cuts off whatever
// leaves 0..1.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Clamping comes first because converting an out-of-range float to a byte is undefined. The added
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Value noise that tiles with period `period` cells, so textures repeat without seams.
float hash2(int x, int y, uint32_t seed) {
    // Unsigned arithmetic, so the large products wrap harmlessly. The result depends on nothing
    // but the cell and the seed, which lets neighbouring pixels agree on the corners they share.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.f;
}

// Blends the hashed values at the four lattice corners round the point. Corner indices wrap at the
// period: with period 4 and u = 0.9, x is 3.6, so the corners are 3 and 4, and 4 wraps to 0, the
// value the next repeat starts with.
float tiledNoise(float u, float v, int period, uint32_t seed) {
    float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The second remainder brings negative indices into range too: with period 4, -1 becomes 3.
    auto w = [period](int i) { return ((i % period) + period) % period; };
    // Eases the blend so that its slope is zero at each lattice line; a straight blend would show
    // the cells as creases.
    auto s = [](float t) { return t * t * (3.f - 2.f * t); };
    float a = hash2(w(x0), w(y0), seed), b = hash2(w(x0 + 1), w(y0), seed);
    float c = hash2(w(x0), w(y0 + 1), seed), d = hash2(w(x0 + 1), w(y0 + 1), seed);
    float top = a + (b - a) * s(fx), bottom = c + (d - c) * s(fx);
    return top + (bottom - top) * s(fy);
}

// Adds four octaves, each with twice the cells (4, 8, 16, 32) and half the weight of the one
// before. The periods are whole numbers, so the sum repeats wherever u or v grows by 1.
float fractal(float u, float v, uint32_t seed) {
    float sum = 0.f, amp = 0.5f;
    int period = 4;
    for (int i = 0; i < 4; ++i) {
        sum += amp * tiledNoise(u, v, period, seed + static_cast<uint32_t>(i));
        amp *= 0.5f;
        period *= 2;
    }
    // The weights 0.5 + 0.25 + 0.125 + 0.0625 add up to 0.9375; dividing by it brings the range
    // back to 0..1.
    return sum / 0.9375f;
}

// Stones: each cell of a tiling lattice holds one pebble of its own shade, jittered
// off the cell's centre; between them lies dark grit. 0..1.
float pebbles(float u, float v, int period, uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    auto w = [period](int i) { return ((i % period) + period) % period; };
    // Any start above 1.125 works: a centre lies 0.25 to 0.75 into its cell, so the point's own
    // pebble is at most 0.75 away along each axis.
    float best = 9.f, shade = 0.f;
    // One ring of neighbours is enough: a centre two cells off is at least 1.25 away, farther than
    // the point's own pebble can be.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The wrapped index feeds the hash, so pebbles match across the texture's edge, while
            // the position below keeps the unwrapped cell, so distances there stay short.
            const int gx = w(cx + dx), gy = w(cy + dy);
            const float px = static_cast<float>(cx + dx) + 0.25f + 0.5f * hash2(gx, gy, seed);
            const float py = static_cast<float>(cy + dy) + 0.25f + 0.5f * hash2(gx, gy, seed + 7);
            const float d = (x - px) * (x - px) + (y - py) * (y - py);
            if (d < best) best = d, shade = hash2(gx, gy, seed + 13);
        }
    // Full stone within 0.3 of the centre, fading to grit at 0.55. At distance 0.4 stone is 0.6,
    // and with shade 0.5 the result is 0.12 + 0.6 * 0.7 = 0.54. The lightest stone reaches 1.07,
    // so users must bear a value just over 1.
    const float stone = 1.f - std::clamp((std::sqrt(best) - 0.3f) / 0.25f, 0.f, 1.f);
    return 0.12f + stone * (0.45f + 0.5f * shade);
}

using Painter = std::function<Rgb(float u, float v)>;

Picture paint(int size, const Painter& p, bool alphaFromSign = false) {
    Picture img{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres, so u and v stay strictly between 0 and 1 and a painter's cell
            // index such as int(u * 8) cannot reach 8.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Rgb c = p(u, v);
            uint8_t* px = img.pixel(x, y);
            px[0] = toByte(c.r);
            px[1] = toByte(c.g);
            px[2] = toByte(c.b);
            px[3] = 255;
        }
    }
    (void)alphaFromSign;
    return img;
}

// Signs: a coloured board with a white rim and a symbol, readable from a moving cab.
enum class Symbol { None, Bar, Chevron, ArrowLeft, ArrowRight, Letter, Exclamation };

// Works in x and y from -1 to 1 and tests from the outside in: edge, white rim, then symbol on the
// board. A round sign's corners take the edge colour, since the picture has no transparency.
Picture sign(int size, Rgb board, Symbol symbol, bool round) {
    const Rgb white{0.96f, 0.96f, 0.94f}, dark{0.08f, 0.08f, 0.1f}, post{0.35f, 0.35f, 0.38f};
    return paint(size, [=](float u, float v) -> Rgb {
        float x = u * 2.f - 1.f, y = v * 2.f - 1.f;  // y grows downwards
        float d = round ? std::sqrt(x * x + y * y) : std::max(std::abs(x), std::abs(y));
        if (d > 0.92f) return post;
        if (d > 0.8f) return white;
        bool ink = false;
        switch (symbol) {
            case Symbol::None: break;
            case Symbol::Bar: ink = std::abs(y) < 0.16f && std::abs(x) < 0.55f; break;
            case Symbol::Chevron:
                // The stroke follows y = 0.05 - 0.8|x|. With y growing downwards the arms rise
                // from the middle, so the chevron points down.
                ink = std::abs(std::abs(x) * 0.8f + y - 0.05f) < 0.14f && std::abs(x) < 0.55f;
                break;
            case Symbol::ArrowLeft:
            case Symbol::ArrowRight: {
                // Mirroring x lets both arrows share one shape, drawn pointing right. The head
                // narrows from a half height of 0.45 at 0.1 to a tip at 0.6, and the shaft runs on
                // to 0.15 so that no gap shows.
                float ax = symbol == Symbol::ArrowLeft ? -x : x;
                bool shaft = std::abs(y) < 0.12f && ax > -0.55f && ax < 0.15f;
                bool head = ax >= 0.1f && ax < 0.6f && std::abs(y) < (0.6f - ax) * 0.9f;
                ink = shaft || head;
                break;
            }
            case Symbol::Letter: {  // a bold "S" for the station board
                float ax = std::abs(x);
                bool bars = ax < 0.4f && (std::abs(y + 0.45f) < 0.1f || std::abs(y) < 0.1f ||
                                          std::abs(y - 0.45f) < 0.1f);
                bool left = x < -0.3f && x > -0.5f && y > -0.5f && y < 0.f;
                bool right = x > 0.3f && x < 0.5f && y > 0.f && y < 0.5f;
                ink = bars || left || right;
                break;
            }
            case Symbol::Exclamation:
                ink = std::abs(x) < 0.1f && ((y > -0.55f && y < 0.2f) || (y > 0.32f && y < 0.52f));
                break;
        }
        // Light boards get dark ink: the yellow one sums to 1.88 and passes 1.8, the orange one to
        // 1.63 and gets white.
        if (ink) return board.r + board.g + board.b > 1.8f ? dark : white;
        return board;
    });
}

// Takes each channel from its own byte of the hash and keeps it within 0.3..0.9, away from black
// and white. The hash is std::hash, whose values may differ between standard libraries, and so may
// these colours.
Rgb nameColour(std::string_view name, uint32_t salt) {
    auto h = static_cast<uint32_t>(std::hash<std::string_view>{}(name)) ^ (salt * 0x9e3779b9u);
    auto c = [&](int shift) {
        return 0.3f + 0.6f * static_cast<float>((h >> shift) & 0xffu) / 255.f;
    };
    return {c(0), c(8), c(16)};
}

}  // namespace

// Lists the names makeTexture has a pattern of its own for, so a new branch there needs an entry
// here. Keep the array's size equal to the list: spare entries would be empty views and make the
// empty name known.
bool isKnownTexture(std::string_view name) {
    static const std::array<std::string_view, 26> known{
        "terrain",      "clouds",    "gravel",    "earth",     "checker",    "stripes",
        "water",        "grass",     "ground",    "rock",      "wood",       "brick",
        "concrete",     "road",      "rails",     "metal",     "window",     "livery",
        "sign",         "sign_stop", "sign_slow", "sign_left", "sign_right", "sign_station",
        "sign_warning", "noise"};
    return std::find(known.begin(), known.end(), name) != known.end();
}

// Never refuses a name: one without a branch ends in the two-colour checker at the bottom. The
// size is forced into 8..1024, so the picture may differ in size from the request.
Picture makeTexture(std::string_view name, int size) {
    size = std::clamp(size, 8, 1024);
    const uint32_t seed = static_cast<uint32_t>(std::hash<std::string_view>{}(name));
    if (name == "checker") {
        return paint(size, [](float u, float v) -> Rgb {
            bool odd = (static_cast<int>(u * 8.f) + static_cast<int>(v * 8.f)) % 2 == 1;
            return odd ? Rgb{0.15f, 0.2f, 0.55f} : Rgb{0.95f, 0.85f, 0.25f};
        });
    }
    if (name == "stripes") {
        return paint(size, [](float u, float) -> Rgb {
            return static_cast<int>(u * 8.f) % 2 ? Rgb{0.9f, 0.12f, 0.1f}
                                                 : Rgb{0.97f, 0.97f, 0.97f};
        });
    }
    if (name == "water") {
        return paint(size, [seed](float u, float v) -> Rgb {
            constexpr float tau = 2.f * std::numbers::pi_v<float>;
            float n = fractal(u, v, seed);
            // The wave makes 3 whole turns along u and 2 along v, so it meets itself at the edges;
            // the noise bends its phase by up to 6 radians.
            float ripple = 0.5f + 0.5f * std::sin(tau * (3.f * u + 2.f * v) + 6.f * n);
            Rgb deep{0.05f, 0.22f, 0.4f}, light{0.25f, 0.55f, 0.75f};
            Rgb c = mix(deep, light, 0.35f * n + 0.45f * ripple * ripple);
            return ripple > 0.97f ? mix(c, Rgb{0.9f, 0.95f, 1.f}, 0.6f) : c;
        });
    }
    if (name == "terrain") {
        // The land's detail, one ground per channel, each about 0.5 on average: red
        // grass (fine blades over tufts), green earth (clods and cracks), blue gravel.
        return paint(size, [seed](float u, float v) -> Rgb {
            const float tufts = fractal(u, v, seed);
            // Halving v makes the noise cells twice as long as wide, which gives blades; squaring
            // them below leaves few bright ones.
            const float blades = tiledNoise(u, v * 0.5f, 64, seed + 5);
            const float grass = 0.2f + 0.35f * tufts + 0.45f * blades * blades;
            const float clods = fractal(u * 2.f, v * 2.f, seed + 17);
            // Noise close to its middle value traces thin winding contours, used as cracks: they
            // darken earth of 0.55 to 0.33.
            const bool crack = std::abs(tiledNoise(u, v, 16, seed + 23) - 0.5f) < 0.03f;
            const float earth = (0.25f + 0.6f * clods) * (crack ? 0.6f : 1.f);
            const float gravel = pebbles(u, v, 24, seed + 31) * (0.8f + 0.4f * tufts);
            return {grass, earth, std::clamp(gravel, 0.f, 1.f)};
        });
    }
    if (name == "clouds") {
        // Soft heaps: a tiling noise with the low octaves strongest.
        return paint(size, [seed](float u, float v) -> Rgb {
            const float n = 0.65f * tiledNoise(u, v, 4, seed) +
                            0.25f * tiledNoise(u, v, 8, seed + 1) +
                            0.1f * tiledNoise(u, v, 32, seed + 2);
            return {n, n, n};
        });
    }
    if (name == "gravel") {
        return paint(size, [seed](float u, float v) -> Rgb {
            return mix(Rgb{0.2f, 0.19f, 0.18f}, Rgb{0.72f, 0.7f, 0.66f}, pebbles(u, v, 16, seed));
        });
    }
    if (name == "earth") {
        return paint(size, [seed](float u, float v) -> Rgb {
            return mix(Rgb{0.3f, 0.22f, 0.14f}, Rgb{0.56f, 0.45f, 0.31f},
                       fractal(u * 2.f, v * 2.f, seed));
        });
    }
    if (name == "grass" || name == "ground" || name == "rock" || name == "concrete" ||
        name == "noise") {
        // Starts with the grass colours; the other names replace both ends of the mix.
        Rgb a{0.2f, 0.42f, 0.15f}, b{0.38f, 0.58f, 0.22f};
        if (name == "ground") a = {0.38f, 0.3f, 0.2f}, b = {0.55f, 0.45f, 0.3f};
        if (name == "rock") a = {0.35f, 0.34f, 0.33f}, b = {0.6f, 0.58f, 0.55f};
        if (name == "concrete") a = {0.6f, 0.6f, 0.58f}, b = {0.75f, 0.74f, 0.72f};
        if (name == "noise") a = {0.f, 0.f, 0.f}, b = {1.f, 1.f, 1.f};
        return paint(size, [=](float u, float v) { return mix(a, b, fractal(u, v, seed)); });
    }
    if (name == "wood") {
        return paint(size, [seed](float u, float v) -> Rgb {
            float n = fractal(u * 0.25f, v, seed);
            float grain = 0.5f + 0.5f * std::sin((u * 24.f + n * 6.f) * 3.14159f);
            return mix(Rgb{0.35f, 0.22f, 0.12f}, Rgb{0.6f, 0.42f, 0.25f}, 0.3f + 0.5f * grain * n);
        });
    }
    if (name == "brick") {
        return paint(size, [seed](float u, float v) -> Rgb {
            float row = v * 8.f;
            int r = static_cast<int>(row);
            // Odd rows shift by half a brick. At u = 0.4, v = 0.2, row is 1.6 and col is 1.6 + 0.5
            // = 2.1, inside a brick.
            float col = u * 4.f + (r % 2 ? 0.5f : 0.f);
            // Bricks are twice as wide as tall, so 0.1 of a row and 0.05 of a brick give joints of
            // equal thickness, 0.0125 of the picture.
            bool mortar = row - static_cast<float>(r) < 0.1f || col - std::floor(col) < 0.05f;
            if (mortar) return {0.75f, 0.72f, 0.66f};
            float n = fractal(u, v, seed);
            return mix(Rgb{0.55f, 0.2f, 0.14f}, Rgb{0.72f, 0.33f, 0.22f}, n);
        });
    }
    if (name == "road") {
        return paint(size, [seed](float u, float v) -> Rgb {
            Rgb asphalt = mix(Rgb{0.18f, 0.18f, 0.2f}, Rgb{0.3f, 0.3f, 0.32f}, fractal(u, v, seed));
            // The road runs along v: four dashes, each painted for 55% of its stretch.
            bool centre = std::abs(u - 0.5f) < 0.02f && std::fmod(v * 4.f, 1.f) < 0.55f;
            bool edge = std::abs(u - 0.06f) < 0.015f || std::abs(u - 0.94f) < 0.015f;
            return centre || edge ? Rgb{0.95f, 0.95f, 0.9f} : asphalt;
        });
    }
    if (name == "rails" || name == "metal") {
        return paint(size, [seed](float u, float v) -> Rgb {
            float n = fractal(u * 0.1f, v, seed);
            return mix(Rgb{0.45f, 0.46f, 0.5f}, Rgb{0.7f, 0.71f, 0.75f}, n);
        });
    }
    if (name == "window") {
        return paint(size, [](float u, float v) -> Rgb {
            float fu = std::fmod(u * 4.f, 1.f), fv = std::fmod(v * 2.f, 1.f);
            bool frame = fu < 0.12f || fu > 0.88f || fv < 0.15f || fv > 0.85f;
            return frame ? Rgb{0.85f, 0.85f, 0.82f}
                         : mix(Rgb{0.25f, 0.4f, 0.55f}, Rgb{0.6f, 0.75f, 0.9f}, fv);
        });
    }
    if (name == "livery") {
        return paint(size, [](float, float v) -> Rgb {
            // Must come first, as the stripe covers the border at 0.46 between the light and red
            // halves.
            if (v > 0.42f && v < 0.5f) return {0.95f, 0.8f, 0.15f};
            return v < 0.46f ? Rgb{0.85f, 0.85f, 0.85f} : Rgb{0.7f, 0.1f, 0.1f};
        });
    }
    if (name == "sign" || name == "sign_warning")
        return sign(size, {0.98f, 0.8f, 0.1f}, Symbol::Exclamation, false);
    if (name == "sign_stop") return sign(size, {0.85f, 0.1f, 0.1f}, Symbol::Bar, true);
    if (name == "sign_slow") return sign(size, {0.98f, 0.55f, 0.1f}, Symbol::Chevron, false);
    if (name == "sign_left") return sign(size, {0.1f, 0.35f, 0.8f}, Symbol::ArrowLeft, true);
    if (name == "sign_right") return sign(size, {0.1f, 0.35f, 0.8f}, Symbol::ArrowRight, true);
    if (name == "sign_station") return sign(size, {0.1f, 0.45f, 0.25f}, Symbol::Letter, false);
    // The two salts change every byte used, so the colours differ in all three channels whatever
    // the name.
    Rgb a = nameColour(name, 1), b = nameColour(name, 2);
    return paint(size, [=](float u, float v) -> Rgb {
        bool odd = (static_cast<int>(u * 4.f) + static_cast<int>(v * 4.f)) % 2 == 1;
        return odd ? a : b;
    });
}

Pictures makeTextures(const std::vector<std::string>& names, int size) {
    Pictures made;
    for (const std::string& name : names) {
        // Testing before painting matters, because a repeated name would otherwise be painted in
        // full and then dropped by emplace.
        if (name.empty() || made.contains(name)) continue;
        made.emplace(name, makeTexture(name, size));
    }
    return made;
}

const std::vector<std::string>& rendererTextureNames() {
    // The renderer's own names, kept in step with the units that ask for them (the
    // sky in GlScene, the land in Terrain, the ballast in SceneWalk). A name missed
    // here costs only time: the renderer makes it when it first draws it.
    static const std::vector<std::string> names{"clouds", "terrain", "rock"};
    return names;
}

}  // namespace ih::desktop
