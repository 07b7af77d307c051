/*
 * Turns a JSON description file into a checked Description, or raises at the first problem found.
 * Description::Load goes through the root members in a fixed order, handing each value to a Reader
 * method that tests its JSON type before reading it and knows its field path for messages.
 * ReadBundle and ReadAtlas do the same for nested objects. Checks that span several entries
 * (unique names, names nested in one another, dependencies) run only after every bundle and script
 * has been read, and sorting comes last. Source patterns are checked here for their form only, not
 * matched against files.
 */
#include "tools/pack/Description.h"

#include <algorithm>
#include <map>
#include <set>

#include "boot/GloablVersionTool.h"
#include "tools/pack/PackError.h"
#include "tools/pack/SourceTree.h"

namespace Orvane::Pack {
namespace {

using JsonValue = rapidjson::Value;

// Changes only ASCII letters and depends on no locale, so a module name gives the same bundle name
// on every machine.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string QuoteField(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Reading helpers: each takes the value and its field name and raises with both.
class Reader {
public:
    // Keeps a reference, so the JsonFile must outlive the Reader; Load binds it to the document
    // already moved into the Description.
    explicit Reader(const JsonFile& json) : json_(json) {}

    [[noreturn]] void Fail(const std::string& field, std::string_view message) const { json_.Fail(field, message); }

    // The caller works out `ok`, and must call this before the matching Get function, because
    // rapidjson's getters require the right type.
    void Expect(const JsonValue& value, bool ok, const std::string& field, std::string_view wanted) const {
        if (!ok) Fail(field, "must be " + std::string(wanted) + ", not " + std::string(JsonTypeName(value)));
    }

    std::string String(const JsonValue& value, const std::string& field) const {
        Expect(value, value.IsString(), field, "a string");
        // Passing the length keeps a string whole even when it holds an escaped NUL character.
        return {value.GetString(), value.GetStringLength()};
    }

    bool Bool(const JsonValue& value, const std::string& field) const {
        Expect(value, value.IsBool(), field, "true or false");
        return value.GetBool();
    }

    // Both bounds are inclusive. IsInt refuses fractions and numbers outside 32 bits, so GetInt
    // cannot truncate.
    int Int(const JsonValue& value, const std::string& field, int low, int high) const {
        Expect(value, value.IsInt(), field, "a whole number");
        const int v = value.GetInt();
        if (v < low || v > high)
            Fail(field, "must be between " + std::to_string(low) + " and " + std::to_string(high));
        return v;
    }

    std::vector<std::string> Strings(const JsonValue& value, const std::string& field) const {
        Expect(value, value.IsArray(), field, "an array of strings");
        std::vector<std::string> out;
        // Each element is read under its own index path, so a wrong type is reported at that
        // element and not at the whole array.
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) out.push_back(String(value[i], IndexPath(field, i)));
        return out;
    }

    // An empty array passes here; whether that is acceptable is left to the caller. ReadAtlas
    // refuses it, while ReadBundle looks at all its lists together.
    std::vector<std::string> Patterns(const JsonValue& value, const std::string& field) const {
        std::vector<std::string> out = Strings(value, field);
        for (std::size_t i = 0; i < out.size(); ++i)
            if (std::string why = GlobProblem(out[i]); !why.empty()) Fail(IndexPath(field, i), "pattern " + why);
        return out;
    }

    std::array<double, 2> Pivot(const JsonValue& value, const std::string& field) const {
        // The order matters: Size and the indexes may be used only once the value is known to be
        // an array of two. Whole numbers count too, so [0, 1] is accepted.
        const bool ok = value.IsArray() && value.Size() == 2 && value[0].IsNumber() && value[1].IsNumber();
        if (!ok) Fail(field, "must be [x, y] with numbers from 0 to 1");
        std::array<double, 2> pivot{value[0].GetDouble(), value[1].GetDouble()};
        for (double v : pivot)
            if (!(v >= 0.0 && v <= 1.0)) Fail(field, "must be [x, y] with numbers from 0 to 1");
        return pivot;
    }

    /// Raises for a member not in `known`.
    void OnlyMembers(const JsonValue& object, const std::string& field, std::initializer_list<std::string_view> known) const {
        // The value must already be known to be an object. Refusing unknown members turns a
        // misspelt "optoinal" into an error that lists the valid names, where it would otherwise
        // be skipped silently.
        for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
            const std::string_view name(it->name.GetString(), it->name.GetStringLength());
            if (std::find(known.begin(), known.end(), name) != known.end()) continue;
            std::string list;
            for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            Fail(MemberPath(field, name), "unknown member (known: " + list + ")");
        }
    }

private:
    const JsonFile& json_;
};

