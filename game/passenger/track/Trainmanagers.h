#pragma once
// The boarding sequence of a passenger level: spawns the eight passengers when
// created, closes the doors and ends boarding when they have all arrived (or the
// skip button was pressed), moves the chase camera's pivot between its start and
// cab positions, and hands a crash over to the scene manager.
//
// The scene makes `camepos` the smooth-follow camera's target; the −125 degree
// turns and the cab view rely on that.

#include <string>

#include "engine/core/World.h"
#include "engine/render/Animator.h"

namespace game {

class GameManager;

class Trainmanagers : public ih::Component {
public:
    ih::Ref<ih::Animator> door1;
    ih::Ref<ih::Animator> door2;
    /// Names of the doors' boolean animation parameters.
    std::string door1open;
    std::string door1close;
    std::string door2open;
    std::string door2close;
    ih::Ref<ih::SceneObject> camepos;
    ih::Ref<ih::SceneObject> Startpos;
    ih::Ref<ih::SceneObject> frontpos;
    /// The cab interior, shown only in the cab view.
    ih::Ref<ih::SceneObject> interioronff;
    /// Passenger templates; copies are made at children 0 to 3 of the position
    /// groups, set 1 at `civilianposin1`, set 2 at `civilianposout1`.
    ih::Ref<ih::SceneObject> set1civilianprefabe1;
    ih::Ref<ih::SceneObject> set1civilianprefabe2;
    ih::Ref<ih::SceneObject> set1civilianprefabe3;
    ih::Ref<ih::SceneObject> set1civilianprefabe4;
    ih::Ref<ih::SceneObject> set2civilianprefabe1;
    ih::Ref<ih::SceneObject> set2civilianprefabe2;
    ih::Ref<ih::SceneObject> set2civilianprefabe3;
    ih::Ref<ih::SceneObject> set2civilianprefabe4;
    ih::Ref<ih::SceneObject> civilianposin1;
    ih::Ref<ih::SceneObject> civilianposout1;

    /// 1 closes the doors and, the first time, ends boarding; 2 starts the
    /// walking driver's finish; anything else does nothing.
    void dooropenclose1(int value);
    /// Camera pivot to the cab position (interior shown).
    void frontcam();
    /// Camera pivot to the start position (interior hidden).
    void resetcame();
    /// A crash: the failure camera, then the scene manager's failure.
    void levelfail();

    bool oncetime = false;
    ih::Ref<GameManager> gm;

    static void reflect(ih::TypeBuilder<Trainmanagers>& t);

protected:
    void onCreate() override;

private:
    GameManager& manager();
    void turnPivot();
};

}  // namespace game
