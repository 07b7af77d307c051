#pragma once
// Four black bars around a SafeArea panel (the single-instance companion of SafeArea).
// SetRectInfo(safeArea, island) sizes them from the gap between the screen and the panel's
// rectangle (in the rectangle's own units):
//   d1 = screen height - panel height when island, else screen width - panel width
//   d2 = screen width - panel width when island, else screen height - panel height
// (each at least 0); `left` and `right` are shown when d1 > 0 with width d1 / 2, `top` and
// `bottom` when d2 > 0 with height d2 / 2; their other size stays. Unset bars are skipped.
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "foundation/MonoSingleton.h"

namespace Orvane {

class ScreenBlack : public MonoSingleton<ScreenBlack> {
public:
    Engine::Ref<Engine::RectTransform> left;
    Engine::Ref<Engine::RectTransform> right;
    Engine::Ref<Engine::RectTransform> top;
    Engine::Ref<Engine::RectTransform> bottom;

    void SetRectInfo(Engine::RectTransform* safeArea, bool island);
};

}  // namespace Orvane
