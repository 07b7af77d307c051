#pragma once
// Stateless helpers for the host and the scripts: path text conversion, file listing,
// directory creation, platform and UI pointer queries, and the Safe family of file
// operations, which never raise.
//
// Paths are plain strings used as given; a folder path that is joined with a file name by
// concatenation must end with a separator. "Normal attributes" means the owner read and
// write permission bits are set, so a read-only file becomes writable.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class SceneObject;
class Transform;
template <class T>
class Ref;
}  // namespace Engine

class GameUtility {
public:
    GameUtility() = delete;

    static constexpr std::string_view AssetsFolderName = "Assets";

    // ---- Path text --------------------------------------------------------------------

    /// `path` with every '\' replaced by '/'.
    static std::string FormatToEnginePath(const std::string& path);
    /// `path` with every '/' replaced by '\'.
    static std::string FormatToSysFilePath(const std::string& path);
    /// The extension of the last path component including its dot, ASCII lower-cased
    /// ("a/B.PNG" -> ".png"); empty when the name has no '.' or ends with one.
    static std::string GetFileExtension(const std::string& path);

    /// Current UTC time as whole seconds since 1970-01-01T00:00:00Z, in decimal.
    static std::string GetTimeStamp();

    // ---- Listing ----------------------------------------------------------------------
    // Listings walk `path` recursively without following symbolic links to directories.
    // Each entry is `path` joined with its location below it (so an absolute `path` gives
    // full paths), sorted by that text. A `path` that is not a readable directory raises
    // std::filesystem::filesystem_error.

    /// None for an empty `path`. Otherwise every file below `path`; with a non-empty
    /// `extensions`, only files whose GetFileExtension is in it (with `exclude`, only those
    /// whose extension is not). Give extensions lower-case with the dot: {".png", ".jpg"}.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, const std::vector<std::string>& extensions = {}, bool exclude = false);
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, std::initializer_list<std::string> extensions, bool exclude = false) {
        return GetSpecifyFilesInFolder(path, std::vector<std::string>(extensions), exclude);
    }
    /// None for an empty `path`. Otherwise every file below `path` whose name matches the
    /// wildcard `pattern` ('*' any run of characters, '?' one character, case-sensitive);
    /// "*" and "*.*" match every file, with or without an extension.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                           const std::string& pattern);
    /// GetSpecifyFilesInFolder(path, "*.*").
    static std::optional<std::vector<std::string>> GetAllFilesInFolder(const std::string& path);
    /// Every directory below `path`.
    static std::vector<std::string> GetAllDirsInFolder(const std::string& path);

    // ---- Directories (errors raise) ---------------------------------------------------

    /// Creates the folder that will hold `filePath`, with its missing parents. Nothing for
    /// an empty path or a bare file name.
    static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
    /// Creates `folderPath` with its missing parents. Nothing for an empty path.
    static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);
    /// Gives every file directly in `dirPath` normal attributes and deletes it, deletes each
    /// sub-directory the same way, then removes `dirPath`. Symbolic links are deleted, never
    /// followed. Raises on any failure, including a missing `dirPath`.
    static void DeleteDirectory(const std::string& dirPath);

    // ---- Safe family ------------------------------------------------------------------
    // Each catches every error, writes one Engine::Log::Error line naming the operation,
    // the path and the cause, and returns the failure value. "A file exists" means
    // something other than a directory is at the path.

    /// Empty path: false. Creates the folder, gives an existing file normal attributes and
    /// writes (creating or replacing) the bytes.
    static bool SafeWriteAllBytes(const std::string& outFile, std::span<const std::uint8_t> outBytes);
    /// As SafeWriteAllBytes; UTF-8 without byte order mark, each line followed by '\n'.
    static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
    /// As SafeWriteAllBytes; the text's bytes as given (UTF-8 without byte order mark).
    static bool SafeWriteAllText(const std::string& outFile, const std::string& text);

    /// None for an empty path or no file (without a log line). Otherwise gives the file
    /// normal attributes and reads it whole.
    static std::optional<std::vector<std::uint8_t>> SafeReadAllBytes(const std::string& inFile);
    /// As SafeReadAllBytes; lines split on '\n' with a trailing '\r' dropped, a leading
    /// UTF-8 byte order mark removed.
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
    /// As SafeReadAllBytes; the text with a leading UTF-8 byte order mark removed.
    static std::optional<std::string> SafeReadAllText(const std::string& inFile);

    /// Empty path: true. Deletes the directory when it exists (DeleteDirectory), then
    /// creates it empty.
    static bool SafeClearDir(const std::string& folderPath);
    /// Empty path or no directory: true. Otherwise DeleteDirectory.
    static bool SafeDeleteDir(const std::string& folderPath);
    /// Empty path or no file: true (a directory at the path is left alone). Otherwise gives
    /// the file normal attributes and deletes it.
    static bool SafeDeleteFile(const std::string& filePath);
    /// Empty source: false. Missing source: nothing, true. Otherwise moves the source to
    /// `destFileName`, replacing an existing target file in one step.
    static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
    /// Empty or missing source: false. Source and target naming the same file: nothing,
    /// true. Otherwise creates the target's folder, deletes an existing target file
    /// (SafeDeleteFile) and copies the source there.
    static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);

    // ---- Platform, scene and pointer queries ------------------------------------------
    // Implemented with the engine's platform and scene layer.

    /// "Android", "IOS", or "Windows" on every other platform.
    static std::string GetPlatform();
    static bool IsMobile();
    /// 0 not reachable, 1 through the mobile data network, 2 through a local area network.
    static int GetInternet();
    /// Disables the screen sleep time-out.
    static void NeverSleep();
    /// Whether the first touch is over a UI element.
    static bool IsPointerOverSceneObject();
    /// Sets `pressObject` to none; when the first touch is over UI and a UI ray at it hits
    /// something, sets `pressObject` to the topmost hit and returns true.
    static bool GetPointerOverSceneObject(Engine::Ref<Engine::SceneObject>& pressObject);
    /// Depth-first, pre-order search of `parent`'s descendants for the exact `name`;
    /// `parent` itself is not tested. Null when absent.
    static Engine::Transform* FindChildRecursion(Engine::Transform* parent, const std::string& name);
    /// "Assets" + the rest when the '/' form of `full_path` starts with the engine's
    /// project data path; none otherwise.
    static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
};
