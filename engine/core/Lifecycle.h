#pragma once
// The order of every engine call into components. Tests in
// tests/engine/core/LifecycleTest.cpp pin each rule below.
//
// ONE FRAME (World::frame)
//   1. Input: work posted from other threads (World::post), then front-end hooks
//      (platform events; UI clicks and slider changes call their bound methods).
//   2. Physics: the frame's scaled time accumulates; each 0.02 s of it runs one
//      step: onFixedUpdate of every started live component, then the physics
//      layer's step, which raises trigger enter/stay/exit and collision
//      enter/exit. At time scale 0 no step runs. Inside a step time().deltaTime
//      reads 0.02.
//   3. onStart of every live component that has not started (in the order they
//      went live), then onUpdate of every started live component.
//   4. Delayed calls that are due (due time, then scheduling order), then timed
//      sequences whose wait is over.
//   5. onLateUpdate (cameras follow here).
//   6. Drawing (front-end hooks).
//   7. End of frame: deferred destruction (onDisable, then onDestroy); a requested
//      scene load; the preferences store made durable; frameCount advances.
//
//   Per-frame passes run over the components live when the pass began; one that
//   goes live during a pass gets its onStart in the next frame's step 3.
//
// ENTERING THE WORLD (scene load, World::instantiate, adding a component)
//   Objects are visited top-down (parent, then children in order); on each
//   object active in the hierarchy, each component in attachment order gets
//   onCreate (once in its life) and then, if enabled, onEnable. Components of
//   inactive objects get neither until the object is activated. onStart follows
//   in the next step 3, before the component's first onUpdate or onFixedUpdate.
//
// ACTIVATION (SceneObject::setActive(true), Component::setEnabled(true))
//   As entering: top-down, onCreate if never called, then onEnable.
//
// DEACTIVATION (SceneObject::setActive(false), Component::setEnabled(false))
//   onDisable, children before parents, last child first, last component first.
//   Deactivating an object stops its components' timed sequences; disabling a
//   component does not. Delayed calls survive both.
//
// DESTRUCTION (World::destroy, always deferred to step 7)
//   The object stays usable until the end of the frame. Then, children before
//   parents: onDisable for live components, onDestroy for created ones; pending
//   delayed calls and sequences of the destroyed components are dropped;
//   references to them read as empty. Destruction requested by onDestroy runs
//   in the same flush.
//
// SCENE LOAD (World::loadScene, at step 7)
//   The new scene is built first; if building fails nothing of it enters and
//   the current scene stays. Otherwise every root not kept across loads is
//   destroyed (as above), then the new roots enter the world (as above).
//
// APPLICATION PAUSE (World::applicationPause)
//   onApplicationPause(paused) on every live component, then the store flushes.
//
// FAULTS
//   Every call above runs inside World::guard: an exception is logged as
//   "<Type>.<call> on <path> failed: <cause>" and the next call goes on.