// `defaultName` is the bundle's name, which ReadBundle has already checked, so only a name given
// explicitly needs BundleNameProblem.
AtlasDesc ReadAtlas(const Reader& r, const JsonValue& value, const std::string& field, const std::string& defaultName) {
    r.Expect(value, value.IsObject(), field, "an object");
    r.OnlyMembers(value, field, {"name", "files", "pivot", "pivots", "padding", "maxSize"});
    AtlasDesc atlas;
    atlas.field = field;
    atlas.name = defaultName;
    if (auto it = value.FindMember("name"); it != value.MemberEnd()) {
        atlas.name = r.String(it->value, MemberPath(field, "name"));
        if (std::string why = BundleNameProblem(atlas.name); !why.empty()) r.Fail(MemberPath(field, "name"), why);
    }
    const auto files = value.FindMember("files");
    if (files == value.MemberEnd()) r.Fail(field, "an atlas needs \"files\"");
    atlas.files = r.Patterns(files->value, MemberPath(field, "files"));
    if (atlas.files.empty()) r.Fail(MemberPath(field, "files"), "lists no pattern");
    if (auto it = value.FindMember("pivot"); it != value.MemberEnd())
        atlas.pivot = r.Pivot(it->value, MemberPath(field, "pivot"));
    if (auto it = value.FindMember("pivots"); it != value.MemberEnd()) {
        const std::string pivotsField = MemberPath(field, "pivots");
        r.Expect(it->value, it->value.IsObject(), pivotsField, "an object of source path -> [x, y]");
        for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m) {
            const std::string path(m->name.GetString(), m->name.GetStringLength());
            // Kept in file order and under the path as written; that the path belongs to one of
            // the atlas's images is not checked here.
            atlas.pivots.emplace_back(path, r.Pivot(m->value, MemberPath(pivotsField, path)));
        }
    }
    if (auto it = value.FindMember("padding"); it != value.MemberEnd())
        atlas.padding = r.Int(it->value, MemberPath(field, "padding"), 0, 64);
    if (auto it = value.FindMember("maxSize"); it != value.MemberEnd()) {
        atlas.maxSize = r.Int(it->value, MemberPath(field, "maxSize"), 16, 8192);
        // A power of two shares no bit with the number below it: 2048 & 2047 is 0, but 3000 & 2999
        // is 2992. Zero would pass this test too, but the lower bound of 16 has already ruled it
        // out.
        if ((atlas.maxSize & (atlas.maxSize - 1)) != 0) r.Fail(MemberPath(field, "maxSize"), "must be a power of two");
    }
    return atlas;
}

// The name is checked before the value, so a bad name is reported first even when the object is
// wrong as well.
BundleDesc ReadBundle(const Reader& r, const std::string& name, const JsonValue& value, const std::string& field) {
    if (std::string why = BundleNameProblem(name); !why.empty()) r.Fail(field, "bundle name " + why);
    // Plain "luabytes" is refused too, since a bundle file of that name would take the place of
    // the folder the script bundles go into. A name such as "luabytes2" is still allowed.
    if (name.starts_with("luabytes/") || name == "luabytes")
        r.Fail(field, "bundle names under \"luabytes/\" belong to the script modules (see \"scripts\")");
    r.Expect(value, value.IsObject(), field, "an object");
    r.OnlyMembers(value, field, {"files", "optional", "atlas", "depends"});
    BundleDesc bundle;
    bundle.name = name;
    bundle.field = field;
    if (auto it = value.FindMember("files"); it != value.MemberEnd())
        bundle.files = r.Patterns(it->value, MemberPath(field, "files"));
    if (auto it = value.FindMember("optional"); it != value.MemberEnd())
        bundle.optional = r.Patterns(it->value, MemberPath(field, "optional"));
    if (auto it = value.FindMember("depends"); it != value.MemberEnd())
        bundle.depends = r.Strings(it->value, MemberPath(field, "depends"));
    if (auto it = value.FindMember("atlas"); it != value.MemberEnd()) {
        const std::string atlasField = MemberPath(field, "atlas");
        // "atlas" may be one object or an array of them; only array elements get an index in their
        // field path.
        if (it->value.IsArray()) {
            for (rapidjson::SizeType i = 0; i < it->value.Size(); ++i)
                bundle.atlases.push_back(ReadAtlas(r, it->value[i], IndexPath(atlasField, i), name));
        } else {
            bundle.atlases.push_back(ReadAtlas(r, it->value, atlasField, name));
        }
        // Atlases without a "name" all take the bundle's name, so two unnamed ones in an array
        // collide here. Names are compared within this bundle only.
        std::set<std::string> names;
        for (const AtlasDesc& atlas : bundle.atlases)
            if (!names.insert(atlas.name).second)
                r.Fail(atlas.field, "two atlases of the bundle are named " + QuoteField(atlas.name) + "; give each a \"name\"");
    }
    // An empty "atlas" array leaves no atlas behind, so it counts as nothing listed. "depends"
    // alone does not make a bundle.
    if (bundle.files.empty() && bundle.optional.empty() && bundle.atlases.empty())
        r.Fail(field, "lists no files (\"files\", \"optional\" or \"atlas\")");
    return bundle;
}

