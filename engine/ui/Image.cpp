/*
 * Registers the image's sprite, tint, fill share and pointer flag for reflection; nothing is drawn
 * here.
 */
#include "engine/ui/Image.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
    t.field("fillAmount", &Image::fillAmount);
    t.field("raycastTarget", &Image::raycastTarget);
}

}  // namespace ih
