/*
 * Builds a scene's objects from JSON in two passes. The first walks the node tree, creates objects
 * and components, builds prefab instances and applies overrides, but only queues component field
 * values in `pending`. The second, resolveAll, sets those values once the whole tree exists, so a
 * field may refer to an object that comes later in the file. Queued entries point into the parsed
 * documents, scopes and labels, which therefore live as long as the loader. Errors go through
 * soft, which throws or collects them, or hard, which always throws.
 */
#include "engine/scene/SceneLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/scene/JsonTree.h"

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
    // An id belongs to the first object that claims it; a second claim in the same scope is
    // reported and changes nothing here.
    std::unordered_map<std::string, SceneObject*> ids;
};

// A field value waiting for the second pass, when every object exists.
struct Pending {
    Component* component;
    const FieldInfo* field;
    // Points into a parsed document, so the value is not copied while it waits.
    const JsonNode* value;
    // The scope of the file that wrote the value, which for an override is the placing file and
    // not the prefab.
    const Scope* scope;
    const std::string* file;
};

template <class Keys>
bool oneOf(std::string_view key, const Keys& keys) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}
// A braced list at the call site cannot be deduced by the template above, so it needs this
// overload.
bool oneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

constexpr std::string_view kNodeKeys[] = {"name",  "tag", "active",     "position", "rotation",
                                          "scale", "id",  "components", "children"};
// Besides the node keys, an instance takes "prefab" and "overrides"; its "components" and
// "children" are added to what the prefab already has.
constexpr std::string_view kInstanceKeys[] = {"prefab",    "name",       "tag",     "active",
                                              "position",  "rotation",   "scale",   "id",
                                              "overrides", "components", "children"};

// Joins the parts with ": " and leaves out an empty path or field, so "scenes/A.json", "/Door" and
// "tag" give "scenes/A.json: /Door: tag: " and then the message.
std::string where(const std::string& file, const std::string& path, const std::string& field,
                  const std::string& msg) {
    std::string out = file;
    if (!path.empty()) out += ": " + path;
    if (!field.empty()) out += ": " + field;
    return out + ": " + msg;
}

std::string str(std::string_view s) { return std::string(s); }

// A name as an object takes it: non-empty text without '/'.
bool goodName(const JsonNode& v) {
    const std::string_view t = v.text();
    return v.isString() && !t.empty() && t.find('/') == std::string_view::npos;
}

// The values most nodes carry, read straight from the document; anything unusual
// goes through the codec, which also words the error.
bool quickRead(std::string& out, const JsonNode& v) {
    if (!v.isString()) return false;
    out.assign(v.text());
    return true;
}
bool quickRead(bool& out, const JsonNode& v) {
    if (!v.isBool()) return false;
    out = v.boolean();
    return true;
}
// False means "not the plain form", not an error: readValue then tries the codec. `out` is written
// only after all three items have passed, so a false return leaves it as it was.
bool quickRead(Vec3& out, const JsonNode& v) {
    const auto items = v.items();
    if (!v.isArray() || items.size() != 3) return false;
    for (const JsonNode& n : items)
        if (!n.isNumber()) return false;
    out = Vec3(items[0].asFloat(), items[1].asFloat(), items[2].asFloat());
    return true;
}

}  // namespace

struct SceneLoader::Impl {
    World& world;
    fs::path assets;
    SceneLimits limits;
    bool collect = false;

    // Objects made without a parent, in creation order. Scene paths search this list by name, and
    // the first match wins.
    std::vector<SceneObject*> roots;
    std::vector<std::string> errors;
    // A deque because its elements stay put as it grows: Pending keeps pointers to scopes, and
    // buildInstance holds a reference to its own scope while nested instances add more. A vector
    // would leave both dangling.
    std::deque<Scope> scopes;
    // Parsed scene and prefab files, alive until the load ends.
    std::vector<std::unique_ptr<JsonDocument>> documents;
    // A deque for the same reason: file labels are passed around and queued by address.
    std::deque<std::string> labels;
    // Top node of each prefab loaded so far, so a prefab placed many times is read and parsed once
    // per loader.
    std::map<std::string, const JsonNode*, std::less<>> prefabs;
    std::map<std::string, const std::string*, std::less<>> prefabLabels;
    // Values are set in the order they stand here.
    std::vector<Pending> pending;
    // Names of the prefabs being built right now, outermost first; used to find cycles and to
    // limit nesting.
    std::vector<std::string> prefabStack;
    // Counts the objects of the scene and of its prefab instances together against maxObjects.
    size_t objects = 0;

