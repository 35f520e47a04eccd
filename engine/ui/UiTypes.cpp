/*
 * Enters the widget components in the reflection registry in a single call, each under a string
 * equal to its class name; a widget type of this folder that lacks a line here is not added by
 * this call.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/ui/AxisButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyBinding.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"

namespace ih {

void registerUiTypes() {
    Registry::add<UiRect>("UiRect");
    Registry::add<Canvas>("Canvas");
    Registry::add<Label>("Label");
    Registry::add<Button>("Button");
    Registry::add<AxisButton>("AxisButton");
    Registry::add<Slider>("Slider");
    Registry::add<Image>("Image");
    Registry::add<DragArea>("DragArea");
    Registry::add<KeyBinding>("KeyBinding");
}

}  // namespace ih
