/*
 * Checks scenes without running them and turns what it finds into text lines. runValidator loads
 * each scene with error collection on, prints the loader's errors, then hands the loaded roots to
 * validateObjects. That walks the object tree depth first, sending components through
 * checkComponent and on to checkBinding and argumentFits for bindings, while it gathers the tags
 * and component types needed for a last pass. Findings travel as plain strings in a shared output
 * vector, and their number alone decides the exit code. The checks read objects and JSON values
 * but change neither.
 */
#include "engine/scene/Validator.h"

#include <fmt/format.h>

#include <set>

#include "engine/scene/AssetFiles.h"
#include "engine/scene/SceneBuild.h"
#include "engine/scene/SceneLoader.h"

namespace ih {

namespace {

// Gives findings about an object one shape, "file: object path: what: message", where `what` is a
// component type, a field ("Type.field") or an array element ("Type.field[2]").
std::string line(const std::string& file, const SceneObject& o, const std::string& what,
                 const std::string& msg) {
    return fmt::format("{}: {}: {}: {}", file, o.path(), what, msg);
}

// The order of `keys` decides, not the order in the record, and a key that is present with a null
// value still wins. The result points into `record`, so it is valid only as long as the record is;
// nullptr means none of the keys is there.
const Json* firstOf(const Json& record, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        if (auto it = record.find(k); it != record.end()) return &*it;
    }
    return nullptr;
}

const char* kindOfValue(const Json& v) {
    if (v.is_null()) return "none";
    if (v.is_boolean()) return "bool";
    if (v.is_number_integer()) return "int";
    if (v.is_number()) return "float";
    if (v.is_string()) return "string";
    return "object";
}

// An argument record in the widgets' form: {"kind": ..., "intValue", "floatValue",
// "boolValue", "stringValue", "objectValue"}, where only the value of `kind` counts and
// "dynamic float" is the widget's own value. The rules follow parseArg: an int also
// suits a float method, "none" an object method (null), a text an object method when it
// is the path of an object of the scene.
bool argumentRecordFits(const Json& arg, bool slider, ArgKind wanted,
                        const std::vector<SceneObject*>& roots, std::string& given) {
    // Indexing a const Json needs the key to exist; argumentFits calls this only after
    // contains("kind").
    const Json& kindJson = arg["kind"];
    const std::string kind = kindJson.is_string() ? kindJson.get<std::string>() : "";
    // Set before the cases so that a mismatch below already has its text; the two special cases
    // overwrite it.
    given = kind;
    if (kind == "none") return wanted == ArgKind::None || wanted == ArgKind::Object;
    if (kind == "int") return wanted == ArgKind::Int || wanted == ArgKind::Float;
    if (kind == "float") return wanted == ArgKind::Float;
    if (kind == "bool") return wanted == ArgKind::Bool;
    if (kind == "object") return wanted == ArgKind::Object;
    if (kind == "string") {
        if (wanted == ArgKind::String) return true;
        // A missing stringValue becomes a null, which fails is_string() below instead of being
        // indexed. The reference keeps the temporary alive to the end of the block.
        const Json& text = arg.contains("stringValue") ? arg["stringValue"] : Json();
        return wanted == ArgKind::Object && text.is_string() &&
               findInRoots(roots, text.get<std::string>());
    }
    if (kind == "dynamic float") {
        if (!slider) {
            given = "dynamic float, which only a slider gives";
            return false;
        }
        return wanted == ArgKind::Float;
    }
    given = "an argument of unknown kind '" + kind + "'";
    return false;
}

// Whether the binding's argument suits a method taking `wanted`; `given` names what
// the binding passes. The argument is read, in this order, from an explicit kind
// ("argKind", "argumentKind" or "mode" holding none/int/float/bool/string/object),
// from an argument record (above), from the value itself ("argument", "arg" or
// "parameter"), or, when the record holds
// neither, from the widget: a slider passes its float value, anything else nothing.
bool argumentFits(const Json& record, const std::string& ownerType, ArgKind wanted,
                  const std::vector<SceneObject*>& roots, std::string& given) {
    // The first key present is the one looked at. If its value is not a string, or matches no kind
    // name, the decision falls through to the argument itself. A match here is exact: "int" does
    // not suit a Float method, though a plain argument of 3 does.
    if (const Json* kind = firstOf(record, {"argKind", "argumentKind", "mode"});
        kind && kind->is_string()) {
        for (ArgKind k : {ArgKind::None, ArgKind::Int, ArgKind::Float, ArgKind::Bool,
                          ArgKind::String, ArgKind::Object}) {
            if (kind->get<std::string>() == argKindName(k)) {
                given = argKindName(k);
                return k == wanted;
            }
        }
    }
    // The widget is recognised by its type name, so any component type with "Slider" in its name
    // counts as one.
    const bool slider = ownerType.find("Slider") != std::string::npos;
    if (const Json* arg = firstOf(record, {"argument", "arg", "parameter"})) {
        if (arg->is_object() && arg->contains("kind"))
            return argumentRecordFits(*arg, slider, wanted, roots, given);
        // For plain values the JSON type decides: 3 suits Int and Float, 3.5 only Float.
        given = kindOfValue(*arg);
        switch (wanted) {
            case ArgKind::None:
                return arg->is_null() ||
                       (arg->is_string() && arg->get_ref<const std::string&>().empty());
            case ArgKind::Int: return arg->is_number_integer();
            case ArgKind::Float: return arg->is_number();
            case ArgKind::Bool: return arg->is_boolean();
            case ArgKind::String: return arg->is_string();
            case ArgKind::Object:
                if (arg->is_null()) return true;
                if (arg->is_string() && findInRoots(roots, arg->get<std::string>())) return true;
                // A string that gets here named no object, so the message shows the path; other
                // values keep the kind set above.
                given = arg->is_string() ? "a path to nothing (" + arg->get<std::string>() + ")"
                                         : given;
                return false;
        }
        return false;
    }
    // With no argument given, a slider suits only a Float method and any other widget only a
    // method without argument.
    given = slider ? "float (the slider's value)" : "none";
    return slider ? wanted == ArgKind::Float : wanted == ArgKind::None;
}

// Reports at most one finding per binding. The steps run from target to type, component, method
// and argument, and each relies on the one before, so a failure returns at once. `record` must
// have passed isBinding, because the three keys are indexed without a check.
void checkBinding(const Json& record, const Component& owner, const std::string& what,
                  const std::vector<SceneObject*>& roots, const std::string& file,
                  std::vector<std::string>& out) {
    const SceneObject& o = owner.object();
    const Json& target = record["target"];
    const Json& component = record["component"];
    const Json& method = record["method"];
    const std::string methodName = method.is_string() ? method.get<std::string>() : "";
    const std::string typeName = component.is_string() ? component.get<std::string>() : "";
    if (target.is_null() && methodName.empty() && typeName.empty()) return;  // an unused slot
    if (target.is_null()) {
        out.push_back(line(file, o, what, "the binding has no target object"));
        return;
    }
    // A target that is not a string takes the same path as one that names nothing; dump() prints
    // either as JSON.
    SceneObject* t = target.is_string() ? findInRoots(roots, target.get<std::string>()) : nullptr;
    if (!t) {
        out.push_back(
            line(file, o, what, "the target " + target.dump() + " is not an object of the scene"));
        return;
    }
    // Asking the registry first separates a type that does not exist from a real type the target
    // merely lacks.
    const TypeInfo* type = Registry::find(typeName);
    if (!type) {
        out.push_back(
            line(file, o, what, "names component type '" + typeName + "', which does not exist"));
        return;
    }
    if (!t->getComponent(typeName)) {
        out.push_back(line(file, o, what, t->path() + " has no " + typeName + " component"));
        return;
    }
    const MethodInfo* m = type->method(methodName);
    if (!m) {
        out.push_back(line(file, o, what, typeName + " has no method '" + methodName + "'"));
        return;
    }
    std::string given;
    // The type passed is that of the component holding the binding, not the target's, since the
    // holder supplies the value.
    if (!argumentFits(record, owner.typeName(), m->arg, roots, given)) {
        out.push_back(line(file, o, what,
                           fmt::format("{}.{} takes {}, the binding passes {}", typeName,
                                       methodName, argKindName(m->arg), given)));
    }
}

// Records without all three keys are ordinary data and pass unreported.
bool isBinding(const Json& v) {
    return v.is_object() && v.contains("target") && v.contains("component") && v.contains("method");
}

void checkComponent(const Component& c, const std::vector<SceneObject*>& roots,
                    const std::string& file, const WriteContext& wc,
                    std::vector<std::string>& out) {
    const TypeInfo& type = c.type();
    const SceneObject& o = c.object();
    for (const FieldInfo& f : type.fields) {
        // Skips the length rules as well as the binding checks.
        if (f.state) continue;
        const std::string what = type.name + "." + f.name;
        if (f.length) {
            const int n = f.length(c);
            if (f.minLength > 0 && n < f.minLength)
                out.push_back(
                    line(file, o, what,
                         fmt::format("has {} elements, needs at least {}", n, f.minLength)));
            // Only a shorter array is a finding: 2 elements beside 3 are reported, 4 beside 3 are
            // not.
            if (!f.parallelTo.empty()) {
                const FieldInfo* other = type.field(f.parallelTo);
                if (!other || !other->length) {
                    out.push_back(line(file, o, what,
                                       "is declared parallel to '" + f.parallelTo +
                                           "', which is not an array field"));
                } else if (const int m = other->length(c); n < m) {
                    out.push_back(line(file, o, what,
                                       fmt::format("has {} elements, fewer than {}.{} ({})", n,
                                                   type.name, other->name, m)));
                }
            }
        }
        if (f.kind != "record" && f.kind != "array<record>") continue;
        // Object references come out as the paths written by wc.objectName, the form findInRoots
        // looks up.
        const Json value = f.get(c, wc);
        if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i)
                if (isBinding(value[i]))
                    checkBinding(value[i], c, fmt::format("{}[{}]", what, i), roots, file, out);
        } else if (isBinding(value)) {
            checkBinding(value, c, what, roots, file, out);
        }
    }
}

}  // namespace

