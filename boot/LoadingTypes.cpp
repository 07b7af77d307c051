/*
 * Describes the start-up types to the engine's type registry: the name each is found under, how an
 * instance is made or reached, and which members are exposed. RegisterLoadingTypes is the entry
 * point and hands the one Registry to four helpers. Plain value types get a constructor, the two
 * Behaviour types a base and a component factory, and the holders with an Instance property
 * neither. Registered names are string literals, so renaming a C++ member leaves its registered
 * name unchanged, and a new member is not exposed until it is added here.
 */
#include "boot/LoadingTypes.h"

#include <cstdint>
#include <functional>
#include <string>

#include "boot/AppVersionConfig.h"
#include "boot/GameConfig.h"
#include "boot/StartLanguage.h"
#include "boot/UIInitLoading.h"
#include "boot/URLConfig.h"
#include "boot/UpdateUIMgr.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "resources/ResourcesTypes.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Orvane::AppVersionConfig;
using Orvane::GameConfig;
using Orvane::GameIpType;
using Orvane::StartLanguage;
using Orvane::StartLauangeConfig;
using Orvane::UIInitLoading;
using Orvane::UpdateUIMgr;
using Orvane::URLConfig;

// The entry type goes first because the config field of StartLanguage is a list of it.
void RegisterStartLanguage(Registry& r) {
    r.Add<StartLauangeConfig>("Orvane::StartLauangeConfig", TypeKind::Struct)
        .ScriptPath("Host.Orvane.StartLauangeConfig")
        .Constructor<>()
        .Field("key", &StartLauangeConfig::key)
        .Field("contentList", &StartLauangeConfig::contentList);
    // The names in braces label the parameters by position, so they must follow the order of the
    // C++ signature.
    r.Add<StartLanguage>("Orvane::StartLanguage", TypeKind::Class)
        .ScriptPath("Host.Orvane.StartLanguage")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<StartLanguage>())
        .Field("config", &StartLanguage::config)
        .Method("GetContent", &StartLanguage::GetContent, {"key", "number"});
}

// The default constructor allows an instance to be created first and its four fields filled in
// afterwards, before it is passed to UIInitLoading::UpdateAppVersion.
void RegisterAppVersionConfig(Registry& r) {
    r.Add<AppVersionConfig>("Orvane::AppVersionConfig", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.AppVersionConfig")
        .Constructor<>()
        .Field("version", &AppVersionConfig::version)
        .Field("forceUpdate", &AppVersionConfig::forceUpdate)
        .Field("url", &AppVersionConfig::url)
        .Field("content", &AppVersionConfig::content);
}

// The update error code crosses as its number: the code's own registration belongs to
// the update manager.
void RegisterUIInitLoading(Registry& r) {
    using CallBack = UIInitLoading::CallBack;
    // UpdateProgress is overloaded, so the cast is needed to pick one member function; only the
    // float version is registered. The helpers for texts and for showing or hiding the panel are
    // left out, which keeps the dialog reachable only through the update and click methods.
    r.Add<UIInitLoading>("Orvane::UIInitLoading", TypeKind::Class)
        .ScriptPath("Host.Orvane.UIInitLoading")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<UIInitLoading>())
        .Field("slider", &UIInitLoading::slider)
        .Field("tipsPanel", &UIInitLoading::tipsPanel)
        .Field("panelTips", &UIInitLoading::panelTips)
        .Field("confirm", &UIInitLoading::confirm)
        .Field("cancel", &UIInitLoading::cancel)
        .Field("confirmCallBack", &UIInitLoading::confirmCallBack)
        .Field("cancelCallBack", &UIInitLoading::cancelCallBack)
        .Field("BtnConfirmText", &UIInitLoading::BtnConfirmText)
        .Field("textSliderValueShow", &UIInitLoading::textSliderValueShow)
        .Field("startLanguage", &UIInitLoading::startLanguage)
        .Field("languangeId", &UIInitLoading::languangeId)
        .Field("waiting", &UIInitLoading::waiting)
        .Method("ShowWaiting", &UIInitLoading::ShowWaiting)
        .Method("HideWaiting", &UIInitLoading::HideWaiting)
        .Method("CheckUpdate", &UIInitLoading::CheckUpdate, {"tips"})
        .Method("UpdateProgress",
                static_cast<void (UIInitLoading::*)(float, float)>(&UIInitLoading::UpdateProgress),
                {"current", "maximum"})
        .Method("UpdateError",
                [](UIInitLoading& screen, std::int32_t error, CallBack callBack) {
                    // The number is turned back into the enum without a range check. UpdateError
                    // ignores the code, so an unknown number leads to the same dialog as a known
                    // one.
                    screen.UpdateError(static_cast<Orvane::EUpdateError>(error), std::move(callBack));
                },
                {"error", "callBack"})
        .Method("UpdateAppVersion", &UIInitLoading::UpdateAppVersion, {"config", "confirm", "cancel"})
        .Method("OnClickConfirm", &UIInitLoading::OnClickConfirm)
        .Method("OnClickCancel", &UIInitLoading::OnClickCancel)
        .Method("ShowLogin", &UIInitLoading::ShowLogin)
        .Method("SetTips", &UIInitLoading::SetTips, {"text"})
        .Method("Close", &UIInitLoading::Close);
}