    Impl(World& w, fs::path a, SceneLimits l) : world(w), assets(std::move(a)), limits(l) {}

    // For failures that end the load even while errors are being collected, such as limits and
    // prefab cycles.
    [[noreturn]] static void hard(std::string msg) { throw SceneError(std::move(msg)); }
    // May return: when collecting, it records the message and comes back, so each caller must then
    // skip the bad part itself and leave the rest in a usable state.
    void soft(std::string msg) {
        if (!collect) throw SceneError(msg);
        errors.push_back(std::move(msg));
    }
    // The returned reference stays valid for the loader's life, so it can be stored in Pending.
    const std::string& label(std::string text) { return labels.emplace_back(std::move(text)); }

    // --- first pass: objects and components ------------------------------------------

    void buildChildren(const JsonNode& list, SceneObject* parent, Scope& scope,
                       const std::string& file, int depth) {
        // A null parent means the scene's own list, whose objects become roots.
        if (!list.isArray()) {
            soft(where(file, parent ? parent->path() : "", "children",
                       "expected an array of objects"));
            return;
        }
        const auto items = list.items();
        for (size_t i = 0; i < items.size(); ++i)
            buildNode(items[i], parent, scope, file, depth, i);
    }

    // A node with a "type" is a component, or one of the compact level blocks ("repeat",
    // "track") that files no longer hold since tools/authoring writes out their objects.
    // It is refused and left out, named by its own name or else by its place in the list
    // (`index` npos: the file's top node).
    void refuseBlock(const JsonNode& node, const JsonNode& type, const SceneObject* parent,
                     size_t index, const std::string& file) {
        // An unnamed third entry under /Level is reported as "/Level/children[2]", and in the
        // scene's top list as "/roots[2]".
        const std::string parentPath = pathOf(parent);
        const JsonNode* name = node.find("name");
        std::string at;
        if (name && name->isString() && !name->text().empty())
            at = parentPath + "/" + str(name->text());
        else if (index == std::string::npos) at = parentPath.empty() ? "/" : parentPath;
        else at = fmt::format("{}/{}[{}]", parentPath, parent ? "children" : "roots", index);
        soft(where(file, at, "",
                   fmt::format(
                       "an entry with \"type\": {} is not an object; scene files hold objects only "
                       "(\"repeat\" and \"track\" blocks are written out by tools/authoring)",
                       type.toJson().dump())));
    }

    // Paths for messages only: most loads never need one.
    static std::string pathOf(const SceneObject* parent) { return parent ? parent->path() : ""; }

    // False means the problem has been reported and the name is not to be used; buildNode then
    // leaves out the node together with everything below it.
    bool readName(const JsonNode& node, const std::string& file, const SceneObject* parent,
                  std::string& name) {
        const JsonNode* it = node.find("name");
        if (!it || !it->isString() || it->text().empty()) {
            const std::string at = pathOf(parent);
            soft(where(file, at.empty() ? "/" : at, "name",
                       "every object needs a non-empty text name"));
            return false;
        }
        name = str(it->text());
        if (name.find('/') != std::string::npos) {
            soft(
                where(file, pathOf(parent) + "/" + name, "name", "an object name cannot hold '/'"));
            return false;
        }
        return true;
    }

    SceneObject& makeObject(std::string name, SceneObject* parent, const std::string& file) {
        // Counted before the object is created, so exactly maxObjects are allowed and the next one
        // stops the load. This also bounds prefabs that multiply by nesting.
        if (++objects > limits.maxObjects)
            hard(where(file, parent ? parent->path() : "", "",
                       fmt::format("more than {} objects", limits.maxObjects)));
        SceneObject& o = world.createObject(std::move(name), parent);
        if (!parent) roots.push_back(&o);
        return o;
    }

