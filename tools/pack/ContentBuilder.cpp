/*
 * Builds the content of a description into a folder: bundles, the manifest bundle and the version
 * list. Builder reads source files, turns them into assets, writes each bundle at once and keeps
 * only names, asset paths and dependencies in built_, on which the later checks and the manifest
 * work. RunBuild wraps this in an output-folder check and a staged folder, while BuildContent
 * writes straight to the path it is given. ReadManifestFile loads an earlier version list, which
 * lets a build compare its files with the previous version. Order matters throughout, since each
 * step of Builder::Run uses what the steps before it left behind.
 */
#include "tools/pack/ContentBuilder.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "boot/BuildConfig.h"
#include "boot/GloablVersionTool.h"
#include "engine/core/Log.h"
#include "foundation/FileIo.h"
#include "foundation/FileTool.h"
#include "tools/pack/Atlas.h"
#include "tools/pack/LuaCompiler.h"
#include "tools/pack/PackError.h"
#include "tools/pack/SourceTree.h"
#include "tools/pack/StagedFolder.h"
#include "tools/pack/TemplateCheck.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {
namespace {

// The command-line help names this bundle and its asset too, so the two places must agree.
constexpr std::string_view kManifestBundle = "manifest";
constexpr std::string_view kManifestAsset = "assetbundlemanifest";

bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Rethrows a read failure as a PackError that names the path relative to the source folder, the
// form used in the description.
std::vector<std::uint8_t> ReadSource(const SourceTree& tree, const std::string& path) {
    try {
        return FileIo::ReadAllBytes(tree.FileOf(path));
    } catch (const std::exception& e) {
        throw PackError::In(path, std::string("cannot be read: ") + e.what());
    }
}

// A WAV file starts with "RIFF", four size bytes and then "WAVE", hence the 12 bytes needed.
// Sounds reach this point only with a .wav or .ogg ending, so whatever is not .wav must be OGG;
// content that contradicts its ending is refused.
void CheckSound(const std::vector<std::uint8_t>& bytes, const std::string& source) {
    const bool wav = bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                     std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    const bool wantWav = EndsWith(ToLower(source), ".wav");
    if (wantWav ? !wav : !ogg) throw PackError::In(source, wantWav ? "is not a WAV (RIFF/WAVE) file" : "is not an OGG file");
}

// The files matched by a list of patterns, each pattern required to match when `required`.
std::set<std::string> MatchAll(const SourceTree& tree, const std::vector<std::string>& patterns, bool required,
                               const Description& d, const std::string& field) {
    // A set, so a file matched by several patterns counts once and the result is sorted by path
    // whatever order the patterns have. That order carries over to the assets and helps keep
    // builds repeatable.
    std::set<std::string> files;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const std::vector<std::string> found = tree.Match(patterns[i]);
        if (found.empty() && required)
            d.Fail(IndexPath(field, i), "pattern " + Quote(patterns[i]) + " matches no file in " + tree.Root().string());
        files.insert(found.begin(), found.end());
    }
    return files;
}

// One build run, used once through Run. It holds references to the description and the options, so
// both must outlive it.
class Builder {
public:
    Builder(const Description& d, const BuildOptions& o, const fs::path& out)
        : d_(d), options_(o), out_(out), tree_(d.SourceRoot(), {d.File()}) {
        version_ = options_.version.value_or(d.version);
        // Comparing the version with itself is used as a format check: a false result is taken to
        // mean malformed text. The version from the description goes through it as well as one
        // from --version.
        if (!GloablVersionTool::CompareVersion(version_, version_))
            throw PackError("--version " + Quote(version_) + " must be a dotted number of 2 to 4 parts, such as 1.0.3");
        const bool luac = options_.luac.value_or(d.luac);
        if (luac) {
            // Records which setting asked for the compiler, the command line or the description,
            // and passes that on to LuaCompiler.
            const std::string reason =
                options_.luac ? std::string("--luac is given") : d.Json().Name() + ": \"luac\" is true";
            compiler_ = std::make_unique<LuaCompiler>(options_.luacProgram, scratch_.Path(), reason);
        }
    }

