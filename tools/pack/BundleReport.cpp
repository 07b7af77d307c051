/*
 * Prints a readable listing of a bundle or a versions.csv. Inspect picks the listing from the
 * first two bytes and then from the file name. For a bundle, bundle.json supplies the rows, and
 * each asset is joined by entry name to the zip directory for its size; dependency tables of
 * manifest assets follow after the last row. Text members that are absent or of another type print
 * as empty, while an unusable index raises PackError.
 */
#include "tools/pack/BundleReport.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <map>

#include <rapidjson/document.h>

#include "tools/pack/ContentBuilder.h"
#include "tools/pack/PackError.h"
#include "tools/pack/ZipArchive.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {
namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Gives "" when the member is absent or not a string, so a damaged row can still be printed.
// `object` must be a JSON object, as FindMember requires.
std::string Member(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : "";
}

// Joins the numbers with commas: [0, 16, 64, 32] gives "0,16,64,32". An element that is not a
// number leaves its place empty, so [0.5, "x"] gives "0.5,".
std::string Numbers(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsArray()) return "";
    std::ostringstream out;
    for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i) {
        if (i) out << ",";
        if (it->value[i].IsNumber()) out << it->value[i].GetDouble();
    }
    return out.str();
}

void InspectManifestAsset(const std::string& json, const std::string& where, std::ostream& out) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    // The order of the tests matters: rapidjson allows member lookup only on an object, and
    // operator[] only for a member that exists.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("bundles") || !doc["bundles"].IsObject())
        throw PackError::In(where, "the manifest asset is not {\"bundles\": {...}}");
    out << "dependencies:\n";
    const rapidjson::Value& bundles = doc["bundles"];
    for (auto m = bundles.MemberBegin(); m != bundles.MemberEnd(); ++m) {
        out << "  " << m->name.GetString() << ":";
        // A bundle with dependencies prints as "ui: common fonts", an empty array as "ui: (none)",
        // and a value that is not an array as the bare name with its colon.
        if (m->value.IsArray())
            for (const auto& dep : m->value.GetArray()) out << " " << (dep.IsString() ? dep.GetString() : "?");
        if (m->value.IsArray() && m->value.Empty()) out << " (none)";
        out << "\n";
    }
}

void InspectBundle(const fs::path& file, std::ostream& out) {
    const ZipReader zip(file);
    // Indexed by name for the lookups below; if the archive repeats a name, emplace keeps the
    // first entry.
    std::map<std::string, ZipReader::Entry> entries;
    for (const ZipReader::Entry& e : zip.Entries()) entries.emplace(e.name, e);
    if (!entries.count("bundle.json")) throw PackError::In(file.string(), "has no bundle.json: not a bundle");
    const std::string index = Text(zip.Read("bundle.json"));
    rapidjson::Document doc;
    doc.Parse(index.c_str(), index.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("assets") || !doc["assets"].IsArray())
        throw PackError::In(file.string(), "bundle.json is not a bundle index");

    const rapidjson::Value& assets = doc["assets"];
    out << "bundle " << Member(doc, "name") << "  (" << file.string() << ", " << fs::file_size(file) << " bytes, "
        << assets.Size() << " assets)\n";
    std::size_t width = 4;
    for (const auto& a : assets.GetArray()) width = std::max(width, Member(a, "path").size());
    out << "  " << std::left << std::setw(9) << "kind" << std::right << std::setw(10) << "size" << "  " << "path\n";
    std::vector<std::string> manifests;
    for (const auto& a : assets.GetArray()) {
        const std::string kind = Member(a, "kind");
        const std::string entry = Member(a, "entry");
        const auto found = entries.find(entry);
        // An index row whose entry is not in the archive is shown as "missing" and does not stop
        // the listing.
        std::string size = found == entries.end() ? "missing" : std::to_string(found->second.size);
        // A sprite has no bytes of its own. Its entry is the atlas texture's, so printing that
        // size would count the texture again for each sprite.
        if (kind == "sprite") size = "-";
        out << "  " << std::left << std::setw(9) << kind << std::right << std::setw(10) << size << "  "
            << Member(a, "path");
        if (kind == "sprite")
            out << "  rect " << Numbers(a, "rect") << " pivot " << Numbers(a, "pivot") << " of " << Member(a, "texture");
        else if (found != entries.end() && found->second.compressed)
            out << "  (deflated to " << found->second.compressedSize << ")";
        out << "\n";
        // Remembered for later so that the dependency tables do not break up the rows. Only
        // entries found in the archive are kept, so the read below asks for names that exist.
        if (kind == "manifest" && found != entries.end()) manifests.push_back(entry);
    }
    for (const std::string& entry : manifests) InspectManifestAsset(Text(zip.Read(entry)), file.string(), out);
}

void InspectVersions(const fs::path& file, std::ostream& out) {
    const auto info = ReadManifestFile(file);
    out << "version manifest " << info->version << "  (" << file.string() << ", " << info->infoList.size()
        << " files)\n";
    // An entry with an empty version is shown as "(latest)".
    for (const auto& e : info->infoList)
        out << "  " << e->path << "  md5 " << e->md5 << "  " << e->size << " bytes  in version "
            << (e->version.empty() ? "(latest)" : e->version) << "\n";
}

}  // namespace

void Inspect(const fs::path& file, std::ostream& out) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) throw PackError::In(file.string(), "is not a file");
    char head[2] = {};
    std::ifstream in(file, std::ios::binary);
    // A file shorter than two bytes also fails the read but sets eof, so it passes on to the
    // checks below with zeros in the unread part of `head`. A file that cannot be opened sets no
    // eof and raises here.
    if (!in.read(head, 2) && !in.eof()) throw PackError::In(file.string(), "cannot be read");
    // Zip archives start with "PK". The content is tested before the name, so a zip archive named
    // versions.csv is still listed as a bundle.
    if (head[0] == 'P' && head[1] == 'K') return InspectBundle(file, out);
    if (file.filename() == "versions.csv") return InspectVersions(file, out);
    throw PackError::In(file.string(), "is neither a bundle (zip archive) nor a versions.csv");
}

}  // namespace Orvane::Pack
