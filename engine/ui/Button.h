#pragma once
// A push button. The front end turns pointer and touch events into calls:
// press() when a finger goes down on it, release() when that finger comes up
// (wherever it is by then, even if the button was hidden meanwhile, so a held
// state never sticks), and click() when it comes up over the button. The
// console calls the same three.
//
// Bindings run at once, inside the call (frame step 1 for the front end), each
// inside the fault boundary (UiBinding.h).

#include <memory>

#include "engine/core/World.h"
#include "engine/ui/UiBinding.h"

namespace ih {

class Button : public Component {
public:
    /// A button that is not interactable refuses clicks and presses and is
    /// drawn in `disabledColor`.
    bool interactable = true;
    Array<UiBinding> onClick;
    /// For buttons held down (brake, horn, crane controls): fired by press()
    /// and release(). Usually empty on plain buttons.
    Array<UiBinding> onPress;
    Array<UiBinding> onRelease;

    // Looks for the front end.
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::shared_ptr<Sprite> sprite;

    /// True between an accepted press() and the next release().
    bool held = false;
    /// The pointer hovers over it (set by the front end; only changes the look).
    bool highlighted = false;

    /// Interactable, enabled and on an object active in the hierarchy.
    bool acceptsInput() const;
    /// Runs onClick; refused (false, nothing logged) when !acceptsInput(). A
    /// click reached again from its own bindings is refused with a warning, so
    /// two buttons bound to each other cannot loop.
    bool click();
    /// Holds the button and runs onPress; refused when !acceptsInput(). A press
    /// while already held is accepted and changes nothing.
    bool press();
    /// Lets go and runs onRelease; accepted whenever the button is held, even if
    /// it stopped accepting input since the press. False when it was not held.
    bool release();
    bool pressed() const { return held; }

    /// The colour the front end tints the button with now.
    Color currentColor() const;

    static void reflect(TypeBuilder<Button>& t);

protected:
    /// Called after an accepted press / release, before the bindings run.
    virtual void onPressed() {}
    virtual void onReleased() {}

    /// The fields and methods of Button, for the registration of a subclass.
    template <class T>
    static void reflectButton(TypeBuilder<T>& t);

private:
    // Registered under "click", "press" and "release" (methods called by name
    // return nothing).
    void clickByName() { click(); }
    void pressByName() { press(); }
    void releaseByName() { release(); }
    bool clicking_ = false;
};

template <class T>
void Button::reflectButton(TypeBuilder<T>& t) {
    t.template field<bool>("interactable", &T::interactable);
    t.template field<Array<UiBinding>>("onClick", &T::onClick);
    t.template field<Array<UiBinding>>("onPress", &T::onPress);
    t.template field<Array<UiBinding>>("onRelease", &T::onRelease);
    t.template field<Color>("normalColor", &T::normalColor);
    t.template field<Color>("highlightedColor", &T::highlightedColor);
    t.template field<Color>("pressedColor", &T::pressedColor);
    t.template field<Color>("disabledColor", &T::disabledColor);
    t.template field<std::shared_ptr<Sprite>>("sprite", &T::sprite);
    t.template state<bool>("held", &T::held);
    t.method("click", &Button::clickByName);
    t.method("press", &Button::pressByName);
    t.method("release", &Button::releaseByName);
}

}  // namespace ih