    // References can only be checked once all described bundles are known, and checking them adds
    // dependencies, so the search for cycles comes after. The manifest bundle lists the final
    // dependencies, and the version list hashes the finished files, the manifest bundle among
    // them, so these two come last.
    BuildResult Run() {
        for (const BundleDesc& desc : d_.bundles) Finish(BuildBundle(desc));
        for (const ScriptDesc& desc : d_.scripts) Finish(BuildScripts(desc));
        CheckReferences();
        CheckCycles();
        std::sort(built_.begin(), built_.end(), [](const BuiltBundle& a, const BuiltBundle& b) { return a.name < b.name; });
        WriteManifestBundle();
        // Sorted a second time because WriteManifestBundle has just appended its own bundle at the
        // end.
        std::sort(built_.begin(), built_.end(), [](const BuiltBundle& a, const BuiltBundle& b) { return a.name < b.name; });
        BuildResult result;
        result.manifest = WriteVersions();
        result.bundles = std::move(built_);
        return result;
    }

private:
    Bundle BuildBundle(const BundleDesc& desc) {
        Bundle bundle;
        bundle.name = desc.name;
        bundle.depends.insert(desc.depends.begin(), desc.depends.end());

        // Remembers the images already packed. A second atlas with the same image would produce
        // the same sprite path, and the plain file loop below must leave these files out.
        std::set<std::string> atlasImages;
        for (const AtlasDesc& atlas : desc.atlases) {
            const std::set<std::string> files = MatchAll(tree_, atlas.files, true, d_, MemberPath(atlas.field, "files"));
            std::vector<SourceImage> images;
            for (const std::string& file : files) {
                if (!atlasImages.insert(file).second)
                    d_.Fail(atlas.field, Quote(file) + " is already in another atlas of this bundle");
                images.push_back(SourceImage{file, ReadSource(tree_, file)});
            }
            // The images arrive sorted by source path, the order the packer's documentation
            // promises.
            PackedAtlas packed = PackAtlas(atlas, images, d_);
            Add(bundle, std::move(packed.texture));
            for (BundleAsset& sprite : packed.sprites) Add(bundle, std::move(sprite));
        }

        std::set<std::string> files = MatchAll(tree_, desc.files, true, d_, MemberPath(desc.field, "files"));
        const std::set<std::string> optional = MatchAll(tree_, desc.optional, false, d_, MemberPath(desc.field, "optional"));
        files.insert(optional.begin(), optional.end());
        for (const std::string& file : files) {
            // A sprite's path equals the one the plain texture would get, so without this skip Add
            // would report a duplicate.
            if (atlasImages.count(file)) continue;  // packed as a sprite
            Add(bundle, SourceAsset(file, bundle.name));
        }
        if (bundle.assets.empty()) Engine::Log::Warning("bundle " + Quote(bundle.name) + " has no assets");
        return bundle;
    }

    // Makes the asset for one file outside an atlas. The kind follows from the file name alone;
    // the switch then checks that the content agrees with it and decides whether compression is
    // worthwhile.
    BundleAsset SourceAsset(const std::string& file, const std::string& bundleName) {
        BundleAsset asset;
        std::tie(asset.path, asset.kind) = AssetForSource(file);
        asset.entry = asset.path;
        asset.source = file;
        asset.bytes = ReadSource(tree_, file);
        const std::string lower = ToLower(file);
        switch (asset.kind) {
            case AssetKind::Texture: {
                int w = 0, h = 0;
                // The size is not used here; the call is made for the error it raises when the
                // bytes are not a decodable PNG or JPEG.
                ProbeImage(asset.bytes, file, w, h);
                asset.compress = false;
                break;
            }
            case AssetKind::Sound:
                CheckSound(asset.bytes, file);
                // OGG is already compressed and is stored as it is, whereas WAV keeps the default
                // and is deflated.
                asset.compress = !EndsWith(lower, ".ogg");
                break;
            case AssetKind::Template:
            case AssetKind::Scene:
                // References are only collected here, together with the bundle that holds them,
                // because the bundle they point to may not be built yet. CheckReferences resolves
                // them later.
                for (AssetReference& ref : CheckTemplate(asset.bytes, file, asset.kind == AssetKind::Scene))
                    references_.emplace_back(bundleName, std::move(ref));
                break;
            default:
                break;
        }
        return asset;
    }

