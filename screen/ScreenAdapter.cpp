/*
 * Measures the screen as a long and a short side, turns that into fractions to cut at each end,
 * and derives both the panels' anchors and the black bars from them. Init has to run first, since
 * until then both sides are 0 and the areas hold no measurement. Attaching a panel, changing the
 * game's clip flag and switching orientation lead to TryUpdateMaskRect, which picks the area, and
 * on to UpdateMask, which moves the bars only on a change. Because the fractions belong to the
 * long and short side, turning the screen needs no new measurement.
 */
#include "screen/ScreenAdapter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "screen/SafeAreaRect.h"

namespace Orvane {

namespace {

constexpr const char* kPrefix = "[Screen Adapter] ";

void Show(Engine::RectTransform& bar, const Engine::Vector2& size, const Engine::Vector3& position) {
    bar.SetSizeDelta(size);
    bar.SetLocalPosition(position);
    bar.sceneObject()->SetActive(true);
}

// Registered entries whose object was freed without a disable (a destroyed scene) go.
void DropFreed(std::vector<Engine::Ref<SafeAreaRect>>& list) {
    std::erase_if(list, [](const Engine::Ref<SafeAreaRect>& p) { return p.Get() == nullptr; });
}

}  // namespace

ScreenAdapter::State::State(Engine::Runtime&) { safeUI.reserve(kRegistryCapacity); }

ScreenAdapter::State& ScreenAdapter::state() { return Engine::Runtime::Current().Subsystem<State>(); }

void ScreenAdapter::Awake() {
    State& s = state();
    if (s.instance && s.instance.Get() != this) {
        Engine::Log::Error("commommask can only be one");
        return;
    }
    s.instance = this;
}

void ScreenAdapter::Init() {
    State& s = state();
    const int width = Engine::Screen::width();
    const int height = Engine::Screen::height();
    // Sorting the two sides makes the result independent of how the device is held during Init.
    // They must be stored before the switch below, whose refresh already reads them.
    s.m_InitMax = std::max(width, height);
    s.m_InitMin = std::min(width, height);
    // Returns early when the state already says landscape, so a repeated Init then measures again
    // without touching the rotation settings.
    SetOrientation(3);
    CaculateLandScapeMaskArea();
    // The orientation switch re-applied the panels and the bars before the areas existed.
    RefreshExistUI();
}

void ScreenAdapter::CaculateLandScapeMaskArea() {
    State& s = state();
    const float W = static_cast<float>(s.m_InitMax);
    const Engine::Rect safe = Engine::Screen::safeArea();
    const float L = safe.width > safe.height ? safe.width : safe.height;
    // The larger inset of the two long-side ends, as a fraction of the long side (a safe
    // area as long as the screen has none).
    float notch = 0.0f;
    // Example: a 2400 long side with a safe area at x = 100 and 2300 long leaves 100 at one end
    // and 2400 - (2300 + 100) = 0 at the other, so notch = 100 / 2400, about 0.042. The W > 0 test
    // keeps the division valid.
    if (std::abs(W - L) > 0.01f && W > 0.0f) notch = std::max(safe.x, W - (L + safe.x)) / W;
    const Engine::Vector2 range = GetLimitRange(kMaxRate, kMinRate);
    const float m = std::max(range.x, notch);
    // Width and height hold the far ends of the area here, not its extent: a cut of 0.05 is stored
    // as x = 0.05 and width = 0.95. The bar code tests them in that meaning.
    s.MaskArea = Engine::Rect(range.x, range.y, 1.0f - range.x, 1.0f - range.y);
    s.ShowArea = Engine::Rect(m, range.y, 1.0f - m, 1.0f - range.y);
}

void ScreenAdapter::SetOrientation(int orientation) {
    if (!Engine::IsOrientationCode(orientation)) {
        Engine::Log::Error(std::string(kPrefix) + "SetOrientation: " + std::to_string(orientation) +
                           " is not an orientation (1 portrait, 2 portrait upside down, 3 landscape left, 4 "
                           "landscape right, 5 automatic rotation)");
        return;
    }
    State& s = state();
    const bool land = orientation == 3 || orientation == 4;
    // The state starts as not landscape, so asking for portrait before the first landscape switch
    // also returns here.
    if (land == s.currentIsLand) return;
    if (Engine::IsLandscape(Engine::Screen::orientation()) != land)
        Engine::Screen::SetOrientation(static_cast<Engine::ScreenOrientation>(orientation));
    // The permitted directions are set before automatic rotation is turned on, so that it starts
    // with only the wanted kind allowed.
    Engine::Screen::SetAutorotateToPortrait(!land);
    Engine::Screen::SetAutorotateToPortraitUpsideDown(false);
    Engine::Screen::SetAutorotateToLandscapeLeft(land);
    Engine::Screen::SetAutorotateToLandscapeRight(land);
    Engine::Screen::SetOrientation(Engine::ScreenOrientation::AutoRotation);
    // Must be set before the refresh, because ApplySafeArea and UpdateMask read it to choose their
    // axes.
    s.currentIsLand = land;
    RefreshExistUI();
}

Engine::Vector2 ScreenAdapter::GetLimitRange(float wrate, float hrate) {
    const State& s = state();
    const float W = static_cast<float>(s.m_InitMax);
    const float H = static_cast<float>(s.m_InitMin);
    Engine::Vector2 range(0.0f, 0.0f);
    // Example: 2640 x 1080 at 20:9 may be 2400 long, so the excess of 240 gives x = 120 / 2640,
    // about 0.045. An excess of up to 2 pixels counts as none, which absorbs rounding in the rate.
    // With both sides still 0 neither test holds, so nothing is divided by zero.
    if (W - H * wrate > 2.0f) range.x = (W - H * wrate) * 0.5f / W;
    if (W / hrate < H) range.y = (H - W / hrate) * 0.5f / H;
    return range;
}

Engine::Vector2 ScreenAdapter::GetSafeLimitRange(float wrate, float hrate) {
    const Engine::Vector2 range = GetLimitRange(wrate, hrate);
    const State& s = state();
    // The larger cut wins instead of the sum, because both start at the same screen edge and
    // overlap.
    return {std::max(range.x, s.ShowArea.x), std::max(range.y, s.ShowArea.y)};
}

float ScreenAdapter::SafeWidth() {
    const State& s = state();
    // In pixels of the long side, whichever way the screen is turned: a cut of 0.05 on 2400 leaves
    // 0.9 * 2400 = 2160.
    return (1.0f - 2.0f * s.ShowArea.x) * static_cast<float>(s.m_InitMax);
}

float ScreenAdapter::SafeHeight() {
    const State& s = state();
    return (1.0f - 2.0f * s.ShowArea.y) * static_cast<float>(s.m_InitMin);
}

void ScreenAdapter::SetClipUnsafeAreaByGame(bool value) {
    State& s = state();
    if (s.m_clipUnsafe == value) return;
    s.m_clipUnsafe = value;
    TryUpdateMaskRect();
}

void ScreenAdapter::AttachNeedMaskUI(SafeAreaRect* safe) {
    if (safe == nullptr) return;
    std::vector<Engine::Ref<SafeAreaRect>>& list = state().safeUI;
    // Freed entries must go first, since the searches below dereference each entry they visit.
    DropFreed(list);
    std::size_t at = 0;
    bool found = false;
    // Keeps the list ascending by order. The new panel goes right after the last entry with a
    // smaller order, and so before existing equals: order 2 into [1, 2] lands at index 1. With no
    // smaller entry it goes after the first equal one, so order 2 into [2] lands at index 1 and
    // becomes last; with neither it goes to the front.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i]->order < safe->order) {
            at = i + 1;
            found = true;
            break;
        }
    }
    if (!found) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->order == safe->order) {
                at = i + 1;
                break;
            }
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), Engine::Ref<SafeAreaRect>(safe));
    TryUpdateMaskRect();
}

