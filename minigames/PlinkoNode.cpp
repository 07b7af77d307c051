/*
 * Plays a peg's blink and switches the bonus peg between its two looks, looking up each reference
 * when it is used and skipping those that yield no object.
 */
#include "minigames/PlinkoNode.h"

namespace Orvane {

namespace {
void SetActive(const Engine::Ref<Engine::SceneObject>& object, bool active) {
    if (Engine::SceneObject* o = object.Get()) o->SetActive(active);
}
}  // namespace

void PlinkoNode::ShowBlink() {
    if (PlayBlink* blink = bink.Get()) blink->Play();
}

void PlinkoSpecialNode::ShowNormal() {
    SetActive(normal, true);
    SetActive(special, false);
}

void PlinkoSpecialNode::ShowSpecial() {
    SetActive(normal, false);
    SetActive(special, true);
}

}  // namespace Orvane
