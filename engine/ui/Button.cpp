/*
 * Turns press, release and click calls into state changes and binding runs. press and release
 * share held, while click ignores it and guards itself with clicking_. On press and release, held
 * is updated first, then the subclass hook runs, then the bindings.
 */
#include "engine/ui/Button.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

bool Button::acceptsInput() const { return interactable && isLive(); }

bool Button::click() {
    if (!acceptsInput()) return false;
    if (clicking_) {
        logWarning("Button on {}: click reached again from its own onClick; ignored",
                   object().path());
        return false;
    }
    clicking_ = true;
    invokeBindings(*this, onClick, "onClick");
    clicking_ = false;
    return true;
}

bool Button::press() {
    if (!acceptsInput()) return false;
    if (held) return true;
    held = true;
    onPressed();
    invokeBindings(*this, onPress, "onPress");
    return true;
}

bool Button::release() {
    if (!held) return false;
    held = false;
    onReleased();
    invokeBindings(*this, onRelease, "onRelease");
    return true;
}

// The first match wins, so a button made non-interactable while held shows disabledColor, not
// pressedColor.
Color Button::currentColor() const {
    if (!interactable) return disabledColor;
    if (held) return pressedColor;
    if (highlighted) return highlightedColor;
    return normalColor;
}

void Button::reflect(TypeBuilder<Button>& t) { reflectButton(t); }

}  // namespace ih
