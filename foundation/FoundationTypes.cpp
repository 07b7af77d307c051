/*
 * Describes the foundation classes to the engine's reflection registry, giving each a type name, a
 * script path and the members to expose. RegisterFoundationTypes is the single entry point: it
 * registers the engine types, opens the "foundation" module and then runs one helper per group of
 * classes. GameUtility and FileTool are registered as static types, while the coroutine and
 * lifetime components are classes with a base and a factory. Plain functions are passed by
 * address; lambdas step in where a signature needs adapting.
 */
#include "foundation/FoundationTypes.h"

#include "engine/core/ComponentFactory.h"
#include "engine/core/EngineTypes.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/Value.h"
#include "foundation/CoroutineUtil.h"
#include "foundation/FileTool.h"
#include "foundation/GameUtility.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Bytes = std::vector<std::uint8_t>;

// Exposed names are plain text beside the function pointers, so renaming a C++ method does not
// rename it for callers of the registry. The names in braces label the parameters in their
// declared order.
void RegisterGameUtility(Registry& r) {
    r.Add<GameUtility>("GameUtility", TypeKind::Static)
        .ScriptPath("Host.GameUtility")
        .StaticField("AssetsFolderName", [] { return std::string(GameUtility::AssetsFolderName); })
        .StaticMethod("FormatToEnginePath", &GameUtility::FormatToEnginePath, {"path"})
        .StaticMethod("FormatToSysFilePath", &GameUtility::FormatToSysFilePath, {"path"})
        .StaticMethod("GetPlatform", &GameUtility::GetPlatform)
        .StaticMethod("IsMobile", &GameUtility::IsMobile)
        .StaticMethod("GetInternet", &GameUtility::GetInternet)
        .StaticMethod("NeverSleep", &GameUtility::NeverSleep)
        .StaticMethod("GetTimeStamp", &GameUtility::GetTimeStamp)
        .StaticMethod("IsPointerOverSceneObject", &GameUtility::IsPointerOverSceneObject)
        // The in-out scene object comes back as a second value: {hit, pressObject}.
        .StaticMethod("GetPointerOverSceneObject",
                      [] {
                          // The reference is local, so the caller passes no object in and receives
                          // a fresh two-element list. Position carries the meaning: the hit flag
                          // is first, the object second, and both are present even when nothing
                          // was hit.
                          Engine::Ref<Engine::SceneObject> press;
                          const bool hit = GameUtility::GetPointerOverSceneObject(press);
                          return Engine::Value(Engine::Value::List{Engine::Value(hit), Engine::Value(press)});
                      })
        .StaticMethod("FindChildRecursion", &GameUtility::FindChildRecursion, {"parent", "name"})
        .StaticMethod("FullPathToAssetPath", &GameUtility::FullPathToAssetPath, {"full_path"})
        .StaticMethod("GetFileExtension", &GameUtility::GetFileExtension, {"path"})
        .StaticMethod(
            "GetSpecifyFilesInFolder",
            [](const std::string& path, const std::vector<std::string>& extensions, std::optional<bool> exclude) {
                // An omitted flag counts as false. The two lambdas registered under this name also
                // spell out their parameter types, which selects the C++ overload that a bare
                // function address would leave ambiguous.
                return GameUtility::GetSpecifyFilesInFolder(path, extensions, exclude.value_or(false));
            },
            {"path", "extensions", "exclude"})
        .StaticMethod("GetSpecifyFilesInFolder",
                      [](const std::string& path, const std::string& pattern) {
                          return GameUtility::GetSpecifyFilesInFolder(path, pattern);
                      },
                      {"path", "pattern"})
        .StaticMethod("GetAllFilesInFolder", &GameUtility::GetAllFilesInFolder, {"path"})
        .StaticMethod("GetAllDirsInFolder", &GameUtility::GetAllDirsInFolder, {"path"})
        .StaticMethod("CheckFileAndCreateDirWhenNeeded", &GameUtility::CheckFileAndCreateDirWhenNeeded, {"filePath"})
        .StaticMethod("CheckDirAndCreateWhenNeeded", &GameUtility::CheckDirAndCreateWhenNeeded, {"folderPath"})
        .StaticMethod("DeleteDirectory", &GameUtility::DeleteDirectory, {"dirPath"})
        .StaticMethod("SafeWriteAllBytes",
                      [](const std::string& f, const Bytes& b) { return GameUtility::SafeWriteAllBytes(f, b); },
                      {"outFile", "outBytes"})
        .StaticMethod("SafeWriteAllLines", &GameUtility::SafeWriteAllLines, {"outFile", "outLines"})
        .StaticMethod("SafeWriteAllText", &GameUtility::SafeWriteAllText, {"outFile", "text"})
        .StaticMethod("SafeReadAllBytes", &GameUtility::SafeReadAllBytes, {"inFile"})
        .StaticMethod("SafeReadAllLines", &GameUtility::SafeReadAllLines, {"inFile"})
        .StaticMethod("SafeReadAllText", &GameUtility::SafeReadAllText, {"inFile"})
        .StaticMethod("SafeClearDir", &GameUtility::SafeClearDir, {"folderPath"})
        .StaticMethod("SafeDeleteDir", &GameUtility::SafeDeleteDir, {"folderPath"})
        .StaticMethod("SafeDeleteFile", &GameUtility::SafeDeleteFile, {"filePath"})
        .StaticMethod("SafeRenameFile", &GameUtility::SafeRenameFile, {"sourceFileName", "destFileName"})
        .StaticMethod("SafeCopyFile", &GameUtility::SafeCopyFile, {"fromFile", "toFile"});
}

