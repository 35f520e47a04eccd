#include "engine/scene/SceneLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/core/ReflectionCodec.h"

namespace ih {

namespace fs = std::filesystem;

namespace {

// One file's worth of names: the scene, or one prefab instance. Paths and ids in a
// file resolve within the scope that file's objects were built in, so two instances
// of one prefab never see each other's ids.
struct Scope {
    SceneObject* root = nullptr;  // the prefab instance's root; null for the scene
    std::string rootName;         // that root's name in the prefab file
    std::unordered_map<std::string, SceneObject*> ids;
};

// A field value waiting for the second pass, when every object exists.
struct Pending {
    Component* component;
    const FieldInfo* field;
    const Json* value;
    const Scope* scope;
    const std::string* file;
};

template <class Keys>
bool oneOf(std::string_view key, const Keys& keys) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}
bool oneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

constexpr std::string_view kNodeKeys[] = {"name",  "tag", "active",     "position", "rotation",
                                          "scale", "id",  "components", "children"};
constexpr std::string_view kInstanceKeys[] = {"prefab",    "name",       "tag",     "active",
                                              "position",  "rotation",   "scale",   "id",
                                              "overrides", "components", "children"};

std::string where(const std::string& file, const std::string& path, const std::string& field,
                  const std::string& msg) {
    std::string out = file;
    if (!path.empty()) out += ": " + path;
    if (!field.empty()) out += ": " + field;
    return out + ": " + msg;
}

}  // namespace

struct SceneLoader::Impl {
    World& world;
    fs::path assets;
    SceneLimits limits;
    bool collect = false;

    std::vector<SceneObject*> roots;
    std::vector<std::string> errors;
    std::deque<Scope> scopes;
    std::deque<Json> documents;  // parsed scene and prefab files, alive until the load ends
    std::deque<std::string> labels;
    std::map<std::string, const Json*, std::less<>> prefabs;
    std::map<std::string, const std::string*, std::less<>> prefabLabels;
    std::vector<Pending> pending;
    std::unordered_map<const Component*, std::vector<std::pair<const FieldInfo*, size_t>>>
        pendingIndex;
    std::vector<std::string> prefabStack;
    size_t objects = 0;

    Impl(World& w, fs::path a, SceneLimits l) : world(w), assets(std::move(a)), limits(l) {}

    [[noreturn]] static void hard(std::string msg) { throw SceneError(std::move(msg)); }
    void soft(std::string msg) {
        if (!collect) throw SceneError(msg);
        errors.push_back(std::move(msg));
    }
    const std::string& label(std::string text) { return labels.emplace_back(std::move(text)); }

    // --- first pass: objects and components ------------------------------------------

    void buildChildren(const Json& list, SceneObject* parent, Scope& scope, const std::string& file,
                       int depth) {
        if (!list.is_array()) {
            soft(where(file, parent ? parent->path() : "", "children",
                       "expected an array of objects"));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) buildNode(list[i], parent, scope, file, depth, i);
    }

    // A node with a "type" is a component, or one of the compact level blocks ("repeat",
    // "track") that files no longer hold since tools/authoring writes out their objects.
    // It is refused and left out, named by its own name or else by its place in the list
    // (`index` npos: the file's top node).
    void refuseBlock(const Json& node, const Json& type, const SceneObject* parent, size_t index,
                     const std::string& file) {
        const std::string parentPath = pathOf(parent);
        auto name = node.find("name");
        std::string at;
        if (name != node.end() && name->is_string() && !name->get_ref<const std::string&>().empty())
            at = parentPath + "/" + name->get<std::string>();
        else if (index == std::string::npos) at = parentPath.empty() ? "/" : parentPath;
        else at = fmt::format("{}/{}[{}]", parentPath, parent ? "children" : "roots", index);
        soft(where(file, at, "",
                   fmt::format(
                       "an entry with \"type\": {} is not an object; scene files hold objects only "
                       "(\"repeat\" and \"track\" blocks are written out by tools/authoring)",
                       type.dump())));
    }

    // Paths for messages only: most loads never need one.
    static std::string pathOf(const SceneObject* parent) { return parent ? parent->path() : ""; }

