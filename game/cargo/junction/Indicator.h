#pragma once
// Blinks the material of a 3D object between two colours every 0.3 s of game
// time, from creation until the component is first disabled; it then keeps its
// last colour for good.

#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace game {

class Indicator : public ih::Component {
public:
    ih::Color color1{1.f, 1.f, 1.f, 1.f};
    ih::Color color2{1.f, 1.f, 1.f, 1.f};

    static void reflect(ih::TypeBuilder<Indicator>& t);

protected:
    void onCreate() override;
    void onDisable() override;

private:
    ih::Routine blink();
    ih::Material& material() const;
    /// This object's renderer, whose own material copy is the one that blinks.
    ih::Ref<ih::Renderer> renderer_;
    bool stop_ = false;
};

}  // namespace game
