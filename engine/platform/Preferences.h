#pragma once
// The local preferences store: typed values under string keys, kept in one JSON file in
// the data folder and carried across runs.
//
// A key holds one value of one type (int, float or string). Setting a value of another
// type replaces the old one; reading a key as the wrong type gives the default, as
// does reading a missing key.
//
// Persistence. The file is read when the store is created. Every save replaces it
// atomically (see AtomicFile.h), so a crash leaves either the old or the new content;
// a stale "<file>.tmp" from an interrupted save is ignored and overwritten by the next
// save. With auto-save on (the default) every change is saved at once; with it off the
// owner calls Save(), e.g. when the app pauses or quits. Nothing is saved on destruction.
//
// A damaged file (unreadable, not JSON, or entries of the wrong shape) is reported with
// one warning; whatever could be read is kept and the rest starts empty. The damaged
// file itself stays in place until the next save, which first copies it to
// "<file>.bad", so nothing is lost without a trace.
//
// File format: {"key": {"t": "int" | "float" | "string", "v": value}, ...}; ints are
// 32-bit, floats are written exactly (NaN and infinities as NaN / Infinity / -Infinity).
//
// Not thread-safe: used from the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class Preferences {
public:
    /// Binds the store to `file` and loads it (a missing file is an empty store). An
    /// empty path makes a store that lives in memory only.
    explicit Preferences(std::filesystem::path file);

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes every value to the file. False (with an error logged) when the file could
    /// not be replaced; the values stay in memory and the old file stays as it was.
    bool Save();
    /// Replaces the values in memory with the file's. False when the file was damaged
    /// (a missing file is fine: empty store, true).
    bool Load();

    /// Whether each Set/Delete that changes something saves at once (default true).
    void SetAutoSave(bool enabled) { autoSave_ = enabled; }
    bool AutoSave() const { return autoSave_; }

    const std::filesystem::path& File() const { return file_; }

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    void Put(std::string_view key, Value value);
    void Changed();
    std::string Serialize() const;
    /// Copies the damaged file to "<file>.bad" (atomically) before it is replaced.
    bool KeepDamagedCopy(std::string& error) const;
    bool SaveFailed(const std::string& error);
    /// Logs the warning for a damaged file and marks it to be kept; returns false.
    bool Damaged(const std::string& problem);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool autoSave_ = true;
    bool fileDamaged_ = false;    // the file on disk must be kept as .bad before it is replaced
    bool lastSaveFailed_ = false;  // logs one error per run of failing saves
};

}  // namespace Engine
