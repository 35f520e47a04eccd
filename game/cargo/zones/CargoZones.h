#pragma once
// The cargo line's trigger components. Each reacts to the locomotive's
// collider (tag "Locomotive") and reports to the scene's Gamemanagers, found
// once at creation (Scebrake and Secamera look it up when they fire).
//
//   Levelcombarrier  finish barrier: sound, effects, completion (once)
//   Levelup          finish stop: completion once the locomotive stands inside
//   Sencondfail      crash zone: effect, train frozen, failure (also the rear
//                    detector "Reversedetec" of a reversing train)
//   Scebrake         brake hint, then the trigger removes itself
//   Scorecoll        +100 coins and a popup for 5 s, on every entry
//   Secamera         the camera hint, once per installation ("Tut23")
//   Gateon           the yard gate's button while the locomotive is inside

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace game {

class Gamemanagers;
class Tankertrainman;

/// Finds the scene's manager; a fault names the zone when there is none.
Gamemanagers& cargoManager(const ih::Component& zone, ih::Ref<Gamemanagers>& cached);

class Levelcombarrier : public ih::Component {
public:
    ih::Ref<ih::SceneObject> lvlcmpEffect1;
    ih::Ref<ih::SceneObject> lvlcmpEffect2;
    ih::Ref<ih::AudioSource> levelfinishaudio;
    std::shared_ptr<ih::AudioClip> finish;
    bool once = true;

    static void reflect(ih::TypeBuilder<Levelcombarrier>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    ih::Ref<Gamemanagers> gm;
};

class Levelup : public ih::Component {
public:
    bool trainstop = false;

    static void reflect(ih::TypeBuilder<Levelup>& t);

protected:
    void onCreate() override;
    void onTriggerStay(ih::Collider& other) override;

private:
    ih::Ref<Gamemanagers> gm;
};

class Sencondfail : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Sencondfail>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    Tankertrainman& cab();

    ih::Ref<Tankertrainman> Tm1;
    ih::Ref<Gamemanagers> gm;
};

class Scebrake : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Scebrake>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

class Scorecoll : public ih::Component {
public:
    ih::Ref<ih::SceneObject> score1;

    void Delayd();

    static void reflect(ih::TypeBuilder<Scorecoll>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;
    void onDisable() override { cancelInvoke("Delayd"); }

private:
    ih::Ref<Gamemanagers> gm;
};

class Secamera : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Secamera>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

class Gateon : public ih::Component {
public:
    ih::Ref<ih::SceneObject> gateanim;

    /// true enables the gate's animator (it opens and stays open) and switches
    /// off the gate's solid colliders, which stop the train while it is
    /// closed; false does nothing.
    void gateonofffun(bool on);

    static void reflect(ih::TypeBuilder<Gateon>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;
    void onTriggerExit(ih::Collider& other) override;

private:
    ih::Ref<Gamemanagers> gm;
};

}  // namespace game