    // `index`: the node's place in its list, for messages (npos: a file's top node).
    SceneObject* buildNode(const JsonNode& node, SceneObject* parent, Scope& scope,
                           const std::string& file, int depth, size_t index = std::string::npos) {
        if (!node.isObject()) {
            soft(where(file, pathOf(parent), "",
                       "expected an object node, got " + detail::jsonTypeName(node.toJson())));
            return nullptr;
        }
        // The file's top nodes have depth 0, so a node at depth maxTreeDepth still builds and the
        // next level down ends the load. The check also bounds the recursion through
        // buildChildren.
        if (depth > limits.maxTreeDepth)
            hard(where(file, pathOf(parent), "",
                       fmt::format("objects nested deeper than {} levels", limits.maxTreeDepth)));
        // Has to come before the key check, because an instance allows a different set of keys.
        if (node.find("prefab")) return buildInstance(node, parent, scope, file, depth);
        // Unknown keys are only noted here and reported after the name has been read, so that the
        // message can give the object's path. A "type" key ends the node at once, before an object
        // exists.
        bool unknownKeys = false;
        for (const JsonMember& m : node.members()) {
            if (oneOf(m.key, kNodeKeys)) continue;
            if (m.key == "type") {
                refuseBlock(node, m.value, parent, index, file);
                return nullptr;
            }
            unknownKeys = true;
        }
        std::string name;
        if (!readName(node, file, parent, name)) return nullptr;
        for (const JsonMember& m : node.members()) {
            if (unknownKeys && !oneOf(m.key, kNodeKeys))
                soft(where(file, pathOf(parent) + "/" + name, "",
                           "unknown key '" + str(m.key) + "'"));
        }
        SceneObject& o = makeObject(std::move(name), parent, file);
        // Held back until the loop is done, so the object's own properties are in place before its
        // components and children, whatever order the file lists the keys in.
        const JsonNode* components = nullptr;
        const JsonNode* children = nullptr;
        for (const JsonMember& m : node.members()) {
            if (m.key == "components") components = &m.value;
            else if (m.key == "children") children = &m.value;
            else applyProperty(o, m.key, m.value, scope, file);
        }
        if (components) addComponents(o, *components, scope, file);
        // Children come after components, so the parent's field values are queued ahead of its
        // descendants' values.
        if (children) buildChildren(*children, &o, scope, file, depth + 1);
        return &o;
    }

    template <class T>
    bool readValue(T& out, const JsonNode& v, SceneObject& o, std::string_view key,
                   const std::string& file) {
        // The quick path avoids converting the node to Json, which is only needed for unusual or
        // wrong values.
        if (quickRead(out, v)) return true;
        try {
            // An empty context is enough: the values read here are text, flags and vectors, which
            // refer to no objects or assets.
            ReadContext none;
            Codec<T>::read(out, v.toJson(), none);
            return true;
        } catch (const FieldError& e) {
            soft(where(file, o.path(), str(key), e.what()));
            return false;
        }
    }

