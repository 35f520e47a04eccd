/*
 * The scene validator is run over scenes in a temporary assets folder, and its exit status and
 * printed lines are compared with what a designer should be told. A small helper captures the
 * output and splits it into lines, so each test only writes scenes and states the complaints it
 * expects. Between them the tests cover a scene full of seeded mistakes, one that must pass
 * without a word, and scenes that cannot be loaded at all.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/scene/SceneFiles.h"
#include "engine/scene/Validator.h"
#include "tests/engine/scene/SceneTestKit.h"

using namespace ih;
using namespace ih::test;

namespace {

// What one run of the validator leaves behind for a test to check.
struct Outcome {
    // The tests expect 0 when there is nothing to report and 1 as soon as any scene has a
    // complaint.
    int status;
    // One entry for each printed line, so a complaint that contained a line break would be counted
    // twice.
    std::vector<std::string> lines;
};

// Gives the validator a string stream in place of a console. The newline that ends the output adds
// no empty entry, so a silent run yields an empty list.
Outcome validate(const TempAssets& assets, std::vector<std::string> scenes) {
    std::ostringstream out;
    Outcome r;
    r.status = runValidator(scenes, assets.dir(), out);
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
}

// A scene with every kind of designer error the validator knows, each once.
const char* kSeeded = R"json({"roots": [
  {"name": "Manager", "components": [{"type": "TManager", "fields": {
      "gameplaypanel": ["/Ui/Complete", "/Ui/Fail", "/Ui/Pause"],
      "trainpart": ["/Train", "/Train", "/Train"], "axilfront": ["/Train", "/Train"]}}]},
  {"name": "Train", "tag": "Player", "components": [{"type": "TReceiver"}]},
  {"name": "Ui", "children": [
    {"name": "Complete"}, {"name": "Fail"}, {"name": "Pause"},
    {"name": "Next", "components": [{"type": "TButton", "fields": {"onClick": [
        {"target": "/Train", "component": "TReceiver", "method": "Ping", "argument": ""},
        {"target": "/Train", "component": "TReceiver", "method": "Honk", "argument": ""},
        {"target": "/Train", "component": "TReceiver", "method": "Count", "argument": "three"},
        {"target": "/Train", "component": "TLamp", "method": "Ping", "argument": ""},
        {"target": "/Train", "component": "TReceiver", "method": "Pick", "argument": "/Ui/Gone"},
        {"target": "/Train", "component": "TReceiver", "method": "Say", "argument": "Home"}],
      "onPress": [
        {"target": "/Train", "component": "TReceiver", "method": "SetSpeed", "argument": {"kind": "int", "intValue": 3}},
        {"target": "/Train", "component": "TReceiver", "method": "Say", "argument": {"kind": "int", "intValue": 3}},
        {"target": "/Train", "component": "TReceiver", "method": "SetSpeed", "argument": {"kind": "dynamic float"}}]}}]},
    {"name": "Speed", "components": [{"type": "TSlider", "fields": {"onValueChanged": [
        {"target": "/Train", "component": "TReceiver", "method": "SetSpeed"},
        {"target": "/Train", "component": "TReceiver", "method": "Ping"}],
      "onChange": [
        {"target": "/Train", "component": "TReceiver", "method": "SetSpeed", "argument": {"kind": "dynamic float"}},
        {"target": "/Train", "component": "TReceiver", "method": "Pick", "argument": {"kind": "string", "stringValue": "/Ui"}},
        {"target": "/Train", "component": "TReceiver", "method": "Ping", "argument": {"kind": "loud"}}]}}]},
    {"name": "Broken", "components": [{"type": "TKinds", "fields": {"target": "/Nowhere"}}]}
  ]}
]})json";

// Correct bindings are mixed with the wrong ones and must stay unreported: an int passed to a
// method that takes a float, the slider's own value passed to SetSpeed, and a string that holds
// the path of an existing object passed to Pick. A validator that complained too much would fail
// here just as one that missed something would.
TEST(Validator, FindsASeededErrorOfEachKind) {
    registerTestTypes();
    TempAssets assets;
    assets.scene("Seeded", kSeeded);
    const Outcome r = validate(assets, {"Seeded"});
    EXPECT_EQ(r.status, 1);
    // Indices are zero-based, so onClick[1] is the second binding. The counts come from the seeded
    // arrays: gameplaypanel has 3 entries where TManager asks for 4, and axilfront has 2 beside
    // the 3 of trainpart. The tag complaint arises because the only tagged object carries
    // "Player".
    const std::vector<std::string> expected = {
        "scenes/Seeded.json: /Ui/Broken: TKinds.target: reference \"/Nowhere\" resolves to nothing",
        "scenes/Seeded.json: /Manager: TManager.gameplaypanel: has 3 elements, needs at least 4",
        "scenes/Seeded.json: /Manager: TManager.axilfront: has 2 elements, fewer than TManager.trainpart (3)",
        "scenes/Seeded.json: /Ui/Next: TButton.onClick[1]: TReceiver has no method 'Honk'",
        "scenes/Seeded.json: /Ui/Next: TButton.onClick[2]: TReceiver.Count takes int, the binding passes string",
        "scenes/Seeded.json: /Ui/Next: TButton.onClick[3]: /Train has no TLamp component",
        "scenes/Seeded.json: /Ui/Next: TButton.onClick[4]: TReceiver.Pick takes object, the binding passes a path to "
        "nothing (/Ui/Gone)",
        "scenes/Seeded.json: /Ui/Speed: TSlider.onValueChanged[1]: TReceiver.Ping takes none, the binding passes "
        "float (the slider's value)",
        "scenes/Seeded.json: /Ui/Next: TButton.onPress[1]: TReceiver.Say takes string, the binding passes int",
        "scenes/Seeded.json: /Ui/Next: TButton.onPress[2]: TReceiver.SetSpeed takes float, the binding passes dynamic "
        "float, which only a slider gives",
        "scenes/Seeded.json: /Ui/Speed: TSlider.onChange[2]: TReceiver.Ping takes none, the binding passes an argument "
        "of unknown kind 'loud'",
        "scenes/Seeded.json: /Manager: TManager: looks up tag 'Locomotive', which no object of the scene carries",
    };
    // Both lists are sorted because the order of complaints is not part of the promise. Comparing
    // whole lists still catches a line that is missing, unexpected or printed twice.
    std::vector<std::string> sortedGot = r.lines, sortedWanted = expected;
    std::sort(sortedGot.begin(), sortedGot.end());
    std::sort(sortedWanted.begin(), sortedWanted.end());
    EXPECT_EQ(sortedGot, sortedWanted);
}

// Holds the cases that lie just inside the rules: exactly 4 panels, the same object used more than
// once, an axilfront longer than its trainpart (2 against 1), and a binding with a null target and
// empty names, which counts as unset and not as broken.
TEST(Validator, PassesACleanSceneAndRunsNothing) {
    registerTestTypes();
    TempAssets assets;
    assets.scene("Clean", R"json({"roots": [
      {"name": "Manager", "components": [{"type": "TManager", "fields": {
          "gameplaypanel": ["/Ui", "/Ui", "/Ui", "/Ui"], "trainpart": ["/Loco"], "axilfront": ["/Loco", "/Loco"]}}]},
      {"name": "Loco", "tag": "Locomotive", "components": [{"type": "TReceiver"}]},
      {"name": "Ui", "components": [{"type": "TButton", "fields": {"onClick": [
          {"target": "/Loco", "component": "TReceiver", "method": "Say", "argument": "pause"},
          {"target": "/Loco", "component": "TReceiver", "method": "Pick", "argument": "/Ui"},
          {"target": null, "component": "", "method": "", "argument": ""}]}}]}]})json");
    const Outcome r = validate(assets, {"Clean"});
    EXPECT_EQ(r.status, 0);
    // The first line is read only if the check fails, which means the list is not empty.
    EXPECT_TRUE(r.lines.empty()) << r.lines.front();
}

// No component types are registered, since none of these scenes gets as far as having components.
// All three are named in one run, so a scene that fails must not keep the later ones from being
// reported.
TEST(Validator, ReportsScenesThatDoNotLoad) {
    TempAssets assets;
    assets.scene("Syntax", "{\"name\": }");
    const Outcome r = validate(assets, {"Syntax", "Missing", "../x"});
    EXPECT_EQ(r.status, 1);
    // Ends the test if a line is missing, since the checks below index all three.
    ASSERT_EQ(r.lines.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the parser's own wording open.
    EXPECT_EQ(r.lines[0].rfind("scenes/Syntax.json:1:10: ", 0), 0u) << r.lines[0];
    EXPECT_EQ(r.lines[1], "scenes/Missing.json: no such file");
    // A name that is not a plain scene name is reported as given, without being turned into a file
    // path.
    EXPECT_EQ(r.lines[2], "'../x' is not a scene name");
}

}  // namespace