// Shared by script modules and the platform folder. With no '/', '.' or '-' allowed, an accepted
// name is a single path part.
bool IsModuleName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

// Module "Game_Fruit" becomes "luabytes/game_fruit". An accepted module name holds only letters,
// digits and '_', so once in lower case it is a valid bundle name without a further check.
std::string ScriptDesc::BundleName() const { return "luabytes/" + Lower(module); }

std::string BundleNameProblem(std::string_view name) {
    if (name.empty()) return "is empty";
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/';
        if (!ok) {
            if (c >= 'A' && c <= 'Z') return QuoteField(name) + " must be lower case";
            return QuoteField(name) + " may hold only lower-case letters, digits, '_', '-', '.' and '/'";
        }
    }
    // front and back need a non-empty name, which the first test guarantees.
    if (name.front() == '/' || name.back() == '/') return QuoteField(name) + " must not begin or end with '/'";
    std::size_t start = 0;
    // Walks the parts between slashes. For "ui/lobby" (size 8) the parts are "ui" at 0 and "lobby"
    // at 3, then start becomes 9 and the loop ends. For "a//b" the second part is empty and is
    // refused.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return QuoteField(name) + " has an empty, \".\" or \"..\" part";
        start = slash + 1;
    }
    // Compared with the whole name, so only the content root is reserved: "ui/manifest" is still
    // allowed.
    static constexpr std::string_view kReserved[] = {"manifest", "versions.csv", "config.txt", "fileinfos.txt"};
    for (std::string_view reserved : kReserved)
        if (name == reserved) return QuoteField(name) + " is the name of a file the tool writes itself";
    return "";
}

// A folder follows the same rules as a pattern, with the wildcards '*' and '?' refused on top.
std::string RelativePathProblem(std::string_view folder) {
    std::string why = GlobProblem(folder);
    if (!why.empty()) return why;
    if (folder.find_first_of("*?") != std::string_view::npos) return "must be a folder, not a pattern";
    return "";
}

// The pointer leads into this Description's own JSON document, so it must not be kept longer than
// the Description. FindMember needs an object at the root, which Load has made sure of.
const rapidjson::Value* Description::Config() const {
    const JsonValue& root = json_.Root();
    const auto it = root.FindMember("config");
    return it == root.MemberEnd() ? nullptr : &it->value;
}

