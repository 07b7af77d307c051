// The names the downloaded scripts call: every host type and member of the generated set, and
// every operation and field that the interface lists of the host's parts name, for each type
// that exists, walked against the reflection registry and reached from a fresh script
// environment. Rows for later subsystems join these tables as they land.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "app/HostTypes.h"
#include "script/LuaEnv.h"

namespace {

// One row feeds both walks: the registry walk reads path, members, statics and constructible, the
// script walk reads path, statics, instance, members and scriptOnly. Rows are written as
// positional aggregates in field order. Three of the fields have the same vector type, so swapping
// two of them, here or in a row, still compiles and only shows up as names looked for in the wrong
// place.
struct SurfaceRow {
    // Both walks put "Host." in front, so "Orvane.Symbol" is looked up as "Host.Orvane.Symbol". A
    // nested type is written with a further dot, as in "Orvane.LuckyWheel.State".
    std::string path;              // script path without "Host."
    // The text is pasted into a larger Lua expression for each member, so it has to be a single
    // expression that can be followed by ".name". It is evaluated afresh for every check: an
    // AddComponent row makes a new object each time, while an Instance row returns to its
    // singleton. When it is empty the script walk stops after the statics, and scriptOnly is then
    // not looked at by either walk.
    std::string instance;          // Lua expression giving an instance ("" for static types)
    // The registry walk must find each of these as an instance method, field or property. A name
    // that exists only on the script side belongs in scriptOnly, because listed here it would fail
    // the registry walk.
    std::vector<std::string> members;      // instance members (methods, fields, properties)
    // In scripts these are read straight from the type's table, without the write-back that
    // MemberReachable allows for instance members. A static that reads nil in a fresh environment
    // would therefore fail and cannot be listed.
    std::vector<std::string> statics;      // static members
    // Looked for only from scripts, on the object that instance gives, and each must read as
    // something other than nil. The registry walk ignores this column.
    std::vector<std::string> scriptOnly;   // members the binder adds (take or return script values)
    // True asks the registry for at least one constructor overload. False claims nothing and is
    // not tested: the row for VbNetworkBase has false and borrows a VbTcpNetwork object as its
    // instance.
    bool constructible = false;
};

// Rows for the generated set. A type may have a second row in PartInterfaces with a different list
// of names, as Orvane.GameLaunch does; both rows are walked and neither replaces the other, so a
// member that is renamed may have to be changed in both tables.
const std::vector<SurfaceRow>& HostTypes() {
    // Built on the first call and kept for the rest of the process, so the tests share one table.
    // In each row the three brace lists are members, statics and scriptOnly, in that order, and an
    // empty pair of braces has to stay as a placeholder to keep the later columns in position.
    static const std::vector<SurfaceRow> rows = {
        {"Orvane.LuaManager", "Host.Orvane.LuaManager.Instance",
         {"SetNetWork", "StartGame", "SafeDoString", "Reset", "DisposeLuaEnv", "Dispose", "LoadLuaAssetBundle",
          "UnLoadLuaAssetBundle"},
         {"CustomLoader", "Decrypt", "Instance"},
         {"GetLuaEnv", "DoFile", "Require", "GetGlobalFunction"}, false},
        {"Networks.VbTcpNetwork", "Host.Networks.VbTcpNetwork()",
         {"Dispose", "StartAllThread", "StopAllThread", "SendMessage"}, {}, {}, true},
        {"ByteBuffer", "Host.ByteBuffer()",
         {"Close", "WriteByte", "WriteInt", "WriteShort", "WriteLong", "WriteFloat", "WriteDouble", "WriteString",
          "WriteBytes", "ReadByte", "ReadInt", "ReadShort", "ReadLong", "ReadFloat", "ReadDouble", "ReadString",
          "ReadBytes", "ToBytes", "Flush"},
         {}, {}, true},
        {"CustomDataStruct.StreamBuffer", "Host.CustomDataStruct.StreamBuffer(16, true, true)",
         {"CopyFrom", "CopyTo", "Position", "ToArray", "GetBuffer", "ClearBuffer", "ResetStream", "SetPosition",
          "Dispose", "canWrite", "canRead", "memStream", "binaryReader", "binaryWriter", "size"},
         {}, {}, true},
        {"CustomDataStruct.StreamBufferPool", "", {}, {"GetStream", "RecycleStream", "GetBuffer", "DeepCopy", "RecycleBuffer"}, {}, false},
        {"Orvane.ResourcesManager", "Host.Orvane.ResourcesManager.Instance",
         {"GetSpriteSync", "GetRawImageSync", "GetGameObjectSync", "GetTextSync", "GetSoundSync", "LoadScene",
          "UnloadScene", "UnloadAsset", "GetStreamingPathStr", "GetSprite", "GetText", "GetGameObject", "GetSound",
          "ReleaseRequester", "Rest", "GetMillonTicks", "LoadLuaModule", "UnLoadLuaModule", "PreLeadAsset",
          "LoadImageOnly", "ClearLoadImage", "LoadImageFromLocalOrURL", "AddCatchImage", "imageLoaderTem",
          "LoadtImageTimeOut", "list", "retryCount", "loadImageRromURLTimeOut"},
         {"Instance"}, {}, false},
        {"Orvane.GameLaunch", "Host.Engine.SceneObject('Boot'):AddComponent('Orvane::GameLaunch')",
         {"Restar", "UpdateAppVersion", "uiLoading", "scaler", "uiloadingPath"}, {}, {}, false},
        {"Orvane.DownLoadTaskManager", "Host.Orvane.DownLoadTaskManager.Instance", {"AddTask"}, {"Instance"}, {},
         false},
        {"Orvane.SoundPlayerManager", "Host.Orvane.SoundPlayerManager.Instance",
         {"SetMute", "PlayMusic", "PlayGameSound", "PlayLoopGameSound", "StopLoopSound", "GetIdleSource", "StopSound",
          "PlayClicp", "IsPlayBgMusic", "Dispose", "bgAudioSource", "gameSourceList", "loopSound", "dict",
          "canPlayGameSound"},
         {"Instance"}, {}, false},
        {"Orvane.HttpTool", "Host.Orvane.HttpTool.Instance",
         {"HttpGet", "HttpPost", "UrlEncode", "netHttpGetContent", "netHttpPostContent", "httpError", "openGm",
          "timeOut"},
         {"Instance"}, {}, false},
        {"GameUtility", "",
         {},
         {"AssetsFolderName", "FormatToEnginePath", "FormatToSysFilePath", "GetPlatform", "IsMobile", "GetInternet",
          "NeverSleep", "GetTimeStamp", "IsPointerOverSceneObject", "GetPointerOverSceneObject", "FindChildRecursion",
          "FullPathToAssetPath", "GetFileExtension", "GetSpecifyFilesInFolder", "GetAllFilesInFolder",
          "GetAllDirsInFolder", "CheckFileAndCreateDirWhenNeeded", "CheckDirAndCreateWhenNeeded", "DeleteDirectory",
          "SafeWriteAllBytes", "SafeWriteAllLines", "SafeWriteAllText", "SafeReadAllBytes", "SafeReadAllLines",
          "SafeReadAllText", "SafeClearDir", "SafeDeleteDir", "SafeDeleteFile", "SafeRenameFile", "SafeCopyFile"},
         {}, false},
        {"Orvane.LuaVessel", "", {"names", "values"}, {}, {"Inject"}, false},
        {"Security.XXTEA", "",
         {},
         {"Encrypt", "EncryptToBase64String", "Decrypt", "DecryptBase64String", "DecryptToString",
          "DecryptBase64StringToString"},
         {}, false},
        {"LuaAsset", "Host.LuaAsset()", {"encode", "data", "GetDecodeBytes"}, {"Require", "LuaSearchingPaths"}, {}, true},
        {"LuaTimer", "", {}, {"init", "tick", "Add", "AddDelay", "Delete"}, {}, false},
        {"Engine.WebRequest", "Host.Engine.WebRequest.Get('https://example.invalid/')",
         {"SendWebRequest", "isDone", "error", "downloadHandler", "text", "data", "responseCode", "progress",
          "SetRequestHeader", "timeout", "result", "Abort", "GetResponseHeader"},
         {"Get", "Post"}, {}, false},
    };
    // The reference stays valid after the call because the vector is static. A caller that wants a
    // longer list takes a copy, as AllRows does.
    return rows;
}

// The interface lists of the host's parts, per type (instance expression "" where creating one
// takes more than a fresh environment; those members are checked in the registry only).
// Left out: LuaManager.Init (the singleton base's protected override), the per-file transfers'
// StartDownLoad (it takes the driver's download context) and VbNetworkBase.ReceiveCallBack
// (no asynchronous receive exists to complete).
const std::vector<SurfaceRow>& PartInterfaces() {
    // The opening half of an instance expression, which each component row closes with a type
    // name, a quote and a bracket. For Orvane::Symbol the result is
    // Host.Engine.SceneObject('parts'):AddComponent('Orvane::Symbol'). AddComponent is given the
    // name with "::" while the row's path uses dots, so a renamed type has to be changed in both
    // spellings.
    const std::string component = "Host.Engine.SceneObject('parts'):AddComponent('";
    // A row without names still has a use: Orvane.m_btnBuyBonus checks that the type is registered
    // and that the component can be added, and Orvane.LuckyWheel.State that the type exists. Rows
    // are walked from top to bottom, so one that needs state left by another has to stand below
    // it.
    static const std::vector<SurfaceRow> rows = {
        // boot sequence
        {"Orvane.GameLaunch", "",
         {"StartGame", "InitGame", "StartUpdate", "UpdateProgress", "OnUpdateEnd", "OnUpdateError", "Restar",
          "UpdateAppVersion"}, {}, {}, false},
        // version manifest
        {"Orvane.VersionInfo", "Host.Orvane.VersionInfo()",
         {"AddFileInfo", "CreateDict", "GetVersionFileInfo", "Diff", "DiffGame", "DiffAll", "UpdateVersionFileInfo",
          "CreateCsvFile", "UpdateVersion", "version", "infoList"}, {}, {}, true},
        {"Orvane.GloablVersionTool", "", {},
         {"ReadLocalVersion", "ToRemoteVersionInfo", "ReadStreamingAssetsVersion", "GetNeedDownLoad",
          "GetGameNeedDownLoad", "GetNeedDownLoadWebgl", "GetRemoreVersionFileInfo", "UpdateLocalVersion", "NeedCopy"},
         {}, false},
        {"Orvane.CopyTask", "", {}, {"CopyFile"}, {}, false},
        {"Orvane.PathAndName", "Host.Orvane.PathAndName()", {"path", "pathName"}, {}, {}, true},
        {"Orvane.PathUtil", "", {},
         {"SavePath", "LoadPath", "GetPlatformName", "GetAssetBundlesFolderName", "UpdateRequestUrl"}, {}, false},
        // update manager
        {"Orvane.UpdateManager", "",
         {"LoadConfig", "StartCheckUpdate", "RequestRemoteVersion", "RequestRemoteVersionInfo", "StartUpdate",
          "EnterGame", "StartCheckGameUpdate", "StartCheckOneGameUpdate", "StartDownLoadGame", "GetChannel",
          "GetGameParam", "GerConnectServer", "LogIsOpen", "FileInfoExist", "AddFixedUpdateCallBack", "ClearFolder",
          "QuitApp", "Restar", "Dispose", "resVersion", "openLog", "Startup", "DestroySelf"},
         {"Instance"}, {}, false},
        // file download task
        {"Orvane.DownLoadTaskManager", "Host.Orvane.DownLoadTaskManager.Instance", {"AddTask", "Startup", "DestroySelf"},
         {"Instance"}, {}, false},
        {"Orvane.DownLoadTask", "", {"Start", "IsDone", "Update", "UpdateError"}, {}, {}, false},
        // initial and per-game downloads
        {"Orvane.InitDownLoadGame", component + "Orvane::InitDownLoadGame')", {"SetEvent", "StartDownLoad"}, {}, {},
         false},
        {"Orvane.InitDownLoadGameTask", component + "Orvane::InitDownLoadGameTask')", {"SetEvent"}, {}, {}, false},
        {"Orvane.DownLoadGame", component + "Orvane::DownLoadGame')", {"Init", "Check", "StartDown"}, {}, {}, false},
        {"Orvane.DownLoadGameTask", component + "Orvane::DownLoadGameTask')", {"SetEvent"}, {}, {}, false},
        // loading screen and start-up texts
        {"Orvane.UIInitLoading", component + "Orvane::UIInitLoading')",
         {"ShowWaiting", "HideWaiting", "CheckUpdate", "UpdateProgress", "UpdateError", "UpdateAppVersion",
          "OnClickConfirm", "OnClickCancel", "ShowLogin", "SetTips", "Close", "slider"},
         {}, {}, false},
        {"Orvane.StartLanguage", component + "Orvane::StartLanguage')", {"GetContent"}, {}, {}, false},
        // asset bundle manager
        {"Orvane.AssetBundleMgr", "", {},
         {"Initialize", "LoadAssetBundle", "PreLeadAsset", "LoadAssetBundleSync", "LoadDependencies",
          "GetLoadedAssetBundle", "GetDependcies", "GetAsset", "LoadAsset", "Update", "ProcessFinishedOperation",
          "ReleaseRequester", "Reset", "LoadedAssetBundles", "SimulateAssetBundleInEditor", "LoadABPath"},
         {}, false},
        // resources facade and remote images
        {"Orvane.ResourcesManager", "Host.Orvane.ResourcesManager.Instance",
         {"GetSpriteSync", "GetRawImageSync", "GetGameObjectSync", "GetTextSync", "GetSoundSync", "GetSprite", "GetText",
          "GetGameObject", "GetSound", "AddCatch", "GetCatch", "LoadScene", "UnloadScene", "UnloadAsset",
          "PreLeadAsset", "ReleaseRequester", "Rest", "GetMillonTicks", "GetStreamingPathStr", "LoadLuaModule",
          "UnLoadLuaModule", "LoadImageOnly", "OnImageLoaded", "LoadImageFromLocalOrURL", "AddCatchImage",
          "ClearLoadImage", "StartLoadImage", "LoadImageFromURL", "Startup", "DestroySelf"},
         {"Instance"}, {}, false},
        {"Orvane.ImageLoader", component + "Orvane::ImageLoader')",
         {"LoadImageFromLocalOrURL", "LoadImageOnly", "StartLoadImage", "LoadImageFromURL"}, {}, {}, false},
        // script engine host, packaging, timers
        {"Orvane.LuaManager", "Host.Orvane.LuaManager.Instance",
         {"StartGame", "SafeDoString", "SetNetWork", "LoadLuaAssetBundle", "UnLoadLuaAssetBundle", "Reset",
          "DisposeLuaEnv", "Dispose", "Startup", "DestroySelf"},
         {"CustomLoader", "Decrypt", "Instance"}, {"DoFile", "Require", "GetGlobalFunction", "GetLuaEnv"}, false},
        {"LuaTimerAndScale", "", {}, {"init", "tick", "Add", "AddDelay", "Delete"}, {}, false},
        // socket client core and TCP client
        {"Networks.VbNetworkBase", "Host.Networks.VbTcpNetwork()",
         {"SetHostPort", "Connect", "Close", "IsConnect", "UpdateNetwork", "UpdateNetState", "Dispose",
          "ReportSocketConnected", "ReportSocketClosed", "AddNetworkEvt", "ClientSocket", "OnConnect", "OnClosed",
          "ReceivePkgHandle"},
         {}, {}, false},
        {"Networks.VbTcpNetwork", "Host.Networks.VbTcpNetwork()",
         {"OnConnect", "OnClosed", "ReceivePkgHandle", "SetHostPort", "Connect", "SendMessage", "Close", "IsConnect",
          "UpdateNetState", "UpdateNetwork", "Dispose", "StartAllThread", "StopAllThread"},
         {}, {}, true},
        {"Networks.MessageQueue", "Host.Networks.MessageQueue(4)", {"Add", "MoveTo", "Empty", "Dispose"}, {}, {}, true},
        {"Networks.VbSemaphore", "Host.Networks.VbSemaphore()", {"WaitResource", "ProduceResrouce"}, {}, {}, true},
        {"Networks.IPv6SupportMidleware", "", {}, {"getIPType"}, {}, false},
        // byte and stream buffers (beyond the generated set's members)
        {"CustomDataStruct.StreamBuffer", "Host.CustomDataStruct.StreamBuffer(16, true, true)", {"SetOperate"}, {}, {},
         true},
        // WebSocket client
        {"Orvane.OrvaneWebSocket", "Host.Orvane.OrvaneWebSocket.Instance",
         {"StartConnect", "SendMessage", "CloseConnect", "IsConnect", "Dispose", "OnConnect", "OnClosed", "OnError",
          "ReceivePkgHandle"},
         {"Instance"}, {}, false},
        // singletons and task runner
        {"CoroutineUtil", "Host.CoroutineUtil.Instance", {"StartCoroutine1", "Startup", "DestroySelf"}, {"Instance"}, {},
         false},
        {"CoroutineConfig", "", {}, {"LuaCallCSharp"}, {}, false},
        // file and path utilities
        {"FileTool", "", {},
         {"GetMD5Hash", "GetFileMd5", "GetFileSize", "MakeSureFolderExists", "SaveFile", "ReadFile", "FileRead",
          "SaveFileTest", "GetFolderName", "CreateRelativePath", "RenameFolder", "FileContentReplace", "CreatePath",
          "ClearFolder", "DeleteAllFileByExtension", "CollectionFile", "CollectionFolder", "CollectionBuildLuadFolder",
          "CopyDirectoryAll", "CopyLua", "CopyDirectory"},
         {}, false},
        // sound player
        {"Orvane.SoundPlayerManager", "Host.Orvane.SoundPlayerManager.Instance",
         {"PlayMusic", "PlayGameSound", "PlayLoopGameSound", "StopLoopSound", "StopSound", "SetMute", "IsPlayBgMusic",
          "canPlayGameSound", "AddAudioClip", "GetAudioClip", "GetIdleSource", "PlayBgMusic", "PlayLoopSound",
          "PlaySound", "PlayClicp", "OnBgLoad", "OnGameSoundLoad", "OnGameLoopSoundLoad", "Dispose", "curAbName",
          "Startup", "DestroySelf"},
         {"Instance"}, {}, false},
        {"Orvane.SoundWaveEffect", component + "Orvane::SoundWaveEffect')", {"PlayEffect", "StopEffect", "Play"}, {},
         {}, false},
        // fly paths and the skeletal, animator and particle helpers
        {"Orvane.FlyTool", component + "Orvane::FlyTool')",
         {"ease", "tween", "FlyPos", "FlyLocalPos", "FlyTF", "FlyTFRandom", "CancelFly", "CompleteFly"}, {}, {}, false},
        {"Orvane.FlyToolAnimationCurve", component + "Orvane::FlyToolAnimationCurve')",
         {"curve", "tween", "FlyPos", "FlyLocalPos", "FlyTF", "FlyTFRandom"}, {}, {}, false},
        {"Orvane.FlyCurveTool", component + "Orvane::FlyCurveTool')", {"Curve", "tween", "FlyPos", "FlyLocalPos", "Dispose"},
         {}, {}, false},
        {"Orvane.FlyToolStatic", "", {}, {"FlyPos", "FlyLocalPos", "FlyTF", "FlyTFRandom"}, {}, false},
        {"Orvane.BezierFly", component + "Orvane::BezierFly')", {"tween", "ease", "Fly"}, {}, {}, false},
        {"Orvane.BezierMath", "", {}, {"Bezier_2", "Bezier_2ref", "Bezier_3", "Bezier_3ref"}, {}, false},
        {"Orvane.AnimatorEvent", component + "Orvane::AnimatorEvent')", {"OnEvent", "Event"}, {}, {}, false},
        {"Orvane.SkeletonParam", component + "Orvane::SkeletonParam')",
         {"animator", "skeletonAnim", "particleSystems", "canvasList", "images", "topCanvasList",
          "particleSystemsHiger", "animator2", "texts", "richLabels", "buttons", "objs", "SetOrderinLayer",
          "SetOrderinLayerSame", "SetEffectLayer", "SetEffectHigher", "SetCanvasLayer", "SetTopCanvas", "HideEffect",
          "ShowEffect", "HideHigherEffect", "ShowHigherEffect", "ReShowEffect", "ReShowHigerEffect",
          "SetSkeletonAlpha", "SetSkeletonColorGray", "SetSkeletonColorWhite"},
         {}, {}, false},
        {"Orvane.SkelecionGraphicUtil", component + "Orvane::SkelecionGraphicUtil')",
         {"skelecionGraphic", "times", "flyTool", "PauseSkeletonAnimation", "PlaySkeletonAnimation", "SetTimes",
          "FlyPos"},
         {}, {}, false},
        {"Orvane.EffectLayer", component + "Orvane::EffectLayer')", {"particleSystems", "SetOrderinLayer", "Play"}, {},
         {}, false},
        {"Orvane.ParMove", component + "Orvane::ParMove')",
         {"bornFlayPonts", "bornTweenTime", "bornTweenEase", "bornPathType", "delayFly", "target", "flyTweenTime",
          "flayTweenEase", "flayPathType", "path", "bornTweenPath", "flyTweenPath", "initPosition", "Play"},
         {}, {}, false},
        // platform services: attribution, push, sharing, web view, web-host bridge
        {"Orvane.ADJustMgr", "Host.Orvane.ADJustMgr.Instance",
         {"Launch", "LoadConfig", "AddEvent", "AddDeposit", "AddEventWithParameter", "eventNameToToken", "token",
          "Startup", "DestroySelf"},
         {"Instance"}, {}, false},
        {"Orvane.AppsFlyerMgr", "Host.Orvane.AppsFlyerMgr.Instance", {"Launch", "AddEvent", "token"}, {"Instance"}, {},
         false},
        {"FireBaseMgr", "Host.FireBaseMgr.Instance",
         {"GetToken", "OnTokenReceived", "OnMessageReceived", "OnReceivedMessage", "RequestPermissionAsync",
          "GetTokenAsync", "token", "onGetToken"},
         {"Instance"}, {}, false},
        {"Orvane.Share", "Host.Orvane.Share.Instance", {"ShareText", "ShareTextWithWhatsApp", "SendSmsMessage", "Dispose"},
         {"Instance"}, {}, false},
        {"NativeGalleryHelper", component + "NativeGalleryHelper')", {"SaveImage"}, {}, {}, false},
        {"WebViewTool", component + "WebViewTool')", {"LoadUrl", "ViewLoadUrl", "webViewPrefab"}, {}, {}, false},
        {"Orvane.WebViewObject", component + "Orvane::WebViewObject')", {"LoadURL", "Initialized", "url"}, {}, {},
         false},
        {"Orvane.WebGLManager", "Host.Orvane.WebGLManager.Instance",
         {"GetKey", "AddKey", "UrlEncode", "receiver", "dict"}, {"Instance"}, {}, false},
        {"Orvane.WebGLReceiver", component + "Orvane::WebGLReceiver')", {"OnUrlCallback", "Init", "Inited"}, {}, {},
         false},
        // UI helpers
        {"UIRectUtility", "Host.UIRectUtility.Instance",
         {"ToLocalPoint", "ToLocalPointByPos", "JudgeOverlap", "Startup", "DestroySelf"}, {"Instance"}, {}, false},
        // (the static OnGetLocalizeText reads nil until a script sets it; the screen suite sets it from Lua)
        {"TxtCode", component + "TxtCode')", {"Localize", "key", "label"}, {}, {}, false},
        {"ABaseLoopView", component + "ABaseLoopView')",
         {"ResetDisplayInterval", "GetLastDisplayIndex", "CalculateSize", "UpdateDisplayInterval", "CheckIndexCanShow",
          "enableIntervalDisplay", "displayCurve", "displayOnePerTime", "lastShowTime", "displayIdx", "intervalTime",
          "ControlSelfSize", "padding", "childSize"},
         {}, {}, false},
        {"Engine.LoopListView2", component + "Engine::LoopListView2')",
         {"ResetDisplayInterval", "GetLastDisplayIndex", "CalculateSize"}, {}, {}, false},
        {"Engine.LoopGridView", component + "Engine::LoopGridView')",
         {"ResetDisplayInterval", "GetLastDisplayIndex", "CalculateSize"}, {}, {}, false},
        {"UIDragHandler", component + "UIDragHandler')",
         {"OnPointerDownAction", "OnPointerClickAction", "OnPointerUpAction", "OnBeginDragAction", "OnDragAction",
          "OnEndDragAction", "instanceId", "GetID", "Add", "Sub"},
         {}, {}, false},
        {"UIDragComponent", component + "UIDragComponent')", {"rectTransform"}, {}, {}, false},
        {"BtnLongPress", component + "BtnLongPress')",
         {"pressDurationTime", "onPress", "onClick", "onClickUp", "btn", "isDown", "isPress", "downTime", "timer"}, {},
         {}, false},
        {"ButtonClickPoint", component + "ButtonClickPoint')", {"OnPointClick", "OnPointClickWordlPosition"}, {}, {},
         false},
        {"EventTriggerUtil", component + "EventTriggerUtil')", {"eventTrigger", "onEvent"}, {}, {}, false},
        {"ToggleUtil", component + "ToggleUtil')", {"toggle", "isOnShow", "isOnHide", "OnToggleValueChange"}, {}, {},
         false},
        {"UIList", component + "UIList')", {"list", "GetLength", "GetItem", "Add", "RemoveAt"}, {}, {}, false},
        {"ItemHeap", component + "ItemHeap')", {"xDistance", "yDistance", "RefreshItem", "ClearChild"}, {}, {}, false},
        {"ChangeImageColor", component + "ChangeImageColor')", {"images", "target", "ChangeColor", "Reset"}, {}, {},
         false},
        {"TextLinkProcess", component + "TextLinkProcess')", {"ttp", "clickCallBack", "uiCamPath", "cam"}, {}, {},
         false},
        {"ShowByLanguage", component + "ShowByLanguage')", {"languageId", "showOnLaungeId"}, {}, {}, false},
        {"Language", "", {}, {}, {}, false},
        {"FPS", component + "FPS')", {"f_UpdateInterval", "f_LastInterval", "i_Frames", "f_Fps", "style"}, {}, {},
         false},
        // custom data structures
        {"CustomDataStruct.BetterStringBuilderBufferType", "", {}, {}, {}, false},
        {"CustomDataStruct.BetterStringBuilder", "Host.CustomDataStruct.BetterStringBuilder(16, 8, 1)",
         {"ToString", "TryGetFromBuffer", "SaveToBuffer", "ClearBuffer", "BufferSize", "AppendFormat", "Wrap",
          "LoopShift", "ToLower", "ToUpper", "Equals", "PartEquals", "get_Item", "set_Item", "Capacity", "Length",
          "MaxCapacity", "Append", "AppendLine", "CopyTo", "EnsureCapacity", "Insert", "Remove", "Clear", "Replace"},
         {"POOL_SIZE_LIMIT", "pattern0", "pattern1", "pattern2", "Cleanup", "CheckIsPattern"}, {}, true},
        {"CustomDataStruct.BetterDelegate", "", {}, {"GetAction", "Cleanup"}, {}, false},
        {"CustomDataStruct.BetterDelegate.DelegateAction",
         "Host.CustomDataStruct.BetterDelegate.GetAction(function() end)", {"Invoke", "Release"}, {"POOL_SIZE_LIMIT"},
         {}, false},
        {"CustomDataStruct.ObjPoolBase", "", {"Dispose"}, {"Cleanup", "AddInstance"}, {}, false},
        {"CustomDataStruct.ObjPool", "Host.CustomDataStruct.ObjPool.instance", {"Get", "Release", "Dispose"},
         {"instance", "POOL_SIZE_LIMIT"}, {}, false},
        {"CustomDataStruct.ValueObject", "Host.CustomDataStruct.ValueObject.Get(3)",
         {"Value", "ToObject", "ValueType", "Release"}, {"Get", "TryGet", "Cleanup"}, {}, false},
        {"CustomDataStruct.Helper", "", {}, {"Startup", "Cleanup", "HandleTypeFullName"}, {}, false},
        {"CustomDataStruct.CustomDataStructHelper", "Host.CustomDataStruct.CustomDataStructHelper.Instance",
         {"Startup", "DestroySelf"}, {"Instance"}, {}, false},
        // visual effects: ripple and blink
        {"Orvane.RippleEffect", component + "Orvane::RippleEffect')",
         {"Emit", "SetSeaLevel", "UpdateShaderParameters", "c", "seaLevel", "waveform", "refractionStrength",
          "reflectionColor", "reflectionStrength", "waveSpeed", "shader", "droplets", "gradTexture", "material", "timer",
          "dropCount"},
         {}, {}, false},
        {"Orvane.ClickEmit", component + "Orvane::ClickEmit')", {"ripple", "x", "y"}, {}, {}, false},
        {"Orvane.Droplet", "Host.Orvane.Droplet()", {"position", "time"}, {}, {}, true},
        {"Orvane.PlayBlink", component + "Orvane::PlayBlink')",
         {"Play", "ChangeScale", "timeInterval", "blinkCount", "curBlickCount", "endShow", "one", "animator"}, {}, {},
         false},
        // screen adapter (a panel first, so that the adapter's lastTick is set; the adapter's
        // instance before its class-wide members)
        {"Orvane.SafeAreaRect", component + "Orvane::SafeAreaRect')",
         {"ApplySafeArea", "OperatorMaxRate", "OperatorMinRate", "ClipUnSafeArea", "order", "_rect", "scaler",
          "m_clipUnsafe", "m_operatorMaxRate", "m_opeartorMinRate", "rectTransform"},
         {}, {}, false},
        {"Orvane.ScreenAdapter", component + "Orvane::ScreenAdapter')", {"top", "bottom", "left", "right"}, {}, {},
         false},
        {"Orvane.ScreenAdapter", "", {},
         {"instance", "MaskArea", "ShowArea", "safeUI", "lastTick", "lastMaskRect", "lastIsLand", "currentIsLand",
          "m_InitMax", "m_InitMin", "m_clipUnsafe", "Init", "CaculateLandScapeMaskArea", "SetOrientation",
          "IsLandscape", "GetLimitRange", "GetSafeLimitRange", "SafeWidth", "SafeHeight", "ClipUnsafeAreaByGame",
          "AttachNeedMaskUI", "DetachNeedMaskUI", "RefreshExistUI", "TryUpdateMaskRect", "UpdateMask",
          "UpdateLandscapeMask", "UpdatePortraitMask", "LogInfo"},
         {}, false},
        {"Orvane.SafeArea", component + "Orvane::SafeArea')",
         {"rect", "island", "Max_Screen_Width", "Max_Screen_Hight", "Min_Screen_Width", "Min_Screen_Hight", "SetLand",
          "CheckLogic"},
         {}, {}, false},
        {"Orvane.ScreenBlack", "Host.Orvane.ScreenBlack.Instance",
         {"left", "right", "top", "bottom", "SetRectInfo", "Startup", "DestroySelf"}, {"Instance"}, {}, false},
        {"Orvane.ScreenResolutionRatio", "Host.Orvane.ScreenResolutionRatio.Instance",
         {"testHight", "testWidth", "height", "width", "standardHight", "standardWidth", "canvasScalers", "safeAreas",
          "InitStateHengping", "HengPing", "ShuPing", "OpenAutoRoation", "CloseAutoRoation", "ChangeScreen", "Startup",
          "DestroySelf"},
         {"Instance"}, {}, false},
        {"Orvane.AutoSetAnchorPosForIphonex", component + "Orvane::AutoSetAnchorPosForIphonex')", {"mCanvas"}, {}, {},
         false},
        {"Orvane.FullScreenHelper", component + "Orvane::FullScreenHelper')",
         {"isActiveInUpdate", "rt", "SetToFullScreen"}, {}, {}, false},
        // slot reels and symbols
        {"Orvane.SymbolIconTemplate", "Host.Orvane.SymbolIconTemplate()", {"iconName", "icon"}, {}, {}, true},
        {"Orvane.SymbolGameObjectTemplate", "Host.Orvane.SymbolGameObjectTemplate()", {"gameObjectName", "_gameoObject"},
         {}, {}, true},
        {"Orvane.SymbolTxtTemplate", "Host.Orvane.SymbolTxtTemplate()", {"txtName", "txt"}, {}, {}, true},
        {"Orvane.SymbolTextOldTemplate", "Host.Orvane.SymbolTextOldTemplate()", {"textOldName", "textOld"}, {}, {}, true},
        {"Orvane.CommonSlotSymbol", component + "Orvane::CommonSlotSymbol')",
         {"commonSlotSymblId", "reelIndex", "imagesConfig", "gameObjectsConfig", "txtsConfig", "textsOldConfig",
          "imageDict", "gameObjectDict", "txtDict", "textOldDict", "GetImage", "GetTxt", "GetGameObject", "GetTextOld",
          "GetTransform", "GetId", "SetReelIndex", "GetReelIndex"},
         {}, {}, false},
        {"Orvane.CommonSlotSymbolList", component + "Orvane::CommonSlotSymbolList')",
         {"list", "curveConfig", "GetLength", "GetItem", "Add", "RemoveAt", "GetCurve"}, {}, {}, false},
        {"Orvane.CurVeConfig", "Host.Orvane.CurVeConfig()", {"curveName", "curve"}, {}, {}, true},
        {"Orvane.CommonSlotReelCurveConfig", component + "Orvane::CommonSlotReelCurveConfig')",
         {"curveConfig", "dict", "GetAnimationCurve"}, {}, {}, false},
        {"Orvane.SlotCommonCreator", component + "Orvane::SlotCommonCreator')",
         {"creator", "symbolTemplate", "reelTemplate", "reelCount", "reelItemCount", "reelWidth", "ReelParent",
          "reelTimeInterval", "reelDisappearTimeInterval", "waitDisappearReelTime", "waitFastDisappearReelTime",
          "showSymbolTimeInterval", "disappearSymbolTimeInterval", "showTimeLength", "showCurve",
          "disappearTimeLength", "disappearCurve", "showFastTimeLength", "showwFastCurve", "disappearFastTimeLength",
          "disappearFastCurve", "waitForBoomEffect", "showBoomEffectTimeLength", "reelStopWaitShowPaytable",
          "StableToClearTime", "ClearToFiLLTime", "afterClearSameSymbolInTime", "afterClearSameSymbolInCurve",
          "freespinFinishToResultPanel", "Create", "AddSymbol", "CopyCurve"},
         {}, {}, false},
        {"Orvane.Symbol", component + "Orvane::Symbol')",
         {"skelecionGraphic", "rect", "symbolMultpl", "icon", "bg", "symbolId", "child", "LocalPosition", "SetHight",
          "SetImage", "SetBlur", "ChildIsNull", "AddChild", "RemoveChild", "PauseSkeletonAnimation",
          "PlaySkeletonAnimation", "SetChildLayer", "SetBgShowState", "ShowChild", "HideChild"},
         {}, {}, false},
        {"Orvane.PokerGroupItem", component + "Orvane::PokerGroupItem')", {"pokerGroupItemId", "GetID"}, {}, {}, false},
        {"Orvane.m_btnBuyBonus", component + "Orvane::m_btnBuyBonus')", {}, {}, {}, false},
        {"Orvane.SlotReelMgr", component + "Orvane::SlotReelMgr')",
         {"reelCount", "reelWidth", "symbolHeight", "symbolWidth", "playDelay", "startCurve", "loopCurve", "wild3Curve",
          "startSpeed", "loopSpeed", "endSpeed", "isStop"},
         {}, {}, false},
        {"Orvane.SlotReelConfig", component + "Orvane::SlotReelConfig')",
         {"reelMgr", "symbls", "symbolHeight", "symbolWidth", "startSpeed", "loopSpeed", "endSpeed", "startCurve",
          "loopCurve", "endCurve", "wild3Curve", "index", "Init", "Play"},
         {}, {}, false},
        {"Orvane.SlotRespinConfig", component + "Orvane::SlotRespinConfig')", {"startCurve", "loopCurve", "endCurve"}, {},
         {}, false},
        {"Orvane.ThalorReelCreator", component + "Orvane::ThalorReelCreator')",
         {"symbolTemplate", "reelTemplate", "reelCount", "reelItemCount", "reelWidth", "ReelParent",
          "reelTimeInterval", "reelDisappearTimeInterval", "waitDisappearReelTime", "waitFastDisappearReelTime",
          "showSymbolTimeInterval", "disappearSymbolTimeInterval", "showTimeLength", "showCurve",
          "disappearTimeLength", "disappearCurve", "showFastTimeLength", "showwFastCurve", "disappearFastTimeLength",
          "disappearFastCurve", "waitForBoomEffect", "showBoomEffectTimeLength", "reelStopWaitShowPaytable",
          "Create",
          "AddSymbol"},
         {}, {}, false},
        {"Orvane.ThalorReel", component + "Orvane::ThalorReel')", {"creator", "list"}, {}, {}, false},
        {"Orvane.ThalorSymbol", component + "Orvane::ThalorSymbol')",
         {"creator", "index", "symbolId", "tool", "skeletonParent", "skeleton", "icon", "AddChild",
          "PlaySkeletonAnimation", "PauseSkeletonAnimation", "SetOrder", "SetTimes", "FlyPos"},
         {}, {}, false},
        // mini-games: lucky wheel, keno ball draw, plinko board
        {"Orvane.LuckyWheel", component + "Orvane::LuckyWheel')",
         {"node", "_velocity", "_noneVelocity", "_accelerateTime", "_minTime", "_onFinish", "_state", "_tmpAngle",
          "_time", "_factor", "_endAngle", "EndAngle", "Init", "SwitchStart", "SwitchStopReady", "SwitchStop",
          "SwitchNone", "GetCurClockwiseAngle"},
         {}, {}, false},
        {"Orvane.LuckyWheel.State", "", {}, {}, {}, false},
        {"Orvane.BallController", component + "Orvane::BallController')",
         {"startPos", "midPos", "endPos", "ballPrefab", "ballParent", "speed", "sprites", "colors", "_targetPos",
          "_ballList", "_isAuto", "_backgroundLayer", "time", "rotateSpeed", "speedMultiple", "rotateSpeedMultiple",
          "intervals", "autoIntervals", "Init", "RunALottery", "StartMove"},
         {}, {}, false},
        {"Orvane.BallMovement", component + "Orvane::BallMovement')",
         {"numberLabel", "image", "_midPos", "_endPos", "_rotateSpeed", "_speed", "_isMove", "_targetPos", "_onMoveEnd",
          "_num", "Init"},
         {}, {}, false},
        {"Orvane.PlinkoCreator", component + "Orvane::PlinkoCreator')",
         {"LineCount", "ItemParent", "template", "gapWidth", "gapHight", "ballCreator", "rect", "areaWidth",
          "areaHight", "firstNode", "special", "specailNode", "InitRect", "Create", "CreateLine", "CreateLink", "Clear",
          "Run", "GetFirstNode"},
         {}, {}, false},
        {"Orvane.PlinkoNode", component + "Orvane::PlinkoNode')",
         {"leftLines", "rightLines", "left", "right", "nextLeft", "nextRigth", "bink", "column", "row", "isSpecial",
          "ShowBlink", "GetNext", "GetLines", "SetData"},
         {}, {}, false},
        {"Orvane.PlinkoSpecialNode", component + "Orvane::PlinkoSpecialNode')",
         {"normal", "special", "ShowNormal", "ShowSpecial"}, {}, {}, false},
        {"Orvane.PlinkoLineDataCreator", "", {}, {"GetLineData", "SwapIndexLogic", "Shuffle", "SwapIndex"}, {}, false},
        {"Orvane.PlinkonBallCreator", component + "Orvane::PlinkonBallCreator')",
         {"plinkoBall", "mineBall", "moveSpeed", "line8scale", "line10scale", "line12scale", "ballId", "balls",
          "RunBall", "PauseMoveBalls", "ResumeMoveBalls", "ChangeSpeed", "IsAllBallIdle", "GetIdlePlinkoBall",
          "CreateBall"},
         {}, {}, false},
        {"Orvane.PlinkoBall", component + "Orvane::PlinkoBall')",
         {"moveSpeed", "targetPosition", "move", "Move", "ballLines", "ballLineIndex", "node", "isLeftNode",
          "onMoveComplate", "onHitBouns", "onHit", "moveLine", "ballId", "isPause", "leftRightData", "IsRuning",
          "SetPause", "SetResume", "SetRunData", "Run", "CheckNextPosition", "SetBallNextTarget"},
         {}, {}, false},
        // launch arguments (the command line after "--" and the ORVANE_* environment)
        {"Orvane.LaunchArguments", "", {}, {"args", "GetEnvironment"}, {}, false},
    };
    // Has to remain a reference to the one static vector. AllRows calls this function twice, for
    // the beginning and for the end of a range, and a return by value would pair iterators of two
    // different vectors.
    return rows;
}

// Engine, system and package types of the generated set that exist now.
const std::vector<std::string>& EngineTypes() {
    // These paths are checked for existence only, once in the registry and once from scripts; a
    // type whose members matter also needs a row, as Engine.WebRequest has in HostTypes. They
    // follow the rules of SurfaceRow::path, without "Host." and with dots for nested types such as
    // Engine.UI.CanvasScaler.ScaleMode. A path entered before its type is registered fails both
    // tests.
    static const std::vector<std::string> paths = {
        "Engine.Object", "Engine.SceneObject", "Engine.Component", "Engine.Behaviour", "Engine.Transform",
        "Engine.RectTransform", "Engine.Sprite", "Engine.TextAsset", "Engine.Vector2", "Engine.Vector3",
        "Engine.Vector4", "Engine.Quaternion", "Engine.Color", "Engine.Rect", "Engine.Keyframe",
        "Engine.AnimationCurve", "Engine.Time", "Engine.Application", "Engine.Debug", "Engine.Mathf",
        "Engine.PlayerPrefs", "Engine.WaitForSeconds", "Engine.UI.PointerEventData", "Engine.WebRequest",
        "Engine.RectOffset", "Engine.AnimatorStateInfo", "Engine.Renderer", "Engine.ParticleSystem",
        "Engine.Animator", "Engine.AnimationClip", "Engine.Random", "Engine.Screen", "Engine.Ray", "Engine.Ray2D",
        "Engine.Bounds", "Engine.LineRenderer", "Engine.SkinnedMeshRenderer", "Engine.Light",
        "Engine.AnimatorController", "Engine.SpriteAtlas", "Engine.SystemInfo", "Engine.Resources",
        "Engine.UI.Gradient",
        // user interface
        "Engine.UI.Canvas", "Engine.UI.CanvasGroup", "Engine.UI.CanvasScaler", "Engine.UI.CanvasScaler.ScaleMode",
        "Engine.UI.CanvasScaler.ScreenMatchMode", "Engine.UI.RenderMode", "Engine.UI.GraphicRaycaster",
        "Engine.UI.InputField", "Engine.UI.Button", "Engine.UI.UiEvent", "Engine.UI.Image", "Engine.UI.RawImage",
        "Engine.UI.ScrollRect", "Engine.UI.Scrollbar", "Engine.UI.Toggle", "Engine.UI.ToggleGroup",
        "Engine.UI.GridLayoutGroup", "Engine.UI.ContentSizeFitter", "Engine.UI.Slider", "Engine.UI.LayoutElement",
        "Engine.UI.Text", "Engine.UI.EventTrigger",
        // tweening library
        "Engine.DOTween", "Engine.Tween", "Engine.Tweener", "Engine.Sequence", "Engine.TweenParams",
        "Engine.ShortcutExtensions", "Engine.DOVirtual", "Engine.Core.TweenerCore_Vector3", "Engine.AutoPlay",
        "Engine.AxisConstraint", "Engine.Ease", "Engine.LogBehaviour", "Engine.LoopType", "Engine.PathMode",
        "Engine.PathType", "Engine.RotateMode", "Engine.ScrambleMode", "Engine.TweenType", "Engine.UpdateType",
        // recycling list views
        "Engine.LoopGridView", "Engine.LoopGridViewItem", "Engine.LoopListView2",
        "Orvane.IO.BinaryReader", "Orvane.IO.BinaryWriter", "Orvane.IO.MemoryStream",
    };
    return paths;
}

// Tries methods, then fields, then properties, and stops at the first hit. The kind is not
// reported, so a row stays valid when a field becomes a property of the same name. Signatures,
// overloads and value types are not compared either: a method whose parameters change still
// passes, and the scripts that call it have to be checked separately.
bool HasInstanceMember(const Engine::TypeInfo& type, const std::string& name) {
    return type.FindMethod(name) || type.FindField(name) || type.FindProperty(name);
}

// The same question put to the static finders alone. This is why a name has to stand in the right
// column of its row: Instance, which scripts read from the type's table, is listed under statics,
// while the members of the object it returns are listed under members.
bool HasStaticMember(const Engine::TypeInfo& type, const std::string& name) {
    return type.FindStaticMethod(name) || type.FindStaticField(name) || type.FindStaticProperty(name);
}

// The test framework builds a new fixture object for each test, so runtime and env start anew each
// time and objects made during one walk are not carried into the next through them. The registry
// is different: it is reached through Registry::Instance() and not held here, so what one test
// registers is still there for the tests that follow in the same process.
class BindingSurfaceTest : public ::testing::Test {
protected:
    // Members are initialised before a constructor's body runs, so registration happens when
    // runtime and env already exist, and still ahead of the test body that looks the types up. The
    // body runs once for each test in this fixture, which means that RegisterHostTypes has to
    // accept being called again in the same process.
    BindingSurfaceTest() { Orvane::App::RegisterHostTypes(); }

