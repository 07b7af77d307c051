/*
 * Implements four small scene helpers that share the error reporting and index checks at the top.
 * ToggleUtil mirrors a toggle's state onto two sets of objects through a listener it holds from
 * Start to OnDestroy. UIList guards access to a vector of transforms, ItemHeap positions or
 * destroys its children, and ChangeImageColor sends both of its colour operations through one
 * paint loop.
 */
#include "screen/DisplayHelpers.h"

#include <string>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace {

void ReportMissing(const char* type, const Engine::Behaviour& owner, const std::string& what) {
    Engine::Log::Error(std::string(type) + " on '" + owner.sceneObject()->name() + "': " + what);
}

// Rejects negative indices alone; callers handle an index past the end quietly.
void RequireIndex(int index) {
    if (index < 0) throw Engine::ArgumentError("UIList: index " + std::to_string(index) + " is negative");
}

}  // namespace

// ---- ToggleUtil ---------------------------------------------------------------------

void ToggleUtil::Start() {
    Engine::Toggle* t = toggle.Get();
    if (t == nullptr) {
        ReportMissing("ToggleUtil", *this, "toggle is not set");
        return;
    }
    // The listener captures a reference it can test, not a bare this, so a call after this
    // component is gone does nothing.
    const Engine::Ref<ToggleUtil> self(this);
    listener_ = t->onValueChanged().AddListener([self](bool ison) {
        if (self) self->OnToggleValueChange(ison);
    });
    // The listener hears changes only, so the toggle's present state is applied here once.
    OnToggleValueChange(t->isOn());
}

void ToggleUtil::OnDestroy() {
    // The toggle may be unset or already destroyed, and then there is nothing to detach from.
    if (Engine::Toggle* t = toggle.Get()) t->onValueChanged().RemoveListener(listener_);
}

void ToggleUtil::OnToggleValueChange(bool ison) {
    // Entries are switched in order, so a missing one leaves those before it switched, those after
    // it untouched, and isOnHide not processed.
    for (const auto& object : isOnShow) {
        if (!object) return ReportMissing("ToggleUtil", *this, "an entry of isOnShow is missing");
        object->SetActive(ison);
    }
    for (const auto& object : isOnHide) {
        if (!object) return ReportMissing("ToggleUtil", *this, "an entry of isOnHide is missing");
        object->SetActive(!ison);
    }
}

// ---- UIList -------------------------------------------------------------------------

Engine::Transform* UIList::GetItem(int index) const {
    RequireIndex(index);
    // Null can also come from an index in range, when the entry itself refers to nothing.
    return index < GetLength() ? list[static_cast<std::size_t>(index)].Get() : nullptr;
}

void UIList::Add(Engine::Transform* target) { list.emplace_back(target); }

void UIList::RemoveAt(int index) {
    RequireIndex(index);
    // Later entries move down by one, so indices held by callers shift: after removing 1, the old
    // 2 is at 1.
    if (index < GetLength()) list.erase(list.begin() + index);
}

// ---- ItemHeap -----------------------------------------------------------------------

void ItemHeap::RefreshItem() {
    Engine::Transform* self = transform();
    // With xDistance 10 and yDistance -5 the first three children land at (0, 0, 0), (10, -5, 0)
    // and (20, -10, 0).
    for (int i = 0; i < self->childCount(); ++i)
        self->GetChild(i)->SetLocalPosition(
            Engine::Vector3(xDistance * static_cast<float>(i), yDistance * static_cast<float>(i), 0.0f));
}

void ItemHeap::ClearChild() {
    Engine::Transform* self = transform();
    // Child 0 is taken each time because an immediate destroy shortens the list; a rising index
    // would skip children.
    while (self->childCount() > 0) {
        const int before = self->childCount();
        Engine::DestroyImmediate(self->GetChild(0)->sceneObject());
        if (self->childCount() >= before) return;  // the engine refused (e.g. mid-destruction): no endless loop
    }
}

// ---- ChangeImageColor ---------------------------------------------------------------

void ChangeImageColor::ChangeColor() { Paint(target); }

void ChangeImageColor::Reset() { Paint(Engine::Color(1.0f, 1.0f, 1.0f, 1.0f)); }

void ChangeImageColor::Paint(const Engine::Color& color) {
    for (const auto& image : images) {
        if (!image) return ReportMissing("ChangeImageColor", *this, "an entry of images is missing");
        image->SetColor(color);
    }
}