    bool readName(const Json& node, const std::string& file, const SceneObject* parent,
                  std::string& name) {
        auto it = node.find("name");
        if (it == node.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
            const std::string at = pathOf(parent);
            soft(where(file, at.empty() ? "/" : at, "name",
                       "every object needs a non-empty text name"));
            return false;
        }
        name = it->get<std::string>();
        if (name.find('/') != std::string::npos) {
            soft(
                where(file, pathOf(parent) + "/" + name, "name", "an object name cannot hold '/'"));
            return false;
        }
        return true;
    }

    SceneObject& makeObject(std::string name, SceneObject* parent, const std::string& file) {
        if (++objects > limits.maxObjects)
            hard(where(file, parent ? parent->path() : "", "",
                       fmt::format("more than {} objects", limits.maxObjects)));
        SceneObject& o = world.createObject(std::move(name), parent);
        if (!parent) roots.push_back(&o);
        return o;
    }

    // `index`: the node's place in its list, for messages (npos: a file's top node).
    SceneObject* buildNode(const Json& node, SceneObject* parent, Scope& scope,
                           const std::string& file, int depth, size_t index = std::string::npos) {
        if (!node.is_object()) {
            soft(where(file, pathOf(parent), "",
                       "expected an object node, got " + detail::jsonTypeName(node)));
            return nullptr;
        }
        if (depth > limits.maxTreeDepth)
            hard(where(file, pathOf(parent), "",
                       fmt::format("objects nested deeper than {} levels", limits.maxTreeDepth)));
        if (node.contains("prefab")) return buildInstance(node, parent, scope, file, depth);
        bool unknownKeys = false;
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (oneOf(it.key(), kNodeKeys)) continue;
            if (it.key() == "type") {
                refuseBlock(node, it.value(), parent, index, file);
                return nullptr;
            }
            unknownKeys = true;
        }
        std::string name;
        if (!readName(node, file, parent, name)) return nullptr;
        for (auto it = node.begin(); unknownKeys && it != node.end(); ++it) {
            if (!oneOf(it.key(), kNodeKeys))
                soft(
                    where(file, pathOf(parent) + "/" + name, "", "unknown key '" + it.key() + "'"));
        }
        SceneObject& o = makeObject(std::move(name), parent, file);
        for (auto it = node.begin(); it != node.end(); ++it)
            applyProperty(o, it.key(), it.value(), scope, file);
        if (auto c = node.find("components"); c != node.end()) addComponents(o, *c, scope, file);
        if (auto c = node.find("children"); c != node.end())
            buildChildren(*c, &o, scope, file, depth + 1);
        return &o;
    }

    template <class T>
    bool readValue(T& out, const Json& v, SceneObject& o, const std::string& key,
                   const std::string& file) {
        try {
            ReadContext none;
            Codec<T>::read(out, v, none);
            return true;
        } catch (const FieldError& e) {
            soft(where(file, o.path(), key, e.what()));
            return false;
        }
    }

    // Object-level keys of a node, an instance or an override; others are ignored here.
    void applyProperty(SceneObject& o, const std::string& key, const Json& v, Scope& scope,
                       const std::string& file) {
        if (key == "tag") {
            std::string tag;
            if (readValue(tag, v, o, key, file)) o.setTag(std::move(tag));
        } else if (key == "active") {
            bool on = true;
            if (readValue(on, v, o, key, file)) o.setActive(on);
        } else if (key == "position") {
            Vec3 p{0.f};
            if (readValue(p, v, o, key, file)) o.setLocalPosition(p);
        } else if (key == "rotation") {
            Vec3 e{0.f};
            if (readValue(e, v, o, key, file)) o.setLocalEulerAngles(e);
        } else if (key == "scale") {
            Vec3 s{1.f};
            if (readValue(s, v, o, key, file)) o.setLocalScale(s);
        } else if (key == "id") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                soft(where(file, o.path(), "id", "expected a non-empty text id"));
                return;
            }
            auto [it, fresh] = scope.ids.emplace(v.get<std::string>(), &o);
            if (!fresh)
                soft(where(file, o.path(), "id",
                           "id '" + it->first + "' is already used by " + it->second->path()));
        }
    }

    void addPending(Component& c, const FieldInfo& f, const Json& value, const Scope& scope,
                    const std::string& file) {
        auto& slots = pendingIndex[&c];
        if (slots.empty()) slots.reserve(8);  // one allocation for a component's usual fields
        for (auto& [field, index] : slots) {
            if (field == &f) {  // an override: the later value wins
                pending[index] = {&c, &f, &value, &scope, &file};
                return;
            }
        }
        slots.emplace_back(&f, pending.size());
        pending.push_back({&c, &f, &value, &scope, &file});
    }

    bool fieldOf(Component& c, const std::string& name, const Json& value, const Scope& scope,
                 const std::string& file) {
        const std::string shown = c.typeName() + "." + name;
        const FieldInfo* f = c.type().field(name);
        if (!f) {
            soft(where(file, c.object().path(), shown, "unknown field"));
            return false;
        }
        if (f->state) {
            soft(where(file, c.object().path(), shown, "is private state, not a designer field"));
            return false;
        }
        addPending(c, *f, value, scope, file);
        return true;
    }

    void addComponents(SceneObject& o, const Json& list, Scope& scope, const std::string& file) {
        if (!list.is_array()) {
            soft(where(file, o.path(), "components", "expected an array"));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& entry = list[i];
            const std::string slot = fmt::format("components[{}]", i);
            if (!entry.is_object()) {
                soft(where(file, o.path(), slot, "expected an object"));
                continue;
            }
            auto type = entry.find("type");
            if (type == entry.end() || !type->is_string()) {
                soft(where(file, o.path(), slot, "needs a text 'type'"));
                continue;
            }
            const std::string& typeName = type->get_ref<const std::string&>();
            const TypeInfo* info = Registry::find(typeName);
            if (!info) {
                soft(where(file, o.path(), slot, "unknown component type '" + typeName + "'"));
                continue;
            }
            for (auto it = entry.begin(); it != entry.end(); ++it) {
                if (!oneOf(it.key(), {"type", "enabled", "fields"}))
                    soft(where(file, o.path(), typeName, "unknown key '" + it.key() + "'"));
            }
            Component* made = nullptr;
            try {
                made = &o.addComponent(*info);
            } catch (const std::exception& e) {
                soft(
                    where(file, o.path(), typeName, std::string("cannot be created: ") + e.what()));
                continue;
            }
            Component& c = *made;
            if (auto en = entry.find("enabled"); en != entry.end()) {
                if (en->is_boolean()) c.setEnabled(en->get<bool>());
                else
                    soft(where(file, o.path(), typeName + ".enabled",
                               "expected bool, got " + detail::jsonTypeName(*en)));
            }
            auto fields = entry.find("fields");
            if (fields == entry.end()) continue;
            if (!fields->is_object()) {
                soft(where(file, o.path(), typeName + ".fields",
                           "expected an object of field values"));
                continue;
            }
            for (auto it = fields->begin(); it != fields->end(); ++it)
                fieldOf(c, it.key(), it.value(), scope, file);
        }
    }

    const Json* loadPrefab(const std::string& name) {
        if (auto it = prefabs.find(name); it != prefabs.end()) return it->second;
        const std::string file = "prefabs/" + name + ".json";
        std::string text = readAssetFile(assets, fs::path("prefabs") / (name + ".json"), file,
                                         limits.maxFileBytes);
        const Json& doc = documents.emplace_back(parseJsonText(text, file, limits.maxJsonDepth));
        if (!doc.is_object()) hard(file + ": a prefab file holds one object node");
        prefabs.emplace(name, &doc);
        return &doc;
    }

    SceneObject* buildInstance(const Json& node, SceneObject* parent, Scope& outer,
                               const std::string& file, int depth) {
        const Json& p = node["prefab"];
        if (!p.is_string() || !isSafeAssetName(p.get_ref<const std::string&>())) {
            soft(where(file, pathOf(parent), "prefab",
                       p.dump() + " is not a prefab name (letters, digits, '_', '-', ' ', '.'; "
                                  "no folders, no \"..\")"));
            return nullptr;
        }
        const std::string& prefab = p.get_ref<const std::string&>();
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (!oneOf(it.key(), kInstanceKeys))
                soft(where(file, pathOf(parent), prefab, "unknown key '" + it.key() + "'"));
        }
        if (std::find(prefabStack.begin(), prefabStack.end(), prefab) != prefabStack.end()) {
            std::string chain;
            for (auto& s : prefabStack) chain += s + " -> ";
            hard(where(file, pathOf(parent), "prefab", "prefab cycle: " + chain + prefab));
        }
        if (static_cast<int>(prefabStack.size()) >= limits.maxPrefabDepth)
            hard(where(file, pathOf(parent), "prefab",
                       fmt::format("prefabs nested deeper than {} levels", limits.maxPrefabDepth)));
        const Json* doc = nullptr;
        try {
            doc = loadPrefab(prefab);
        } catch (const SceneError& e) {
            soft(where(file, pathOf(parent), "prefab",
                       std::string("cannot use prefab '") + prefab + "': " + e.what()));
            return nullptr;
        }
        auto [slot, fresh] = prefabLabels.try_emplace(prefab, nullptr);
        if (fresh) slot->second = &label("prefabs/" + prefab + ".json");
        const std::string& prefabFile = *slot->second;
        Scope& inner = scopes.emplace_back();
        prefabStack.push_back(prefab);
        SceneObject* root = buildNode(*doc, parent, inner, prefabFile, depth);
        prefabStack.pop_back();
        if (!root) return nullptr;
        inner.root = root;
        inner.rootName = root->name();
        if (auto n = node.find("name"); n != node.end()) {
            if (!n->is_string() || n->get_ref<const std::string&>().empty() ||
                n->get_ref<const std::string&>().find('/') != std::string::npos)
                soft(where(file, root->path(), "name",
                           "expected a non-empty text name without '/'"));
            else root->setName(n->get<std::string>());
        }
        for (auto it = node.begin(); it != node.end(); ++it)
            applyProperty(*root, it.key(), it.value(), outer, file);
        if (auto o = node.find("overrides"); o != node.end())
            applyOverrides(*root, prefab, *o, outer, file);
        if (auto c = node.find("components"); c != node.end())
            addComponents(*root, *c, outer, file);
        if (auto c = node.find("children"); c != node.end())
            buildChildren(*c, root, outer, file, depth + 1);
        return root;
    }

    void applyOverrides(SceneObject& root, const std::string& prefab, const Json& overrides,
                        Scope& scope, const std::string& file) {
        if (!overrides.is_object()) {
            soft(where(file, root.path(), "overrides", "expected an object keyed by child path"));
            return;
        }
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            std::string_view key = it.key();
            while (key.starts_with("./")) key.remove_prefix(2);
            SceneObject* target = (key.empty() || key == ".") ? &root : root.find(key);
            if (!target) {
                soft(where(file, root.path(), "overrides",
                           "prefab " + prefab + " has no object '" + it.key() + "'"));
                continue;
            }
            if (!it->is_object()) {
                soft(where(file, target->path(), "overrides", "expected an object of values"));
                continue;
            }
            for (auto v = it->begin(); v != it->end(); ++v) {
                const std::string& k = v.key();
                if (oneOf(k, {"tag", "active", "position", "rotation", "scale"})) {
                    applyProperty(*target, k, v.value(), scope, file);
                    continue;
                }
                if (k == "name") {
                    if (v->is_string() && !v->get_ref<const std::string&>().empty() &&
                        v->get_ref<const std::string&>().find('/') == std::string::npos)
                        target->setName(v->get<std::string>());
                    else
                        soft(where(file, target->path(), "name",
                                   "expected a non-empty text name without '/'"));
                    continue;
                }
                overrideField(*target, k, v.value(), scope, file);
            }
        }
    }

    // "Component.field" on an object already built: the first component of that type.
    void overrideField(SceneObject& target, const std::string& k, const Json& value, Scope& scope,
                       const std::string& file) {
        auto dot = k.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == k.size()) {
            soft(where(file, target.path(), k,
                       "an override key is a transform key or Component.field"));
            return;
        }
        const std::string type = k.substr(0, dot);
        Component* c = target.getComponent(type);
        if (!c) {
            soft(where(file, target.path(), k, "the object has no " + type + " component"));
            return;
        }
        const std::string field = k.substr(dot + 1);
        if (field == "enabled" && !c->type().field(field)) {  // the component's own flag
            if (value.is_boolean()) c->setEnabled(value.get<bool>());
            else
                soft(where(file, target.path(), k,
                           "expected bool, got " + detail::jsonTypeName(value)));
            return;
        }
        fieldOf(*c, field, value, scope, file);
    }

    // --- second pass: field values --------------------------------------------------

    SceneObject* resolvePath(std::string_view p, const Scope& scope, SceneObject& holder) const {
        if (p.empty()) return nullptr;
        if (p.front() == '/') {
            p.remove_prefix(1);
            const size_t slash = p.find('/');
            const std::string_view first = p.substr(0, slash);
            const std::string_view rest =
                slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
            SceneObject* start = nullptr;
            if (scope.root) {
                if (first == scope.rootName || first == scope.root->name()) start = scope.root;
            } else {
                for (SceneObject* r : roots) {
                    if (r->name() == first) {
                        start = r;
                        break;
                    }
                }
            }
            if (!start) return nullptr;
            return rest.empty() ? start : start->find(rest);
        }
        // Null `cur` stands for the scene itself, whose children are the roots.
        SceneObject* cur = &holder;
        while (!p.empty()) {
            const size_t slash = p.find('/');
            const std::string_view part = p.substr(0, slash);
            p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (!cur || cur == scope.root) return nullptr;  // never out of the file's own tree
                cur = cur->parent();
                continue;
            }
            if (cur) {
                cur = cur->find(part);
            } else {
                auto it = std::find_if(roots.begin(), roots.end(),
                                       [&](SceneObject* r) { return r->name() == part; });
                cur = it == roots.end() ? nullptr : *it;
            }
            if (!cur) return nullptr;
        }
        return cur;
    }

    SceneObject* resolve(const Json& j, const Scope& scope, SceneObject& holder) const {
        if (j.is_string()) return resolvePath(j.get_ref<const std::string&>(), scope, holder);
        if (j.is_object()) {
            if (auto id = j.find("id"); id != j.end() && id->is_string()) {
                auto it = scope.ids.find(id->get<std::string>());
                return it == scope.ids.end() ? nullptr : it->second;
            }
            if (auto path = j.find("path"); path != j.end() && path->is_string())
                return resolvePath(path->get_ref<const std::string&>(), scope, holder);
        }
        return nullptr;
    }

    void resolveAll() {
        const Pending* current = nullptr;
        ReadContext ctx;
        ctx.assets = &world.assets();
        ctx.resolveObject = [&](const Json& j) {
            return resolve(j, *current->scope, current->component->object());
        };
        for (const Pending& p : pending) {
            current = &p;
            try {
                p.field->set(*p.component, *p.value, ctx);
            } catch (const std::exception& e) {
                soft(where(*p.file, p.component->object().path(),
                           p.component->typeName() + "." + p.field->name, e.what()));
            }
        }
        pending.clear();
        pendingIndex.clear();
    }

    void loadText(std::string_view text, const std::string& labelText) {
        const std::string& file = label(labelText);
        const Json& doc = documents.emplace_back(parseJsonText(text, file, limits.maxJsonDepth));
        Scope& scene = scopes.emplace_back();
        if (doc.is_object() && doc.contains("roots")) {
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (it.key() != "roots")
                    soft(where(file, "", "", "unknown key '" + it.key() + "' beside \"roots\""));
            }
            buildChildren(doc["roots"], nullptr, scene, file, 0);
        } else if (doc.is_object()) {
            buildNode(doc, nullptr, scene, file, 0);
        } else {
            hard(file + ": a scene file holds one object node or {\"roots\": [...]}");
        }
        resolveAll();
    }
};