// Exposes just the digests, the size query, folder creation and the two readers; the writers,
// copies and deletions of FileTool are left out of the registration. GetMD5Hash goes through a
// lambda because it takes a span: the lambda receives a byte vector, and the span views it only
// for the length of the call.
void RegisterFileTool(Registry& r) {
    r.Add<FileTool>("FileTool", TypeKind::Static)
        .ScriptPath("Host.FileTool")
        .StaticMethod("GetMD5Hash", [](const Bytes& b) { return FileTool::GetMD5Hash(b); }, {"bytedata"})
        .StaticMethod("GetFileMd5", &FileTool::GetFileMd5, {"fileName"})
        .StaticMethod("GetFileSize", &FileTool::GetFileSize, {"fileName"})
        .StaticMethod("MakeSureFolderExists", &FileTool::MakeSureFolderExists, {"folderPath"})
        .StaticMethod("ReadFile", &FileTool::ReadFile, {"path"})
        .StaticMethod("FileRead", &FileTool::FileRead, {"path"});
}

// These three are component classes, so each names Engine::Behaviour as its base and supplies a
// factory made for its own type. Instance is registered through a getter alone, which asks
// CoroutineUtil for the current instance whenever it runs instead of storing one at registration.
void RegisterTaskRunners(Registry& r) {
    r.Add<CoroutineUtil>("CoroutineUtil", TypeKind::Class)
        .ScriptPath("Host.CoroutineUtil")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<CoroutineUtil>())
        .StaticProperty("Instance", [] { return CoroutineUtil::Instance(); })
        .Method("Startup", &CoroutineUtil::Startup)
        .Method("DestroySelf", &CoroutineUtil::DestroySelf)
        .Method("StartCoroutine1", &CoroutineUtil::StartCoroutine1, {"methodName"});
    // No members of its own are registered for this type or for DontDestroy; what they declare
    // here is a script path, a base and a factory.
    r.Add<Coroutine_Runner>("Coroutine_Runner", TypeKind::Class)
        .ScriptPath("Host.Coroutine_Runner")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Coroutine_Runner>());
    r.Add<DontDestroy>("DontDestroy", TypeKind::Class)
        .ScriptPath("Host.DontDestroy")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<DontDestroy>());
}

}  // namespace

// Engine types go first because the task runners refer to Engine::Behaviour as their base. That
// call is made every time, even when the module check below ends the function.
void RegisterFoundationTypes() {
    Engine::RegisterEngineTypes();
    Registry& r = Registry::Instance();
    // A false answer means that none of the foundation types are added by this call. New groups of
    // types belong after this check, so that they are registered under the same condition as the
    // others.
    if (!r.BeginModule("foundation")) return;
    RegisterGameUtility(r);
    RegisterFileTool(r);
    RegisterTaskRunners(r);
}
