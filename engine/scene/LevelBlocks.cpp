#include "engine/scene/LevelBlocks.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/scene/JsonText.h"

namespace ih {

using Json = nlohmann::json;

namespace {

[[noreturn]] void bad(const std::string& what) { throw SceneError(what); }

std::array<double, 3> vec3(const Json& block, const char* key, std::array<double, 3> fallback) {
    auto it = block.find(key);
    if (it == block.end()) return fallback;
    if (!it->is_array() || it->size() != 3) bad(fmt::format("'{}' must be an array of 3 numbers", key));
    std::array<double, 3> v{};
    for (size_t i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number()) bad(fmt::format("'{}' must be an array of 3 numbers", key));
        v[i] = (*it)[i].get<double>();
    }
    return v;
}

Json toJson(std::array<double, 3> v) { return Json::array({v[0], v[1], v[2]}); }

std::string numberedName(const Json& tmpl, const std::string& fallback, long number) {
    std::string name = fallback;
    if (auto it = tmpl.find("name"); it != tmpl.end()) {
        if (!it->is_string()) bad("the template's 'name' must be text");
        name = it->get<std::string>();
    }
    const std::string n = std::to_string(number);
    if (name.find("{i}") == std::string::npos) return name + n;
    for (size_t p; (p = name.find("{i}")) != std::string::npos;) name.replace(p, 3, n);
    return name;
}

const Json& templateOf(const Json& block, const char* key, const Json& fallback) {
    auto it = block.find(key);
    if (it == block.end()) return fallback;
    if (!it->is_object()) bad(fmt::format("'{}' must be an object node", key));
    if (isLevelBlock(*it)) bad(fmt::format("'{}' cannot itself be a block", key));
    return *it;
}

void checkKeys(const Json& block, std::initializer_list<const char*> allowed) {
    for (auto it = block.begin(); it != block.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) bad(fmt::format("unknown key '{}' in a {} block", it.key(), block.at("type").get<std::string>()));
    }
}

// Sets "Type.field" on a copy: a plain node gets it in its component's fields, a
// prefab instance as an override on its root.
void applyVary(Json& node, const std::string& key, const Json& value) {
    if (node.contains("prefab")) {
        node["overrides"][""][key] = value;
        return;
    }
    auto dot = key.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == key.size())
        bad("'vary' keys are Component.field, got '" + key + "'");
    const std::string type = key.substr(0, dot), field = key.substr(dot + 1);
    auto comps = node.find("components");
    if (comps != node.end() && comps->is_array()) {
        for (auto& c : *comps) {
            if (c.is_object() && c.value("type", Json()) == type) {
                c["fields"][field] = value;
                return;
            }
        }
    }
    bad("'vary' names " + type + ", which the template does not carry");
}

