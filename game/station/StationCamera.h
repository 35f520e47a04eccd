#pragma once
// The camera over a station area: it keeps its angle and moves over the area.
// Dragging the pan area (a DragArea feeding "Mouse X" and "Mouse Y") slides it
// across the ground, the "Mouse ScrollWheel" axis (wheel, pinch) and the zoom
// buttons move it along its view towards or away from the ground. It stays
// between `minHeight` and `maxHeight` and above `area` (x min, z min, x max,
// z max of the point it looks at), so the tracks can never be lost. Pans and
// zooms follow unscaled time: they work while play is paused.

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace game {

class StationCamera : public ih::Component {
public:
    float minHeight = 30.f;
    float maxHeight = 300.f;
    /// The ground rectangle the camera's centre may look at: x min, z min, x max, z max.
    ih::Vec4 area{-100.f, -100.f, 100.f, 100.f};
    /// Metres of pan per axis unit, at a height of 100 m (pans scale with height).
    float panSpeed = 1.f;
    /// The share of the distance to the ground one zoom step covers.
    float zoomStep = 0.2f;

    void zoomIn() { zoom(1.f); }
    void zoomOut() { zoom(-1.f); }
    /// Positive: closer to the ground by `steps` zoom steps.
    void zoom(float steps);
    /// Slides the camera over the ground by `dx`, `dz` metres.
    void pan(float dx, float dz);

    static void reflect(ih::TypeBuilder<StationCamera>& t);

protected:
    void onUpdate() override;

private:
    /// The ground point on the view's centre line (y = 0).
    ih::Vec3 lookPoint() const;
    void keepInside();
};

}  // namespace game
