#pragma once
// The `publish` command: builds the content and adds it as a new version to a content-
// server tree, which any static HTTP server can serve:
//
//   <server>/version/<Platform>/version.txt            [{"channel": N, "version": "..."}, ...]
//   <server>/version/<Platform>/<version>/versions.csv the version's manifest
//   <server>/version/<Platform>/<version>/<path>       the files that changed in that version
//
// The previous version is the channel's entry in version.txt (or, for a channel that has
// none, the list's last entry, which is where such a client starts). Each file keeps the
// previous manifest's per-file version when its MD5 is unchanged and the file really is
// in that version's folder; every other file is copied into the new folder and carries
// the new version. The new folder appears whole (staged, then renamed), then version.txt
// is replaced atomically with the channel's entry set to the new version. A version that
// is already published is refused. With a signing key the version folder also holds
// "versions.csv.sig", the Ed25519 signature over the exact bytes of its versions.csv,
// whose entries then carry their SHA-256 as a fifth field (readers that know four
// fields ignore it).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/pack/ContentBuilder.h"
#include "tools/pack/Description.h"

namespace Orvane::Pack {

struct PublishOptions {
    std::filesystem::path server;       ///< the content-server root folder
    std::optional<int> channel;         ///< default: the description's config.channel
    std::string platform;               ///< default: the description's "platform"
    /// An Ed25519 private key file (orvane-pack keygen): the manifest then carries each
    /// file's SHA-256 as a fifth field and gets "versions.csv.sig" beside it.
    std::filesystem::path signingKey;
};

struct PublishResult {
    std::string version;
    std::string previousVersion;        ///< "" for the first version of the tree
    std::vector<std::string> copied;    ///< paths copied into the new version folder
    std::filesystem::path folder;       ///< the new version folder
};

PublishResult RunPublish(const Description& description, BuildOptions options, const PublishOptions& publish);

/// version.txt text: `existing` (may be empty) with the channel's first entry set to
/// `version` (appended when missing) and the channel's later entries dropped, since a
/// client on the first would move on to them. Raises PackError naming `fileName` when
/// `existing` is not a version list.
std::string UpdateVersionList(const std::string& existing, const std::string& fileName, int channel,
                              const std::string& version);

}  // namespace Orvane::Pack