// The Instance properties are lambdas that call Instance() when they run, so no object pointer is
// captured at registration.
void RegisterHolders(Registry& r) {
    r.Add<UpdateUIMgr>("Orvane::UpdateUIMgr", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.UpdateUIMgr")
        .StaticProperty("Instance", [] { return UpdateUIMgr::Instance(); })
        .Method("ShowUpdateTips", &UpdateUIMgr::ShowUpdateTips, {"newVersion", "size"});
    // Enumerators are listed by hand; a value added to GameIpType has no registered name until it
    // gets a line here.
    r.Add<GameIpType>("Orvane::GameIpType", TypeKind::Enum)
        .ScriptPath("Host.Orvane.GameIpType")
        .EnumValue("NeiWang1", GameIpType::NeiWang1)
        .EnumValue("NeiWang2", GameIpType::NeiWang2)
        .EnumValue("WaiWang", GameIpType::WaiWang);
    r.Add<GameConfig>("Orvane::GameConfig", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.GameConfig")
        .StaticProperty("Instance", [] { return GameConfig::Instance(); })
        .Field("ipType", &GameConfig::ipType)
        .Method("GetIpType", &GameConfig::GetIpType);
    // The lambdas only return values, so this registration offers no way to assign the addresses.
    r.Add<URLConfig>("Orvane::URLConfig", TypeKind::Static)
        .ScriptPath("Host.Orvane.URLConfig")
        .StaticField("versionUrl", [] { return URLConfig::versionUrl; })
        .StaticField("cdnUrl", [] { return URLConfig::cdnUrl; })
        .StaticField("cdnTemPath", [] { return URLConfig::cdnTemPath; })
        .StaticField("updateUrl", [] { return URLConfig::updateUrl; })
        .StaticProperty("channel", [] { return URLConfig::channel(); });
}

}  // namespace

void RegisterLoadingTypes() {
    // Stands before the module check, so it runs on every call, even when the rest is skipped.
    RegisterResourcesTypes();
    Registry& r = Registry::Instance();
    // A false result ends the call before any type is added, which is what makes repeated calls
    // harmless to the registrations already made.
    if (!r.BeginModule("boot.loading")) return;
    // StartLanguage and AppVersionConfig come before the loading screen, whose field and method
    // signatures use them.
    RegisterStartLanguage(r);
    RegisterAppVersionConfig(r);
    RegisterUIInitLoading(r);
    RegisterHolders(r);
}
