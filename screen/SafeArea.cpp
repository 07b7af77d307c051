/*
 * Fits a UI rectangle to the usable screen by writing its anchors as fractions of the parent,
 * keeping the aspect ratio between two limits. SetLand stores the limits and CheckLogic reads them
 * along with the current screen size and safe area. Neither reacts to a change by itself, so
 * CheckLogic must run again after SetLand or a screen change.
 */
#include "screen/SafeArea.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "screen/ScreenBlack.h"

namespace Orvane {

// Does not touch island, which must agree: the island branch divides height by width and needs the
// portrait limits, the other divides width by height and needs the landscape ones. Otherwise maxR
// falls below minR.
void SafeArea::SetLand(bool portrait) {
    if (portrait) {
        Max_Screen_Width = 1080;
        Max_Screen_Hight = 2400;
        Min_Screen_Width = 768;
        Min_Screen_Hight = 1024;
    } else {
        Max_Screen_Width = 2400;
        Max_Screen_Hight = 1080;
        Min_Screen_Width = 1024;
        Min_Screen_Hight = 768;
    }
}

void SafeArea::CheckLogic() {
    if (!rect) rect = sceneObject()->rectTransform();
    Engine::RectTransform* target = rect.Get();
    if (target == nullptr) return;
    const float screenWidth = static_cast<float>(Engine::Screen::width());
    const float screenHeight = static_cast<float>(Engine::Screen::height());
    const Engine::Rect safe = Engine::Screen::safeArea();
    // Each of these values is a divisor below or feeds one.
    if (screenWidth <= 0.0f || screenHeight <= 0.0f || safe.width <= 0.0f || safe.height <= 0.0f) return;
    Engine::Vector2 min;
    Engine::Vector2 max;
    if (island) {
        const float maxR = static_cast<float>(Max_Screen_Hight) / static_cast<float>(Max_Screen_Width);
        const float minR = static_cast<float>(Min_Screen_Hight) / static_cast<float>(Min_Screen_Width);
        const float r = screenHeight / screenWidth;
        // The height share outside the safe area, taken off at both ends to stay centred: 2280
        // safe of 2400 gives d = 0.05 and anchors from 0.05 to 0.95.
        const float d = (screenHeight - safe.height) / screenHeight;
        if (r > maxR) {
            // Too tall: 1080 x 2700 has r = 2.5 against 2400 / 1080 = 2.22, so m is about 0.056
            // and, with d = 0, a height of 2400 remains.
            const float m = (1.0f - maxR / r) * 0.5f;
            min = {0.0f, m + d};
            max = {1.0f, 1.0f - m - d};
        } else if (r < minR) {
            // Too wide: 1200 x 1200 has r = 1 against 1024 / 768 = 1.33, so m = 0.125 and a width
            // of 900 remains.
            const float m = (1.0f - r / minR) * 0.5f;
            min = {m, d};
            max = {1.0f - m, 1.0f - d};
        } else {
            min = {0.0f, d};
            max = {1.0f, 1.0f - d};
        }
    } else {
        const float maxR = static_cast<float>(Max_Screen_Width) / static_cast<float>(Max_Screen_Hight);
        const float minR = static_cast<float>(Min_Screen_Width) / static_cast<float>(Min_Screen_Hight);
        const float r = safe.width / safe.height;
        const float f = safe.width / screenWidth;
        if (r > maxR) {
            const float m = (1.0f - maxR / r) * 0.5f;
            min = {m, 0.0f};
            max = {1.0f - m, 1.0f};
        } else if (r < minR) {
            const float m = (1.0f - r / minR) * 0.5f;
            min = {0.0f, m};
            max = {1.0f, 1.0f - m};
        } else {
            // Within the limits the lost width is taken off both sides: 2280 safe of 2400 gives f
            // = 0.95 and anchors from 0.05 to 0.95.
            min = {1.0f - f, 0.0f};
            max = {f, 1.0f};
        }
    }
    target->SetAnchorMin(min);
    target->SetAnchorMax(max);
    // Clears leftover size and offsets, so the edges lie exactly on the anchors just set.
    target->SetSizeDelta({0.0f, 0.0f});
    target->SetOffsetMin({0.0f, 0.0f});
    target->SetOffsetMax({0.0f, 0.0f});
    // Comes last so that ScreenBlack is handed the rectangle with its final anchors.
    ScreenBlack::Instance()->SetRectInfo(target, island);
}

}  // namespace Orvane
