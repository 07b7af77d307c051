/*
 * Drives the loading screen: a progress bar with a label, a waiting sign and a message panel with
 * two buttons. Start sets the initial state and connects the buttons; afterwards UpdateError and
 * UpdateAppVersion store callbacks and open the panel, and a click closes it and runs the stored
 * callback. Widget references may be unset, so they are checked or go through the null-tolerant
 * helpers. Texts come from LocalText in the language chosen by Start.
 */
#include "boot/UIInitLoading.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "boot/StartLanguage.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Orvane {
namespace {

void SetActive(Engine::SceneObject* object, bool value) {
    if (object != nullptr) object->SetActive(value);
}

template <class C>
void SetActiveOf(C* component, bool value) {
    if (component != nullptr) SetActive(component->sceneObject(), value);
}

void SetLabel(Engine::Text* label, std::string text) {
    if (label != nullptr) label->SetText(std::move(text));
}

}  // namespace

void UIInitLoading::Start() {
    if (slider) slider->SetValue(0.0f);
    sceneObject()->SetActive(true);
    // Without a saved choice languangeId keeps the value it already has.
    if (Engine::PlayerPrefs::HasKey(kLanguageKey)) languangeId = Engine::PlayerPrefs::GetInt(kLanguageKey, languangeId);
    HidePanel();
    if (confirm) confirm->onClick().AddListener([this] { OnClickConfirm(); });
    if (cancel) cancel->onClick().AddListener([this] { OnClickCancel(); });
    // The bar stays hidden until the first UpdateProgress call shows it.
    SetActiveOf(slider.Get(), false);
    SetLabel(BtnConfirmText.Get(), LocalText("common_btn_confirm"));
    HideWaiting();
}

void UIInitLoading::ShowWaiting() { SetActive(waiting.Get(), true); }

void UIInitLoading::HideWaiting() { SetActive(waiting.Get(), false); }

void UIInitLoading::CheckUpdate(const std::string& tips) {
    (void)tips;
    // Only an untouched bar is moved, so a repeated check cannot set back progress already shown.
    if (slider && slider->value() == 0.0f) slider->SetValue(0.2f);
}

void UIInitLoading::UpdateProgress(std::uint64_t current, std::uint64_t maximum) {
    UpdateProgress(static_cast<float>(current), static_cast<float>(maximum));
}

void UIInitLoading::UpdateProgress(float current, float maximum) {
    HideWaiting();
    if (!slider) return;
    SetActiveOf(slider.Get(), true);
    // Nothing to count (0 of 0) is complete; the division would give NaN, which the bar
    // cannot hold and the label would show as such.
    const float ratio = maximum == 0.0f ? 1.0f : current / maximum;
    // With a zero maximum handled above, NaN can still come from NaN arguments or from infinity
    // divided by infinity.
    slider->SetValue(std::isnan(ratio) ? 0.0f : ratio);
    // Reads the value back from the bar so that the label shows what the bar holds.
    SetLabel(textSliderValueShow.Get(), FormatPercent(slider->value()));
}

void UIInitLoading::UpdateError(EUpdateError error, CallBack callBack) {
    (void)error;  // the dialog shows the same message for every code
    HideWaiting();
    if (slider) slider->SetValue(1.0f);
    ShowPanel(LocalText("common_net_error"));
    confirmCallBack = std::move(callBack);
}

void UIInitLoading::UpdateAppVersion(const AppVersionConfig& config, CallBack confirmAction, CallBack cancelAction) {
    confirmCallBack = std::move(confirmAction);
    cancelCallBack = std::move(cancelAction);
    // A forced update leaves confirm as the only button; an optional one shows cancel again.
    SetActiveOf(cancel.Get(), !config.forceUpdate);
    ShowPanel(config.content.empty() ? LocalText("updateTips") : config.content);
    SetLabel(BtnConfirmText.Get(), LocalText("btn_confirm_update"));
}

void UIInitLoading::OnClickConfirm() {
    // The panel is hidden before the callback runs, because the callback may open it again with a
    // new message, which hiding afterwards would close.
    HidePanel();
    if (confirmCallBack) confirmCallBack();
}

void UIInitLoading::OnClickCancel() {
    HidePanel();
    if (cancelCallBack) cancelCallBack();
}

void UIInitLoading::ShowLogin() { HidePanel(); }

void UIInitLoading::SetTips(const std::string& text) { (void)text; }

void UIInitLoading::Close() { sceneObject()->SetActive(false); }

// An unassigned table or an unknown key gives "", so the label turns blank instead of the call
// failing.
std::string UIInitLoading::LocalText(const std::string& key) const {
    if (!startLanguage) return "";
    return startLanguage->GetContent(key, languangeId).value_or("");
}

void UIInitLoading::ShowPanel(const std::string& message) {
    SetActive(tipsPanel.Get(), true);
    SetLabel(panelTips.Get(), message);
}

void UIInitLoading::HidePanel() { SetActive(tipsPanel.Get(), false); }

// Formats a ratio as a whole percentage by working on decimal digits. For 0.755f the text is
// "0.755": the whole part gives 0, the digits 7 and 5 give 75, and the third digit 5 rounds up to
// "76 %".
std::string UIInitLoading::FormatPercent(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The limit also keeps the multiplication by 100 below within range: 1e15 * 100 is 1e17, which
    // fits in 64 bits.
    if (std::fabs(value) >= 1e15f) return "";  // far outside any bar's range
    // The value's shortest decimal form, shifted two places: the float 0.755f is
    // 0.75499999..., yet it stands for 0.755, whose percentage rounds to 76.
    char digits[64];
    // Fixed notation never writes an exponent, which the split at the dot relies on. The sign is
    // dropped here and added back at the end.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::fixed);
    if (ec != std::errc()) return "";
    const std::string text(digits, end);
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    // Pads or cuts to three digits: "5" becomes "500". Digits beyond the third cannot change the
    // rounding, which the third alone decides.
    fraction.resize(3, '0');
    unsigned long long percent = std::stoull(whole) * 100 + static_cast<unsigned long long>(fraction[0] - '0') * 10 +
                                 static_cast<unsigned long long>(fraction[1] - '0');
    if (fraction[2] >= '5') ++percent;  // half away from zero
    // The invariant culture groups thousands with "," and writes "-n %" below zero.
    const std::string number = std::to_string(percent);
    std::string out;
    // A value that rounds to zero loses its sign: -0.001 gives "0 %".
    if (std::signbit(value) && percent != 0) out.push_back('-');
    for (std::size_t i = 0; i < number.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 12.345 gives 1235, and at i
        // = 1 three digits are left, so the result is "1,235 %".
        if (i != 0 && (number.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(number[i]);
    }
    out.append(" %");
    return out;
}

}  // namespace Orvane
