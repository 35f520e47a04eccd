/*
 * Writes one of four fixed captions to the label on its own object. Each method sets the whole
 * text, so the calls may come in any order and need no counter. The label is looked up in onStart,
 * which must run before them.
 */
#include "game/front/LoadingTextScript.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/ui/Label.h"

namespace game {

void LoadingTextScript::reflect(ih::TypeBuilder<LoadingTextScript>& t) {
    t.state("loadingText", &LoadingTextScript::loadingText);
    t.method("OneDot", &LoadingTextScript::OneDot);
    t.method("TwoDot", &LoadingTextScript::TwoDot);
    t.method("ThreeDot", &LoadingTextScript::ThreeDot);
    t.method("FourDot", &LoadingTextScript::FourDot);
}

void LoadingTextScript::onStart() { loadingText = getComponent<ih::Label>(); }

void LoadingTextScript::OneDot() { loadingText->setText("Loading."); }
void LoadingTextScript::TwoDot() { loadingText->setText("Loading.."); }
void LoadingTextScript::ThreeDot() { loadingText->setText("Loading..."); }
void LoadingTextScript::FourDot() { loadingText->setText("Loading...."); }

}  // namespace game