SceneLoader::SceneLoader(World& world, fs::path assetsDir, SceneLimits limits)
    : impl_(std::make_unique<Impl>(world, std::move(assetsDir), limits)) {}

SceneLoader::~SceneLoader() = default;

void SceneLoader::collectErrors(bool collect) { impl_->collect = collect; }

std::string SceneLoader::sceneLabel(std::string_view name) {
    return "scenes/" + std::string(name) + ".json";
}

void SceneLoader::loadScene(std::string_view name) {
    if (!isSafeAssetName(name)) throw SceneError("'" + std::string(name) + "' is not a scene name");
    const std::string file = sceneLabel(name);
    std::string text =
        readAssetFile(impl_->assets, fs::path("scenes") / (std::string(name) + ".json"), file,
                      impl_->limits.maxFileBytes);
    impl_->loadText(text, file);
}

void SceneLoader::loadText(std::string_view text, const std::string& label) {
    impl_->loadText(text, label);
}

const std::vector<SceneObject*>& SceneLoader::roots() const { return impl_->roots; }
const std::vector<std::string>& SceneLoader::errors() const { return impl_->errors; }

SceneObject* findInRoots(const std::vector<SceneObject*>& roots, std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots) {
        if (r->name() != first) continue;
        return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    }
    return nullptr;
}

}  // namespace ih