BlockExpansion repeatBlock(const Json& block, size_t maxCount) {
    checkKeys(block, {"type", "count", "first", "offset", "rotationStep", "template", "vary"});
    auto count = block.find("count");
    if (count == block.end() || !count->is_number_integer() || count->get<long long>() < 0)
        bad("a repeat block needs a 'count' of 0 or more");
    const auto n = count->get<long long>();
    if (static_cast<unsigned long long>(n) > maxCount) bad(fmt::format("count {} is more than the limit of {}", n, maxCount));
    long first = 0;
    if (auto f = block.find("first"); f != block.end()) {
        if (!f->is_number_integer() || std::llabs(f->get<long long>()) > 1000000) bad("'first' must be a small integer");
        first = static_cast<long>(f->get<long long>());
    }
    static const Json empty = Json::object();
    auto tmplIt = block.find("template");
    if (tmplIt == block.end()) bad("a repeat block needs a 'template'");
    const Json& tmpl = templateOf(block, "template", empty);
    const auto offset = vec3(block, "offset", {0, 0, 0});
    const auto step = vec3(block, "rotationStep", {0, 0, 0});
    const auto basePos = vec3(tmpl, "position", {0, 0, 0});
    const auto baseRot = vec3(tmpl, "rotation", {0, 0, 0});
    const Json* vary = nullptr;
    if (auto v = block.find("vary"); v != block.end()) {
        if (!v->is_object()) bad("'vary' must map Component.field to a list of values");
        for (auto it = v->begin(); it != v->end(); ++it) {
            if (!it->is_array() || static_cast<long long>(it->size()) < n)
                bad(fmt::format("'vary' {} needs {} values", it.key(), n));
        }
        vary = &*v;
    }
    BlockExpansion out;
    out.count = static_cast<size_t>(n);
    out.make = [&tmpl, offset, step, basePos, baseRot, vary, first](size_t i) {
        Json node = tmpl;
        const double k = static_cast<double>(i);
        node["name"] = numberedName(tmpl, "Copy", first + static_cast<long>(i));
        node["position"] = toJson({basePos[0] + k * offset[0], basePos[1] + k * offset[1], basePos[2] + k * offset[2]});
        if (step != std::array<double, 3>{0, 0, 0} || tmpl.contains("rotation"))
            node["rotation"] = toJson({baseRot[0] + k * step[0], baseRot[1] + k * step[1], baseRot[2] + k * step[2]});
        if (vary) {
            for (auto it = vary->begin(); it != vary->end(); ++it) applyVary(node, it.key(), (*it)[i]);
        }
        return node;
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
    static const Json defaultPiece = Json{{"name", "Piece{i}"}};
    const Json& piece = templateOf(block, "piece", defaultPiece);
    const auto pieceScale = vec3(piece, "scale", {1, 1, 1});

    Json node = Json::object();
    for (auto it = block.begin(); it != block.end(); ++it) {
        if (it.key() != "type" && it.key() != "points" && it.key() != "piece" && it.key() != "children")
            node[it.key()] = it.value();
    }
    if (!node.contains("name")) node["name"] = "Track";
    Json children = Json::array();
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        const double dx = p[k + 1][0] - p[k][0], dy = p[k + 1][1] - p[k][1], dz = p[k + 1][2] - p[k][2];
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(len > 1e-6) || !std::isfinite(len)) bad(fmt::format("track points {} and {} coincide", k, k + 1));
        // Euler angles of the engine: pitch about x, then yaw about y, so that the
        // piece's +z runs from this point to the next.
        constexpr double kDeg = 57.29577951308232;
        const double pitch = std::asin(std::clamp(-dy / len, -1.0, 1.0)) * kDeg;
        const double yaw = std::atan2(dx, dz) * kDeg;
        Json c = piece;
        c["name"] = numberedName(piece, "Piece", static_cast<long>(k));
        c["position"] = toJson(p[k]);
        c["rotation"] = toJson({pitch, yaw, 0});
        c["scale"] = toJson({pieceScale[0], pieceScale[1], pieceScale[2] * len});
        children.push_back(std::move(c));
    }
    if (auto extra = block.find("children"); extra != block.end()) {
        if (!extra->is_array()) bad("'children' must be an array");
        for (auto& c : *extra) children.push_back(c);
    }
    node["children"] = std::move(children);
    BlockExpansion out;
    out.count = 1;
    out.make = [node = std::move(node)](size_t) { return node; };
    return out;
}

}  // namespace

bool isLevelBlock(const Json& node) { return node.is_object() && node.contains("type"); }

BlockExpansion expandLevelBlock(const Json& block, size_t maxCount) {
    const Json& type = block.at("type");
    if (!type.is_string()) bad("a block's 'type' must be text");
    const auto& t = type.get_ref<const std::string&>();
    if (t == "repeat") return repeatBlock(block, maxCount);
    if (t == "track") return trackBlock(block, maxCount);
    bad("unknown block type '" + t + "' (known: repeat, track)");
}

}  // namespace ih
