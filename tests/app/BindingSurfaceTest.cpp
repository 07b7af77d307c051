// The names the downloaded scripts call: every host type and member of the generated set whose
// subsystem exists, walked against the reflection registry and reached from a fresh script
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

// One row per host type, walked by two tests. The registry test looks up members, statics and
// constructors; the script test evaluates members, statics and scriptOnly in Lua. A name in the
// wrong list fails, because instance and static lookups are separate on the registry side.
struct SurfaceRow {
    std::string path;              // script path without "Host."
    // The text is pasted in front of ".name" for each member check, so a constructor expression
    // such as Host.ByteBuffer() builds a new object every time. With "" the script test skips both
    // members and scriptOnly of the row.
    std::string instance;          // Lua expression giving an instance ("" for static types)
    std::vector<std::string> members;      // instance members (methods, fields, properties)
    std::vector<std::string> statics;      // static members
    // Checked only from Lua, never against the registry, and read directly, so each of these names
    // must give a non-nil value.
    std::vector<std::string> scriptOnly;   // members the binder adds (take or return script values)
    // True demands at least one registered constructor overload. False demands nothing; it does
    // not assert that the type has no constructor.
    bool constructible = false;
};

// The table shared by the registry test and the script test, so a row added here is covered on
// both sides at once.
const std::vector<SurfaceRow>& HostTypes() {
    // Built on the first call and then returned by reference. Rows are filled by position: path,
    // instance, members, statics, scriptOnly, constructible. An empty list must therefore stay as
    // {} to keep the later ones in place.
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
    return rows;
}

// Engine, system and package types of the generated set that exist now.
const std::vector<std::string>& EngineTypes() {
    // These paths are checked for existence only, with "Host." put in front; nothing here looks at
    // their members. Nested types are spelled with a further dot, as in
    // Engine.UI.CanvasScaler.ScaleMode.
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

// A row's members list does not say which kind a name is, so a hit as method, field or property is
// enough. A change from field to property therefore still passes.
bool HasInstanceMember(const Engine::TypeInfo& type, const std::string& name) {
    return type.FindMethod(name) || type.FindField(name) || type.FindProperty(name);
}

// The static counterpart, with the same tolerance between the three kinds. A name registered only
// as an instance member is not found here.
bool HasStaticMember(const Engine::TypeInfo& type, const std::string& name) {
    return type.FindStaticMethod(name) || type.FindStaticField(name) || type.FindStaticProperty(name);
}

// GoogleTest builds a new fixture object for every test, so each one starts with its own runtime
// and script environment.
class BindingSurfaceTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the call comes after runtime and env
    // exist. It is repeated for each test run in the same process, so registration has to tolerate
    // being called again.
    BindingSurfaceTest() { Orvane::App::RegisterHostTypes(); }

    /// Evaluates `expression ~= nil` in the fresh environment.
    bool Reachable(const std::string& expression) {
        lua_State* L = env->L();
        // The parentheses make the whole expression one operand of the comparison, so an "or"
        // inside it cannot regroup with "~= nil". Comparing with nil, not testing for truth, lets
        // a member whose value is false count as reachable. For example, "Host.ByteBuffer().Close"
        // becomes "return (Host.ByteBuffer().Close) ~= nil".
        const std::string chunk = "return (" + expression + ") ~= nil";
        // A chunk that does not compile is not run. Either failure leaves exactly one message on
        // the stack, which is why a single pop below serves both cases.
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            // Records a failure by itself, so a Lua error fails the test even where the caller
            // expects false. A plain nil result is the only quiet way to be unreachable.
            ADD_FAILURE() << expression << ": " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return false;
        }
        // The result is read before it is popped. The pop keeps the stack level across the many
        // calls made on one environment.
        const bool reachable = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return reachable;
    }

    /// An instance member: it reads as a value, or (an unset callback field reads nil) it takes
    /// back what it reads.
    bool MemberReachable(const std::string& instance, const std::string& name) {
        // The second expression runs only when the first read gave nil or raised an error. It
        // makes one instance, assigns the member to itself under pcall, and yields true if nothing
        // was raised. "or nil" turns pcall's false into nil, since Reachable would count false as
        // present. An unset callback thus passes, while a name that reads nil and rejects the
        // write does not.
        return Reachable(instance + "." + name) ||
               Reachable("(function() local o = " + instance + " return pcall(function() o." + name + " = o." + name +
                         " end) or nil end)()");
    }

    // Declared before env, so it is constructed first and destroyed last; the script environment
    // lives entirely within the runtime's lifetime. Swapping the two declarations would reverse
    // that.
    Engine::Runtime runtime;
    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

