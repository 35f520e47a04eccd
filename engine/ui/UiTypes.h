#pragma once
// Registers the widget components with the reflection registry:
// UiRect, Canvas, Label, Button, AxisButton, Slider, Image, DragArea.

namespace ih {

void registerUiTypes();

}  // namespace ih
