/*
 * Keeps typed key/value settings in a sorted map and mirrors them to a JSON file. The constructor
 * runs Load, which reads the whole file, parses it and passes each member through ReadEntry. The
 * setters go through Put, which drops writes that change nothing; real changes and deletions end
 * in Changed, which may call Save. Save serializes the whole map each time, so a later save also
 * carries values that an earlier one failed to write. Load and Save share fileDamaged_: Load sets
 * it through Damaged, and Save must copy the old bytes aside before it may clear it and overwrite.
 */
#include "engine/platform/Preferences.h"

#include "engine/assets/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Engine {
namespace {

namespace fs = std::filesystem;
using StoredValue = std::variant<std::int32_t, float, std::string>;

// NaN and the infinities are written as NaN, Infinity and -Infinity (not JSON, but ours).
constexpr unsigned kParseFlags = rapidjson::kParseNanAndInfFlag;
using Writer = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                                 rapidjson::kWriteNanAndInfFlag>;

// These tags are part of the file format, used by both ReadEntry and Serialize. Renaming one makes
// existing entries of that type read as unknown and get skipped.
constexpr std::string_view kTypeInt = "int";
constexpr std::string_view kTypeFloat = "float";
constexpr std::string_view kTypeString = "string";

// Appends to the file name without a separator, so "prefs.json" becomes "prefs.json.bad" in the
// same folder.
fs::path BadPath(const fs::path& file) {
    fs::path bad = file;
    bad += ".bad";
    return bad;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Takes the stored length instead of searching for a terminator, so text with embedded NUL
// characters stays whole. The view is valid only while the JSON value lives.
std::string_view View(const rapidjson::Value& v) { return {v.GetString(), v.GetStringLength()}; }

// Missing is kept apart from Failed because an absent file is a normal empty store, while a failed
// read marks the file as damaged.
enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const fs::path& file, std::string& out, std::string& problem) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // Tested before `ec`, since a file that does not exist may set the error code as well and
    // would then count as a failure.
    if (status.type() == fs::file_type::not_found) return ReadResult::Missing;
    if (ec || !fs::is_regular_file(status)) {
        problem = ec ? ec.message() : "not a regular file";
        return ReadResult::Failed;
    }
    // Binary mode avoids newline translation, so the .bad copy matches the file byte for byte and
    // parse error offsets refer to real positions.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return ReadResult::Failed;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        problem = "cannot be read";
        return ReadResult::Failed;
    }
    return ReadResult::Ok;
}

// One entry {"t": type, "v": value}; nothing (with `problem` set) when it has the wrong shape.
std::optional<StoredValue> ReadEntry(const rapidjson::Value& entry, std::string& problem) {
    if (!entry.IsObject()) {
        problem = "not an object";
        return std::nullopt;
    }
    const auto type = entry.FindMember("t");
    const auto value = entry.FindMember("v");
    if (type == entry.MemberEnd() || !type->value.IsString() || value == entry.MemberEnd()) {
        problem = "no \"t\" text or no \"v\"";
        return std::nullopt;
    }
    const rapidjson::Value& v = value->value;
    const std::string_view t = View(type->value);
    if (t == kTypeInt) {
        if (v.IsInt()) return StoredValue(std::int32_t{v.GetInt()});
        problem = "int value is not a 32-bit integer";
    } else if (t == kTypeFloat) {
        // Integers are accepted too, so a hand-written 2 loads as 2.0f.
        if (v.IsNumber()) {
            const double d = v.GetDouble();
            // NaN and infinities pass through the first test. A finite number must lie within
            // float range before the cast, so 1e39 is rejected instead of being converted out of
            // range.
            if (!std::isfinite(d) || std::fabs(d) <= FLT_MAX) return StoredValue(static_cast<float>(d));
        }
        problem = "float value is not a float number";
    } else if (t == kTypeString) {
        if (v.IsString()) return StoredValue(std::string(View(v)));
        problem = "string value is not a text";
    } else {
        problem = "unknown type \"" + std::string(t) + "\"";
    }
    return std::nullopt;
}

// Same type and same value; floats compare by bits so that -0 and NaN payloads persist.
bool SameValue(const StoredValue& a, const StoredValue& b) {
    if (a.index() != b.index()) return false;
    // With ==, changing 0.0f to -0.0f would look like no change and be lost, while setting NaN
    // again would count as a change every time.
    if (const float* f = std::get_if<float>(&a)) return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

}  // namespace

// Load's result is not needed here: damage is already logged and remembered in fileDamaged_.
Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) { Load(); }

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if gives null for another stored type, so nothing is converted: a stored float 3.0 read
    // as an int yields the default.
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    }
    return std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) { Put(key, std::int32_t{value}); }
void Preferences::SetFloat(std::string_view key, float value) { Put(key, value); }
void Preferences::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Changed();
}

void Preferences::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    Changed();
}

// Common path of all setters. A new key is always a change; an existing one only if its type or
// value differs, which spares a file write under auto-save.
void Preferences::Put(std::string_view key, Value value) {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    }
    Changed();
}