std::vector<std::string> validateObjects(const std::vector<SceneObject*>& roots,
                                         const std::string& file) {
    std::vector<std::string> out;
    WriteContext wc;
    // A null reference becomes JSON null, which checkBinding reads as a binding without target.
    wc.objectName = [](const SceneObject* o) -> Json {
        return o ? Json(o->path()) : Json(nullptr);
    };
    std::set<std::string, std::less<>> tags;
    // A vector rather than a set keeps the order of first visit, so the tag findings come out in
    // scene order and not by pointer address.
    std::vector<std::pair<const TypeInfo*, const SceneObject*>>
        types;  // first carrier of each type
    // A std::function, because the lambda calls itself by name for the children.
    std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
        tags.insert(o.tag());
        for (auto& c : o.components()) {
            checkComponent(*c, roots, file, wc, out);
            const TypeInfo* t = &c->type();
            if (std::none_of(types.begin(), types.end(), [t](auto& p) { return p.first == t; }))
                types.emplace_back(t, &o);
        }
        for (SceneObject* child : o.children()) visit(*child);
    };
    for (SceneObject* r : roots) visit(*r);
    // Runs after the whole walk, as a tag may sit on an object visited later than the component
    // that looks it up. A missing tag is reported once per type, at its first carrier, however
    // many objects have that component.
    for (auto& [type, carrier] : types) {
        for (const std::string& tag : type->tagsLookedUp) {
            if (!tags.count(tag))
                out.push_back(
                    line(file, *carrier, type->name,
                         "looks up tag '" + tag + "', which no object of the scene carries"));
        }
    }
    return out;
}