    // Object-level keys of a node, an instance or an override; others are ignored here.
    void applyProperty(SceneObject& o, std::string_view key, const JsonNode& v, Scope& scope,
                       const std::string& file) {
        // Each value is read into a local first and set only on success, so when errors are
        // collected a bad value leaves the object's current setting alone.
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
            if (!v.isString() || v.text().empty()) {
                soft(where(file, o.path(), "id", "expected a non-empty text id"));
                return;
            }
            // emplace does not overwrite, so the first object keeps the id and `it` names it in
            // the message. The scope decides who can see the id: an id on an instance node goes to
            // the placing file, one inside the prefab to that instance.
            auto [it, fresh] = scope.ids.emplace(str(v.text()), &o);
            if (!fresh)
                soft(where(file, o.path(), "id",
                           "id '" + it->first + "' is already used by " + it->second->path()));
        }
    }

    // `overridesFrom`: where in `pending` the values of the prefab instance an override
    // changes begin; a value already there for the field is replaced (the later wins).
    // npos: the component is new, so it holds no value yet.
    bool fieldOf(Component& c, std::string_view name, const JsonNode& value, const Scope& scope,
                 const std::string& file, size_t overridesFrom = std::string::npos) {
        // Checks the field by name now, but leaves its value unread until resolveAll, so a wrong
        // type or an unresolved reference shows up only there.
        const FieldInfo* f = c.type().field(name);
        if (!f) {
            soft(where(file, c.object().path(), c.typeName() + "." + str(name), "unknown field"));
            return false;
        }
        if (f->state) {
            soft(where(file, c.object().path(), c.typeName() + "." + str(name),
                       "is private state, not a designer field"));
            return false;
        }
        if (overridesFrom != std::string::npos) {
            // Starts at the instance's first queued value, so unrelated earlier entries are not
            // searched. Values of prefabs nested inside the instance lie in the range too, because
            // they were queued later.
            for (size_t k = overridesFrom; k < pending.size(); ++k) {
                Pending& p = pending[k];
                if (p.component == &c && p.field == f) {
                    // Replaces the whole entry, not just the value: a path or id in the override
                    // must resolve in the scope of the file that wrote it, and an error must name
                    // that file. The entry keeps its place in the queue.
                    p = {&c, f, &value, &scope, &file};
                    return true;
                }
            }
        }
        // With no earlier value to replace, an override is queued like a normal field.
        pending.push_back({&c, f, &value, &scope, &file});
        return true;
    }

    void addComponents(SceneObject& o, const JsonNode& list, Scope& scope,
                       const std::string& file) {
        if (!list.isArray()) {
            soft(where(file, o.path(), "components", "expected an array"));
            return;
        }
        const auto entries = list.items();
        // When errors are collected, a bad entry is reported and skipped and the rest of the list
        // is still built.
        for (size_t i = 0; i < entries.size(); ++i) {
            const JsonNode& entry = entries[i];
            // A lambda, so the text is formatted only when an error needs it.
            const auto slot = [i] { return fmt::format("components[{}]", i); };
            if (!entry.isObject()) {
                soft(where(file, o.path(), slot(), "expected an object"));
                continue;
            }
            const JsonNode* type = entry.find("type");
            if (!type || !type->isString()) {
                soft(where(file, o.path(), slot(), "needs a text 'type'"));
                continue;
            }
            const std::string_view typeName = type->text();
            const TypeInfo* info = Registry::find(typeName);
            if (!info) {
                soft(where(file, o.path(), slot(),
                           "unknown component type '" + str(typeName) + "'"));
                continue;
            }
            const JsonNode* enabled = nullptr;
            const JsonNode* fields = nullptr;
            for (const JsonMember& m : entry.members()) {
                if (m.key == "enabled") enabled = &m.value;
                else if (m.key == "fields") fields = &m.value;
                else if (m.key != "type")
                    soft(where(file, o.path(), str(typeName), "unknown key '" + str(m.key) + "'"));
            }
            Component* made = nullptr;
            try {
                // A std::exception thrown while the component is created becomes a located
                // message, so the error names the file, the object and the type.
                made = &o.addComponent(*info);
            } catch (const std::exception& e) {
                soft(where(file, o.path(), str(typeName),
                           std::string("cannot be created: ") + e.what()));
                continue;
            }
            Component& c = *made;
            // The flag is set during the first pass, before the component's field values are
            // applied.
            if (enabled) {
                if (enabled->isBool()) c.setEnabled(enabled->boolean());
                else
                    soft(where(file, o.path(), str(typeName) + ".enabled",
                               "expected bool, got " + detail::jsonTypeName(enabled->toJson())));
            }
            if (!fields) continue;
            if (!fields->isObject()) {
                soft(where(file, o.path(), str(typeName) + ".fields",
                           "expected an object of field values"));
                continue;
            }
            // Queues the values with this file's scope. overridesFrom is left out because the
            // component is new and has nothing queued to replace.
            for (const JsonMember& m : fields->members()) fieldOf(c, m.key, m.value, scope, file);
        }
    }

    const JsonNode* loadPrefab(const std::string& name) {
        // Only a prefab that loaded well is remembered, so one that failed is tried and reported
        // again at its next use.
        if (auto it = prefabs.find(name); it != prefabs.end()) return it->second;
        const std::string file = "prefabs/" + name + ".json";
        std::string text = readAssetFile(assets, fs::path("prefabs") / (name + ".json"), file,
                                         limits.maxFileBytes);
        // The document is stored before its root is used, because the node handed back points into
        // it.
        const JsonNode& doc =
            documents.emplace_back(JsonDocument::parse(std::move(text), file, limits.maxJsonDepth))
                ->root();
        if (!doc.isObject()) hard(file + ": a prefab file holds one object node");
        prefabs.emplace(name, &doc);
        return &doc;
    }

    SceneObject* buildInstance(const JsonNode& node, SceneObject* parent, Scope& outer,
                               const std::string& file, int depth) {
        // The caller has already seen that "prefab" is present, so the pointer is not null.
        const JsonNode& p = *node.find("prefab");
        // The name is checked before it is made part of a file path.
        if (!p.isString() || !isSafeAssetName(p.text())) {
            soft(where(file, pathOf(parent), "prefab",
                       p.toJson().dump() +
                           " is not a prefab name (letters, digits, '_', '-', ' ', '.'; "
                           "no folders, no \"..\")"));
            return nullptr;
        }
        const std::string prefab = str(p.text());
        for (const JsonMember& m : node.members()) {
            if (!oneOf(m.key, kInstanceKeys))
                soft(where(file, pathOf(parent), prefab, "unknown key '" + str(m.key) + "'"));
        }
        // A prefab is a cycle only if it is still being built further up. With the stack at A, B
        // and a node asking for A, the message reads "A -> B -> A".
        if (std::find(prefabStack.begin(), prefabStack.end(), prefab) != prefabStack.end()) {
            std::string chain;
            for (auto& s : prefabStack) chain += s + " -> ";
            hard(where(file, pathOf(parent), "prefab", "prefab cycle: " + chain + prefab));
        }
        // With a limit of 8, eight prefabs may be open inside one another and the ninth ends the
        // load.
        if (static_cast<int>(prefabStack.size()) >= limits.maxPrefabDepth)
            hard(where(file, pathOf(parent), "prefab",
                       fmt::format("prefabs nested deeper than {} levels", limits.maxPrefabDepth)));
        const JsonNode* doc = nullptr;
        // A SceneError from loadPrefab, even one thrown by hard, becomes a soft error here, with
        // the place that uses the prefab added in front.
        try {
            doc = loadPrefab(prefab);
        } catch (const SceneError& e) {
            soft(where(file, pathOf(parent), "prefab",
                       std::string("cannot use prefab '") + prefab + "': " + e.what()));
            return nullptr;
        }
        // One label per prefab is shared by its instances; it is made on first use and its address
        // then stays the same.
        auto [slot, fresh] = prefabLabels.try_emplace(prefab, nullptr);
        if (fresh) slot->second = &label("prefabs/" + prefab + ".json");
        const std::string& prefabFile = *slot->second;
        Scope& inner = scopes.emplace_back();
        prefabStack.push_back(prefab);
        // Taken before the prefab is built, so the values from here on are the ones applyOverrides
        // may replace.
        const size_t firstValue = pending.size();
        // The prefab's top node takes the instance's place in the tree, so it gets the same parent
        // and the same depth. It may itself be an instance of another prefab.
        SceneObject* root = buildNode(*doc, parent, inner, prefabFile, depth);
        // Popped as soon as the build is done, so the same prefab can be placed again beside this
        // one without counting as a cycle.
        prefabStack.pop_back();
        if (!root) return nullptr;
        inner.root = root;
        // Kept from before the rename below, so a path written in the prefab file still works. If
        // the prefab's root is "Coin" and the instance is named "Coin7", "/Coin/Glow" resolves
        // inside this instance.
        inner.rootName = root->name();
        if (const JsonNode* n = node.find("name")) {
            if (!goodName(*n))
                soft(where(file, root->path(), "name",
                           "expected a non-empty text name without '/'"));
            else root->setName(str(n->text()));
        }
        // Uses the outer scope, so an "id" here belongs to the file that places the instance. Keys
        // such as "name" and "overrides" also pass through and are ignored.
        for (const JsonMember& m : node.members())
            applyProperty(*root, m.key, m.value, outer, file);
        // Runs after the instance's own keys, so an override of the root's position wins over the
        // instance's "position". It runs before the instance's added components and children, so
        // overrides reach only what the prefab itself holds.
        if (const JsonNode* o = node.find("overrides"))
            applyOverrides(*root, prefab, *o, outer, file, firstValue);
        if (const JsonNode* c = node.find("components")) addComponents(*root, *c, outer, file);
        if (const JsonNode* c = node.find("children"))
            buildChildren(*c, root, outer, file, depth + 1);
        return root;
    }

    void applyOverrides(SceneObject& root, const std::string& prefab, const JsonNode& overrides,
                        Scope& scope, const std::string& file, size_t firstValue) {
        if (!overrides.isObject()) {
            soft(where(file, root.path(), "overrides", "expected an object keyed by child path"));
            return;
        }
        for (const JsonMember& entry : overrides.members()) {
            std::string_view key = entry.key;
            while (key.starts_with("./")) key.remove_prefix(2);
            // Both "" and "." mean the instance root, and so does "./", which the loop above
            // leaves empty.
            SceneObject* target = (key.empty() || key == ".") ? &root : root.find(key);
            if (!target) {
                soft(where(file, root.path(), "overrides",
                           "prefab " + prefab + " has no object '" + str(entry.key) + "'"));
                continue;
            }
            if (!entry.value.isObject()) {
                soft(where(file, target->path(), "overrides", "expected an object of values"));
                continue;
            }
            for (const JsonMember& v : entry.value.members()) {
                const std::string_view k = v.key;
                // "id" is not in this list, so it falls through to overrideField and is refused
                // for having no dot.
                if (oneOf(k, {"tag", "active", "position", "rotation", "scale"})) {
                    applyProperty(*target, k, v.value, scope, file);
                    continue;
                }
                if (k == "name") {
                    if (goodName(v.value)) target->setName(str(v.value.text()));
                    else
                        soft(where(file, target->path(), "name",
                                   "expected a non-empty text name without '/'"));
                    continue;
                }
                overrideField(*target, k, v.value, scope, file, firstValue);
            }
        }
    }

    // "Component.field" on an object already built: the first component of that type.
    void overrideField(SceneObject& target, std::string_view k, const JsonNode& value, Scope& scope,
                       const std::string& file, size_t firstValue) {
        // Splits at the first dot: "Coin.value" gives the type "Coin" and the field "value".
        // "value", ".value" and "Coin." are refused.
        auto dot = k.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == k.size()) {
            soft(where(file, target.path(), str(k),
                       "an override key is a transform key or Component.field"));
            return;
        }
        const std::string_view type = k.substr(0, dot);
        Component* c = target.getComponent(type);
        if (!c) {
            soft(where(file, target.path(), str(k),
                       "the object has no " + str(type) + " component"));
            return;
        }
        const std::string_view field = k.substr(dot + 1);
        // The component's own on/off flag is not a reflected field, so it is set directly. A type
        // that declares a field called "enabled" takes the normal route instead.
        if (field == "enabled" && !c->type().field(field)) {  // the component's own flag
            if (value.isBool()) c->setEnabled(value.boolean());
            else
                soft(where(file, target.path(), str(k),
                           "expected bool, got " + detail::jsonTypeName(value.toJson())));
            return;
        }
        fieldOf(*c, field, value, scope, file, firstValue);
    }

    // --- second pass: field values --------------------------------------------------

    SceneObject* resolvePath(std::string_view p, const Scope& scope, SceneObject& holder) const {
        // Returns null for a path that leads nowhere; no error is raised here. A leading '/'
        // starts at the top of the scope, and other paths start at the object that holds the
        // component.
        if (p.empty()) return nullptr;
        if (p.front() == '/') {
            p.remove_prefix(1);
            const size_t slash = p.find('/');
            // For "/Level/Door/Handle", first is "Level" and rest is "Door/Handle"; without a
            // second slash rest is empty and the start object itself is the answer.
            const std::string_view first = p.substr(0, slash);
            const std::string_view rest =
                slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
            SceneObject* start = nullptr;
            if (scope.root) {
                // Inside a prefab only its own root can start an absolute path, under either its
                // name in the prefab file or its current one.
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
            // Empty parts are skipped, so "a//b" means the same as "a/b".
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (!cur || cur == scope.root) return nullptr;  // never out of the file's own tree
                // A scene root has no parent, so this gives null, which means the scene itself; a
                // component on root A can thus reach root B with "../B".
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
        // Still null if the path ends at the scene itself, as ".." from a root does, because the
        // scene is not an object.
        return cur;
    }

    // Accepts a plain path string, {"id": ...} or {"path": ...}. A text id decides the result
    // alone: if it is unknown, "path" is not tried.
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
        // The resolver below captures this by reference and the loop moves it on, so one context
        // serves all values while each resolves in its own scope and from its own object. It must
        // be set before field->set runs.
        const Pending* current = nullptr;
        ReadContext ctx;
        ctx.assets = &world.assets();
        ctx.resolveObject = [&](const Json& j) {
            return resolve(j, *current->scope, current->component->object());
        };
        for (const Pending& p : pending) {
            current = &p;
            // Caught per value, so when errors are collected one bad field does not keep the
            // others from being set.
            try {
                p.field->set(*p.component, p.value->toJson(), ctx);
            } catch (const std::exception& e) {
                soft(where(*p.file, p.component->object().path(),
                           p.component->typeName() + "." + p.field->name, e.what()));
            }
        }
        pending.clear();
    }

    // Roots, errors and the object count are not cleared between calls, so a second load on the
    // same loader adds to the first.
    void loadText(std::string text, const std::string& labelText) {
        const std::string& file = label(labelText);
        const JsonNode& doc =
            documents.emplace_back(JsonDocument::parse(std::move(text), file, limits.maxJsonDepth))
                ->root();
        // The scene's scope keeps a null root, which is how resolvePath knows to search the list
        // of roots.
        Scope& scene = scopes.emplace_back();
        if (const JsonNode* list = doc.find("roots")) {
            for (const JsonMember& m : doc.members()) {
                if (m.key != "roots")
                    soft(where(file, "", "", "unknown key '" + str(m.key) + "' beside \"roots\""));
            }
            // The index of each entry is passed on from here for messages, while the single-node
            // form below has none.
            buildChildren(*list, nullptr, scene, file, 0);
        } else if (doc.isObject()) {
            buildNode(doc, nullptr, scene, file, 0);
        } else {
            hard(file + ": a scene file holds one object node or {\"roots\": [...]}");
        }
        // Must wait until the whole tree is built, since references may point forward and
        // overrides may still replace queued values.
        resolveAll();
    }
};

