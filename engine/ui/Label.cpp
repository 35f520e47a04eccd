/*
 * Registers the label's fields, and setText as a method so that a UiBinding can call it by name.
 */
#include "engine/ui/Label.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void Label::reflect(TypeBuilder<Label>& t) {
    t.field("text", &Label::text);
    t.field("color", &Label::color);
    t.field("fontSize", &Label::fontSize);
    t.field("alignment", &Label::alignment);
    t.method("setText", &Label::setText);
}

}  // namespace ih
