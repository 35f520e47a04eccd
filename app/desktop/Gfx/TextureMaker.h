#pragma once
// Textures are generated, never loaded: a material names one ("checker",
// "stripes", "water", "sign_stop", ...) and the same name always gives the same
// picture. Names the maker does not know get a soft two-tone checker whose
// colours are derived from the name, so every texture is at least distinct.
//
// Known names: checker, stripes, water, grass, ground, rock, wood, brick,
// concrete, road, rails, metal, window, livery, sign (and sign_stop, sign_slow,
// sign_left, sign_right, sign_station, sign_warning), noise, gravel, earth,
// terrain (the land's detail: grass, earth and gravel in red, green and blue) and
// clouds (a soft grey noise).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ih::desktop {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

/// The picture for `name`; `size` is the edge length in pixels (a power of two).
Picture makeTexture(std::string_view name, int size = 128);

/// Whether `name` is one of the maker's own pictures (not the fallback checker).
bool isKnownTexture(std::string_view name);

/// The edge length of the pictures the renderer makes for materials, the sky and the land.
inline constexpr int kRendererTextureSize = 256;

/// Pictures made ahead of their first use, by name.
using Pictures = std::map<std::string, Picture, std::less<>>;

/// The pictures for `names` (each once, "" skipped) at `size`, the same as makeTexture
/// gives for each. Pure CPU work, safe on any thread: the window makes the first
/// frame's pictures this way while its context opens.
Pictures makeTextures(const std::vector<std::string>& names, int size);

/// The generated pictures the renderer itself asks for in most frames, whatever the
/// scene's materials name: the sky's clouds, the land's detail, the track's ballast.
const std::vector<std::string>& rendererTextureNames();

}  // namespace ih::desktop
