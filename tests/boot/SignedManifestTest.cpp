// Signed manifests against a real content server: with "contentPublicKey" in config.txt
// a manifest counts only with a valid signature beside it and a SHA-256 per file, and the
// files are checked by those digests; without the key nothing of this runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "UpdateManagerTestSupport.h"
#include "boot/ContentSignature.h"

namespace {

using namespace UpdateTest;
using Engine::LogLevel;
namespace Sig = Orvane::ContentSignature;

/// A manifest text with a fifth field per file: the SHA-256 of its bytes, or `sha` when given.
std::string FiveFieldManifest(const std::string& version, const std::vector<Line>& lines,
                              const std::string& sha = "") {
    std::string text = version + "\n";
    for (const Line& l : lines)
        text += l.path + "," + Md5(l.bytes) + "," + std::to_string(l.bytes.size()) + "," + l.version + "," +
                (sha.empty() ? Sig::Sha256Hex(l.bytes) : sha) + "\n";
    return text;
}

class SignedManifestTest : public UpdateFixture {
protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        publicKey = Sig::GenerateKeyPair(tmp.path() / "content.key");
        signer.emplace(tmp.path() / "content.key");
        Sig::GenerateKeyPair(tmp.path() / "other.key");
        otherSigner.emplace(tmp.path() / "other.key");
        WriteConfig(R"({"channel": 7, "version": "1.0.0", "gameParam": "all", "updateUrl": ")" + server.Url() +
                    R"(", "contentPublicKey": ")" + publicKey + R"("})");
        ASSERT_TRUE(LoadConfig());
        manager()->HttpRetryCount = 2;  // three manifest requests, then HttpUrlError
        HaveLocally("1.0.1", {});
        server.Serve(Root() + "/version.txt", R"([{"channel": 7, "version": "1.0.2"}])");
    }
    void ServeManifest(const std::string& manifest, const std::optional<std::string>& signature) {
        server.Serve(ManifestPath(), manifest);
        if (signature) server.Serve(SignaturePath(), *signature);
    }
    static std::string ManifestPath() { return Root() + "/1.0.2/versions.csv"; }
    static std::string SignaturePath() { return Root() + "/1.0.2/versions.csv.sig"; }

    std::string publicKey;
    std::optional<Sig::SigningKey> signer;
    std::optional<Sig::SigningKey> otherSigner;
};

const std::vector<Line> kFiles = {{"a.bundle", "aaaa"}, {"b.bundle", "bbbbbb"}};

// Every way a manifest can fail the signature check: an error line saying why, the
// request counted as failed (retries, then HttpUrlError) and no file requested.
TEST_F(SignedManifestTest, RefusedManifestsFailTheCheckAndDownloadNothing) {
    const std::string good = FiveFieldManifest("1.0.2", kFiles);
    const std::string fourFields = ManifestText("1.0.2", kFiles);
    const std::string older = FiveFieldManifest("1.0.1", kFiles);  // served under 1.0.2 (a downgrade)
    struct Case {
        const char* name;
        std::string manifest;
        std::optional<std::string> signature;  // none: not on the server (404; the first case only)
        std::string because;
    };
    const std::vector<Case> cases = {
        {"no signature", good, std::nullopt, "is missing"},
        {"another key's signature", good, otherSigner->Sign(good), "does not match the manifest"},
        {"manifest changed after signing", FiveFieldManifest("1.0.2", {{"a.bundle", "evil"}, kFiles[1]}),
         signer->Sign(good), "does not match the manifest"},
        {"signature not base64", good, "this is not a signature\n", "is not base64 of a 64-byte"},
        {"signature of the wrong length", good, "c2hvcnQ=\n", "is not base64 of a 64-byte"},
        {"signed without SHA-256", fourFields, signer->Sign(fourFields), "\"a.bundle\" has no SHA-256"},
        {"an older version's signed manifest", older, signer->Sign(older),
         "signed for version \"1.0.1\", fetched for \"1.0.2\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeManifest(c.manifest, c.signature);
        log.Sink().Clear();
        const std::optional<CheckResult> r = Check();
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->needUpdate);
        EXPECT_EQ(r->error, EUpdateError::HttpUrlError);
        EXPECT_EQ(server.Hits(ManifestPath()), 3);
        EXPECT_EQ(log.Count(LogLevel::Error, "manifest " + server.Url(ManifestPath())), 4u);  // 3 refusals + the report
        EXPECT_EQ(log.Count(LogLevel::Error, c.because), 3u);
        EXPECT_FALSE(manager()->needDownLoadQueue.has_value());
        EXPECT_EQ(manager()->remoteVersionInfo, nullptr);
        EXPECT_EQ(server.Hits(Root() + "/1.0.2/a.bundle"), 0);
    }
}

// A good signature lets the check through; the download then checks each file's SHA-256
// too: a file whose bytes match the MD5 but not the signed SHA-256 is never stored.
TEST_F(SignedManifestTest, SignedManifestIsUsedAndFilesAreCheckedBySha256) {
    const std::string manifest = FiveFieldManifest("1.0.2", {kFiles[0]}) +
                                 FiveFieldManifest("", {kFiles[1]}, Sig::Sha256Hex(std::string("other"))).substr(1);
    ServeManifest(manifest, signer->Sign(manifest));
    ServeFiles(kFiles);

    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, EUpdateError::None);
    EXPECT_TRUE(r->needUpdate);
    EXPECT_EQ(r->size, 10u);
    EXPECT_EQ(server.Hits(SignaturePath()), 1);

    std::optional<EUpdateError> failed;
    bool succeeded = false;
    manager()->StartUpdate({}, [&] { succeeded = true; }, [&](EUpdateError e) { failed = e; });
    ASSERT_TRUE(StepUntil([&] { return succeeded || failed.has_value(); }));
    EXPECT_EQ(failed, EUpdateError::NetError);
    EXPECT_EQ(Slurp(data / "a.bundle"), "aaaa");
    EXPECT_FALSE(fs::exists(data / "b.bundle"));
    EXPECT_GE(log.Count(LogLevel::Warning, "b.bundle: received bytes do not match the manifest SHA-256"), 1u);
    EXPECT_EQ(manager()->localVersionInfo->GetVersionFileInfo("b.bundle"), nullptr);
}

// Without the key: no signature is asked for, a fifth field is ignored (a junk one too),
// and the manifest's entries are those of its first four fields.
TEST_F(UpdateFixture, WithoutAKeyAFifthFieldChangesNothing) {
    WriteConfig(RemoteConfig(7));
    ASSERT_TRUE(LoadConfig());
    HaveLocally("1.0.1", {});
    const std::string manifest = "1.0.2\na.bundle," + Md5("aaaa") + ",4,1.0.2,not-a-digest\n" +
                                 FiveFieldManifest("", {{"b.bundle", "bbbbbb"}}).substr(1);
    Publish(R"([{"channel": 7, "version": "1.0.2"}])", "1.0.2", manifest);
    const std::optional<CheckResult> r = Check();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, EUpdateError::None);
    EXPECT_EQ(r->size, 10u);
    EXPECT_EQ(server.Hits(Root() + "/1.0.2/versions.csv.sig"), 0);
    const auto& list = manager()->remoteVersionInfo->infoList;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(*list[0], Orvane::VersionFileInfo("a.bundle", Md5("aaaa"), 4, "1.0.2"));
    EXPECT_EQ(list[1]->path, "b.bundle");
    EXPECT_EQ(list[1]->version, "1.0.2");
    EXPECT_EQ(list[1]->sha256, Orvane::ContentSignature::Sha256Hex(std::string("bbbbbb")));
}

}  // namespace