void ScreenAdapter::DetachNeedMaskUI(SafeAreaRect* safe) {
    State& s = state();
    // Every entry of the panel goes: one attached twice must not stay registered.
    const std::size_t removed =
        std::erase_if(s.safeUI, [safe](const Engine::Ref<SafeAreaRect>& p) { return p.Get() == safe; });
    // Removing a panel that did not decide the mask leaves the last entry in place, so the bars
    // need no update.
    if (removed > 0 && s.lastTick.Get() == safe) TryUpdateMaskRect();
}

void ScreenAdapter::RefreshExistUI() {
    std::vector<Engine::Ref<SafeAreaRect>> panels = state().safeUI;  // a panel may detach others
    for (std::size_t i = panels.size(); i-- > 0;)
        if (SafeAreaRect* panel = panels[i].Get()) panel->ApplySafeArea();
    TryUpdateMaskRect();
}

void ScreenAdapter::TryUpdateMaskRect() {
    State& s = state();
    DropFreed(s.safeUI);
    if (s.safeUI.empty()) {
        // Without a panel the game's own clip flag is not consulted either.
        UpdateMask(s.MaskArea);
        return;
    }
    s.lastTick = s.safeUI.back();
    UpdateMask(s.lastTick->m_clipUnsafe || s.m_clipUnsafe ? s.ShowArea : s.MaskArea);
}

