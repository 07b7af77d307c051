#pragma once
// MD5 digests for verifying downloaded files, the file writers and readers of the update
// and download code, and the folder copy and collection helpers of the content packaging
// tools.
//
// All members are static and raise on failure (std::runtime_error or a type derived from
// it, such as std::system_error and std::filesystem::filesystem_error). Paths are used as
// given; where a folder and a file name are joined by concatenation the folder must end
// with '/'. Text is UTF-8 without byte order mark; line reads split on '\n', drop a
// trailing '\r' and a leading byte order mark.
//
// Listings within one folder are visited in name order, files before sub-folders.
#include <cstdint>
#include <future>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

class FileTool {
public:
    FileTool() = delete;

    // ---- Digests ------------------------------------------------------------------------

    /// MD5 (RFC 1321) of the bytes as 32 lower-case hexadecimal digits. Raises
    /// "GetMD5Hash() fail,error:" + cause.
    static std::string GetMD5Hash(std::span<const std::uint8_t> bytedata);
    /// "" when no file is at `fileName`; otherwise the MD5 of its whole content as 32
    /// lower-case hexadecimal digits, read in large blocks. Raises
    /// "GetMD5HashFromFile() fail,error:" + cause.
    static std::string GetFileMd5(const std::string& fileName);

    // ---- Files ----------------------------------------------------------------------------

    /// The file's length in bytes; raises when it does not exist.
    static std::uint64_t GetFileSize(const std::string& fileName);
    /// Creates the directory with its parents when missing.
    static void MakeSureFolderExists(const std::string& folderPath);

    /// Creates `path`, and when `filePathName` contains '/' also `path` + everything of
    /// `filePathName` up to its last '/', then writes the bytes to `path` + `filePathName`.
    static void SaveFile(std::span<const std::uint8_t> bytes, const std::string& path, const std::string& filePathName);
    /// Writes `txt` to `path` + `fileName`, creating or replacing it; creates no directory.
    static void SaveFile(const std::string& txt, const std::string& path, const std::string& fileName);
    /// Writes the lines to `path`, each followed by '\n'.
    static void SaveFile(const std::string& path, const std::vector<std::string>& allLine);
    /// All lines of the file.
    static std::vector<std::string> ReadFile(const std::string& path);
    /// The whole file as text.
    static std::string FileRead(const std::string& path);
    /// The byte SaveFile on a background thread; the future is ready when the file is
    /// written and rethrows its error from get(). The arguments are copied, so the
    /// caller's buffers may go away meanwhile.
    static std::future<void> SaveFileTest(std::vector<std::uint8_t> bytes, std::string path, std::string filePathName);

    // ---- Path text ------------------------------------------------------------------------

    /// The second-to-last '/'-separated component ("a/b/c.txt" -> "b", "a/b/" -> "b");
    /// raises when there are fewer than two components.
    static std::string GetFolderName(const std::string& fullPath);
    /// The part of `fullPath`'s directory after the first occurrence of `startFolder` and the
    /// one separator following it ("Assets", "/p/Assets/ui/x.png" -> "ui"); "" when nothing
    /// remains or `startFolder` does not occur.
    static std::string CreateRelativePath(const std::string& startFolder, const std::string& fullPath);

    // ---- Folders ----------------------------------------------------------------------------

    /// Moves the directory.
    static void RenameFolder(const std::string& oldFullPath, const std::string& newFullPath);
    /// Replaces every occurrence of `srcStr` by `desStr` in each line and writes all lines
    /// back (each followed by '\n'). Nothing for an empty `srcStr`.
    static void FileContentReplace(const std::string& path, const std::string& srcStr, const std::string& desStr);
    /// When `resPath` contains '/': for each of its '/'-separated components except the last,
    /// appends "/" + component to `path` and creates that directory when missing.
    static void CreatePath(const std::string& path, const std::string& resPath);
    /// Deletes everything inside `path`, recursing into sub-folders (files get normal
    /// attributes first; symbolic links are deleted, not followed); `path` itself stays.
    static void ClearFolder(const std::string& path);

    /// Deletes every file that CollectionFile collects.
    static void DeleteAllFileByExtension(const std::string& path, const std::string& extension,
                                         const std::string& exception = "");
    /// Appends, recursively, the absolute names (with '\' turned into '/') of the files under
    /// `folderName` whose extension equals `extension` (given with its dot; a missing dot is
    /// supplied; all files when empty), skipping names that end with "." + `exception` when
    /// that is given.
    static void CollectionFile(const std::string& folderName, const std::string& extension,
                               std::vector<std::string>& fileNameList, const std::string& exception = "");
    /// Appends the direct sub-folders of `folderName` named "Start" or "Lobby" or starting
    /// with "Game_" (absolute path when `isFullName`, else the name); "Start" is followed by
    /// what the same search finds inside it.
    static void CollectionFolder(const std::string& folderName, bool isFullName, std::vector<std::string>& list);
    /// Like CollectionFolder, never taking ".vscode"; "Start" is followed by every folder at
    /// any depth inside it except ".vscode" folders (CollectionBuildSubLuadFolder).
    static void CollectionBuildLuadFolder(const std::string& folderName, bool isFullName,
                                          std::vector<std::string>& list);
    /// Appends every folder below `folderName`, pre-order, skipping ".vscode" folders and
    /// what they hold.
    static void CollectionBuildSubLuadFolder(const std::string& folderName, bool isFullName,
                                             std::vector<std::string>& list);

    /// Creates `desPath` when missing, copies (overwriting) each file of `srcdir` whose name
    /// does not end with ".meta" to `desPath` + "/" + name, then each sub-folder the same way
    /// into `desPath` + "/" + its name.
    static void CopyDirectoryAll(const std::string& srcdir, const std::string& desPath);
    /// Copies, overwriting, each file directly in `srcdir` whose name ends with ".lua" to
    /// `desPath` + "/" + the name with that final ".lua" replaced by `suffix`. `extension` is
    /// accepted for callers that pass it; ".lua" is always used.
    static void CopyLua(const std::string& srcdir, const std::string& desPath, const std::string& suffix,
                        const std::string& extension = ".lua");
    /// CopyDirectoryAll that also skips files whose extension (".zip") equals `exception`.
    static void CopyDirectory(const std::string& srcdir, const std::string& desPath,
                              const std::string& exception = ".zip");
    /// CopyDirectoryAll that also skips files whose extension is in `exceptions`.
    static void CopyDirectory(const std::string& srcdir, const std::string& desPath,
                              const std::vector<std::string>& exceptions);
    static void CopyDirectory(const std::string& srcdir, const std::string& desPath,
                              std::initializer_list<std::string> exceptions) {
        CopyDirectory(srcdir, desPath, std::vector<std::string>(exceptions));
    }
};