// Looks at the C++ side only: it asks the registry for each name and runs no Lua.
TEST_F(BindingSurfaceTest, HostTypesAndMembersAreRegistered) {
    const Engine::Registry& registry = Engine::Registry::Instance();
    for (const SurfaceRow& row : HostTypes()) {
        // Adds the row's path to every failure reported in this iteration; the messages below
        // carry only the member name.
        SCOPED_TRACE(row.path);
        const Engine::TypeInfo* type = registry.FindByScriptPath("Host." + row.path);
        // Fatal, because the pointer is dereferenced next. It leaves the whole test, so rows after
        // a missing type are not examined, whereas missing members are all collected.
        ASSERT_NE(type, nullptr);
        for (const std::string& name : row.members) EXPECT_TRUE(HasInstanceMember(*type, name)) << name;
        for (const std::string& name : row.statics) EXPECT_TRUE(HasStaticMember(*type, name)) << name;
        if (row.constructible) {
            EXPECT_FALSE(type->Constructors().overloads.empty());
        }
    }
    for (const std::string& path : EngineTypes()) EXPECT_NE(registry.FindByScriptPath("Host." + path), nullptr) << path;
}

// The same tables seen from Lua, which also proves that a registered name can be reached through
// the Host table.
TEST_F(BindingSurfaceTest, HostTypesAndMembersAreReachableFromScripts) {
    ASSERT_TRUE(env);
    for (const SurfaceRow& row : HostTypes()) {
        SCOPED_TRACE(row.path);
        const std::string table = "Host." + row.path;
        // Stops at a missing type table, since indexing nil would make every following member
        // check raise its own error.
        ASSERT_TRUE(Reachable(table));
        for (const std::string& name : row.statics) EXPECT_TRUE(Reachable(table + "." + name)) << name;
        // Rows without an instance expression have their instance members covered by the registry
        // test alone. The Inject entry of Orvane.LuaVessel is skipped here too and has its own
        // test at the end.
        if (row.instance.empty()) continue;
        ASSERT_TRUE(Reachable(row.instance));
        // A control for the check itself: if MemberReachable said yes to everything, the loop
        // below would prove nothing. It passes only if an unknown name reads as nil without an
        // error and refuses the write.
        EXPECT_FALSE(MemberReachable(row.instance, "NoSuchMember")) << "the check tells a missing name";
        for (const std::string& name : row.members) EXPECT_TRUE(MemberReachable(row.instance, name)) << name;
        // Uses Reachable, not MemberReachable, so the fallback for members that read nil does not
        // apply to these.
        for (const std::string& name : row.scriptOnly) EXPECT_TRUE(Reachable(row.instance + "." + name)) << name;
    }
    for (const std::string& path : EngineTypes()) EXPECT_TRUE(Reachable("Host." + path)) << path;
}

// Fills the gap left by the LuaVessel row, whose empty instance makes the script test skip
// scriptOnly. The component is added by its C++ spelling with "::", and Inject is only read, not
// called.
TEST_F(BindingSurfaceTest, ScriptOnlyMembersOfComponentsAreReachableOnInstances) {
    ASSERT_TRUE(env);
    EXPECT_TRUE(Reachable("Host.Engine.SceneObject('V'):AddComponent('Orvane::LuaVessel').Inject"));
}

}  // namespace
