// The kept-aside set and the rollback itself, on a real data folder: the set stays that of
// the last version that started while newer passes arrive, and putting it back leaves a
// manifest that lists only files holding its MD5.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DownloadTestSupport.h"
#include "boot/ContentRollback.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace {

using namespace DownloadTest;
using Orvane::ContentRollback;

class ContentRollbackTest : public BootFixture {
protected:
    /// The data folder holds `files` (path, bytes) under a manifest of `version`.
    std::shared_ptr<VersionInfo> Have(const std::string& version,
                                      const std::vector<std::pair<std::string, std::string>>& files) {
        auto info = std::make_shared<VersionInfo>();
        info->version = version;
        for (const auto& [path, bytes] : files) {
            // As every data-folder write does: a new file renamed over the old one.
            fs::create_directories((data / path).parent_path());
            EXPECT_TRUE(Engine::WriteFileAtomically(data / path, bytes));
            info->AddFileInfo(std::make_shared<VersionFileInfo>(path, Md5(bytes), bytes.size(), version));
        }
        Put(data / "versions.csv", info->ToCsvText());
        return info;
    }
    static Orvane::VersionFileQueue Queue(const std::vector<std::string>& paths) {
        Orvane::VersionFileQueue q;
        for (const std::string& p : paths) q.push_back(std::make_shared<VersionFileInfo>(p, "", 0, ""));
        return q;
    }
    Engine::ScopedLogCapture log;
};

TEST_F(ContentRollbackTest, TheSetStaysTheLastStartedVersionAndGoesBackConsistently) {
    // 1.0.0 started; a pass to 1.0.1 replaces a.
    auto started = Have("1.0.0", {{"a", "a-1.0.0"}, {"b", "b-1.0.0"}, {"c", "c-1.0.0"}});
    ContentRollback::Started(data, "1.0.0");
    ContentRollback::KeepAside(data, *started, Queue({"a"}));
    EXPECT_EQ(Slurp(data / ".previous/a"), "a-1.0.0");
    auto v101 = Have("1.0.1", {{"a", "a-1.0.1"}, {"b", "b-1.0.0"}, {"c", "c-1.0.0"}});
    EXPECT_EQ(Slurp(data / ".previous/a"), "a-1.0.0") << "a hard link keeps the old bytes";

    // 1.0.1 never started; a pass to 1.0.2 (a and b) adds b to the 1.0.0 set, keeps its a.
    ContentRollback::CountStart("1.0.1");
    ContentRollback::KeepAside(data, *v101, Queue({"a", "b", "new"}));
    EXPECT_EQ(Slurp(data / ".previous/a"), "a-1.0.0");
    EXPECT_EQ(Slurp(data / ".previous/b"), "b-1.0.0");
    EXPECT_FALSE(fs::exists(data / ".previous/new"));
    Have("1.0.2", {{"a", "a-1.0.2"}, {"b", "b-1.0.2"}, {"c", "c-1.0.0"}, {"new", "new-1.0.2"}});

    // One failed start is not enough; the second makes the next boot roll back.
    ContentRollback::CountStart("1.0.2");
    EXPECT_FALSE(ContentRollback::RollBackIfFailing(data));
    ContentRollback::CountStart("1.0.2");
    ASSERT_TRUE(ContentRollback::RollBackIfFailing(data));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "content version 1.0.2 failed to reach GameMain.Start 2 times; "
                                                 "starting the previous version 1.0.0"),
              1u);
    EXPECT_EQ(Slurp(data / "a"), "a-1.0.0");
    EXPECT_EQ(Slurp(data / "b"), "b-1.0.0");
    const auto back = VersionInfo::FromCsvText(Slurp(data / "versions.csv"), Orvane::ManifestSource::DataFolder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, "1.0.0");
    ASSERT_EQ(back->infoList.size(), 3u);
    for (const auto& e : back->infoList) EXPECT_EQ(FileTool::GetFileMd5((data / e->path).string()), e->md5) << e->path;
    EXPECT_FALSE(fs::exists(data / ".previous"));
    EXPECT_TRUE(ContentRollback::IsHeldBack("1.0.2"));
    EXPECT_FALSE(ContentRollback::IsHeldBack("1.0.3"));
    EXPECT_FALSE(ContentRollback::RollBackIfFailing(data)) << "only once";

    // A version that started clears the count: its later failures start counting afresh.
    ContentRollback::Started(data, "1.0.0");
    ContentRollback::CountStart("1.0.0");
    EXPECT_FALSE(ContentRollback::RollBackIfFailing(data));
}

// Without a kept set a failing version is started again, and the line says why.
TEST_F(ContentRollbackTest, NothingKeptMeansNoRollback) {
    Have("1.0.1", {{"a", "a-1.0.1"}});
    ContentRollback::CountStart("1.0.1");
    ContentRollback::CountStart("1.0.1");
    EXPECT_FALSE(ContentRollback::RollBackIfFailing(data));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "no earlier version's files are kept aside; starting it again"), 1u);
    EXPECT_EQ(Slurp(data / "a"), "a-1.0.1");
}

// Kills around the keep-aside step: a pass cut short after replacing files keeps the set
// that alone still holds their old bytes (the next pass adds to it instead of starting
// over), and a set cut short while it was made is never used: it is made afresh.
TEST_F(ContentRollbackTest, SetsSurviveKillsAroundTheKeepAsideStep) {
    auto started = Have("1.0.0", {{"a", "a-1.0.0"}, {"b", "b-1.0.0"}, {"c", "c-1.0.0"}});
    ContentRollback::Started(data, "1.0.0");
    // A set made before a kill: a leftover file of it must not be kept as "a".
    Put(data / ".previous.part/a", "cut short");
    ContentRollback::KeepAside(data, *started, Queue({"a", "b"}));
    EXPECT_EQ(Slurp(data / ".previous/a"), "a-1.0.0");
    EXPECT_FALSE(fs::exists(data / ".previous.part"));

    // The pass is killed after replacing a: the manifest no longer lists a and b (as while
    // they are replaced), and the next start's pass keeps aside again.
    ASSERT_TRUE(Engine::WriteFileAtomically(data / "a", "a-1.0.1"));
    VersionInfo cut;
    cut.version = "1.0.0";
    cut.AddFileInfo(started->GetVersionFileInfo("c"));
    Put(data / "versions.csv", cut.ToCsvText());
    ContentRollback::KeepAside(data, cut, Queue({"a", "b"}));
    EXPECT_EQ(Slurp(data / ".previous/a"), "a-1.0.0");
    EXPECT_EQ(Slurp(data / ".previous/b"), "b-1.0.0");

    // That pass completes, 1.0.1 fails twice: 1.0.0 comes back whole.
    Have("1.0.1", {{"a", "a-1.0.1"}, {"b", "b-1.0.1"}, {"c", "c-1.0.0"}});
    ContentRollback::CountStart("1.0.1");
    ContentRollback::CountStart("1.0.1");
    ASSERT_TRUE(ContentRollback::RollBackIfFailing(data));
    const auto back = VersionInfo::FromCsvText(Slurp(data / "versions.csv"), Orvane::ManifestSource::DataFolder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, "1.0.0");
    EXPECT_EQ(back->infoList.size(), 3u);
    for (const auto& [path, bytes] : {std::pair{"a", "a-1.0.0"}, {"b", "b-1.0.0"}, {"c", "c-1.0.0"}})
        EXPECT_EQ(Slurp(data / path), bytes) << path;
}

}  // namespace
