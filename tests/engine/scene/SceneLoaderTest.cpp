/*
 * Scenes and prefabs are written as JSON text into a temporary assets folder, loaded into a test
 * world, and judged by the live objects they produce or by the errors they log. The fixture
 * connects that folder to the world, so a test normally writes its files, loads by scene name,
 * then looks objects up by path. Failure tests load a good scene first, because a refused load
 * must leave that scene current and running. A few tests drive the loader directly on JSON text,
 * either to gather several errors from one load or to set small limits, where a broken limit
 * arrives as an exception.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneBuild.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/scene/SceneTestKit.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

// Being a member of the derived class, the assets folder is created after the TestWorld base and
// removed before that base is destroyed. Each test gets its own folder, so files of the same name
// in different tests cannot meet.
class SceneFilesTest : public TestWorld {
protected:
    // Runs before each test body, so a test has only to write its files before it asks the world
    // to load them.
    void SetUp() override {
        registerTestTypes();
        installSceneFiles(world(), assets.dir());
    }
    // Throws when the object or component is absent instead of returning null, so a wrong path
    // fails the test with that path in the message and callers can use the reference at once.
    template <class T>
    T& component(const std::string& path) {
        SceneObject* o = world().findPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        T* c = o->getComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    // Reads a field through the reflection registry and returns it in the form a scene file would
    // hold, so it can be compared with the JSON that was loaded. The name must be one the
    // component registered, because the lookup result is dereferenced directly.
    Json get(const Component& c, const std::string& field) {
        return c.type().field(field)->get(c, world().writeContext());
    }
    // Joins the logged errors, one per line, and leaves out other levels, so a warning cannot
    // satisfy or upset a check. Where it is streamed into an assertion it runs only if that
    // assertion fails; tests that search the text more than once keep it in a variable.
    std::string errors() {
        std::string out;
        for (auto& l : Log::take())
            if (l.level == LogLevel::Error) out += l.text + "\n";
        return out;
    }

    TempAssets assets;
};

// The same JSON object serves as input and as expectation: it is put into the scene, loaded into
// TKinds, then read back and compared key by key. A new field kind needs only an entry here and a
// registered member in TKinds.
TEST_F(SceneFilesTest, EveryFieldKindRoundTripsThroughLoadAndGet) {
    // Values chosen to survive float conversion exactly; the rotation comes back as
    // the same Euler angles within rounding.
    const Json fields = Json::parse(R"json({
        "count": 7, "speed": 2.5, "flag": true, "text": "Secondscene", "mode": 2,
        "v2": [0.5, -1], "v3": [1, 2, 3], "colour": [0.25, 0.5, 0.75, 1],
        "ints": [4, 5, 6], "floats": [0.5, 1.5], "names": ["a", "b"], "points": [[1, 0, 0], [0, 0, 2]],
        "target": "/Level/Seat", "lamp": "/Level/Seat", "objects": ["/Level", "/Level/Seat", null],
        "clip": "horn", "sprite": "coin", "material": "Water", "mesh": "track",
        "level": {"Scenename": "SampleScene", "levelno": 3, "nextLevelUnlock": 4},
        "Levels": [{"Scenename": "", "levelno": 0, "nextLevelUnlock": 0},
                   {"Scenename": "Secondscene", "levelno": 1, "nextLevelUnlock": 2}]
    })json");
    Json scene = Json::parse(
        R"json({"name": "Level", "tag": "Finish", "position": [1, 2, 3], "scale": [2, 2, 2],
        "components": [{"type": "TKinds", "fields": {}}, {"type": "TLamp", "enabled": false}],
        "children": [{"name": "Seat", "active": false, "rotation": [10, 20, 30],
                      "components": [{"type": "TLamp", "fields": {"range": 4.5}}]}]})json");
    scene["components"][0]["fields"] = fields;
    // Added to the scene but not to the expected fields, so the exact comparison below never meets
    // the rotation, which needs a tolerance.
    scene["components"][0]["fields"]["turn"] = {15, 30, 45};
    assets.scene("Kinds", scene.dump(2));
    ASSERT_TRUE(world().loadSceneNow("Kinds")) << errors();

    auto& k = component<TKinds>("/Level");
    for (auto it = fields.begin(); it != fields.end(); ++it)
        EXPECT_EQ(get(k, it.key()), it.value()) << it.key();
    const Json turn = get(k, "turn");
    // The file gives 15, 30 and 45 degrees, which is 15 * (i + 1) for i = 0, 1, 2.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turn[i].get<float>(), 15.f * (i + 1), 1e-3) << i;
    // The path in the file names an object, but the field refers to a TLamp, so loading has to go
    // on from the object to its component. The JSON comparison above sees only the path and would
    // not prove this.
    EXPECT_EQ(k.lamp.get(), world().findPath("/Level/Seat")->getComponent<TLamp>());

    SceneObject& level = *world().findPath("/Level");
    EXPECT_EQ(level.tag(), "Finish");
    EXPECT_EQ(level.localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(level.localScale(), Vec3(2, 2, 2));
    EXPECT_FALSE(level.getComponent<TLamp>()->enabled());
    SceneObject& seat = *world().findPath("/Level/Seat");
    EXPECT_FALSE(seat.activeSelf());
    EXPECT_NEAR(seat.localEulerAngles().y, 20.f, 1e-3);
    // A disabled sibling component and an inactive child do not stop this component from being
    // live.
    EXPECT_TRUE(k.isLive());
}

// The id "far" belongs to an object that stands after its user in the file, so references can be
// resolved only once the whole tree exists. Relative paths start at the object that holds the
// component: from /A, "./Kid" is /A/Kid, "../B/Deep" climbs to the top level and goes down through
// B, and "Kid/.." comes back to /A.
TEST_F(SceneFilesTest, ReferencesResolveForwardsByRelativePathAndById) {
    assets.scene("Refs", R"json({"roots": [
        {"name": "A", "components": [{"type": "TKinds", "fields": {
            "target": {"id": "far"}, "objects": ["./Kid", "../B/Deep", "Kid/..", "/B"]}}],
         "children": [{"name": "Kid"}]},
        {"name": "B", "children": [{"name": "Deep", "id": "far"}]}
    ]})json");
    ASSERT_TRUE(world().loadSceneNow("Refs")) << errors();
    auto& k = component<TKinds>("/A");
    EXPECT_EQ(k.target.get(), world().findPath("/B/Deep"));
    // Stops the test here if the count is wrong, since the next lines index up to 3.
    ASSERT_EQ(k.objects.size(), 4);
    EXPECT_EQ(k.objects[0].get(), world().findPath("/A/Kid"));
    EXPECT_EQ(k.objects[1].get(), world().findPath("/B/Deep"));
    EXPECT_EQ(k.objects[2].get(), world().findPath("/A"));
    EXPECT_EQ(k.objects[3].get(), world().findPath("/B"));
}

// Three layers meet here: Lamp sets its own values, Signal places Lamp twice and overrides one
// copy, and the scene places Signal three times with overrides of its own. The outermost layer
// that names a field decides it, and whatever is set for one instance must not show in another.
TEST_F(SceneFilesTest, PrefabOverridesAndNestingApplyPerInstance) {
    assets.prefab("Lamp",
                  R"json({"name": "Lamp", "components": [{"type": "TLamp", "fields": {"range": 2}}],
        "children": [{"name": "Bulb", "id": "bulb", "components": [{"type": "TLamp", "fields": {"range": 1, "peer": ".."}}]}]})json");
    // The absolute path starts at the prefab's own root name, although the scene renames the
    // instances to S1, S2 and S3. It must therefore be resolved inside each instance and not
    // against the scene.
    assets.prefab("Signal", R"json({"name": "Signal",
        "components": [{"type": "TKinds", "fields": {"target": "/Signal/Top/Bulb", "objects": ["./Bottom"]}}],
        "children": [{"prefab": "Lamp", "name": "Top", "overrides": {"Bulb": {"TLamp.range": 5}}},
                     {"prefab": "Lamp", "name": "Bottom", "id": "low"}]})json");
    assets.scene("Line", R"json({"name": "Level", "children": [
        {"prefab": "Signal", "name": "S1", "position": [1, 2, 3], "tag": "Signal",
         "overrides": {"Top/Bulb": {"TLamp.range": 9, "TLamp.enabled": false}, "Bottom": {"position": [0, 5, 0], "TLamp.peer": "/Level/S2"},
                       "": {"TKinds.count": 3}}},
        {"prefab": "Signal", "name": "S2"},
        {"prefab": "Signal", "name": "S3", "overrides": {"": {"TKinds.count": 4}, ".": {"TKinds.count": 6},
                                                         "Top/Bulb": {"TLamp.range": 7}}}]})json");
    ASSERT_TRUE(world().loadSceneNow("Line")) << errors();

    // Follows one value through the layers: Lamp gives the bulb 1, Signal raises it to 5, and the
    // scene sets 9.
    EXPECT_EQ(component<TLamp>("/Level/S1/Top/Bulb").range,
              9.f);  // the scene beats the prefab's override
    EXPECT_FALSE(component<TLamp>("/Level/S1/Top/Bulb").enabled());
    EXPECT_TRUE(component<TLamp>("/Level/S2/Top/Bulb").isLive());
    // The scene overrides nothing in S2, so Signal's 5 stands here, while the bulb under Bottom,
    // which Signal leaves alone, keeps Lamp's 1.
    EXPECT_EQ(component<TLamp>("/Level/S2/Top/Bulb").range, 5.f);
    EXPECT_EQ(component<TLamp>("/Level/S2/Bottom/Bulb").range, 1.f);
    EXPECT_EQ(component<TLamp>("/Level/S2/Bottom").range, 2.f);
    // An override written in the scene uses scene paths, so it can point from one instance into
    // another, which a path inside the prefab cannot do.
    EXPECT_EQ(component<TLamp>("/Level/S1/Bottom").peer.get(), world().findPath("/Level/S2"));
    // The ".." in Lamp leads from the bulb to its parent in the same copy, whatever name that copy
    // was given.
    EXPECT_EQ(component<TLamp>("/Level/S2/Top/Bulb").peer.get(), world().findPath("/Level/S2/Top"));
    // Each instance's paths stay in its own copy.
    EXPECT_EQ(component<TKinds>("/Level/S1").target.get(), world().findPath("/Level/S1/Top/Bulb"));
    EXPECT_EQ(component<TKinds>("/Level/S2").target.get(), world().findPath("/Level/S2/Top/Bulb"));
    EXPECT_EQ(component<TKinds>("/Level/S2").objects[0].get(),
              world().findPath("/Level/S2/Bottom"));
    EXPECT_EQ(component<TKinds>("/Level/S1").count, 3);
    // Neither the prefab nor the scene sets this, so it is the component's default; the 3 given to
    // S1 has not leaked into the shared prefab.
    EXPECT_EQ(component<TKinds>("/Level/S2").count, 0);
    // Two keys naming the root: the later in key order wins, and each instance keeps
    // its own values.
    EXPECT_EQ(component<TKinds>("/Level/S3").count, 6);
    EXPECT_EQ(component<TLamp>("/Level/S3/Top/Bulb").range, 7.f);
    EXPECT_EQ(component<TLamp>("/Level/S3/Bottom/Bulb").range, 1.f);
    EXPECT_EQ(world().findPath("/Level/S1")->localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(world().findPath("/Level/S1")->tag(), "Signal");
    EXPECT_EQ(world().findPath("/Level/S1/Bottom")->localPosition(), Vec3(0, 5, 0));
    EXPECT_EQ(world().findPath("/Level/S2/Bottom")->localPosition(), Vec3(0, 0, 0));
}

// A copy made while running must point at its own children wherever the template pointed at its
// own, and keep references that lead out of the copied tree.
TEST_F(SceneFilesTest, RunTimeCopiesOfLoadedObjectsRemapTheirReferences) {
    assets.scene("Station", R"json({"roots": [
        {"name": "Platform"},
        {"name": "Passenger", "active": false,
         "components": [{"type": "TKinds", "fields": {"target": "./Bag", "lamp": "Bag", "objects": ["/Platform", "./Bag"]}}],
         "children": [{"name": "Bag", "components": [{"type": "TLamp", "fields": {"peer": ".."}}]}]}]})json");
    ASSERT_TRUE(world().loadSceneNow("Station")) << errors();
    SceneObject& tmpl = *world().findPath("/Passenger");
    // The template is inactive, so the copy has to be activated below before its component can be
    // expected to be live.
    SceneObject& copy = world().instantiate(tmpl, Vec3{4, 0, 0}, Quat{1, 0, 0, 0});
    copy.setName("Passenger1");
    copy.setActive(true);
    auto& k = *copy.getComponent<TKinds>();
    SceneObject* bag = copy.find("Bag");
    // The bag is dereferenced in the checks that follow, so a missing child has to end the test
    // here.
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(k.target.get(), bag);
    EXPECT_EQ(k.lamp.get(), bag->getComponent<TLamp>());
    EXPECT_EQ(k.objects[0].get(), world().findPath("/Platform"));  // outside the copied tree: kept
    EXPECT_EQ(k.objects[1].get(), bag);
    EXPECT_EQ(bag->getComponent<TLamp>()->peer.get(), &copy);
    EXPECT_TRUE(k.isLive());
    // The template still refers to its own bag, which shows that the remapping touched only the
    // copy.
    EXPECT_EQ(tmpl.getComponent<TKinds>()->target.get(), tmpl.find("Bag"));
}

// The compact level blocks are written out by tools/authoring; a file that still holds
// one is refused like any unknown entry, naming the file and where the block stands, and
// none of its would-be copies is built.
TEST_F(SceneFilesTest, LevelBlocksAreRefusedNamingTheFileAndThePlace) {
    // Gives the world a current scene, so each refused load can be shown to leave it in place.
    assets.scene("Good", R"({"name": "Here"})");
    ASSERT_TRUE(world().loadSceneNow("Good"));
    // Each pair holds a scene text and the start of the error it must cause. A block without a
    // name is placed by its zero-based index, as in /Level/children[1] for the second child; a
    // named one by its name, as in /Level/Line; and a block that is the whole file by a bare
    // slash.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "Level", "children": [{"name": "Kept"},
            {"type": "repeat", "count": 3, "template": {"name": "Coin{i}"}}]})",
         R"(scenes/Blocks.json: /Level/children[1]: an entry with "type": "repeat" is not an object)"},
        {R"({"name": "Level", "children": [
            {"type": "track", "name": "Line", "points": [[0, 0, 0], [0, 0, 9]]}]})",
         R"(scenes/Blocks.json: /Level/Line: an entry with "type": "track" is not an object)"},
        {R"({"roots": [{"name": "A"}, {"type": "repeat"}]})",
         R"(scenes/Blocks.json: /roots[1]: an entry with "type")"},
        {R"({"type": "track", "points": []})",
         R"(scenes/Blocks.json: /: an entry with "type": "track")"},
    };
    for (auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        assets.scene("Blocks", text);
        // Drops messages from earlier loads, so the text searched below comes from this case
        // alone.
        Log::clear();
        EXPECT_FALSE(world().loadSceneNow("Blocks"));
        const std::string logged = errors();
        EXPECT_NE(logged.find(expected), std::string::npos) << logged;
        EXPECT_NE(logged.find("tools/authoring"), std::string::npos) << logged;
        EXPECT_EQ(world().scenes().current(), "Good");
    }
    // The validator sees the block and goes on with the rest of the file.
    World w;
    // The loader works on the same world as this build object, which is declared first and so
    // outlives it.
    SceneBuild build(w);
    SceneLoader loader(w, assets.dir());
    // Without this the first error would end the load; with it errors are gathered, and the
    // misspelt field after the block is found as well.
    loader.collectErrors(true);
    loader.loadText(R"({"name": "Level", "children": [
        {"type": "repeat", "count": 2, "template": {"name": "C"}},
        {"name": "After", "components": [{"type": "TLamp", "fields": {"rnge": 1}}]}]})",
                    "scenes/V.json");
    // Guards the indexing below. The errors come in the order of the file here: the block, then
    // the unknown field of the object after it.
    ASSERT_EQ(loader.errors().size(), 2u);
    const std::vector<std::string>& found = loader.errors();
    EXPECT_NE(found[0].find("scenes/V.json: /Level/children[0]: "), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("/Level/After: TLamp.rnge: unknown field"), std::string::npos)
        << found[1];
    ASSERT_EQ(loader.roots().size(), 1u);
    // The refused block leaves no gap: "After" is entry 1 in the file but child 0 in the built
    // tree.
    EXPECT_EQ(loader.roots()[0]->childCount(), 1);
    EXPECT_EQ(loader.roots()[0]->child(0).name(), "After");
}

// --- errors ----------------------------------------------------------------------------

struct BadCase {
    // Shown in the failure trace, to tell which row of the table went wrong.
    const char* what;
    // The whole content of scenes/Bad.json, kept as plain text so that a row can also hold
    // malformed JSON.
    const char* scene;
    std::vector<const char*> expected;  // every one appears in the logged error
};

// A message leads from the file to the object path, then to the component, field and element.
// Syntax errors give line and column instead: in the first row 3:11 is the closing quote of "x",
// the last character read when the missing colon is noticed. An error inside a prefab names the
// prefab's file but the object's path in the scene, as in prefabs/Broken.json with /Bad/B1/Bulb,
// while a bad override is charged to the instance that carries it. Rows that use LoopA, Broken or
// Escape rely on prefabs written by the test below.
const std::vector<BadCase> kBadCases = {
    {"JSON syntax",
     "{\n  \"name\": \"Bad\",\n  \"tag\" \"x\"\n}",
     {"scenes/Bad.json:3:11:", "syntax error"}},
    {"not an object", "[1, 2]", {"scenes/Bad.json", "one object node"}},
    {"unknown component",
     R"({"name": "Bad", "children": [{"name": "Kid", "components": [{"type": "Nope"}]}]})",
     {"scenes/Bad.json: /Bad/Kid: components[0]: unknown component type 'Nope'"}},
    {"component that cannot be made",
     R"({"name": "Bad", "components": [{"type": "TBroken"}]})",
     {"scenes/Bad.json: /Bad: TBroken: cannot be created: no default for TBroken"}},
    {"unknown field",
     R"({"name": "Bad", "components": [{"type": "TLamp", "fields": {"rnge": 1}}]})",
     {"scenes/Bad.json: /Bad: TLamp.rnge: unknown field"}},
    {"state field",
     R"({"name": "Bad", "components": [{"type": "TLamp", "fields": {"lit": 1}}]})",
     {"/Bad: TLamp.lit: is private state"}},
    {"wrong type",
     R"({"name": "Bad", "components": [{"type": "TLamp", "fields": {"range": "far"}}]})",
     {"scenes/Bad.json: /Bad: TLamp.range: expected float, got text"}},
    {"wrong element type",
     R"({"name": "Bad", "components": [{"type": "TKinds", "fields": {"ints": [1, 2.5]}}]})",
     {"/Bad: TKinds.ints: [1]: expected int"}},
    {"unknown record field",
     R"({"name": "Bad", "components": [{"type": "TKinds", "fields": {"level": {"levelNo": 1}}}]})",
     {"/Bad: TKinds.level: unknown field 'levelNo'"}},
    {"unresolved path",
     R"({"name": "Bad", "components": [{"type": "TKinds", "fields": {"target": "/Bad/Nowhere"}}]})",
     {"scenes/Bad.json: /Bad: TKinds.target: reference \"/Bad/Nowhere\" resolves to nothing"}},
    {"unresolved id",
     R"({"name": "Bad", "components": [{"type": "TKinds", "fields": {"objects": [{"id": "x"}]}}]})",
     {"/Bad: TKinds.objects: [0]: reference {\"id\":\"x\"} resolves to nothing"}},
    {"component missing",
     R"({"name": "Bad", "components": [{"type": "TKinds", "fields": {"lamp": "/Bad"}}]})",
     {"/Bad: TKinds.lamp: object /Bad has no TLamp"}},
    {"unknown asset",
     R"({"name": "Bad", "components": [{"type": "TKinds", "fields": {"clip": "nosuch"}}]})",
     {"/Bad: TKinds.clip: unknown clip 'nosuch'"}},
    {"transform type",
     R"({"name": "Bad", "position": [1, 2]})",
     {"/Bad: position: expected array of 3 numbers"}},
    {"unknown key", R"({"name": "Bad", "colour": 1})", {"/Bad: unknown key 'colour'"}},
    {"missing name",
     R"({"name": "Bad", "children": [{"tag": "x"}]})",
     {"/Bad: name: every object needs"}},
    {"duplicate id",
     R"({"name": "Bad", "id": "a", "children": [{"name": "K", "id": "a"}]})",
     {"/Bad/K: id: id 'a' is already used by /Bad"}},
    {"unknown prefab",
     R"({"name": "Bad", "children": [{"prefab": "Nope"}]})",
     {"scenes/Bad.json: /Bad: prefab: cannot use prefab 'Nope'",
      "prefabs/Nope.json: no such file"}},
    {"prefab path",
     R"({"name": "Bad", "children": [{"prefab": "../scenes/Good"}]})",
     {"/Bad: prefab: \"../scenes/Good\" is not a prefab name"}},
    {"absolute prefab",
     R"({"name": "Bad", "children": [{"prefab": "/etc/passwd"}]})",
     {"is not a prefab name"}},
    {"prefab cycle",
     R"({"name": "Bad", "children": [{"prefab": "LoopA"}]})",
     {"prefabs/LoopB.json: /Bad/A/B: prefab: prefab cycle: LoopA -> LoopB -> LoopA"}},
    {"error inside a prefab",
     R"({"name": "Bad", "children": [{"prefab": "Broken", "name": "B1"}]})",
     {"prefabs/Broken.json: /Bad/B1/Bulb: TLamp.range: expected float"}},
    {"override target",
     R"({"name": "Bad", "children": [{"prefab": "Broken", "overrides": {"Nope": {}}}]})",
     {"/Bad/Broken: overrides: prefab Broken has no object 'Nope'"}},
    {"override component",
     R"({"name": "Bad", "children": [{"prefab": "Broken", "overrides": {"": {"TKinds.count": 1}}}]})",
     {"/Bad/Broken: TKinds.count: the object has no TKinds component"}},
    {"escape a prefab",
     R"({"name": "Bad", "children": [{"prefab": "Escape"}]})",
     {"prefabs/Escape.json: /Bad/Escape: TKinds.target: reference \"../..\" resolves to nothing"}},
    {"level block",
     R"({"name": "Bad", "children": [{"type": "repeat", "count": 100000000, "template": {"name": "x"}}]})",
     {"scenes/Bad.json: /Bad/children[0]: an entry with \"type\": \"repeat\" is not an object"}},
};

// Runs every row of the table against one world, so each failed load also has to leave the world
// fit for the next. The prefabs are written once; only Bad.json is replaced for each row.
TEST_F(SceneFilesTest, EachLoaderErrorIsNamedAndTheCurrentSceneStays) {
    assets.scene("Good", R"({"name": "Here", "components": [{"type": "TLamp"}]})");
    // These two prefabs contain each other. Their objects are called A and B, which is why the
    // cycle is reported at /Bad/A/B while the chain itself lists prefab names.
    assets.prefab("LoopA", R"({"name": "A", "children": [{"prefab": "LoopB"}]})");
    assets.prefab("LoopB", R"({"name": "B", "children": [{"prefab": "LoopA"}]})");
    assets.prefab(
        "Broken",
        R"({"name": "Broken", "children": [{"name": "Bulb", "components": [{"type": "TLamp", "fields": {"range": [1]}}]}]})");
    // Placed directly under /Bad, this reference would climb past the prefab's root and out of the
    // scene's top object.
    assets.prefab(
        "Escape",
        R"({"name": "Escape", "components": [{"type": "TKinds", "fields": {"target": "../.."}}]})");
    ASSERT_TRUE(world().loadSceneNow("Good"));
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        assets.scene("Bad", c.scene);
        Log::clear();
        EXPECT_FALSE(world().loadSceneNow("Bad"));
        const std::string logged = errors();
        EXPECT_NE(logged.find("scene 'Bad' not loaded: "), std::string::npos) << logged;
        for (const char* e : c.expected)
            EXPECT_NE(logged.find(e), std::string::npos) << "wanted: " << e << "\ngot: " << logged;
        EXPECT_EQ(world().scenes().current(), "Good");
        // An assertion and not an expectation, because the next line dereferences the same lookup.
        ASSERT_NE(world().findPath("/Here"), nullptr);
        EXPECT_TRUE(world().findPath("/Here")->getComponent<TLamp>()->isLive());
        // Nothing half built may remain from the refused scene.
        EXPECT_EQ(world().findPath("/Bad"), nullptr);
        // Steps the world after each failure, so that damage which appears only during a frame
        // would show up here.
        world().frame(1.f / 60);
    }
}

// The brackets sit under a key the loader does not know, yet the expected error has a line and
// column, so the refusal must come from parsing the text and not from looking at its keys.
TEST_F(SceneFilesTest, DeepNestingIsRefusedBeforeItCanExhaustTheStack) {
    assets.scene("Good", R"({"name": "Here"})");
    ASSERT_TRUE(world().loadSceneNow("Good"));
    std::string deep =
        "{\"name\": \"Bad\", \"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    assets.scene("Bad", deep);
    EXPECT_FALSE(world().loadSceneNow("Bad"));
    EXPECT_NE(errors().find("scenes/Bad.json:1:"), std::string::npos);
    // Objects inside objects, well within the limits, load.
    std::string open, close;
    // Each round opens an object and an array, so 100 rounds and the leaf make 201 levels of JSON
    // but only 101 levels of scene objects.
    for (int i = 0; i < 100; ++i) {
        open += "{\"name\": \"n\", \"children\": [";
        close += "]}";
    }
    assets.scene("Deep", open + "{\"name\": \"leaf\"}" + close);
    EXPECT_TRUE(world().loadSceneNow("Deep")) << errors();
}

using SceneLimitsTest = TestWorld;

// Uses the plain test world, so it registers the types itself and passes its own limits straight
// to the loader.
TEST_F(SceneLimitsTest, EachBoundStopsTheLoad) {
    registerTestTypes();
    TempAssets assets;
    // P0 holds P1, which holds P2: a chain of three prefabs against a limit of two.
    assets.prefab("P0", R"({"name": "P0", "children": [{"prefab": "P1"}]})");
    assets.prefab("P1", R"({"name": "P1", "children": [{"prefab": "P2"}]})");
    assets.prefab("P2", R"({"name": "P2"})");
    // Limits small enough to be passed by short texts. The byte limit concerns files: the wide
    // text below is longer than 400 bytes, but it is handed over as text and must fail on its
    // object count.
    SceneLimits small;
    small.maxTreeDepth = 3;
    small.maxPrefabDepth = 2;
    small.maxObjects = 50;
    small.maxFileBytes = 400;
    // The root and 50 children: one object too many.
    std::string wide = R"({"name": "a", "children": [)";
    for (int i = 0; i < 50; ++i) wide += std::string(i ? "," : "") + R"({"name": "x"})";
    wide += "]}";
    const std::pair<std::string, const char*> cases[] = {
        {R"({"name": "a", "children": [{"name": "b", "children": [{"name": "c", "children": [{"name": "d", "children": [{"name": "e"}]}]}]}]})",
         "objects nested deeper than 3 levels"},
        {R"({"name": "a", "children": [{"prefab": "P0"}]})", "prefabs nested deeper than 2 levels"},
        {wide, "more than 50 objects"},
    };
    for (auto& [text, expected] : cases) {
        // A new world for each case, made before the build object and the loader take hold of it,
        // so objects from a stopped load cannot count towards the next.
        fresh();
        SceneBuild build(world());
        SceneLoader loader(world(), assets.dir(), small);
        try {
            loader.loadText(text, "scenes/L.json");
            ADD_FAILURE() << "loaded: " << text;
        } catch (const SceneError& e) {
            // Checks the wording too, since the exception type alone would not tell which limit
            // stopped the load.
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
    // The text is 512 bytes long: 500 for the name and 12 around it. It has to be loaded as a file
    // for the 400 byte limit to apply.
    assets.scene("Big", "{\"name\": \"" + std::string(500, 'x') + "\"}");
    fresh();
    SceneBuild build(world());
    SceneLoader loader(world(), assets.dir(), small);
    EXPECT_THROW(loader.loadScene("Big"), SceneError);
}

// The names cover parent folders, an absolute path, both kinds of slash, a leading dot, an empty
// name and a trailing newline. The existence query must refuse them just as loading does.
TEST_F(SceneFilesTest, NamesThatAreNotPlainFileNamesNeverReachTheDisk) {
    for (const char* name :
         {"../scenes/Good", "/etc/passwd", "..", "a/b", "a\\b", ".hidden", "", "Good\n"}) {
        EXPECT_FALSE(world().scenes().exists(name)) << name;
        EXPECT_FALSE(world().loadSceneNow(name)) << name;
    }
    // A link that leads out of the assets folder is refused too.
    TempAssets outside;
    outside.write("secret.json", R"({"name": "Secret"})");
    // The link has a plain name and so passes the name check; only following it to its target
    // shows that it leaves the folder.
    std::filesystem::create_symlink(outside.dir() / "secret.json",
                                    assets.dir() / "scenes" / "Linked.json");
    Log::clear();
    EXPECT_FALSE(world().loadSceneNow("Linked"));
    // The message has to say "refused" and give the reason, so a link that was merely not found
    // would fail this check.
    EXPECT_NE(errors().find("scenes/Linked.json: refused, it lies outside the assets folder"),
              std::string::npos);
    EXPECT_EQ(world().findPath("/Secret"), nullptr);
}

// Build indices count from zero, so 1 is MainMenu. Boot has no file, which does no harm because it
// is never loaded. The request is only accepted at first, and the scene is looked for after a
// frame has run.
TEST_F(SceneFilesTest, ScenesLoadByBuildIndexAtTheEndOfTheFrame) {
    assets.scene("MainMenu", R"({"name": "MainMenu", "components": [{"type": "TLamp"}]})");
    world().scenes().setBuildOrder({"Boot", "MainMenu"});
    ASSERT_TRUE(world().loadScene(1));
    world().frame(1.f / 60);
    EXPECT_EQ(world().scenes().current(), "MainMenu");
    EXPECT_TRUE(component<TLamp>("/MainMenu").isLive());
}

using SceneLoaderCollect = TestWorld;

// The text is passed in directly, so the temporary directory is only a root for the loader and
// "scenes/S.json" only a label for messages.
TEST_F(SceneLoaderCollect, GathersEveryValueErrorOfAFile) {
    registerTestTypes();
    SceneBuild build(world());
    SceneLoader loader(world(), std::filesystem::temp_directory_path());
    loader.collectErrors(true);
    loader.loadText(
        R"({"name": "S", "components": [{"type": "TLamp", "fields": {"range": "x", "peer": "/Nope"}},
                        {"type": "Missing"}]})",
        "scenes/S.json");
    // Two errors come from fields and one from a component. The unknown component is reported
    // first although it stands last in the file, so components are dealt with before field values
    // are applied.
    ASSERT_EQ(loader.errors().size(), 3u);
    EXPECT_NE(loader.errors()[0].find("components[1]: unknown component type 'Missing'"),
              std::string::npos);
    // Fields of one component come in name order.
    EXPECT_NE(loader.errors()[1].find("TLamp.peer: reference \"/Nope\""), std::string::npos);
    EXPECT_NE(loader.errors()[2].find("TLamp.range: expected float"), std::string::npos);
}

}  // namespace
