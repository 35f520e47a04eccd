#pragma once
// The triggers of a level that starts with the wagon standing apart. They see
// the locomotive reach its wagon and hand the moment to the scene's
// Gamemanagers (found once, at creation), which does the coupling.
//
//   Bokinew           "Locomotive" enters: the wagon is reached (Panelins)
//   Bokislection      "Locomotive" stands still inside: the wagon is reached
//   Attachdetach      the rear detector "Reversedetec" enters: the locomotive
//                     reversed into the wagon (coupling after a 2 s fade)
//   Thirdpersonindud  a "ThirdPr" collider enters: coupling at once

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"

namespace game {

class Gamemanagers;

class Bokinew : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Bokinew>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    ih::Ref<Gamemanagers> gm;
    bool fired_ = false;
};

class Bokislection : public ih::Component {
public:
    bool trainstop = false;

    static void reflect(ih::TypeBuilder<Bokislection>& t);

protected:
    void onCreate() override;
    void onTriggerStay(ih::Collider& other) override;

private:
    ih::Ref<Gamemanagers> gm;
};

class Attachdetach : public ih::Component {
public:
    ih::Ref<ih::BoxCollider> locmotoive;
    ih::Ref<ih::BoxCollider> bokiyan;

    static void reflect(ih::TypeBuilder<Attachdetach>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    /// Hides the manager's brake hint.
    static void hideHint(const ih::Ref<ih::SceneObject>& hint);

    ih::Ref<Gamemanagers> gm;
};

class Thirdpersonindud : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Thirdpersonindud>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    ih::Ref<Gamemanagers> gm;
};

}  // namespace game