    /// Evaluates `expression ~= nil` in the fresh environment.
    bool Reachable(const std::string& expression) {
        // The state is borrowed from env and must not be closed here. env is used without a check,
        // so a test has to assert it before the first call.
        lua_State* L = env->L();
        // For Host.ByteBuffer().Close the chunk reads: return (Host.ByteBuffer().Close) ~= nil.
        // The brackets make the whole expression one operand of the comparison, whatever operators
        // it contains, and cut several results down to the first. Only nil counts as unreachable:
        // a field holding false, 0 or an empty string passes, which matters because many of the
        // listed fields are flags and counters at their starting values.
        const std::string chunk = "return (" + expression + ") ~= nil";
        // The two calls share one failure path. luaL_loadstring pushes either the compiled chunk
        // or an error message, and a chunk that does not compile is not run, since the second test
        // is skipped. lua_pcall takes no arguments, replaces the chunk with one result or with a
        // message, and keeps a Lua error from leaving this function. In each case exactly one
        // value is left on the stack, which is what both exits below pop.
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            // An error is recorded as a failure of its own, so a broken expression can be told
            // from a member that merely reads nil, and an EXPECT_FALSE around the call cannot hide
            // it. ADD_FAILURE lets the function go on and return a value; the ASSERT_ macros
            // return without one and would not compile in a function returning bool. The message
            // is read before the pop because Lua may free the string once it is off the stack.
            ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return false;
        }
        // The comparison leaves a Lua boolean, so the conversion loses nothing. It has to be read
        // before the pop, after which index -1 no longer refers to this result.
        const bool reachable = lua_toboolean(L, -1);
        // Brings the stack back to its height on entry. A walk calls this function hundreds of
        // times on the same state, and one value left behind per call would soon use up the slots
        // that Lua guarantees to C code.
        lua_pop(L, 1);
        return reachable;
    }

