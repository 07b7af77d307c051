#include "boot/ManifestCsv.h"

namespace Orvane::ManifestCsv {
namespace {

// Needs pos < text.size(). A lone '\r' is no line end, so Read keeps it as part of the field;
// length is set only on success.
bool LineEndAt(std::string_view text, std::size_t pos, std::size_t& length) {
    if (text[pos] == '\n') {
        length = 1;
        return true;
    }
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        length = 2;
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<Record>> Read(std::string_view text, std::size_t maxRecords, std::string* error) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

    std::vector<Record> records;
    std::size_t pos = 0;
    std::size_t lineEnd = 0;
    while (pos < text.size() && records.size() < maxRecords) {
        // Tested only where a record starts, so line breaks inside quotes cannot end the manifest.
        if (LineEndAt(text, pos, lineEnd)) break;  // an empty line ends the manifest

        Record record;
        std::string field;
        bool quoted = false;
        bool recordDone = false;
        while (!recordDone) {
            // Text may end without a line break: "a,b" still yields a record of two fields,
            // because the break leads to the push below.
            if (pos == text.size()) {
                if (quoted) {
                    if (error) *error = "unterminated quoted field in record " + std::to_string(records.size() + 1);
                    return std::nullopt;
                }
                break;
            }
            const char c = text[pos];
            if (quoted) {
                if (c == '"') {
                    // For "a""b" the second quote is followed by another, so one quote is kept and
                    // both are skipped; the last quote has no partner and closes the stretch,
                    // giving a"b.
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        field += '"';
                        pos += 2;
                    } else {
                        quoted = false;
                        ++pos;
                    }
                } else {
                    field += c;
                    ++pos;
                }
            } else if (c == '"') {
                quoted = true;
                ++pos;
            } else if (c == ',') {
                record.push_back(std::move(field));
                field.clear();
                ++pos;
            } else if (LineEndAt(text, pos, lineEnd)) {
                pos += lineEnd;
                recordDone = true;
            } else {
                field += c;
                ++pos;
            }
        }
        // The last field has no comma after it, so it is added here; this also gives each record
        // at least one field.
        record.push_back(std::move(field));
        records.push_back(std::move(record));
    }
    return records;
}

std::string FormatField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string out;
    out.reserve(field.size() + 2);
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string Write(const std::vector<Record>& records) {
    std::string out(kByteOrderMark);
    for (const Record& record : records) {
        // Both a record without fields and one with a single empty field would otherwise become an
        // empty line and cut off all records after it.
        if (record.empty() || (record.size() == 1 && record[0].empty())) {
            out += "\"\"\n";
            continue;
        }
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i) out += ',';
            out += FormatField(record[i]);
        }
        out += '\n';
    }
    return out;
}

std::string EscapeForLog(std::string_view text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool cut = text.size() > maxBytes;
    if (cut) text = text.substr(0, maxBytes);
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    if (cut) out += "...";
    return out;
}

}  // namespace Orvane::ManifestCsv