void ScreenAdapter::UpdateMask(const Engine::Rect& rect) {
    State& s = state();
    if (rect == s.lastMaskRect && s.currentIsLand == s.lastIsLand) return;
    // Checked before the area is remembered, so a call that fails for lack of bars is tried again
    // next time instead of being taken for unchanged.
    if (BarsOrError() == nullptr) return;
    s.lastMaskRect = rect;
    s.lastIsLand = s.currentIsLand;
    if (s.currentIsLand) UpdateLandscapeMask(rect);
    else UpdatePortraitMask(rect);
}

// The bars for a screen `across` pixels wide and `along` pixels high as it is turned now:
// the side bars cut `side` of the width at the ends shown, the bands `band` of the height.
// Side and bottom positions round up; the top sits at exactly half the height.
void ScreenAdapter::PlaceBars(float across, float along, float side, bool sideLow, bool sideHigh, float band,
                              bool bandLow, bool bandHigh) {
    // Starting from four hidden bars means that those not needed now disappear, for instance the
    // side bars left from the other orientation. Example: 2640 x 1080 with side = 120 / 2640 shows
    // side bars 120 wide at x = -1320 and 1320.
    HideBars();
    const Engine::Vector2 sideSize{side * across, along};
    const Engine::Vector2 bandSize{across, std::ceil(band * along)};
    if (sideLow) Show(*left, sideSize, {-std::ceil(across / 2), 0, 0});
    if (sideHigh) Show(*right, sideSize, {std::ceil(across / 2), 0, 0});
    if (bandLow) Show(*bottom, bandSize, {0, -std::ceil(along / 2), 0});
    if (bandHigh) Show(*top, bandSize, {0, along / 2, 0});
}

// Cuts of about 1 % or less show no bar; the far ends are tested through width and height against
// 0.99. A direct call does not update lastMaskRect, so a later UpdateMask with the remembered area
// leaves these bars as they are.
void ScreenAdapter::UpdateLandscapeMask(const Engine::Rect& r) {
    ScreenAdapter* self = BarsOrError();
    if (self == nullptr) return;
    const State& s = state();
    self->PlaceBars(static_cast<float>(s.m_InitMax), static_cast<float>(s.m_InitMin), r.x, r.x > 0.01f,
                    r.width < 0.99f, r.y, r.y > 0.01f, r.height < 0.99f);
}

// The short side now runs across, so the y cut feeds the side bars and the x cut the bands.
// Example: (0.05, 0, 0.95, 1) on 1080 x 2400 gives two bands 120 high and no side bars.
void ScreenAdapter::UpdatePortraitMask(const Engine::Rect& r) {
    ScreenAdapter* self = BarsOrError();
    if (self == nullptr) return;
    const State& s = state();
    self->PlaceBars(static_cast<float>(s.m_InitMin), static_cast<float>(s.m_InitMax), r.y, r.y > 0.01f,
                    r.height < 0.99f, r.x, r.x > 0.01f, r.width < 0.99f);
}

void ScreenAdapter::LogInfo(const std::string& info) { Engine::Log::Info(kPrefix + info); }

ScreenAdapter* ScreenAdapter::BarsOrError() {
    ScreenAdapter* self = instance();
    if (self == nullptr) {
        Engine::Log::Error(std::string(kPrefix) + "the mask bars need a ScreenAdapter in the scene");
        return nullptr;
    }
    const std::pair<const char*, const Engine::Ref<Engine::RectTransform>*> bars[] = {
        {"top", &self->top}, {"bottom", &self->bottom}, {"left", &self->left}, {"right", &self->right}};
    for (const auto& [name, bar] : bars) {
        // All four bars are required even when fewer will be shown, because HideBars dereferences
        // each of them without a check.
        if (!*bar) {
            Engine::Log::Error(std::string(kPrefix) + "the mask bar '" + name + "' is not set");
            return nullptr;
        }
    }
    return self;
}

void ScreenAdapter::HideBars() {
    for (Engine::RectTransform* bar : {top.Get(), bottom.Get(), left.Get(), right.Get()})
        bar->sceneObject()->SetActive(false);
}

}  // namespace Orvane