    /// An instance member: it reads as a value, or (an unset callback field, a property that
    /// reads nil) it takes back what it reads or refuses that as read-only.
    bool MemberReachable(const std::string& instance, const std::string& name) {
        // A plain read settles most names. If it gives nil, the second expression makes o, reads
        // the member and assigns the same value back under pcall. An unset callback accepts nil,
        // so ok is true; a read-only property raises, and find returns the position of the text,
        // which also counts; another error gives nil and the name is unreachable. The final true
        // makes find compare literally, since "-" is otherwise a repetition sign in Lua patterns
        // and "read-only" would not match itself. The text has to stay in step with the binder's
        // message. A first read that raises is already a recorded failure.
        return Reachable(instance + "." + name) ||
               Reachable("(function() local o = " + instance + " local ok, e = pcall(function() o." + name + " = o." +
                         name + " end) return (ok or tostring(e):find('is read-only', 1, true)) or nil end)()");
    }

    // Declared ahead of env, so it is constructed first and destroyed last. The objects that the
    // instance expressions create can still be referenced from the script side while env is being
    // torn down, and the runtime is still there at that point. Swapping the two declarations would
    // reverse both orders.
    Engine::Runtime runtime;
    // Shared by all expressions of one test, so whatever an earlier row creates or changes is
    // still in effect for the later ones. The script tests assert the pointer before use; the
    // registry test also gets an environment but does not touch it.
    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

/// The generated set's rows, then the parts' interface rows.
std::vector<SurfaceRow> AllRows() {
    // A copy, because the rows of the second table are appended to it and the static table must
    // keep its own contents for the next test.
    std::vector<SurfaceRow> rows = HostTypes();
    // Appends without merging: a path found in both tables, such as Orvane.LuaManager, yields two
    // rows, and a name listed in both is simply checked twice. The generated rows keep their place
    // in front, and the order inside PartInterfaces, which its screen adapter rows rely on, is
    // preserved.
    rows.insert(rows.end(), PartInterfaces().begin(), PartInterfaces().end());
    return rows;
}

// Compares the tables with the registry alone and runs no Lua, so a name that passes here and
// fails in the next test is registered but not exposed to scripts as expected. For rows with an
// empty instance this is the only check their members get. The instance and scriptOnly columns
// play no part.
TEST_F(BindingSurfaceTest, HostTypesAndMembersAreRegistered) {
    // The process-wide registry, filled by the fixture's constructor. The const reference
    // restricts the test to lookups, so it cannot add the entries it is looking for.
    const Engine::Registry& registry = Engine::Registry::Instance();
    // The vector returned by AllRows is a temporary, but the loop binds it to a reference and
    // keeps it alive to the end, so row stays valid throughout the body.
    for (const SurfaceRow& row : AllRows()) {
        // Adds the path to each failure raised in this round of the loop, as the expectations
        // below print only the member's name. The trace ends with the round. Where a path has two
        // rows it does not say which one failed, so the name has to be looked up in both tables.
        SCOPED_TRACE(row.path);
        const Engine::TypeInfo* type = registry.FindByScriptPath("Host." + row.path);
        // Fatal because the lines below dereference type. ASSERT_ returns from the test body, so
        // the first unknown path also ends the walk: later rows and the engine types are not
        // reported until that type is registered or its row removed.
        ASSERT_NE(type, nullptr);
        // EXPECT_ carries on after a failure, so a single run lists all the members missing from a
        // type. The streamed name is needed because the failure text otherwise shows only the
        // loop's expression and not its value.
        for (const std::string& name : row.members) EXPECT_TRUE(HasInstanceMember(*type, name)) << name;
        for (const std::string& name : row.statics) EXPECT_TRUE(HasStaticMember(*type, name)) << name;
        // Tested in one direction only. A row marked false is passed over, so a type that gains a
        // constructor does not fail here.
        if (row.constructible) {
            // Asks for one overload or more and does not compare parameters. Whether the arguments
            // in the row fit, such as the three given to StreamBuffer, is found out by the script
            // walk when it builds the object.
            EXPECT_FALSE(type->Constructors().overloads.empty());
        }
    }
    // The pointer is only compared and not used afterwards, so a non-fatal check is enough and one
    // run names each missing path. The path is streamed because these lookups lie outside the loop
    // that sets the trace.
    for (const std::string& path : EngineTypes()) EXPECT_NE(registry.FindByScriptPath("Host." + path), nullptr) << path;
}

// Walks the same rows through Lua, which shows what the registry cannot: that the dotted paths
// resolve, that the instance expressions run, and that the members added by the binder are there.
// Members are read and not called, so o.Dispose gives the function without running it, and a row
// may list Dispose or DestroySelf on a singleton that later rows still need. The instance
// expressions themselves do run.
TEST_F(BindingSurfaceTest, HostTypesAndMembersAreReachableFromScripts) {
    // Fatal, since Reachable goes through env without testing it, and a null pointer would bring
    // down the whole test program instead of failing one test.
    ASSERT_TRUE(env);
    // All rows run in the same environment, so their order can matter here although it does not in
    // the registry walk. A row moved in the tables may pass or fail differently if it depends on
    // an object made further up.
    for (const SurfaceRow& row : AllRows()) {
        SCOPED_TRACE(row.path);
        // In Lua each dot is an index step, so Host.Orvane.LuckyWheel.State passes through Host,
        // Orvane and LuckyWheel before it reaches State. A nil in the middle makes Lua raise an
        // error, which Reachable records with its message; a nil at the last step merely gives
        // false.
        const std::string table = "Host." + row.path;
        // Fatal, because the statics are read through this table. Indexing nil would otherwise add
        // one Lua error for each name in the row and bury the cause.
        ASSERT_TRUE(Reachable(table));
        // Runs before the row's instance is made. Statics that get their value only once an object
        // exists therefore need a row of their own further down, which is why Orvane.ScreenAdapter
        // has two: the first adds the component and reads its edges, the second reads the statics.
        for (const std::string& name : row.statics) EXPECT_TRUE(Reachable(table + "." + name)) << name;
        // Stands after the statics, so a type without instances, such as Orvane.PathUtil, is still
        // checked through its table. The continue skips members and scriptOnly together.
        if (row.instance.empty()) continue;
        // Evaluates the expression once by itself. If a constructor refuses its arguments or a
        // component cannot be added, that is reported here a single time and ends the test,
        // instead of being repeated for each member.
        ASSERT_TRUE(Reachable(row.instance));
        // A control for the checks that follow. If the binding accepted assignments to unknown
        // names, MemberReachable would approve anything and the member checks would prove nothing.
        // For this name the read has to give nil without raising, and the write-back has to fail
        // with an error other than the read-only one. It is repeated for each row that has an
        // instance, because the answer comes from that row's own type.
        EXPECT_FALSE(MemberReachable(row.instance, "NoSuchMember")) << "the check tells a missing name";
        // Each call evaluates the instance expression again, and twice when the first read gives
        // nil. With a component row every check thus works on a new object, and a write-back
        // cannot influence the next name. With an Instance row the same singleton is used
        // throughout, but it only gets back the value it already held.
        for (const std::string& name : row.members) EXPECT_TRUE(MemberReachable(row.instance, name)) << name;
        // Uses the plain read, without the write-back: these names are expected to give a value at
        // once, so nil counts as missing.
        for (const std::string& name : row.scriptOnly) EXPECT_TRUE(Reachable(row.instance + "." + name)) << name;
    }
    // Reads only the type's table and makes no object, so an entry such as Engine.Renderer needs
    // no instance expression. Each path is reported separately, as in the registry test.
    for (const std::string& path : EngineTypes()) EXPECT_TRUE(Reachable("Host." + path)) << path;
}

// Makes up for the Orvane.LuaVessel row, whose instance is empty, so the walk above leaves its
// scriptOnly name unread. Another component with script-only members and an empty instance would
// need a line here as well.
TEST_F(BindingSurfaceTest, ScriptOnlyMembersOfComponentsAreReachableOnInstances) {
    ASSERT_TRUE(env);
    // The component is added to an object made just for this check. Inject is read and not called,
    // so no script table has to be prepared for it; the result shows that the name is there, not
    // what the call does.
    EXPECT_TRUE(Reachable("Host.Engine.SceneObject('V'):AddComponent('Orvane::LuaVessel').Inject"));
}

}  // namespace
