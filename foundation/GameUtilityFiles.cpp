// GameUtility: path text, listing, directories and the Safe family of file operations.
#include "foundation/GameUtility.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "foundation/FileIo.h"

#include "foundation/Wildcard.h"

namespace fs = std::filesystem;
namespace FileIo = Orvane::FileIo;

namespace {

std::string Replace(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// Wildcard match of a whole file name: '*' any run of characters, '?' exactly one.
bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    // The shortcut is needed for "*.*": as an ordinary pattern it would demand a dot and drop
    // names such as "README".
    if (pattern == "*" || pattern == "*.*") return true;
    return Orvane::WildcardMatch(pattern, name);
}

// Every entry below `root` (not following directory links) for which `keep` holds, sorted.
std::vector<std::string> Walk(const std::string& root, const std::function<bool(const fs::directory_entry&)>& keep) {
    std::vector<std::string> out;
    // The throwing constructor is what raises for a missing or unreadable root. By default the
    // iterator does not descend into links to directories, so a link cycle cannot trap the walk.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (keep(entry)) out.push_back(entry.path().string());
    }
    // Directory iteration order is unspecified, so sorting makes results repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// Uses status(), which follows links: a link to a directory is not a file here, and
// GetAllDirsInFolder lists it instead. When the status cannot be read, the type is not
// "directory", so the entry counts as a file rather than raising.
bool IsFileEntry(const fs::directory_entry& entry) {
    std::error_code ec;
    const fs::file_status st = entry.status(ec);  // a dangling link still counts as a file
    return !fs::is_directory(st);
}

// Rethrows the stored exception to recover its type. Anything not derived from std::exception has
// no message to read and gets fixed text.
std::string ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Runs `op`; on any error logs "<name> failed! path = <path><separator><cause>" and
// returns `failure`.
template <class Result, class Op>
Result Guard(const char* name, const std::string& path, const char* separator, Result failure, Op&& op) {
    std::exception_ptr error;
    try {
        // Whatever op returns passes through unlogged, even false or none; only an exception
        // produces the log line and the failure value.
        return op();
    } catch (...) {
        error = std::current_exception();
    }
    Engine::Log::Error(std::string(name) + " failed! path = " + path + separator + ErrorText(error));
    return failure;
}

// Separators for Guard's message. With the colon form a failed delete of "a/b" logs "SafeDeleteDir
// failed! path = a/b with err: " followed by the cause.
constexpr const char* kWithErrEquals = " with err = ";
constexpr const char* kWithErrColon = " with err: ";

// Shared frame of the three writers; write is the step that differs. The order matters: the folder
// must exist before the file is written, and an existing read-only target must be made writable
// first. A new file has no permissions to change yet, hence the IsFile test.
template <class Write>
bool SafeWrite(const char* name, const std::string& outFile, Write&& write) {
    return Guard(name, outFile, kWithErrEquals, false, [&] {
        if (outFile.empty()) return false;
        FileIo::EnsureParentDirectory(outFile);
        if (FileIo::IsFile(outFile)) FileIo::MakeWritable(outFile);
        write();
        return true;
    });
}

// Shared frame of the three readers. None covers an empty path, an absent file and a failed read;
// only the last is logged. Reading has a side effect, since MakeWritable changes the file's
// permissions before read runs.
template <class Result, class Read>
std::optional<Result> SafeRead(const char* name, const std::string& inFile, Read&& read) {
    return Guard(name, inFile, kWithErrEquals, std::optional<Result>(), [&]() -> std::optional<Result> {
        if (inFile.empty() || !FileIo::IsFile(inFile)) return std::nullopt;
        FileIo::MakeWritable(inFile);
        return read();
    });
}

}  // namespace

std::string GameUtility::FormatToEnginePath(const std::string& path) { return Replace(path, '\\', '/'); }

std::string GameUtility::FormatToSysFilePath(const std::string& path) { return Replace(path, '/', '\\'); }

std::string GameUtility::GetFileExtension(const std::string& path) {
    std::string ext = FileIo::ExtensionOf(path);
    // Only A to Z are changed, so the result does not depend on the locale and the bytes of UTF-8
    // characters stay intact.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return ext;
}

std::string GameUtility::GetTimeStamp() {
    // Floor drops the fraction: 12.9 seconds after the epoch gives "12".
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return std::to_string(now.time_since_epoch().count());
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                                             const std::vector<std::string>& extensions,
                                                                             bool exclude) {
    if (path.empty()) return std::nullopt;
    return Walk(path, [&](const fs::directory_entry& entry) {
        if (!IsFileEntry(entry)) return false;
        // An empty list keeps every file, even when exclude is true.
        if (extensions.empty()) return true;
        // The file's extension is lower-cased but the list entries are compared as given, so an
        // entry ".PNG" never matches.
        const std::string ext = GetFileExtension(entry.path().string());
        const bool listed = std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
        // With {".png"} and exclude set, "a.PNG" is listed, true != true is false, and it is
        // dropped; "b.txt" gives false != true and is kept. Without exclude both outcomes flip.
        return listed != exclude;
    });
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                                             const std::string& pattern) {
    if (path.empty()) return std::nullopt;
    return Walk(path, [&](const fs::directory_entry& entry) {
        // The pattern sees only the last path component, so it cannot select by folder.
        return IsFileEntry(entry) && MatchesWildcard(entry.path().filename().string(), pattern);
    });
}