    Bundle BuildScripts(const ScriptDesc& desc) {
        Bundle bundle;
        bundle.name = desc.BundleName();
        std::vector<std::string> scripts;
        for (const std::string& file : tree_.Below(desc.folder))
            if (EndsWith(file, ".lua")) scripts.push_back(file);
        if (scripts.empty()) d_.Fail(desc.field, "the folder " + Quote(desc.folder) + " holds no .lua file");
        // The length to cut off, including the separator: "lua/Start" and "lua/Start/" both give
        // 10, so "lua/Start/Lua/GameMain.lua" leaves "Lua/GameMain.lua". The folder must not be
        // empty, because back() is called on it.
        const std::size_t prefix = desc.folder.size() + (desc.folder.back() == '/' ? 0 : 1);
        for (const std::string& file : scripts) {
            // The script path is the module name followed by the path inside its folder:
            // lua/Start/Lua/GameMain.lua in module Start is Start/Lua/GameMain.lua.
            const std::string scriptPath = desc.module + "/" + file.substr(prefix);
            BundleAsset asset;
            // Only the asset path is lowered, here to
            // "assets/luabytes/start/lua/gamemain.lua.bytes"; scriptPath keeps its case for the
            // syntax check and the compiler.
            asset.path = ToLower("assets/luabytes/" + scriptPath + ".bytes");
            asset.kind = AssetKind::Text;
            asset.entry = asset.path;
            asset.source = file;
            asset.bytes = ReadSource(tree_, file);
            // Runs on the source text before it may be replaced by compiled code, so syntax errors
            // are also found when no compiler is in use.
            CheckLuaSyntax(asset.bytes, scriptPath, file);
            if (compiler_) asset.bytes = compiler_->Compile(asset.bytes, scriptPath, file);
            Add(bundle, std::move(asset));
        }
        return bundle;
    }

    // Asset paths within a bundle must be unique. Source paths are lowered on the way, so
    // UI/Bg.png and ui/bg.png collide here although they are different files on a case-sensitive
    // disk.
    void Add(Bundle& bundle, BundleAsset asset) {
        for (const BundleAsset& other : bundle.assets) {
            if (other.path == asset.path)
                throw PackError("bundle " + Quote(bundle.name) + ": " + Quote(asset.source) + " and " +
                                Quote(other.source) + " would both be the asset " + Quote(asset.path));
        }
        bundle.assets.push_back(std::move(asset));
    }

    // Writes the bundle and keeps only what later steps need.
    void Finish(Bundle bundle) {
        // A bundle name may contain slashes, as in "luabytes/start", and then names a file in a
        // subfolder.
        WriteBundleFile(bundle, out_ / fs::path(bundle.name));
        BuiltBundle built;
        built.name = bundle.name;
        built.depends = bundle.depends;
        for (const BundleAsset& a : bundle.assets) built.assets.emplace_back(a.path, a.kind);
        // Sorted by path, so name warnings come in the same order on each run.
        std::sort(built.assets.begin(), built.assets.end());
        WarnAmbiguousNames(built);
        built_.push_back(std::move(built));
    }

    // Assets can be looked up by file name without the last extension, so two paths that shorten
    // to one name are ambiguous. For example, ui/login.template and ui/login.png both become
    // "login". This is only a warning, since full paths still tell them apart.
    static void WarnAmbiguousNames(const BuiltBundle& built) {
        std::map<std::string, std::string> byName;
        for (const auto& [path, kind] : built.assets) {
            std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
            // Removes just the last extension, and a name that starts with its only dot is kept
            // whole.
            if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
            const auto [it, fresh] = byName.emplace(name, path);
            if (!fresh)
                Engine::Log::Warning("bundle " + Quote(built.name) + ": " + Quote(it->second) + " and " + Quote(path) +
                                     " share the name " + Quote(name) + "; load them by full path");
        }
    }

    // The pointer refers into built_ and is invalid after the vector grows or is sorted, so use it
    // only between those steps. Returns null for an unknown name.
    BuiltBundle* FindBuilt(const std::string& name) {
        for (BuiltBundle& b : built_)
            if (b.name == name) return &b;
        return nullptr;
    }

    // Each reference must name a bundle of this build and an asset in it, compared by the
    // loader-style rule of AssetNameMatches. Errors point to the template's file, line and field.
    void CheckReferences() {
        for (const auto& reference : references_) {
            const std::string& owner = reference.first;
            const AssetReference& ref = reference.second;
            const BuiltBundle* target = FindBuilt(ref.bundle);
            if (!target)
                throw PackError::At(ref.file, ref.line, ref.field,
                                    "references bundle " + Quote(ref.bundle) + ", which the description does not build");
            const bool found = std::any_of(target->assets.begin(), target->assets.end(),
                                           [&](const auto& a) { return AssetNameMatches(ref.asset, a.first); });
            if (!found)
                throw PackError::At(ref.file, ref.line, ref.field,
                                    "bundle " + Quote(ref.bundle) + " has no asset " + Quote(ref.asset));
            // A reference into another bundle becomes a dependency even if the description does
            // not list it. The owner is always found, because references are collected while a
            // bundle is built and that bundle is then added to built_.
            if (ref.bundle != owner) FindBuilt(owner)->depends.insert(ref.bundle);
        }
    }

