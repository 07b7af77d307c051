/*
 * Describes the service types to the reflection registry, so that scripts can reach their methods,
 * fields and shared instances by name. RegisterServicesTypes is the entry point: it registers the
 * boot types, opens the "services" module and then runs one helper per group of services. Ordinary
 * members are bound by pointer, with the argument names listed in parameter order. Lambdas stand
 * in where a direct binding does not suit a script call, chiefly for methods that return a task,
 * which has to be started on its component.
 */
#include "services/ServicesTypes.h"

#include <map>
#include <string>

#include "boot/BootTypes.h"
#include "engine/core/Behaviour.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/FireBaseMgr.h"
#include "services/NativeGalleryHelper.h"
#include "services/Share.h"
#include "services/WebGLManager.h"
#include "services/WebViewTool.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeKind;

// The managers' tasks run on the manager and answer their handles.
void RegisterAttribution(Registry& r) {
    // Instance is given as a lambda rather than a value, so no manager object is captured in the
    // registration. LoadConfig only builds a task, so its lambda hands that task to the manager's
    // StartTask and returns the result to the script.
    Engine::AddBehaviourType<ADJustMgr>(r, "Orvane", "ADJustMgr")
        .StaticProperty("Instance", [] { return ADJustMgr::Instance(); })
        .Method("Startup", &ADJustMgr::Startup)
        .Method("DestroySelf", &ADJustMgr::DestroySelf)
        .Field("eventNameToToken", &ADJustMgr::eventNameToToken)
        .Field("token", &ADJustMgr::token)
        .Method("Launch", &ADJustMgr::Launch, {"token", "isSadnBox"})
        .Method("LoadConfig",
                [](ADJustMgr& m, const std::string& token) { return m.StartTask(m.LoadConfig(token)); }, {"token"})
        .Method("AddEvent", &ADJustMgr::AddEvent, {"eventName"})
        .Method("AddDeposit", &ADJustMgr::AddDeposit, {"eventName", "amount", "currency"})
        .Method("AddEventWithParameter", &ADJustMgr::AddEventWithParameter, {"eventName", "key", "value"});
    // AddEvent here takes a key and a value along with the event name, whereas ADJustMgr has a
    // separate AddEventWithParameter for that, so scripts cannot swap one manager for the other
    // without changing their calls.
    Engine::AddBehaviourType<AppsFlyerMgr>(r, "Orvane", "AppsFlyerMgr")
        .StaticProperty("Instance", [] { return AppsFlyerMgr::Instance(); })
        .Method("Startup", &AppsFlyerMgr::Startup)
        .Method("DestroySelf", &AppsFlyerMgr::DestroySelf)
        .Field("token", &AppsFlyerMgr::token)
        .Method("Launch", &AppsFlyerMgr::Launch, {"key"})
        .Method("AddEvent", &AppsFlyerMgr::AddEvent, {"eventName", "_key", "_value"});
}

// A message notification reads in scripts as (from, data table).
void RegisterPush(Registry& r) {
    // FireBaseMgr is declared at global scope, hence the empty namespace argument. Scripts set
    // onGetToken to hear of later tokens and read token, or call GetToken, for one that has
    // already arrived. The two Async methods return tasks and therefore go through StartTask.
    Engine::AddBehaviourType<FireBaseMgr>(r, "", "FireBaseMgr")
        .StaticProperty("Instance", [] { return FireBaseMgr::Instance(); })
        .Method("Startup", &FireBaseMgr::Startup)
        .Method("DestroySelf", &FireBaseMgr::DestroySelf)
        .Field("token", &FireBaseMgr::token)
        .Field("onGetToken", &FireBaseMgr::onGetToken)
        .Method("GetToken", &FireBaseMgr::GetToken)
        .Method("RequestPermissionAsync", [](FireBaseMgr& m) { return m.StartTask(m.RequestPermissionAsync()); })
        .Method("GetTokenAsync", [](FireBaseMgr& m) { return m.StartTask(m.GetTokenAsync()); })
        .Method("OnTokenReceived", &FireBaseMgr::OnTokenReceived, {"token"})
        .Method("OnMessageReceived",
                [](FireBaseMgr& m, const std::string& from, const std::map<std::string, std::string>& data) {
                    // The braces fill PushMessage in its declared order, from and then data;
                    // reordering that struct's fields would break this line.
                    m.OnMessageReceived(PushMessage{from, data});
                },
                {"from", "data"})
        .Method("OnReceivedMessage", &FireBaseMgr::OnReceivedMessage, {"titleAndContent"});
}