void Preferences::Changed() {
    // The result is dropped, so setters do not report a failed save; SaveFailed logs it and the
    // value stays in memory.
    if (autoSave_) Save();
}

// The map iterates in key order, so equal contents give identical text. Lengths are passed
// explicitly to keep embedded NULs in keys and strings.
std::string Preferences::Serialize() const {
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : values_) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        writer.StartObject();
        writer.Key("t");
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            writer.String(kTypeInt.data(), static_cast<rapidjson::SizeType>(kTypeInt.size()));
            writer.Key("v");
            writer.Int(*i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            writer.String(kTypeFloat.data(), static_cast<rapidjson::SizeType>(kTypeFloat.size()));
            writer.Key("v");
            writer.Double(static_cast<double>(*f));  // exact: every float is a double
        } else {
            const auto& s = std::get<std::string>(value);
            writer.String(kTypeString.data(), static_cast<rapidjson::SizeType>(kTypeString.size()));
            writer.Key("v");
            writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        }
        writer.EndObject();
    }
    writer.EndObject();
    std::string text(buffer.GetString(), buffer.GetSize());
    text += '\n';
    return text;
}

bool Preferences::Save() {
    if (file_.empty()) return true;  // a store without a file lives in memory only
    std::string error;
    if (fileDamaged_) {
        // A failed copy stops the save, leaving the damaged file untouched and the flag set, so
        // the next Save tries the copy again.
        if (!KeepDamagedCopy(error)) return SaveFailed(error);
        fileDamaged_ = false;
    }
    if (!WriteFileAtomically(file_, Serialize(), &error)) return SaveFailed(error);
    lastSaveFailed_ = false;
    return true;
}

// Reads the file again instead of reusing what Load saw, so the copy holds the bytes that are
// about to be replaced.
bool Preferences::KeepDamagedCopy(std::string& error) const {
    std::string bytes, problem;
    switch (ReadWholeFile(file_, bytes, problem)) {
        case ReadResult::Missing: return true;  // removed meanwhile: nothing left to keep
        case ReadResult::Failed:
            error = "cannot keep the damaged file " + Quoted(file_) + " (" + problem + ")";
            return false;
        case ReadResult::Ok: break;
    }
    return WriteFileAtomically(BadPath(file_), bytes, &error);
}

// Only the first failure in a row is logged, which keeps auto-save from repeating the error on
// every change; a successful Save rearms it.
bool Preferences::SaveFailed(const std::string& error) {
    if (!lastSaveFailed_) Log::Error("Preferences not saved to " + Quoted(file_) + ": " + error);
    lastSaveFailed_ = true;
    return false;
}

// Call it after the readable entries are in values_, because the message reports their count.
bool Preferences::Damaged(const std::string& problem) {
    fileDamaged_ = true;
    Log::Warning("Preferences file " + Quoted(file_) + " is damaged: " + problem + "; " +
                 (values_.empty() ? std::string("starting empty") : "kept " + std::to_string(values_.size()) + " readable values") +
                 ". The file is left as it is and copied to " + Quoted(BadPath(file_)) + " at the next save.");
    return false;
}

bool Preferences::Load() {
    // Cleared before reading, so unsaved changes in memory are lost even when the file turns out
    // to be missing or unreadable.
    values_.clear();
    fileDamaged_ = false;
    if (file_.empty()) return true;

    std::string text, problem;
    switch (ReadWholeFile(file_, text, problem)) {
        case ReadResult::Missing: return true;
        case ReadResult::Failed: return Damaged(problem);
        case ReadResult::Ok: break;
    }

    rapidjson::Document doc;
    rapidjson::ParseResult parsed;
    auto read = [&](rapidjson::Document& handler) {
        parsed = ReadJson<kParseFlags>(text, handler);
        return !parsed.IsError();
    };
    // Populate takes over the parsed tree only if the callback returns true. It does not record
    // the error in the document, hence the separate `parsed`.
    doc.Populate(read);
    if (parsed.IsError()) {
        return Damaged(std::string("not valid JSON (") + rapidjson::GetParseError_En(parsed.Code()) + " at byte " +
                       std::to_string(parsed.Offset()) + ")");
    }
    if (!doc.IsObject()) return Damaged("the top level is not an object");

    std::size_t skipped = 0;
    std::string firstProblem;
    const rapidjson::Value& root = doc;
    for (auto member = root.MemberBegin(); member != root.MemberEnd(); ++member) {
        std::string entryProblem;
        if (auto value = ReadEntry(member->value, entryProblem)) {
            // For a repeated name the last readable entry wins; a malformed repeat leaves the
            // earlier value in place.
            values_.insert_or_assign(std::string(View(member->name)), std::move(*value));
        } else if (skipped++ == 0) {
            firstProblem = "\"" + std::string(View(member->name)) + "\": " + entryProblem;
        }
    }
    // Reported once after the loop: with three distinct entries and one malformed, the warning
    // says 1 entry was skipped and 2 values were kept.
    if (skipped > 0) {
        return Damaged(std::to_string(skipped) + (skipped == 1 ? " entry" : " entries") + " skipped, the first " +
                       firstProblem);
    }
    return true;
}

}  // namespace Engine