    // Depth-first search over the dependencies. Meeting a bundle that is still on the current path
    // closes a cycle, while one already finished has been explored in full and is not visited
    // again.
    void CheckCycles() {
        std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
        std::vector<std::string> path;
        std::function<void(const BuiltBundle&)> visit = [&](const BuiltBundle& b) {
            state[b.name] = 1;
            path.push_back(b.name);
            for (const std::string& dep : b.depends) {
                if (state[dep] == 1) {
                    std::string cycle;
                    // Starts at the repeated bundle, leaving out what merely led to it: with x ->
                    // a -> b -> a the message shows "a -> b -> a".
                    for (auto it = std::find(path.begin(), path.end(), dep); it != path.end(); ++it) cycle += *it + " -> ";
                    throw PackError::In(d_.Json().Name(), "bundles depend on each other in a cycle: " + cycle + dep);
                }
                if (state[dep] == 0)
                    if (const BuiltBundle* next = FindBuilt(dep)) visit(*next);
            }
            path.pop_back();
            state[b.name] = 2;
        };
        std::vector<const BuiltBundle*> order;
        for (const BuiltBundle& b : built_) order.push_back(&b);
        // built_ is still in description order at this point; visiting by name makes the reported
        // cycle independent of that order.
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->name < b->name; });
        for (const BuiltBundle* b : order)
            if (state[b->name] == 0) visit(*b);
    }

    // Writes {"bundles": {"name": ["dependency", ...]}} from built_, which Run has just sorted.
    // The manifest bundle is not in built_ yet, so it has no entry for itself.
    void WriteManifestBundle() {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("bundles");
        w.StartObject();
        for (const BuiltBundle& b : built_) {
            w.Key(b.name.c_str(), static_cast<rapidjson::SizeType>(b.name.size()));
            w.StartArray();
            for (const std::string& dep : b.depends) w.String(dep.c_str(), static_cast<rapidjson::SizeType>(dep.size()));
            w.EndArray();
        }
        w.EndObject();
        w.EndObject();

        Bundle manifest;
        manifest.name = std::string(kManifestBundle);
        BundleAsset asset;
        asset.path = std::string(kManifestAsset);
        asset.kind = AssetKind::Manifest;
        asset.entry = asset.path;
        // Copies by size, without the terminating zero of the buffer.
        asset.bytes.assign(buffer.GetString(), buffer.GetString() + buffer.GetSize());
        manifest.assets.push_back(std::move(asset));
        // Goes through Finish like the other bundles, so it is also written to disk, recorded in
        // built_ and listed in the version list.
        Finish(std::move(manifest));
    }

    std::shared_ptr<VersionInfo> WriteVersions() {
        auto info = std::make_shared<VersionInfo>();
        info->version = version_;
        for (const BuiltBundle& b : built_) {
            const fs::path file = out_ / fs::path(b.name);
            // MD5 and size are taken from the bundle file as written, and each entry starts out
            // with the version being built.
            info->AddFileInfo(std::make_shared<VersionFileInfo>(b.name, FileTool::GetFileMd5(file.string()),
                                                                FileTool::GetFileSize(file.string()), version_));
        }
        if (options_.previous) {
            VersionInfo& previous = *options_.previous;
            previous.UpdateVersion(*info);
            // Building the same version again is accepted as long as each file is in the previous
            // list with the same MD5. A new or changed file would give one version number two
            // different contents, so it is refused.
            if (previous.version == version_) {
                for (const VersionFileInfoPtr& entry : info->infoList) {
                    const VersionFileInfoPtr old = previous.GetVersionFileInfo(entry->path);
                    if (!old || old->md5 != entry->md5)
                        throw PackError("the previous manifest is version " + version_ + " too, but " + Quote(entry->path) +
                                        " changed; raise \"version\" (or give --version)");
                }
            }
        }
        try {
            FileIo::WriteAll(out_ / BuildConfig::versionFileName, info->ToCsvText());
        } catch (const std::exception& e) {
            throw PackError::In((out_ / BuildConfig::versionFileName).string(), std::string("cannot be written: ") + e.what());
        }
        return info;
    }

    const Description& d_;
    const BuildOptions& options_;
    fs::path out_;
    SourceTree tree_;
    std::string version_;
    // Declared before compiler_, which receives this folder's path: members are destroyed in
    // reverse order, so the folder object outlives the compiler.
    ScratchFolder scratch_;
    // Null when scripts are to be stored as source.
    std::unique_ptr<LuaCompiler> compiler_;
    std::vector<BuiltBundle> built_;
    std::vector<std::pair<std::string, AssetReference>> references_;  // owning bundle, reference
};

