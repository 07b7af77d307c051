/*
 * Lays out a package folder in a staged folder and puts it in place once everything has succeeded.
 * The build result drives the later steps: its bundles are checked for the loading screen, its
 * manifest supplies the version for the configuration text and the entries of the copy list. Extra
 * files from the description are copied after the build, so they can be compared with what it
 * wrote. An exception at any step skips the commit.
 */
#include "tools/pack/Packager.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "boot/BuildConfig.h"
#include "engine/core/Log.h"
#include "foundation/FileIo.h"
#include "tools/pack/PackError.h"
#include "tools/pack/SourceTree.h"
#include "tools/pack/StagedFolder.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {
namespace {

constexpr std::string_view kConfigFile = "config.txt";
constexpr std::string_view kCopyListFile = "FileInfos.txt";

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Passes the length along because a string_view need not end in a zero byte.
void String(Writer& w, std::string_view text) { w.String(text.data(), static_cast<rapidjson::SizeType>(text.size())); }

std::string Done(const rapidjson::StringBuffer& buffer) { return std::string(buffer.GetString(), buffer.GetSize()) + "\n"; }

void Write(const fs::path& file, const std::string& text) {
    try {
        FileIo::WriteAll(file, text);
    } catch (const std::exception& e) {
        throw PackError::In(file.string(), std::string("cannot be written: ") + e.what());
    }
}

// The description's package files, copied as they are; none may take the place of a file
// the package makes itself.
void CopyPackageFiles(const Description& description, const fs::path& staged) {
    if (description.packageFiles.empty()) return;
    const SourceTree tree(description.SourceRoot(), {description.File()});
    for (std::size_t i = 0; i < description.packageFiles.size(); ++i) {
        const std::string field = IndexPath("packageFiles", i);
        const std::vector<std::string> files = tree.Match(description.packageFiles[i]);
        if (files.empty()) description.Fail(field, "matches no file");
        // The two fixed names are compared by hand because those files are written only after this
        // function returns, so looking on disk would not find them. A file matched by two entries
        // is refused at the second, as the first copy is already there.
        for (const std::string& file : files) {
            const fs::path target = staged / file;
            std::error_code ec;
            // The file itself, or a folder on its way, is already one of the package's files.
            bool taken = file == kConfigFile || file == kCopyListFile || fs::exists(target, ec);
            // Climbs from the target's folder to the staged root, looking for a plain file where a
            // folder is needed: "a/b.txt" is refused when "a" is a file. The climb ends only at
            // the staged root, so matched paths must be relative and lie below it.
            for (fs::path up = target.parent_path(); !taken && up != staged; up = up.parent_path())
                taken = fs::exists(up, ec) && !fs::is_directory(up, ec);
            if (taken) description.Fail(field, "\"" + file + "\" would take the place of a file the package makes itself");
            fs::create_directories(target.parent_path(), ec);
            // Copying is skipped when the folders could not be made, so ec still holds the first
            // error for the test below.
            if (!ec) fs::copy_file(tree.FileOf(file), target, ec);
            if (ec) throw PackError::In(target.string(), "cannot be written: " + ec.message());
        }
    }
}

}  // namespace

std::string ConfigText(const Description& description, const std::string& version) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    bool wroteVersion = false;
    if (const rapidjson::Value* config = description.Config()) {
        // Members keep the order of the description, and a "version" among them keeps its place.
        for (auto m = config->MemberBegin(); m != config->MemberEnd(); ++m) {
            const std::string_view name(m->name.GetString(), m->name.GetStringLength());
            w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
            if (name == "version") {
                // With content version "1.0.3", a config that says "1.0.2", or gives a number
                // instead of a string, fails here rather than being silently replaced.
                const bool same = m->value.IsString() && version == m->value.GetString();
                if (!same)
                    description.Fail("config.version", "must be the content version " + version +
                                                           " (or be left out: the tool writes it)");
                String(w, version);
                wroteVersion = true;
            } else {
                // Sends the value through the same writer, so nested objects and arrays continue
                // the indentation.
                m->value.Accept(w);
            }
        }
    }
    // Without a "version" member, or without any config object, the version is added last.
    if (!wroteVersion) {
        w.Key("version");
        String(w, version);
    }
    w.EndObject();
    return Done(buffer);
}

std::string FileInfosText(const VersionInfo& manifest) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetIndent(' ', 2);
    w.StartArray();
    auto entry = [&](std::string_view pathName) {
        // "Start/Lua/GameMain.lua" gets the path "Start/Lua"; a name without a slash gets an empty
        // path.
        const std::size_t slash = pathName.rfind('/');
        w.StartObject();
        w.Key("path");
        String(w, slash == std::string_view::npos ? std::string_view() : pathName.substr(0, slash));
        w.Key("pathName");
        String(w, pathName);
        w.EndObject();
    };
    for (const VersionFileInfoPtr& info : manifest.infoList) entry(info->path);
    entry(BuildConfig::versionFileName);
    w.EndArray();
    return Done(buffer);
}

void CheckLoadingBundle(const Description& description, const BuildResult& build) {
    const std::string& name = description.loadingBundle;
    const BuiltBundle* bundle = build.Find(name);
    if (!bundle)
        throw PackError::In(description.Json().Name(),
                            "a package needs the loading-screen bundle \"" + name +
                                "\"; describe it under \"bundles\" or name another with \"loadingBundle\"");
    bool hasTemplate = false;
    // One asset must meet both conditions: being a template and carrying the bundle's own name.
    for (const auto& [path, kind] : bundle->assets)
        hasTemplate = hasTemplate || (kind == AssetKind::Template && AssetNameMatches(name, path));
    if (!hasTemplate)
        throw PackError::In(description.Json().Name(), "the loading-screen bundle \"" + name +
                                                           "\" needs the screen's template \"" + name +
                                                           ".template.json\"");
    // Dependencies only cause a warning, and the message names just the first of them.
    if (!bundle->depends.empty())
        Engine::Log::Warning("the loading-screen bundle \"" + name + "\" depends on \"" + *bundle->depends.begin() +
                             "\", but it is opened before any other bundle");
}

BuildResult RunPackage(const Description& description, const BuildOptions& options, const fs::path& outDir) {
    // Comes before staging and building, so an unsuitable output folder is refused before any work
    // is done.
    CheckOutputFolder(description.SourceRoot(), outDir);
    StagedFolder staged(outDir);
    BuildResult build = BuildContent(description, options, staged.Path());
    CheckLoadingBundle(description, build);
    // Must follow BuildContent, because the clash test looks for built files already in the staged
    // folder.
    CopyPackageFiles(description, staged.Path());
    // The version comes from the built manifest, so config.txt and the manifest agree.
    Write(staged.Path() / kConfigFile, ConfigText(description, build.manifest->version));
    Write(staged.Path() / kCopyListFile, FileInfosText(*build.manifest));
    staged.Commit();
    return build;
}

}  // namespace Orvane::Pack