std::optional<std::vector<std::string>> GameUtility::GetAllFilesInFolder(const std::string& path) {
    return GetSpecifyFilesInFolder(path, std::string("*.*"));
}

std::vector<std::string> GameUtility::GetAllDirsInFolder(const std::string& path) {
    return Walk(path, [](const fs::directory_entry& entry) {
        std::error_code ec;
        // An entry whose type cannot be read is left out instead of raising. A link to a directory
        // is listed, but nothing beneath it is.
        return entry.is_directory(ec);
    });
}

void GameUtility::CheckFileAndCreateDirWhenNeeded(const std::string& filePath) {
    if (!filePath.empty()) FileIo::EnsureParentDirectory(filePath);
}

void GameUtility::CheckDirAndCreateWhenNeeded(const std::string& folderPath) {
    if (!folderPath.empty()) FileIo::EnsureDirectory(folderPath);
}

void GameUtility::DeleteDirectory(const std::string& dirPath) { FileIo::DeleteTree(dirPath); }

bool GameUtility::SafeWriteAllBytes(const std::string& outFile, std::span<const std::uint8_t> outBytes) {
    return SafeWrite("SafeWriteAllBytes", outFile, [&] { FileIo::WriteAll(outFile, outBytes); });
}

bool GameUtility::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines) {
    // The joined text is a temporary that lives until the end of this full expression, so the view
    // stays valid throughout WriteAll. Storing the view in a variable first would leave it
    // dangling.
    return SafeWrite("SafeWriteAllLines", outFile,
                     [&] { FileIo::WriteAll(outFile, std::string_view(FileIo::JoinLines(outLines))); });
}

bool GameUtility::SafeWriteAllText(const std::string& outFile, const std::string& text) {
    return SafeWrite("SafeWriteAllText", outFile, [&] { FileIo::WriteAll(outFile, std::string_view(text)); });
}

std::optional<std::vector<std::uint8_t>> GameUtility::SafeReadAllBytes(const std::string& inFile) {
    return SafeRead<std::vector<std::uint8_t>>("SafeReadAllBytes", inFile,
                                               [&] { return FileIo::ReadAllBytes(inFile); });
}

std::optional<std::vector<std::string>> GameUtility::SafeReadAllLines(const std::string& inFile) {
    return SafeRead<std::vector<std::string>>("SafeReadAllLines", inFile,
                                              [&] { return FileIo::SplitLines(FileIo::ReadAllText(inFile)); });
}

std::optional<std::string> GameUtility::SafeReadAllText(const std::string& inFile) {
    return SafeRead<std::string>("SafeReadAllText", inFile, [&] { return FileIo::ReadAllText(inFile); });
}

bool GameUtility::SafeClearDir(const std::string& folderPath) {
    return Guard("SafeClearDir", folderPath, kWithErrEquals, false, [&] {
        if (folderPath.empty()) return true;
        // An exception from the deletion skips the creation below and makes Guard return false;
        // the directory may then be partly emptied.
        if (FileIo::IsDirectory(folderPath)) DeleteDirectory(folderPath);
        FileIo::EnsureDirectory(folderPath);
        return true;
    });
}

bool GameUtility::SafeDeleteDir(const std::string& folderPath) {
    return Guard("SafeDeleteDir", folderPath, kWithErrColon, false, [&] {
        // An absent directory already is the wanted state, so repeating the call succeeds.
        if (folderPath.empty() || !FileIo::IsDirectory(folderPath)) return true;
        DeleteDirectory(folderPath);
        return true;
    });
}

bool GameUtility::SafeDeleteFile(const std::string& filePath) {
    return Guard("SafeDeleteFile", filePath, kWithErrColon, false, [&] {
        if (filePath.empty() || !FileIo::IsFile(filePath)) return true;
        // Must come before the removal, because Windows refuses to delete a read-only file.
        FileIo::MakeWritable(filePath);
        fs::remove(filePath);
        return true;
    });
}

bool GameUtility::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName) {
    return Guard("SafeRenameFile", sourceFileName, kWithErrColon, false, [&] {
        if (sourceFileName.empty()) return false;
        // True therefore does not prove that a file was moved; a caller that needs the target must
        // check for it.
        if (!FileIo::IsFile(sourceFileName)) return true;
        FileIo::MakeWritable(sourceFileName);
        FileIo::MoveFile(sourceFileName, destFileName);
        return true;
    });
}

// Has its own try block instead of using Guard because its log line names two paths.
bool GameUtility::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
    std::exception_ptr error;
    try {
        if (fromFile.empty() || !FileIo::IsFile(fromFile)) return false;
        // Deleting the target first would delete the source when both name the same file.
        if (fs::exists(toFile) && fs::equivalent(fromFile, toFile)) return true;
        FileIo::EnsureParentDirectory(toFile);
        // The result is ignored on purpose of the flow: a failed delete logs its own line, and
        // copy_file still tries to overwrite. If that fails too, a second line follows and the
        // method returns false.
        SafeDeleteFile(toFile);
        fs::copy_file(fromFile, toFile, fs::copy_options::overwrite_existing);
        return true;
    } catch (...) {
        error = std::current_exception();
    }
    Engine::Log::Error("SafeCopyFile failed! formFile = " + fromFile + ", toFile = " + toFile +
                       ", with err = " + ErrorText(error));
    return false;
}
