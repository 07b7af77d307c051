// The update over HTTPS as content servers serve it: nginx with TLS and HTTP/2 and a
// certificate authority that the test makes (OpenSSL). The host trusts that CA through
// --ca-file or config.txt's "caFile"; certificates it must not trust are refused with a
// line that says why, and nothing is stored.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ContentServer.h"
#include "e2e/E2eSupport.h"
#include "e2e/TestPki.h"

namespace {

using namespace E2e;

/// Distinct connection serials and protocols of the GET lines of an access log.
struct Connections {
    std::set<std::string> serials;
    std::set<std::string> protocols;
    int requests = 0;
};

Connections ConnectionsOf(const std::string& log) {
    Connections seen;
    const std::regex line(R"re("GET [^"]*" \d+ \d+ conn=(\d+) (\S+))re");
    std::istringstream in(log);
    std::string text;
    std::smatch match;
    while (std::getline(in, text))
        if (std::regex_search(text, match, line)) {
            ++seen.requests;
            seen.serials.insert(match[1]);
            seen.protocols.insert(match[2]);
        }
    return seen;
}

class HttpsEndToEnd : public ::testing::Test {
protected:
    void Serve(TestPki::Kind kind) {
        server.reset();
        server = std::make_unique<ContentServer>(world.www().string(), pki.Server(kind));
    }
    ProcessResult Boot(const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> argv = {ORVANE_BIN, "--package", world.package().string(), "--data",
                                         world.data().string(), "--headless"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunProcess(argv, world.Log(name));
    }
    /// Points the package's config.txt at `url` instead of `old` (a new server's port).
    void MoveConfig(const std::string& old, const std::string& url) {
        const fs::path config = world.package() / "config.txt";
        std::string text = ReadFile(config);
        const std::size_t at = text.find(old);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, old.size(), url);
        WriteFile(config, text);
    }
    /// config.txt of the package with `member` (a JSON member text) added.
    void AddToConfig(const std::string& member) {
        const fs::path config = world.package() / "config.txt";
        std::string text = ReadFile(config);
        const std::size_t brace = text.find('{');
        ASSERT_NE(brace, std::string::npos);
        text.insert(brace + 1, member + ",");
        WriteFile(config, text);
    }

    TwoVersions world;
    TestPki pki{world.root() / "pki"};
    std::unique_ptr<ContentServer> server;
};

// 1.0.1 adds many small bundles: they all come over one or two HTTP/2 connections.
TEST_F(HttpsEndToEnd, AFullUpdateOverHttp2WithTheTestsCa) {
    Serve(TestPki::Kind::Good);
    world.BuildShipped(server->url());
    constexpr int kMany = 60;
    for (int i = 0; i < kMany; ++i) {
        world.source().Put("many/" + std::to_string(i) + ".txt", "small file " + std::to_string(i));
        world.source().SetBundle("many/b" + std::to_string(i), {"many/" + std::to_string(i) + ".txt"});
    }
    world.PublishLatest();

    struct Case {
        const char* name;
        bool byConfig;  // the CA through config.txt instead of the command line
    };
    for (const Case& c : {Case{"--ca-file", false}, Case{"config.txt caFile", true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(world.data());
        server->ClearAccessLog();
        if (c.byConfig) AddToConfig("\"caFile\": \"" + pki.caFile().string() + "\"");
        const ProcessResult r =
            Boot(std::string(c.byConfig ? "config" : "flag") + ".txt",
                 c.byConfig ? std::vector<std::string>{} : std::vector<std::string>{"--ca-file", pki.caFile().string()});
        ASSERT_EQ(r.exitCode, 0) << r.Describe();
        EXPECT_TRUE(r.Has("e2e: GameMain.Start(all)")) << r.Describe();
        EXPECT_EQ(Lines(ContentProblems(world.data(), world.Published(TwoVersions::kLatest), MainContent)), "");
        EXPECT_EQ(Lines(ManifestProblems(world.data())), "");

        const Connections seen = ConnectionsOf(server->accessLog());
        EXPECT_GE(seen.requests, kMany) << server->accessLog();
        EXPECT_EQ(seen.protocols, std::set<std::string>{"HTTP/2.0"}) << server->accessLog();
        // The checks and the pass may each open one; the files share them.
        EXPECT_LE(seen.serials.size(), 3u) << server->accessLog();
    }
}

TEST_F(HttpsEndToEnd, UntrustedServersAreRefusedWithTheReason) {
    struct Case {
        TestPki::Kind kind;
        const char* reason;
    };
    Serve(TestPki::Kind::Good);
    world.Build(server->url());
    for (const Case& c : {Case{TestPki::Kind::WrongHost, "no alternative certificate subject name matches"},
                          Case{TestPki::Kind::Expired, "certificate has expired"},
                          Case{TestPki::Kind::UnknownCa, "unable to get local issuer certificate"}}) {
        SCOPED_TRACE(c.reason);
        const std::string old = server->url();
        Serve(c.kind);
        MoveConfig(old, server->url());
        fs::remove_all(world.data());
        const ProcessResult r = Boot("refused.txt", {"--ca-file", pki.caFile().string()});
        EXPECT_NE(r.exitCode, 0) << r.Describe();
        EXPECT_TRUE(r.Has("Unable to complete SSL connection")) << r.Describe();
        EXPECT_TRUE(r.Has(c.reason)) << r.Describe();
        EXPECT_FALSE(r.Has("e2e: GameMain.Start(")) << r.Describe();
        const Connections seen = ConnectionsOf(server->accessLog());
        EXPECT_EQ(seen.requests, 0) << "no request passed the handshake:\n" << server->accessLog();
    }
}

}  // namespace
