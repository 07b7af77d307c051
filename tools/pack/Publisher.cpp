/*
 * Builds content and adds it to a server tree as a new version, then points one channel at it.
 * RunPublish settles the platform and channel, finds the previous version through the version list
 * and hands its manifest to the build, which runs in a scratch folder. Files that an older version
 * folder does not hold are copied to a staged folder, and the manifest text is made once their
 * versions are settled. The folder is committed before the list is replaced, so the list names the
 * new version only when it is there to fetch.
 */
#include "tools/pack/Publisher.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "boot/BuildConfig.h"
#include "boot/ContentSignature.h"
#include "boot/GloablVersionTool.h"
#include "boot/ManifestCsv.h"
#include "engine/platform/AtomicFile.h"
#include "foundation/FileIo.h"
#include "foundation/FileTool.h"
#include "tools/pack/JsonFile.h"
#include "tools/pack/PackError.h"
#include "tools/pack/StagedFolder.h"

namespace fs = std::filesystem;

namespace Orvane::Pack {
namespace {

constexpr std::string_view kVersionList = "version.txt";

struct ListEntry {
    int channel = 0;
    std::string version;
};

// The entries of a version list, checked.
std::vector<ListEntry> ReadVersionList(const JsonFile& json) {
    const rapidjson::Value& root = json.Root();
    if (!root.IsArray()) json.Fail("", "must be an array of {\"channel\": N, \"version\": \"...\"}");
    std::vector<ListEntry> entries;
    for (rapidjson::SizeType i = 0; i < root.Size(); ++i) {
        const std::string field = IndexPath("", i);
        const rapidjson::Value& item = root[i];
        if (!item.IsObject()) json.Fail(field, "must be an object");
        const auto channel = item.FindMember("channel");
        const auto version = item.FindMember("version");
        // The end test comes first because an end iterator must not be read. IsInt also refuses
        // fractions and numbers outside the range of int, such as 3000000000.
        if (channel == item.MemberEnd() || !channel->value.IsInt()) json.Fail(field, "needs a whole-number \"channel\"");
        if (version == item.MemberEnd() || !version->value.IsString()) json.Fail(field, "needs a string \"version\"");
        entries.push_back(ListEntry{channel->value.GetInt(), version->value.GetString()});
    }
    return entries;
}

// An absent channel gives nullopt, which leaves the caller to decide; one of the wrong type is an
// error at once.
std::optional<int> ConfigChannel(const Description& d) {
    const rapidjson::Value* config = d.Config();
    if (!config) return std::nullopt;
    const auto it = config->FindMember("channel");
    if (it == config->MemberEnd()) return std::nullopt;
    if (!it->value.IsInt()) d.Fail("config.channel", "must be a whole number");
    return it->value.GetInt();
}

// Comparing the text with itself gives a result only if CompareVersion can read it, which keeps
// the rule for versions in one place.
bool IsVersion(const std::string& text) { return GloablVersionTool::CompareVersion(text, text).has_value(); }

// Whether the tree already holds the entry's file in the folder its version names. A
// version that is not a dotted number (a hand-edited manifest) never names a folder.
bool ServerHolds(const fs::path& platformRoot, const VersionFileInfo& entry) {
    if (!IsVersion(entry.version)) return false;
    const fs::path file = platformRoot / entry.version / fs::path(entry.path);
    // Compares content and not mere presence, so a damaged copy on the server counts as not held.
    return FileTool::GetFileMd5(file.string()) == entry.md5;
}

void WriteOut(const fs::path& file, const std::string& text) {
    try {
        FileIo::WriteAll(file, text);
    } catch (const std::exception& e) {
        throw PackError::In(file.string(), std::string("cannot be written: ") + e.what());
    }
}

// The manifest with each file's SHA-256 (of the built file below `content`) as a fifth field.
std::string SignedManifestText(const VersionInfo& manifest, const fs::path& content) {
    std::vector<std::vector<std::string>> records = manifest.CreateCsvFile();
    for (std::size_t i = 0; i < manifest.infoList.size(); ++i) {
        // Hashes the built file, not the staged one: unchanged files are not staged, but their
        // records need a hash too.
        const fs::path file = content / fs::path(manifest.infoList[i]->path);
        std::vector<std::uint8_t> bytes;
        try {
            bytes = FileIo::ReadAllBytes(file);
        } catch (const std::exception&) {
            throw PackError::In(file.string(), "cannot be read");
        }
        // Record 0 stands before the file records, so infoList[0] belongs to records[1]. This
        // relies on both having the same order.
        records[i + 1].push_back(ContentSignature::Sha256Hex(bytes));
    }
    return ManifestCsv::Write(records);
}

}  // namespace

std::string UpdateVersionList(const std::string& existing, const std::string& fileName, int channel,
                              const std::string& version) {
    rapidjson::Document doc;
    doc.SetArray();
    // Empty text means there is no list yet, and the update starts from an empty array.
    if (!existing.empty()) {
        const JsonFile json(fileName, existing);
        ReadVersionList(json);  // checks the shape
        // Copied because json ends with this block. The shape check above matters for the loop
        // below, which reads "channel" and "version" without looking whether they exist.
        doc.CopyFrom(json.Root(), doc.GetAllocator());
    }
    auto& alloc = doc.GetAllocator();
    rapidjson::Value list(rapidjson::kArrayType);
    bool set = false;
    // Setting channel 1 to "1.0.4" in a list of channels 1, 2, 1 changes the first entry, keeps
    // the second and drops the third. Kept entries retain their other members.
    for (auto& item : doc.GetArray()) {
        if (item["channel"].GetInt() == channel) {
            if (set) continue;
            item["version"].SetString(version.c_str(), static_cast<rapidjson::SizeType>(version.size()), alloc);
            set = true;
        }
        list.PushBack(rapidjson::Value(item, alloc), alloc);
    }
    // No entry had this channel, so it goes at the end, after the existing channels.
    if (!set) {
        rapidjson::Value item(rapidjson::kObjectType);
        item.AddMember("channel", channel, alloc);
        item.AddMember("version", rapidjson::Value(version.c_str(), static_cast<rapidjson::SizeType>(version.size()), alloc),
                       alloc);
        list.PushBack(item, alloc);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    list.Accept(w);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

PublishResult RunPublish(const Description& description, BuildOptions options, const PublishOptions& publish) {
    const std::string platform = publish.platform.empty() ? description.platform : publish.platform;
    if (platform.empty())
        throw PackError::In(description.Json().Name(), "publishing needs a platform: give \"platform\" or --platform");
    // The platform becomes one folder below "version", so separators and dots are refused: "../x"
    // would lead elsewhere. The test covers the description's value as well as the option.
    const bool plainName = std::all_of(platform.begin(), platform.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plainName) throw PackError("--platform \"" + platform + "\" must be a folder name of letters, digits and '_'");
    // The option wins even when it is 0, since only its presence is tested. The description's
    // channel is then not read, so a wrong type there goes unreported.
    const std::optional<int> channel = publish.channel ? publish.channel : ConfigChannel(description);
    if (!channel)
        throw PackError::In(description.Json().Name(), "publishing needs a channel: give config.channel or --channel");
    if (publish.server.empty()) throw PackError("publishing needs --server");
    CheckOutputFolder(description.SourceRoot(), publish.server);
    // The key is read before anything is built, so a wrong one costs nothing.
    std::unique_ptr<ContentSignature::SigningKey> signer;
    // Without a key the signer stays null, and that later selects the plain manifest and no
    // signature file.
    if (!publish.signingKey.empty()) {
        try {
            signer = std::make_unique<ContentSignature::SigningKey>(publish.signingKey);
        } catch (const std::runtime_error& e) {
            throw PackError(std::string("--sign: ") + e.what());
        }
    }

    const fs::path platformRoot = publish.server / "version" / platform;
    const fs::path listFile = platformRoot / kVersionList;
    std::error_code ec;

    // The previous version of this channel, and its manifest.
    std::string listText;
    PublishResult result;
    // A missing list means nothing has been announced for this platform; listText and
    // previousVersion then stay empty.
    if (fs::exists(listFile, ec)) {
        try {
            listText = FileIo::ReadAllText(listFile);
        } catch (const std::exception&) {
            throw PackError::In(listFile.string(), "cannot be read");
        }
        const std::vector<ListEntry> entries = ReadVersionList(JsonFile(listFile.string(), listText));
        for (const ListEntry& e : entries)
            if (e.channel == *channel && result.previousVersion.empty()) result.previousVersion = e.version;
        // With channel 1 at "1.0.2" and channel 2 at "1.0.5", publishing for channel 1 starts from
        // "1.0.2", while a new channel 3 starts from the last entry, "1.0.5".
        if (result.previousVersion.empty() && !entries.empty()) result.previousVersion = entries.back().version;
    }
    if (!result.previousVersion.empty()) {
        // Tested before the text is used as a folder name below.
        if (!IsVersion(result.previousVersion))
            throw PackError::In(listFile.string(), "names the version \"" + result.previousVersion +
                                                       "\", which is not a dotted number such as 1.0.3");
        const fs::path previousFolder = platformRoot / fs::path(result.previousVersion);
        if (!fs::is_directory(previousFolder, ec))
            throw PackError::In(listFile.string(), "names version " + result.previousVersion + ", but " +
                                                       previousFolder.string() + " does not exist");
        // Gives the build the older per-file versions to carry over. The options were passed by
        // value, so the caller's copy is unchanged.
        options.previous = ReadManifestFile(previousFolder / BuildConfig::versionFileName);
    }

    // Build aside, then stage the new version folder with what changed.
    const ScratchFolder scratch;
    const fs::path content = scratch.Path() / "content";
    fs::create_directories(content);
    const BuildResult build = BuildContent(description, options, content);
    result.version = build.manifest->version;
    result.folder = platformRoot / fs::path(result.version);
    // A published folder is not written again, because manifests of later versions may still refer
    // to files in it.
    if (fs::exists(result.folder, ec))
        throw PackError::In(result.folder.string(), "already exists: version " + result.version +
                                                        " is published; raise \"version\" (or give --version)");

    StagedFolder staged(result.folder);
    for (const VersionFileInfoPtr& entry : build.manifest->infoList) {
        // When publishing 1.0.4, an entry marked 1.0.3 keeps that version if the 1.0.3 folder
        // holds the same content, and is not copied. Otherwise it becomes 1.0.4 and is copied
        // below. This changes the manifest itself, so the manifest text must be made after the
        // loop.
        if (entry->version != result.version && !ServerHolds(platformRoot, *entry)) entry->version = result.version;
        if (entry->version != result.version) continue;
        const fs::path target = staged.Path() / fs::path(entry->path);
        fs::create_directories(target.parent_path(), ec);
        // Replaces any error left by create_directories; a folder that could not be made shows up
        // here as a failed copy.
        fs::copy_file(content / fs::path(entry->path), target, fs::copy_options::overwrite_existing, ec);
        if (ec) throw PackError::In(target.string(), "cannot be written: " + ec.message());
        result.copied.push_back(entry->path);
    }
    const std::string manifestText = signer ? SignedManifestText(*build.manifest, content) : build.manifest->ToCsvText();
    WriteOut(staged.Path() / BuildConfig::versionFileName, manifestText);
    // Signs the same string that was written above. Building the text a second time would risk a
    // signature over other bytes.
    if (signer) WriteOut(staged.Path() / ContentSignature::kSignatureFileName, signer->Sign(manifestText));
    // Worked out before the commit, so an error here leaves no new version folder in place. It
    // starts from the list text read at the beginning.
    const std::string newList = UpdateVersionList(listText, listFile.string(), *channel, result.version);

    staged.Commit();
    std::string error;
    if (!Engine::WriteFileAtomically(listFile, newList, &error)) {
        // Leaving the folder would also make the next attempt at this version stop with "already
        // exists".
        fs::remove_all(result.folder, ec);  // not announced, so not published
        throw PackError::In(listFile.string(), "cannot be written: " + error);
    }
    return result;
}

}  // namespace Orvane::Pack