Description Description::Load(const std::filesystem::path& sourceRoot, const std::filesystem::path& file) {
    Description d(JsonFile::Load(file, file.string(), JsonDialect::Relaxed));
    d.sourceRoot_ = sourceRoot;
    d.file_ = file;
    const Reader r(d.json_);
    const JsonValue& root = d.json_.Root();
    // Comes before every FindMember on the root, which may be called only on an object.
    r.Expect(root, root.IsObject(), "", "an object");
    r.OnlyMembers(root, "", {"version", "platform", "bundles", "scripts", "luac", "loadingBundle", "config",
                                "packageFiles"});

    const auto version = root.FindMember("version");
    if (version == root.MemberEnd()) throw PackError::In(d.json_.Name(), "\"version\" is missing");
    d.version = r.String(version->value, "version");
    // Compares the version with itself just to learn whether it parses: the result of the
    // comparison is not used, only whether there is one.
    if (!GloablVersionTool::CompareVersion(d.version, d.version))
        r.Fail("version", "must be a dotted number of 2 to 4 parts, such as 1.0.3");

    // Leaving "platform" out keeps it empty, but giving it as "" is an error.
    if (auto it = root.FindMember("platform"); it != root.MemberEnd()) {
        d.platform = r.String(it->value, "platform");
        if (d.platform.empty() || !IsModuleName(d.platform))
            r.Fail("platform", "must be a folder name of letters, digits and '_', such as Android");
    }
    if (auto it = root.FindMember("luac"); it != root.MemberEnd()) d.luac = r.Bool(it->value, "luac");
    if (auto it = root.FindMember("loadingBundle"); it != root.MemberEnd()) {
        d.loadingBundle = r.String(it->value, "loadingBundle");
        d.loadingBundleGiven = true;
        if (std::string why = BundleNameProblem(d.loadingBundle); !why.empty()) r.Fail("loadingBundle", why);
    }
    // Only the type is checked here; the members are left for whoever reads them through Config().
    if (auto it = root.FindMember("config"); it != root.MemberEnd())
        r.Expect(it->value, it->value.IsObject(), "config", "an object");
    if (auto it = root.FindMember("packageFiles"); it != root.MemberEnd())
        d.packageFiles = r.Patterns(it->value, "packageFiles");

    if (auto it = root.FindMember("bundles"); it != root.MemberEnd()) {
        r.Expect(it->value, it->value.IsObject(), "bundles", "an object of bundle name -> description");
        for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m) {
            const std::string name(m->name.GetString(), m->name.GetStringLength());
            d.bundles.push_back(ReadBundle(r, name, m->value, MemberPath("bundles", name)));
        }
    }
    if (auto it = root.FindMember("scripts"); it != root.MemberEnd()) {
        r.Expect(it->value, it->value.IsObject(), "scripts", "an object of module name -> source folder");
        for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m) {
            ScriptDesc script;
            script.module.assign(m->name.GetString(), m->name.GetStringLength());
            script.field = MemberPath("scripts", script.module);
            if (!IsModuleName(script.module))
                r.Fail(script.field, "module names hold only letters, digits and '_' (such as Start or Game_Fruit)");
            script.folder = r.String(m->value, script.field);
            if (std::string why = RelativePathProblem(script.folder); !why.empty()) r.Fail(script.field, "folder " + why);
            d.scripts.push_back(std::move(script));
        }
    }
    // Reached for missing members and for empty objects alike; either bundles or scripts alone is
    // enough.
    if (d.bundles.empty() && d.scripts.empty()) throw PackError::In(d.json_.Name(), "describes no bundles and no scripts");

    // Every bundle name once, and none of them the folder of another.
    std::map<std::string, std::string> owners;  // bundle name -> field
    // Bundles and scripts share one set of names. Modules "Start" and "start" both claim
    // "luabytes/start", and the second is reported along with the field of the first.
    auto claim = [&](const std::string& name, const std::string& field) {
        const auto [it, fresh] = owners.emplace(name, field);
        if (!fresh) r.Fail(field, "bundle " + QuoteField(name) + " is already described by " + it->second);
    };
    for (const BundleDesc& b : d.bundles) claim(b.name, b.field);
    for (const ScriptDesc& s : d.scripts) claim(s.BundleName(), s.field);
    for (const auto& [name, field] : owners) {
        // Tries every leading folder of the name: "ui/lobby/top" looks up "ui" and then
        // "ui/lobby". A bundle is a file at its path, so no other bundle can lie beneath it.
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            const auto parent = owners.find(name.substr(0, slash));
            if (parent != owners.end())
                r.Fail(field, "bundle " + QuoteField(name) + " would lie inside the folder of bundle " + QuoteField(parent->first) +
                                  ", which is a file");
        }
    }
    // Needs the complete owners map, so a bundle may depend on one described further down or on a
    // script bundle such as "luabytes/start".
    for (const BundleDesc& b : d.bundles)
        for (std::size_t i = 0; i < b.depends.size(); ++i)
            if (!owners.count(b.depends[i]))
                r.Fail(IndexPath(MemberPath(b.field, "depends"), i), "names no bundle of this description: " + QuoteField(b.depends[i]));
    // The default name is not checked, so a description without such a bundle still loads as long
    // as it does not name one itself.
    if (d.loadingBundleGiven && !owners.count(d.loadingBundle))
        r.Fail("loadingBundle", "names no bundle of this description: " + QuoteField(d.loadingBundle));

    // Sorting after the checks lets them meet entries in document order. The claims have made the
    // names unique, so the sorted order is fully determined.
    std::sort(d.bundles.begin(), d.bundles.end(), [](const BundleDesc& a, const BundleDesc& b) { return a.name < b.name; });
    std::sort(d.scripts.begin(), d.scripts.end(),
              [](const ScriptDesc& a, const ScriptDesc& b) { return a.BundleName() < b.BundleName(); });
    return d;
}

}  // namespace Orvane::Pack
