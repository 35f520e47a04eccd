/*
 * Checks reflection from the outside: fields are written from JSON and read back through their
 * FieldInfo, bad values must throw a FieldError with an exact message, and methods are found and
 * called by name. Kinds and LevelRecord supply the field types to convert, while Recorder supplies
 * the methods. Each test registers its component type before attaching or looking it up.
 */
#include <gtest/gtest.h>

#include "engine/core/ReflectionCodec.h"
#include "tests/engine/core/Recorder.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

struct LevelRecord {
    std::string Scenename;
    int levelno = 0;
    int nextLevelUnlock = 0;
    static void reflect(RecordBuilder<LevelRecord>& r) {
        r.field("Scenename", &LevelRecord::Scenename);
        r.field("levelno", &LevelRecord::levelno);
        r.field("nextLevelUnlock", &LevelRecord::nextLevelUnlock);
    }
};

struct Kinds : Component {
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vec3 v{0};
    Color col{1, 1, 1, 1};
    Array<LevelRecord> Levels;
    Array<Ref<SceneObject>> objs;
    std::shared_ptr<AudioClip> clip;
    static void reflect(TypeBuilder<Kinds>& t) {
        t.field("i", &Kinds::i);
        t.field("f", &Kinds::f);
        t.field("b", &Kinds::b);
        t.field("s", &Kinds::s);
        t.field("v", &Kinds::v);
        t.field("col", &Kinds::col);
        t.field("Levels", &Kinds::Levels).minLength(2);
        t.field("objs", &Kinds::objs);
        t.field("clip", &Kinds::clip);
    }
};

using Reflection = TestWorld;

TEST_F(Reflection, EveryFieldKindRoundTripsThroughJson) {
    Registry::add<Kinds>("Kinds");
    World& w = world();
    // The clip and the object T must exist before the loop, because set resolves "horn" and "/O/T"
    // through the world and throws on a name it can't find.
    w.assets().add<AudioClip>("horn");
    auto& o = w.createObject("O");
    auto& target = w.createObject("T", &o);
    Component& k = o.addComponent("Kinds");
    const TypeInfo& type = k.type();
    EXPECT_EQ(type.name, "Kinds");
    // The fractions are exact in binary, so they survive a float and still compare equal as JSON;
    // 0.1 might come back changed.
    const Json values = {
        {"i", 7},
        {"f", 2.5},
        {"b", true},
        {"s", "Secondscene"},
        {"v", {1, 2, 3}},
        {"col", {0.5, 0.25, 1, 1}},
        {"Levels", {{{"Scenename", "SampleScene"}, {"levelno", 1}, {"nextLevelUnlock", 1}}}},
        {"objs", {"/O/T", nullptr}},
        {"clip", "horn"},
    };
    ReadContext r = w.readContext();
    for (auto& [name, value] : values.items()) {
        const FieldInfo* f = type.field(name);
        ASSERT_NE(f, nullptr) << name;
        f->set(k, value, r);
        EXPECT_EQ(f->get(k, w.writeContext()), value) << name;
    }
    EXPECT_EQ(static_cast<Kinds&>(k).objs[0].get(), &target);
    EXPECT_EQ(type.field("Levels")->minLength, 2);
    // The minimum of 2 is only reported by the type: setting one record leaves a length of 1, with
    // no padding.
    EXPECT_EQ(type.field("Levels")->length(k), 1);
}

TEST_F(Reflection, WrongValuesAreRefusedWithTheReason) {
    Registry::add<Kinds>("Kinds");
    World& w = world();
    Component& k = w.createObject("O").addComponent("Kinds");
    ReadContext r = w.readContext();
    struct Case {
        const char* field;
        Json value;
        const char* message;
    };
    // 1e12 is a JSON float and also too large for a 32-bit int. Errors inside an array start with
    // the index of the failing element, here "[0]: ".
    for (const Case& c : {
             Case{"i", "seven", "expected int, got text \"seven\""},
             Case{"i", 1e12, "expected int, got float 1000000000000.0"},
             Case{"v", {1, 2}, "expected array of 3 numbers, got array [1,2]"},
             Case{"objs", {"/Nowhere"}, "[0]: reference \"/Nowhere\" resolves to nothing"},
             Case{"clip", "missing", "unknown clip 'missing'"},
             Case{"Levels", {{{"levelnumber", 1}}}, "[0]: unknown field 'levelnumber'"},
         }) {
        try {
            k.type().field(c.field)->set(k, c.value, r);
            // Reached only if set did not throw, so silent acceptance of a bad value fails the
            // test too.
            ADD_FAILURE() << c.field << " accepted " << c.value.dump();
        } catch (const FieldError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.field;
        }
    }
}

TEST_F(Reflection, MethodsByNameWithTheirArgumentKinds) {
    registerTestTypes();
    World& w = world();
    auto& r = addRecorder(w.createObject("O"), "r");
    const TypeInfo& t = Registry::of<Recorder>();
    ASSERT_NE(t.method("Count"), nullptr);
    EXPECT_EQ(t.method("Count")->arg, ArgKind::Int);
    EXPECT_TRUE(w.callMethod(r, *t.method("Count"), parseArg(ArgKind::Int, 3, w)));
    EXPECT_EQ(r.counter, 3);
    // Text is not converted: "3" is refused where the number 3 was accepted above.
    EXPECT_THROW(parseArg(ArgKind::Int, "3", w), FieldError);
    EXPECT_FALSE(w.callMethod(r, *t.method("Boom"), Arg{}));  // fault caught at the boundary
    EXPECT_EQ(t.method("Nope"), nullptr);
    // Compares addresses: lookup by name and by C++ type must give the same TypeInfo object.
    EXPECT_EQ(Registry::find("Recorder"), &t);
    EXPECT_EQ(t.field("counter")->state, true);
}

}  // namespace