SceneLoader::SceneLoader(World& world, fs::path assetsDir, SceneLimits limits)
    : impl_(std::make_unique<Impl>(world, std::move(assetsDir), limits)) {}

// Defined here, where Impl is complete, because deleting through the unique_ptr needs the full
// type.
SceneLoader::~SceneLoader() = default;

// Set this before loading; errors that were already thrown or collected are not affected.
void SceneLoader::collectErrors(bool collect) { impl_->collect = collect; }

std::string SceneLoader::sceneLabel(std::string_view name) {
    return "scenes/" + std::string(name) + ".json";
}

void SceneLoader::loadScene(std::string_view name) {
    // Thrown directly, so a bad scene name is not collected even when collecting is on.
    if (!isSafeAssetName(name)) throw SceneError("'" + std::string(name) + "' is not a scene name");
    const std::string file = sceneLabel(name);
    std::string text =
        readAssetFile(impl_->assets, fs::path("scenes") / (std::string(name) + ".json"), file,
                      impl_->limits.maxFileBytes);
    impl_->loadText(std::move(text), file);
}

// Takes its own copy of the text, so the caller's buffer need not outlive the call. The label only
// names the source in messages and is not opened as a file.
void SceneLoader::loadText(std::string_view text, const std::string& label) {
    impl_->loadText(std::string(text), label);
}

const std::vector<SceneObject*>& SceneLoader::roots() const { return impl_->roots; }
const std::vector<std::string>& SceneLoader::errors() const { return impl_->errors; }

SceneObject* findInRoots(const std::vector<SceneObject*>& roots, std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // An empty path, or one made only of slashes, names no object.
    if (path.empty()) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots) {
        if (r->name() != first) continue;
        // The first root with the right name settles the answer: if the rest of the path is not
        // found below it, later roots of the same name are not tried.
        return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    }
    return nullptr;
}

}  // namespace ih
