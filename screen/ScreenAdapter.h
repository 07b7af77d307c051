#pragma once
// The common mask: one scene component that fits the game's screens into the design range
// of aspect ratios (4:3 to 20:9) and clear of screen cut-outs, with black bars over what
// lies outside, and that switches between landscape and portrait.
//
//   ScreenAdapter.Init()            -- once, after the component exists
//   ScreenAdapter.SetOrientation(1) -- portrait; 3 or 4 landscape
//
// All state but the four bars is class-wide (it lives as long as the runtime):
//   MaskArea  (a, b, 1 - a, 1 - b): the fractions of the long side (a) and the short side
//             (b) that lie outside the design range, cut at each end;
//   ShowArea  the same with a = max(a, notch fraction): the larger of the left and right
//             safe-area insets, cut on both sides.
// Init measures the screen (m_InitMax, m_InitMin: the longer and the shorter side in
// pixels), switches to landscape left, builds both areas from the screen and its safe
// area, and re-applies every registered panel and the bars to them.
//
// Panels (SafeAreaRect) register while enabled, ordered by `order` (AttachNeedMaskUI); the
// last registered one (lastTick) decides the mask: ShowArea when it or the game
// (ClipUnsafeAreaByGame) asks for the cut-out inset to be masked, else MaskArea. With no
// panel the mask is MaskArea. The bars (`left`, `right`, `top`, `bottom`, set in the
// scene with their anchoring and pivots) are sized in screen pixels as measured by Init;
// UpdateMask does nothing when neither the area nor the orientation changed.
//
// SetOrientation(o) with o = 3 or 4 means landscape, 1, 2 or 5 portrait; a switch within
// the same kind does nothing. A switch turns the screen when it is not of that kind yet,
// allows automatic rotation only into that kind (never portrait upside down), sets
// automatic rotation, and re-applies the panels and the bars. Codes outside 1..5 are
// refused with an error line.
//
// A second ScreenAdapter logs the error "commommask can only be one" when it is created and
// stays inert; the first stays the instance. Operations on the bars without the instance
// (or with a bar unset) log an error and leave the bars (and the remembered area) as they
// were. Log lines start with "[Screen Adapter] " (LogInfo). Main thread only.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace Engine {
class Runtime;
}

namespace Orvane {

class SafeAreaRect;

class ScreenAdapter : public Engine::Behaviour {
public:
    /// The design range of aspect ratios: 20:9 and 4:3 as the float values the game uses.
    static constexpr float kMaxRate = 2.2222223f;
    static constexpr float kMinRate = 1.3333334f;
    static constexpr std::size_t kRegistryCapacity = 32;

    /// The class-wide state (one per runtime).
    struct State {
        explicit State(Engine::Runtime&);
        Engine::Ref<ScreenAdapter> instance;
        Engine::Rect MaskArea;
        Engine::Rect ShowArea;
        std::vector<Engine::Ref<SafeAreaRect>> safeUI;
        Engine::Ref<SafeAreaRect> lastTick;
        Engine::Rect lastMaskRect;
        bool lastIsLand = false;
        bool currentIsLand = false;
        int m_InitMax = 0;
        int m_InitMin = 0;
        bool m_clipUnsafe = false;
    };
    static State& state();

    // ---- the bars (per instance, set in the scene) ----
    Engine::Ref<Engine::RectTransform> top;
    Engine::Ref<Engine::RectTransform> bottom;
    Engine::Ref<Engine::RectTransform> left;
    Engine::Ref<Engine::RectTransform> right;

    static ScreenAdapter* instance() { return state().instance.Get(); }

    static void Init();
    /// The last step of Init: builds MaskArea and ShowArea from the screen and safe area.
    static void CaculateLandScapeMaskArea();
    static void SetOrientation(int orientation);
    static bool IsLandscape() { return state().currentIsLand; }
    /// The fractions of the long (x) and short (y) side outside the range wrate..hrate.
    static Engine::Vector2 GetLimitRange(float wrate, float hrate);
    /// GetLimitRange, at least ShowArea's cut on each side.
    static Engine::Vector2 GetSafeLimitRange(float wrate, float hrate);
    static float SafeWidth();
    static float SafeHeight();
    static bool ClipUnsafeAreaByGame() { return state().m_clipUnsafe; }
    static void SetClipUnsafeAreaByGame(bool value);

    static void AttachNeedMaskUI(SafeAreaRect* safe);
    static void DetachNeedMaskUI(SafeAreaRect* safe);
    static void RefreshExistUI();
    static void TryUpdateMaskRect();
    static void UpdateMask(const Engine::Rect& rect);
    static void UpdateLandscapeMask(const Engine::Rect& r);
    static void UpdatePortraitMask(const Engine::Rect& r);
    static void LogInfo(const std::string& info);

protected:
    void Awake() override;

private:
    /// The instance with its four bars, or null after logging why not.
    static ScreenAdapter* BarsOrError();
    void HideBars();
    void PlaceBars(float across, float along, float side, bool sideLow, bool sideHigh, float band, bool bandLow,
                   bool bandHigh);
};

}  // namespace Orvane
