/*
 * Turns physics notices into text that a test can compare as a whole. A test builds its scene with
 * box() and body(), adds a NoticeRecorder to the objects it wants to listen to, and calls step();
 * the recorders then append to one shared log. Lines carry object names, so names within a test
 * should differ.
 */
#pragma once
// A world with the physics layer installed, and a component that writes down
// every notice its object hears.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/TestWorld.h"

namespace ih::test {

/// Notices as "<receiver> <kind> <other>", in the order they arrived.
inline std::vector<std::string>& noticeLog() {
    // One log for the whole test program: it outlives each test, which is why the fixture's
    // constructor empties it.
    static std::vector<std::string> log;
    return log;
}

class NoticeRecorder : public Component {
protected:
    void note(const char* kind, const SceneObject& other) {
        noticeLog().push_back(object().name() + " " + kind + " " + other.name());
    }
    void onTriggerEnter(Collider& o) override { note("enter", o.object()); }
    void onTriggerStay(Collider& o) override { note("stay", o.object()); }
    void onTriggerExit(Collider& o) override { note("exit", o.object()); }
    void onCollisionEnter(const Collision& c) override { note("hit", *c.object); }
    void onCollisionExit(const Collision& c) override { note("part", *c.object); }
};

class PhysicsTest : public TestWorld {
protected:
    PhysicsTest() : TestWorld({.physics = true}) {
        Registry::add<NoticeRecorder>("NoticeRecorder");
        noticeLog().clear();
    }

    /// One frame of exactly one physics step.
    void step(int n = 1) {
        // Longer frames would run several physics steps in one go.
        for (int i = 0; i < n; ++i) world().frame(0.02f);
    }

    SceneObject& box(const char* name, Vec3 at, Vec3 size, bool trigger = false,
                     SceneObject* parent = nullptr) {
        SceneObject& o = world().createObject(name, parent);
        // Set after parenting and in world space, so a child's position is not relative to its
        // parent.
        o.setPosition(at);
        auto& c = o.addComponent<BoxCollider>();
        // Full edge lengths, not half extents.
        c.size = size;
        c.isTrigger = trigger;
        return o;
    }

    Rigidbody& body(SceneObject& o, bool kinematic, bool gravity = true) {
        auto& b = o.addComponent<Rigidbody>();
        b.isKinematic = kinematic;
        b.useGravity = gravity;
        return b;
    }
};

}  // namespace ih::test
