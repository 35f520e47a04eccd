/*
 * Turns a compact "repeat" or "track" block into a BlockExpansion: a count, a template and a
 * function that works out what copy i changes. expandLevelBlock picks the builder by the block's
 * "type". The builder first checks the keys and values it uses, so bad input throws before a copy
 * is asked for, then returns a patch function that works from values gathered up front. The result
 * keeps pointers into the block, so the block must outlive it.
 */
#include "engine/scene/LevelBlocks.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/scene/JsonText.h"

namespace ih {

using Json = nlohmann::json;

namespace {

[[noreturn]] void bad(const std::string& what) { throw SceneError(what); }

// A missing key gives the fallback, but a key that is present must hold exactly three numbers;
// null or a shorter list throws rather than falling back.
std::array<double, 3> vec3(const Json& node, const char* key, std::array<double, 3> fallback) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (!it->is_array() || it->size() != 3) bad(fmt::format("'{}' must be an array of 3 numbers", key));
    std::array<double, 3> v{};
    for (size_t i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number()) bad(fmt::format("'{}' must be an array of 3 numbers", key));
        v[i] = (*it)[i].get<double>();
    }
    return v;
}

std::array<float, 3> toFloats(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// Every "{i}" is replaced, so "Coin{i}_{i}" with 3 gives "Coin3_3"; a pattern without one gets the
// number appended, "Coin" giving "Coin3". The loop ends because the inserted digits can never form
// a new "{i}".
std::string numberedName(const std::string& pattern, long number) {
    const std::string n = std::to_string(number);
    if (pattern.find("{i}") == std::string::npos) return pattern + n;
    std::string name = pattern;
    for (size_t p; (p = name.find("{i}")) != std::string::npos;) name.replace(p, 3, n);
    return name;
}

std::string namePattern(const Json& tmpl, const std::string& fallback) {
    auto it = tmpl.find("name");
    if (it == tmpl.end()) return fallback;
    if (!it->is_string()) bad("the template's 'name' must be text");
    return it->get<std::string>();
}

// The returned reference ends up in copyOf, so a fallback must live as long as the expansion; both
// callers pass a function static. A template that is itself a block is refused, so a copy is never
// another block to expand.
const Json& templateOf(const Json& block, const char* key, const Json& fallback) {
    auto it = block.find(key);
    if (it == block.end()) return fallback;
    if (!it->is_object()) bad(fmt::format("'{}' must be an object node", key));
    if (isLevelBlock(*it)) bad(fmt::format("'{}' cannot itself be a block", key));
    return *it;
}

// A misspelt key is an error instead of being ignored. "type" must already be known to be text,
// which expandLevelBlock checks, because the message quotes it.
void checkKeys(const Json& block, std::initializer_list<const char*> allowed) {
    for (auto it = block.begin(); it != block.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) bad(fmt::format("unknown key '{}' in a {} block", it.key(), block.at("type").get<std::string>()));
    }
}

BlockExpansion repeatBlock(const Json& block, size_t maxCount) {
    checkKeys(block, {"type", "count", "first", "offset", "rotationStep", "template", "vary"});
    auto count = block.find("count");
    if (count == block.end() || !count->is_number_integer() || count->get<long long>() < 0)
        bad("a repeat block needs a 'count' of 0 or more");
    const auto n = count->get<long long>();
    if (static_cast<unsigned long long>(n) > maxCount)
        bad(fmt::format("count {} is more than the limit of {}", n, maxCount));
    long first = 0;
    if (auto f = block.find("first"); f != block.end()) {
        if (!f->is_number_integer() || f->get<long long>() < -1000000 || f->get<long long>() > 1000000)
            bad("'first' must be an integer from -1000000 to 1000000");
        first = static_cast<long>(f->get<long long>());
    }
    if (!block.contains("template")) bad("a repeat block needs a 'template'");
    static const Json empty = Json::object();
    const Json& tmpl = templateOf(block, "template", empty);
    const auto offset = vec3(block, "offset", {0, 0, 0});
    const auto step = vec3(block, "rotationStep", {0, 0, 0});
    const auto basePos = vec3(tmpl, "position", {0, 0, 0});
    const auto baseRot = vec3(tmpl, "rotation", {0, 0, 0});
    // With no rotation step the patch leaves rotation unset, so the template's own rotation is not
    // replaced.
    const bool turns = step != std::array<double, 3>{0, 0, 0};
    const auto prefab = tmpl.find("prefab");
    const std::string pattern =
        namePattern(tmpl, prefab != tmpl.end() && prefab->is_string() ? prefab->get<std::string>() : "Copy");
    const Json* vary = nullptr;
    if (auto v = block.find("vary"); v != block.end()) {
        if (!v->is_object()) bad("'vary' must map Component.field to a list of values");
        for (auto it = v->begin(); it != v->end(); ++it) {
            const auto dot = it.key().find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == it.key().size())
                bad("'vary' keys are Component.field, got '" + it.key() + "'");
            // The patch indexes this list by copy without a further check, so it must hold at
            // least n values; extra ones are ignored.
            if (!it->is_array() || static_cast<long long>(it->size()) < n)
                bad(fmt::format("'vary' {} needs {} values", it.key(), n));
        }
        vary = &*v;
    }
    BlockExpansion out;
    out.copyOf = &tmpl;
    out.count = static_cast<size_t>(n);
    // Captures by value, since the locals are gone when it runs; vary is captured as a pointer
    // into the block. With first 1 and offset [0, 0, 40], copy i = 2 is numbered 3 and sits 80
    // further along z than the template.
    out.patch = [=](size_t i) {
        NodePatch p;
        const double k = static_cast<double>(i);
        p.name = numberedName(pattern, first + static_cast<long>(i));
        p.position = toFloats(basePos[0] + k * offset[0], basePos[1] + k * offset[1], basePos[2] + k * offset[2]);
        if (turns) p.rotation = toFloats(baseRot[0] + k * step[0], baseRot[1] + k * step[1], baseRot[2] + k * step[2]);
        if (vary) {
            for (auto it = vary->begin(); it != vary->end(); ++it) p.fields.emplace_back(it.key(), &(*it)[i]);
        }
        return p;
    };
    return out;
}

