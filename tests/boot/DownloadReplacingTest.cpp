// A pass that replaces many files takes them out of the data folder's manifest once, stores
// them without a flush each, and lists them again only after one flush at its end; every
// other manifest write meanwhile leaves them out too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>

#include "boot/DownloadContext.h"
#include "boot/VersionInfo.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Orvane::DownloadContext;
using Orvane::VersionFileInfo;
using Orvane::VersionFileInfoPtr;
using Orvane::VersionInfo;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

VersionFileInfoPtr Entry(const std::string& path, const std::string& bytes) {
    auto entry = std::make_shared<VersionFileInfo>();
    entry->path = path;
    entry->md5 = *Orvane::DigestOf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    entry->size = bytes.size();
    entry->version = "1.0.1";
    return entry;
}

class DownloadReplacingTest : public ::testing::Test {
protected:
    DownloadReplacingTest() {
        context.dataFolder = data.path();
        context.localVersionInfo = std::make_shared<VersionInfo>();
        context.localVersionInfo->version = "1.0.0";
        for (const auto& [path, bytes] : std::map<std::string, std::string>{{"a", "old a"}, {"b", "old b"}, {"c", "old c"}})
            EXPECT_TRUE(Store(*Entry(path, bytes), bytes));
        EXPECT_TRUE(context.WriteLocalManifest());
    }

    bool Store(const VersionFileInfo& entry, const std::string& bytes) {
        std::string error;
        const bool stored =
            context.StoreFile(entry, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
        EXPECT_TRUE(stored) << error;
        return stored;
    }

    /// path -> md5 of the manifest file, and each listed file's digest on disk must match.
    std::map<std::string, std::string> Listed() {
        std::map<std::string, std::string> listed;
        const auto manifest = VersionInfo::FromCsvText(ReadFile(data.path() / "versions.csv"),
                                                       Orvane::ManifestSource::DataFolder);
        if (!manifest) {
            ADD_FAILURE() << "versions.csv does not read";
            return listed;
        }
        for (const VersionFileInfoPtr& e : manifest->infoList) {
            const std::string bytes = ReadFile(data.path() / e->path);
            EXPECT_EQ(*Orvane::DigestOf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                      e->md5)
                << e->path << ": the manifest lists other bytes than the file holds";
            listed[e->path] = e->md5;
        }
        return listed;
    }

    TestSupport::TempDir data{"orvane-replacing"};
    DownloadContext context;
};

TEST_F(DownloadReplacingTest, ThePassKeepsItsFilesOutOfTheManifestUntilItsEnd) {
    ASSERT_EQ(Listed().size(), 3u);
    const auto newA = Entry("a", "new a"), newC = Entry("c", "new c"), newD = Entry("d", "new d");
    DownloadContext pass = context;
    pass.BeginReplacing({newA, Entry("b", "new b"), newD});
    EXPECT_EQ(Listed(), (std::map<std::string, std::string>{{"c", Entry("c", "old c")->md5}}))
        << "one write takes the whole queue out";

    ASSERT_TRUE(Store(*newA, "new a"));
    EXPECT_EQ(Listed().count("a"), 0u) << "a file of the pass is not listed before the pass ends";
    // A file outside the pass is replaced the careful way; that write keeps the pass's files out.
    ASSERT_TRUE(Store(*newC, "new c"));
    EXPECT_TRUE(Listed().empty());
    ASSERT_TRUE(context.WriteLocalManifest());  // another writer of the same manifest
    EXPECT_EQ(Listed(), (std::map<std::string, std::string>{{"c", newC->md5}}));

    // b fails; the pass ends: what was stored is listed, b with its old (still true) entry.
    ASSERT_TRUE(Store(*newD, "new d"));
    ASSERT_TRUE(pass.WriteLocalManifest());
    EXPECT_EQ(Listed(), (std::map<std::string, std::string>{
                            {"a", newA->md5}, {"b", Entry("b", "old b")->md5}, {"c", newC->md5}, {"d", newD->md5}}));
    EXPECT_TRUE(context.localVersionInfo->replacing.empty());
    pass.EndReplacing();  // once only
    EXPECT_TRUE(context.localVersionInfo->replacing.empty());
}

TEST_F(DownloadReplacingTest, OverlappingPassesReleaseOnlyTheirOwnHold) {
    DownloadContext first = context, second = context;
    first.BeginReplacing({Entry("a", "x")});
    second.BeginReplacing({Entry("a", "y"), Entry("b", "y")});
    first.EndReplacing();
    ASSERT_TRUE(context.WriteLocalManifest());
    EXPECT_EQ(Listed().count("a"), 0u) << "the second pass still replaces a";
    second.EndReplacing();
    ASSERT_TRUE(context.WriteLocalManifest());
    EXPECT_EQ(Listed().size(), 3u);
}

}  // namespace
