/*
 * Publishes the utility classes of the foundation folder to scripts under Host.* names by
 * describing them to the engine's reflection registry. RegisterFoundationTypes is the entry point:
 * it registers the engine types, opens the "foundation" module and passes the one shared Registry
 * to a helper per group of types. Functions whose C++ signature suits a script are bound by
 * address, while lambdas adapt overloads, optional arguments and in-out parameters. FileWriteTask
 * is the one type defined here; it carries the result of a background file write from FileTool to
 * a polling script.
 */
#include "foundation/FoundationTypes.h"

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ComponentFactory.h"
#include "engine/core/EngineTypes.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/reflect/Value.h"
#include "foundation/CoroutineConfig.h"
#include "foundation/CoroutineUtil.h"
#include "foundation/CustomDataStructTypes.h"
#include "foundation/FileTool.h"
#include "foundation/GameUtility.h"

namespace {

using Engine::Registry;
using Engine::TypeKind;
using Bytes = std::vector<std::uint8_t>;

// SaveFileTest's write as scripts see it: poll IsDone (or yield it in a script task); `error`
// holds the failure's message once done ("" on success).
class FileWriteTask {
public:
    // Moving the future into a shared_future matters because get() on a plain std::future works
    // once and leaves it invalid, while the error may be read many times and from const methods.
    explicit FileWriteTask(std::future<void> future) : future_(std::move(future)) {}
    // A zero-second wait just samples the state, so a script can poll this without blocking while
    // the write is still running.
    bool IsDone() const { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // An empty result is ambiguous on its own: it is returned while the write is pending as well
    // as after success. Check IsDone first, then read the error.
    std::string Error() const {
        if (!IsDone()) return {};
        try {
            // The IsDone check above means get() does not block here. It returns nothing on
            // success and rethrows the stored exception on failure, on each call. Exceptions not
            // derived from std::exception pass through to the caller.
            future_.get();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

private:
    // Holds the completion state and any stored exception; both query methods derive their answer
    // from it, so no separate flag or message has to be kept in step.
    std::shared_future<void> future_;
};

// GetSpecifyFilesInFolder is registered twice under one name; the two forms differ in the second
// argument, a list of extensions or a single pattern string. The string passed with each binding
// is the name scripts use, so renaming the C++ function alone leaves scripts unaffected.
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
                          // The script passes no object in: a fresh reference is created for each
                          // call and the function fills it through its reference parameter.
                          Engine::Ref<Engine::SceneObject> press;
                          const bool hit = GameUtility::GetPointerOverSceneObject(press);
                          // The order is fixed for callers: the hit flag comes first, the object
                          // second.
                          return Engine::Value(Engine::Value::List{Engine::Value(hit), Engine::Value(press)});
                      })
        .StaticMethod("FindChildRecursion", &GameUtility::FindChildRecursion, {"parent", "name"})
        .StaticMethod("FullPathToAssetPath", &GameUtility::FullPathToAssetPath, {"full_path"})
        .StaticMethod("GetFileExtension", &GameUtility::GetFileExtension, {"path"})
        .StaticMethod(
            "GetSpecifyFilesInFolder",
            [](const std::string& path, const std::vector<std::string>& extensions, std::optional<bool> exclude) {
                // Scripts may leave out the third argument; an absent value is treated as false.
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

// Default arguments are not part of a C++ function's type, so binding by address would lose them.
// The wrappers therefore take std::optional and repeat the defaults from FileTool.h ("" , ".lua"
// and ".zip"); a default changed there must be changed here too. The static_casts pick one
// overload where a bare address would be ambiguous.
void RegisterFileTool(Registry& r) {
    r.Add<FileTool>("FileTool", TypeKind::Static)
        .ScriptPath("Host.FileTool")
        .StaticMethod("GetMD5Hash", [](const Bytes& b) { return FileTool::GetMD5Hash(b); }, {"bytedata"})
        .StaticMethod("GetFileMd5", &FileTool::GetFileMd5, {"fileName"})
        .StaticMethod("GetFileSize", &FileTool::GetFileSize, {"fileName"})
        .StaticMethod("MakeSureFolderExists", &FileTool::MakeSureFolderExists, {"folderPath"})
        .StaticMethod("ReadFile", &FileTool::ReadFile, {"path"})
        .StaticMethod("FileRead", &FileTool::FileRead, {"path"})
        // A Lua string is bytes and text alike: the byte form (which also makes the folders)
        // serves both.
        .StaticMethod("SaveFile",
                      [](const Bytes& bytes, const std::string& path, const std::string& filePathName) {
                          // The folder and name are joined by plain concatenation, so path needs
                          // its final '/': "/d/" with "ui/a.txt" writes /d/ui/a.txt, but "/d"
                          // would give /dui/a.txt.
                          FileTool::SaveFile(bytes, path, filePathName);
                      },
                      {"bytes", "path", "filePathName"})
        .StaticMethod("SaveFile",
                      static_cast<void (*)(const std::string&, const std::vector<std::string>&)>(&FileTool::SaveFile),
                      {"path", "allLine"})
        .StaticMethod("SaveFileTest",
                      [](Bytes bytes, std::string path, std::string filePathName) {
                          // The arguments are taken by value and moved onward, so the background
                          // write does not depend on the script's buffers. A failed write is
                          // reported through the task's error property, not raised by this call.
                          return std::make_shared<FileWriteTask>(
                              FileTool::SaveFileTest(std::move(bytes), std::move(path), std::move(filePathName)));
                      },
                      {"bytes", "path", "filePathName"})
        .StaticMethod("GetFolderName", &FileTool::GetFolderName, {"fullPath"})
        .StaticMethod("CreateRelativePath", &FileTool::CreateRelativePath, {"startFolder", "fullPath"})
        .StaticMethod("RenameFolder", &FileTool::RenameFolder, {"oldFullPath", "newFullPath"})
        .StaticMethod("FileContentReplace", &FileTool::FileContentReplace, {"path", "srcStr", "desStr"})
        .StaticMethod("CreatePath", &FileTool::CreatePath, {"path", "resPath"})
        .StaticMethod("ClearFolder", &FileTool::ClearFolder, {"path"})
        .StaticMethod("DeleteAllFileByExtension",
                      [](const std::string& path, const std::string& extension, std::optional<std::string> exception) {
                          // Without an exception no name is spared. With "min", for instance, a
                          // file ending in ".min" is kept even if its extension matches.
                          FileTool::DeleteAllFileByExtension(path, extension, exception.value_or(""));
                      },
                      {"path", "extension", "exception"})
        // The list parameters (appended to) come back as the result.
        .StaticMethod("CollectionFile",
                      [](const std::string& folderName, const std::string& extension, std::vector<std::string> list,
                         std::optional<std::string> exception) {
                          // The appends go to this lambda's own vector, so scripts must use the
                          // return value. Entries passed in stay in front: {"a"} plus a found
                          // "/r/b.lua" returns {"a", "/r/b.lua"}.
                          FileTool::CollectionFile(folderName, extension, list, exception.value_or(""));
                          return list;
                      },
                      {"folderName", "extension", "fileNameList", "exception"})
        .StaticMethod("CollectionFolder",
                      [](const std::string& folderName, bool isFullName, std::vector<std::string> list) {
                          // With isFullName false the list holds bare folder names, so a folder
                          // found inside "Start" can't be told from one beside it except by its
                          // position after "Start".
                          FileTool::CollectionFolder(folderName, isFullName, list);
                          return list;
                      },
                      {"folderName", "isFullName", "list"})
        .StaticMethod("CollectionBuildLuadFolder",
                      [](const std::string& folderName, bool isFullName, std::vector<std::string> list) {
                          // Differs from the binding above in how deep it looks: everything below
                          // "Start" is listed except ".vscode" folders, not just the specially
                          // named ones.
                          FileTool::CollectionBuildLuadFolder(folderName, isFullName, list);
                          return list;
                      },
                      {"folderName", "isFullName", "list"})
        .StaticMethod("CopyDirectoryAll", &FileTool::CopyDirectoryAll, {"srcdir", "desPath"})
        .StaticMethod("CopyLua",
                      [](const std::string& srcdir, const std::string& desPath, const std::string& suffix,
                         std::optional<std::string> extension) {
                          // The suffix replaces the final ".lua" instead of being added to it:
                          // "main.lua" with suffix ".txt" becomes "main.txt".
                          FileTool::CopyLua(srcdir, desPath, suffix, extension.value_or(".lua"));
                      },
                      {"srcdir", "desPath", "suffix", "extension"})
        .StaticMethod("CopyDirectory",
                      [](const std::string& srcdir, const std::string& desPath, std::optional<std::string> exception) {
                          // The default replaces an absent argument only; an empty string passed
                          // explicitly is handed on as it is. The std::string argument selects the
                          // single-extension overload, while the binding below takes a list.
                          FileTool::CopyDirectory(srcdir, desPath, exception.value_or(".zip"));
                      },
                      {"srcdir", "desPath", "exception"})
        .StaticMethod("CopyDirectory",
                      static_cast<void (*)(const std::string&, const std::string&, const std::vector<std::string>&)>(
                          &FileTool::CopyDirectory),
                      {"srcdir", "desPath", "exceptions"});
    // Gives scripts access to the object SaveFileTest returns. No factory is set, and completion
    // is offered both as the method IsDone and as the property isDone, backed by the same
    // function.
    r.Add<FileWriteTask>("FileWriteTask", TypeKind::HostClass)
        .ScriptPath("Host.FileWriteTask")
        .Method("IsDone", &FileWriteTask::IsDone)
        .Property("isDone", &FileWriteTask::IsDone)
        .Property("error", &FileWriteTask::Error);
}

// The three component classes name Engine::Behaviour as their base and each supply a factory for
// creating instances; CoroutineConfig is a static type with neither.
void RegisterTaskRunners(Registry& r) {
    // Instance is given as a lambda, so CoroutineUtil::Instance() is not called at this point,
    // only handed over for the property to use.
    r.Add<CoroutineUtil>("CoroutineUtil", TypeKind::Class)
        .ScriptPath("Host.CoroutineUtil")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<CoroutineUtil>())
        .StaticProperty("Instance", [] { return CoroutineUtil::Instance(); })
        .Method("Startup", &CoroutineUtil::Startup)
        .Method("DestroySelf", &CoroutineUtil::DestroySelf)
        .Method("StartCoroutine1", &CoroutineUtil::StartCoroutine1, {"methodName"});
    r.Add<Coroutine_Runner>("Coroutine_Runner", TypeKind::Class)
        .ScriptPath("Host.Coroutine_Runner")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<Coroutine_Runner>());
    r.Add<DontDestroy>("DontDestroy", TypeKind::Class)
        .ScriptPath("Host.DontDestroy")
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<DontDestroy>());
    // LuaCallCSharp is likewise wrapped in a lambda instead of being evaluated here.
    r.Add<CoroutineConfig>("CoroutineConfig", TypeKind::Static)
        .ScriptPath("Host.CoroutineConfig")
        .StaticProperty("LuaCallCSharp", [] { return CoroutineConfig::LuaCallCSharp(); });
}

}  // namespace

void RegisterFoundationTypes() {
    // Runs before the module check, hence on every call, and puts the engine types in place before
    // types that build on them, such as those based on Engine::Behaviour.
    Engine::RegisterEngineTypes();
    Registry& r = Registry::Instance();
    // When BeginModule returns false this call adds nothing at all; the four registrations below
    // run together or not at all.
    if (!r.BeginModule("foundation")) return;
    RegisterGameUtility(r);
    RegisterFileTool(r);
    RegisterTaskRunners(r);
    // Adds the Host.CustomDataStruct.* types to the same registry, inside the module opened above.
    RegisterCustomDataStructTypes(r);
}