BlockExpansion trackBlock(const Json& block, size_t maxCount) {
    checkKeys(block, {"type", "name", "points", "piece", "tag", "active", "position", "rotation", "scale", "id",
                      "components", "children"});
    auto pts = block.find("points");
    if (pts == block.end() || !pts->is_array() || pts->size() < 2) bad("a track block needs at least 2 'points'");
    if (pts->size() - 1 > maxCount) bad(fmt::format("{} points is more than the limit of {}", pts->size(), maxCount + 1));
    std::vector<std::array<double, 3>> p;
    p.reserve(pts->size());
    for (auto& q : *pts) {
        if (!q.is_array() || q.size() != 3 || !q[0].is_number() || !q[1].is_number() || !q[2].is_number())
            bad("every track point must be an array of 3 numbers");
        p.push_back({q[0].get<double>(), q[1].get<double>(), q[2].get<double>()});
    }
    // A zero-length segment has no direction and would make the patch below divide by zero.
    // Writing the test as !(len > 1e-6) also catches NaN, and isfinite catches a length that
    // overflows.
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const double dx = p[k + 1][0] - p[k][0], dy = p[k + 1][1] - p[k][1], dz = p[k + 1][2] - p[k][2];
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(len > 1e-6) || !std::isfinite(len)) bad(fmt::format("track points {} and {} coincide", k, k + 1));
    }
    // Static because copyOf keeps its address after this function returns.
    static const Json defaultPiece = Json{{"name", "Piece{i}"}};
    const Json& piece = templateOf(block, "piece", defaultPiece);
    const auto pieceScale = vec3(piece, "scale", {1, 1, 1});
    const std::string pattern = namePattern(piece, "Piece");
    BlockExpansion out;
    out.container = &block;
    out.copyOf = &piece;
    out.count = p.size() - 1;
    out.patch = [p = std::move(p), pieceScale, pattern](size_t k) {
        const double dx = p[k + 1][0] - p[k][0], dy = p[k + 1][1] - p[k][1], dz = p[k + 1][2] - p[k][2];
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Euler angles of the engine: pitch about x, then yaw about y, so that the
        // piece's +z runs from this point to the next.
        constexpr double kDeg = 57.29577951308232;
        NodePatch patch;
        patch.name = numberedName(pattern, static_cast<long>(k));
        patch.position = toFloats(p[k][0], p[k][1], p[k][2]);
        // A climbing segment has positive dy and so a negative pitch; clamp keeps rounding from
        // pushing the ratio outside asin's range. From [0, 0, 100] to [20, 0, 180], dx is 20 and
        // dz is 80, so yaw is about 14 degrees and the length that scales z is about 82.5.
        patch.rotation = toFloats(std::asin(std::clamp(-dy / len, -1.0, 1.0)) * kDeg, std::atan2(dx, dz) * kDeg, 0);
        patch.scale = toFloats(pieceScale[0], pieceScale[1], pieceScale[2] * len);
        return patch;
    };
    return out;
}

}  // namespace

bool isLevelBlock(const Json& node) { return node.is_object() && node.contains("type"); }

// Call only for a node that isLevelBlock accepts: without a "type", at() throws the JSON library's
// exception, not SceneError.
BlockExpansion expandLevelBlock(const Json& block, size_t maxCount) {
    const Json& type = block.at("type");
    if (!type.is_string()) bad("a block's 'type' must be text");
    const auto& t = type.get_ref<const std::string&>();
    if (t == "repeat") return repeatBlock(block, maxCount);
    if (t == "track") return trackBlock(block, maxCount);
    bad("unknown block type '" + t + "' (known: repeat, track)");
}

}  // namespace ih
