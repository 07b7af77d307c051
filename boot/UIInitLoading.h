#pragma once
// The loading screen: the one user interface the host shows itself. The boot creates it
// from the "uiinitloading" template and drives it through the first-start copy, the
// update check and the download; the scripts reach it later (GameLaunch.uiLoading) to
// close it or to show the app-version dialog.
//
// It offers a progress bar with a percentage label, a waiting indicator and one dialog
// panel (message, confirm and cancel buttons). Its texts come from its own StartLanguage
// table in the language stored under "languageid" (default 1). Every reference is set in
// the template; a reference the template leaves empty is skipped.
//
// The percentage label shows the bar value as a whole-number percentage in the invariant
// culture's percent form: the number, a space, "%" ("75 %"), rounded half away from zero
// on the value's shortest decimal form (0.755 gives "76 %").
#include <cstdint>
#include <functional>
#include <string>

#include "boot/AppVersionConfig.h"
#include "boot/EUpdateError.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace Engine {
class Button;
class SceneObject;
class Slider;
class Text;
}  // namespace Engine

namespace Orvane {

class StartLanguage;

class UIInitLoading : public Engine::Behaviour {
public:
    using CallBack = std::function<void()>;

    /// Preferences key of the language number (shared with other components).
    static constexpr const char* kLanguageKey = "languageid";

    Engine::Ref<Engine::Slider> slider;
    Engine::Ref<Engine::SceneObject> tipsPanel;
    Engine::Ref<Engine::Text> panelTips;
    Engine::Ref<Engine::Button> confirm;
    Engine::Ref<Engine::Button> cancel;
    CallBack confirmCallBack;
    CallBack cancelCallBack;
    Engine::Ref<Engine::Text> BtnConfirmText;
    Engine::Ref<Engine::Text> textSliderValueShow;
    Engine::Ref<StartLanguage> startLanguage;
    std::int32_t languangeId = 1;
    Engine::Ref<Engine::SceneObject> waiting;

    void ShowWaiting();
    void HideWaiting();
    /// Moves an untouched bar (value 0) to 0.2 so that the screen shows life; `tips` is unused.
    void CheckUpdate(const std::string& tips);
    /// Shows the bar at current / maximum (kept within 0..1) with its percentage label and
    /// hides the waiting indicator. A maximum of 0 counts as complete.
    void UpdateProgress(std::uint64_t current, std::uint64_t maximum);
    void UpdateProgress(float current, float maximum);
    /// The network-error dialog: bar at 1, the "common_net_error" text, `callBack` on
    /// confirm. The cancel button and cancelCallBack stay as they were.
    void UpdateError(EUpdateError error, CallBack callBack);
    /// The app-version dialog: config.content (or the "updateTips" text) with a confirm
    /// labelled "btn_confirm_update"; no cancel button when config.forceUpdate is set.
    void UpdateAppVersion(const AppVersionConfig& config, CallBack confirmAction, CallBack cancelAction);
    /// Hide the panel, then run the stored callback when set.
    void OnClickConfirm();
    void OnClickCancel();
    void ShowLogin();
    void SetTips(const std::string& text);
    /// Deactivates the whole screen.
    void Close();

    /// The text of `key` in the current language, "" when the table has none.
    std::string LocalText(const std::string& key) const;

    /// `value` as a whole-number percentage in the invariant culture's form ("75 %").
    static std::string FormatPercent(float value);

protected:
    void Start() override;

private:
    void ShowPanel(const std::string& message);
    void HidePanel();
};

}  // namespace Orvane