// Compares whole path components, not text, so /a/bc is not inside /a/b. Equal paths count as
// inside.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

// Decides path and kind from the lowered file name. The .template.json and .scene.json files lose
// only their ".json", so UI/Login.template.json becomes "assets/ui/login.template", while other
// files keep their full name. An ending not listed here, plain .json included, gives Text.
std::pair<std::string, AssetKind> AssetForSource(const std::string& sourcePath) {
    const std::string lower = ToLower(sourcePath);
    const std::string path = "assets/" + lower;
    auto strip = [&](std::string_view suffix) { return path.substr(0, path.size() - suffix.size()); };
    if (EndsWith(lower, ".template.json")) return {strip(".json"), AssetKind::Template};
    if (EndsWith(lower, ".scene.json")) return {strip(".json"), AssetKind::Scene};
    if (EndsWith(lower, ".png") || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg")) return {path, AssetKind::Texture};
    if (EndsWith(lower, ".wav") || EndsWith(lower, ".ogg")) return {path, AssetKind::Sound};
    if (EndsWith(lower, ".skel") || EndsWith(lower, ".atlas.txt")) return {path, AssetKind::Skeleton};
    return {path, AssetKind::Text};
}

// Returns null when there is no such bundle; the pointer refers into bundles and lives no longer
// than that vector's contents.
const BuiltBundle* BuildResult::Find(const std::string& name) const {
    for (const BuiltBundle& b : bundles)
        if (b.name == name) return &b;
    return nullptr;
}

BuildResult BuildContent(const Description& description, const BuildOptions& options, const fs::path& out) {
    return Builder(description, options, out).Run();
}

// Checks both directions, because the output folder is replaced as a whole: one that equals or
// contains the source would take the sources with it, and one inside the source would put built
// files among them.
void CheckOutputFolder(const fs::path& source, const fs::path& out) {
    std::error_code ec;
    // weakly_canonical resolves links and ".." but accepts a path whose last parts do not exist
    // yet, as is usual for an output folder.
    const fs::path s = fs::weakly_canonical(fs::absolute(source), ec);
    const fs::path o = fs::weakly_canonical(fs::absolute(out), ec);
    if (IsInside(s, o)) throw PackError::In(out.string(), "is or holds the source folder; choose another output folder");
    if (IsInside(o, s)) throw PackError::In(out.string(), "lies inside the source folder; choose an output folder outside it");
}

// Checks the folder before anything is staged, then builds into the staged path. An exception from
// the build skips Commit, so the output folder is replaced only by a complete result.
BuildResult RunBuild(const Description& description, const BuildOptions& options, const fs::path& outDir) {
    CheckOutputFolder(description.SourceRoot(), outDir);
    StagedFolder staged(outDir);
    BuildResult result = BuildContent(description, options, staged.Path());
    staged.Commit();
    return result;
}

// Accepts the manifest file itself or a folder that holds one. A path that does not exist counts
// as a file and fails in the read below.
std::shared_ptr<VersionInfo> ReadManifestFile(const fs::path& fileOrFolder) {
    std::error_code ec;
    const fs::path file =
        fs::is_directory(fileOrFolder, ec) ? fileOrFolder / BuildConfig::versionFileName : fileOrFolder;
    std::string text;
    try {
        text = FileIo::ReadAllText(file);
    } catch (const std::exception&) {
        throw PackError::In(file.string(), "cannot be read");
    }
    // Must be in place before the parser runs, since the text for the error message is taken from
    // what it captures.
    Engine::ScopedLogCapture capture;  // the reader logs its problems; they become the error
    std::shared_ptr<VersionInfo> info = VersionInfo::FromCsvText(text, ManifestSource::Text);
    if (!info) {
        std::string why = "is not a version manifest";
        for (const auto& entry : capture.Sink().Entries())
            if (entry.level == Engine::LogLevel::Error) why += " (" + entry.message + ")";
        throw PackError::In(file.string(), why);
    }
    return info;
}

}  // namespace Orvane::Pack