int runValidator(const std::vector<std::string>& sceneNames, const std::filesystem::path& assetsDir,
                 std::ostream& out) {
    World world;
    size_t findings = 0;
    // Findings must go through here, since the count sets the return value.
    auto report = [&](const std::string& text) {
        out << text << '\n';
        ++findings;
    };
    addDefaultAssets(world.assets());
    try {
        loadAssetCatalog(world.assets(), assetsDir);
    } catch (const SceneError& e) {
        // A catalog error counts as a finding but does not stop the scenes from being checked.
        report(e.what());
    }
    const std::vector<std::string> names =
        sceneNames.empty() ? world.scenes().buildOrder() : sceneNames;
    for (const std::string& name : names) {
        // Made anew for each scene and declared before the loader, so the loader works inside a
        // build and is destroyed first.
        SceneBuild build(world);
        SceneLoader loader(world, assetsDir);
        loader.collectErrors(true);
        const std::string file = SceneLoader::sceneLabel(name);
        try {
            loader.loadScene(name);
        } catch (const std::exception& e) {
            // Errors collected before the throw are printed first, then the one that ended the
            // load. The object checks are skipped for this scene and the next one follows.
            for (const std::string& e2 : loader.errors()) report(e2);
            // A SceneError already names its file; other exceptions get the label put in front.
            report(dynamic_cast<const SceneError*>(&e) ? e.what() : file + ": " + e.what());
            continue;
        }
        for (const std::string& e : loader.errors()) report(e);
        try {
            for (const std::string& f : validateObjects(loader.roots(), file)) report(f);
        } catch (const std::exception& e) {
            // An exception leaves validateObjects before it returns its vector, so this line
            // replaces that scene's object findings.
            report(file + ": the check stopped: " + e.what());
        }
    }
    out.flush();
    return findings == 0 ? 0 : 1;
}

}  // namespace ih
