// Fallback content servers (config.txt "updateUrls"): when a request has failed its
// retries on one server the next takes over for the rest of the check, and the download
// pass after it; each check starts with the first server again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UpdateManagerTestSupport.h"

namespace {

using namespace UpdateTest;
using DownloadTest::Behaviour;
using Engine::LogLevel;

class FallbackServerTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        ASSERT_TRUE(second.listening() && third.listening());
        WriteConfig(R"({"channel": 7, "version": "1.0.0", "gameParam": "all", "updateUrl": ")" + server.Url() +
                    R"(", "updateUrls": [")" + server.Url() + R"(", ")" + second.Url() + R"(", ")" + third.Url() +
                    R"("]})");
        ASSERT_TRUE(LoadConfig());
        manager()->HttpRetryCount = 2;  // three requests per server
        HaveLocally("1.0.1", {});
    }
    /// Serves the whole of version 1.0.2 on `s`.
    static void ServeAll(ContentServer& s) {
        s.Serve(Root() + "/version.txt", kList);
        s.Serve(Root() + "/1.0.2/versions.csv", ManifestText("1.0.2", {kFile}));
        s.Serve(Root() + "/1.0.2/" + kFile.path, kFile.bytes);
    }
    bool Download() {
        bool done = false;
        manager()->StartUpdate({}, [&] { done = true; }, [&](EUpdateError) { done = true; });
        return StepUntil([&] { return done; });
    }
    /// The start of the line that hands over from `from` after `what` failed there.
    static std::string Takeover(const ContentServer& from, const std::string& what) {
        return "content server " + from.Url() + ": " + what + " " + from.Url(Root());
    }

    static inline const std::string kList = R"([{"channel": 7, "version": "1.0.2"}])";
    static inline const Line kFile = {"a.bundle", "aaaa"};
    ContentServer second, third;
};

TEST_F(FallbackServerTest, TheNextServerTakesOverWhenOneFailsItsRetries) {
    struct Case {
        const char* name;
        const char* failing;  // the path that fails on the first server
        const char* what;     // how the line names the request
    };
    for (const Case& c : {Case{"version list", "/version.txt", "version list"},
                          Case{"manifest", "/1.0.2/versions.csv", "manifest"}}) {
        SCOPED_TRACE(c.name);
        fs::remove(data / kFile.path);
        HaveLocally("1.0.1", {});
        manager()->ForgetManifests();
        ServeAll(server);
        server.Serve(Root() + c.failing, "down", Behaviour{.broken = true});
        ServeAll(second);
        log.Sink().Clear();

        const std::optional<CheckResult> r = Check();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->error, EUpdateError::None);
        EXPECT_TRUE(r->needUpdate);
        EXPECT_EQ(server.Hits(Root() + c.failing), 3);
        EXPECT_EQ(log.Count(LogLevel::Error, Takeover(server, c.what)), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error, "content server " + second.Url() + " takes over for the rest of this check"),
                  1u);
        EXPECT_EQ(manager()->remoteUrl, second.Url());

        // The pass fetches from the server that answered the check.
        ASSERT_TRUE(Download());
        EXPECT_EQ(Slurp(data / kFile.path), kFile.bytes);
        EXPECT_EQ(second.Hits(Root() + "/1.0.2/" + kFile.path), 1);
        EXPECT_EQ(server.Hits(Root() + "/1.0.2/" + kFile.path), 0);
        EXPECT_EQ(third.TotalHits(), 0);
    }

    // The next check starts with the first server again.
    ServeAll(server);
    ServeAll(second);
    ASSERT_EQ(Check()->error, EUpdateError::None);
    EXPECT_EQ(server.Hits(Root() + "/version.txt"), 1);
    EXPECT_EQ(second.TotalHits(), 0);
    EXPECT_EQ(manager()->remoteUrl, server.Url());
}

TEST_F(FallbackServerTest, WhenEveryServerFailsTheCheckReportsHttpUrlError) {
    const std::optional<CheckResult> r = Check();  // nothing served anywhere: 404s
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, EUpdateError::HttpUrlError);
    for (ContentServer* s : {&server, &second, &third}) EXPECT_EQ(s->Hits(Root() + "/version.txt"), 3) << s->Url();
    EXPECT_EQ(log.Count(LogLevel::Error, "takes over for the rest of this check"), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error, "version list " + third.Url(Root()) + "/version.txt?time="), 1u);
}

}  // namespace