void RegisterSharing(Registry& r) {
    // Share derives from Singleton and not from Behaviour, so it is added as a host class with its
    // script path spelled out instead of through AddBehaviourType. Client and SetClient are left
    // unbound, which keeps the choice of device client on the C++ side.
    r.Add<Share>("Orvane::Share", TypeKind::HostClass)
        .ScriptPath("Host.Orvane.Share")
        .StaticProperty("Instance", [] { return Share::Instance(); })
        .Method("ShareText", &Share::ShareText, {"text"})
        .Method("ShareTextWithWhatsApp", &Share::ShareTextWithWhatsApp, {"text", "message"})
        .Method("SendSmsMessage", &Share::SendSmsMessage, {"phoneNumber", "message"})
        .Method("Dispose", &Share::Dispose);
    Engine::AddBehaviourType<NativeGalleryHelper>(r, "", "NativeGalleryHelper")
        .Method("SaveImage", &NativeGalleryHelper::SaveImage, {"image", "album", "filename", "callback"});
}

void RegisterWebView(Registry& r) {
    // Initialized and url are read through getters over private fields, so they are bound as
    // properties; a script changes the address by calling LoadURL.
    Engine::AddBehaviourType<WebViewObject>(r, "Orvane", "WebViewObject")
        .Property("Initialized", &WebViewObject::Initialized)
        .Property("url", &WebViewObject::url)
        .Method("LoadURL", &WebViewObject::LoadURL, {"url"});
    // LoadUrl and ViewLoadUrl run the same task. LoadUrl drops what StartTask returns, while
    // ViewLoadUrl passes it back to the script.
    Engine::AddBehaviourType<WebViewTool>(r, "", "WebViewTool")
        .Field("webViewPrefab", &WebViewTool::webViewPrefab)
        .Method("LoadUrl", &WebViewTool::LoadUrl, {"url", "initCallBack"})
        .Method("ViewLoadUrl",
                [](WebViewTool& tool, const std::string& url, WebViewTool::InitCallback initCallBack) {
                    // ViewLoadUrl takes url by value, so the coroutine holds its own copy and the
                    // reference received here need not outlive this call while the task waits for
                    // the web view.
                    return tool.StartTask(tool.ViewLoadUrl(url, std::move(initCallBack)));
                },
                {"url", "initCallBack"});
}

void RegisterWebHostBridge(Registry& r) {
    // This Init is the receiver's public one; the manager's Init is protected and is not bound.
    // What OnUrlCallback extracts is stored in WebGLManager, so scripts read it there.
    Engine::AddBehaviourType<WebGLReceiver>(r, "Orvane", "WebGLReceiver")
        .Field("Inited", &WebGLReceiver::Inited)
        .Method("OnUrlCallback", &WebGLReceiver::OnUrlCallback, {"url"})
        .Method("Init", &WebGLReceiver::Init);
    // Working on dict directly skips the side effects of GetKey and AddKey: the receiver's Inited
    // flag, the log lines and the "lang" preference.
    Engine::AddBehaviourType<WebGLManager>(r, "Orvane", "WebGLManager")
        .StaticProperty("Instance", [] { return WebGLManager::Instance(); })
        .Method("Startup", &WebGLManager::Startup)
        .Method("DestroySelf", &WebGLManager::DestroySelf)
        .Field("receiver", &WebGLManager::receiver)
        .Field("dict", &WebGLManager::dict)
        .Method("GetKey", &WebGLManager::GetKey, {"key"})
        .Method("AddKey", &WebGLManager::AddKey, {"key", "keyValue"})
        .Method("UrlEncode", &WebGLManager::UrlEncode, {"url"});
}

}  // namespace

void RegisterServicesTypes() {
    // Runs on every call, even when the check below returns early, so it has to tolerate repeats
    // as well.
    RegisterBootTypes();
    Registry& r = Registry::Instance();
    // A false result ends the call before any type is added, which is what makes a second call
    // harmless. New helpers belong after this check.
    if (!r.BeginModule("services")) return;
    RegisterAttribution(r);
    RegisterPush(r);
    RegisterSharing(r);
    RegisterWebView(r);
    RegisterWebHostBridge(r);
}

}  // namespace Orvane
