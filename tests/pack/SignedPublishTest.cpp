// orvane-pack keygen and publish --sign: the key pair, and a version whose manifest
// carries SHA-256 digests and a signature the host's check accepts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "boot/ContentSignature.h"
#include "boot/ManifestCsv.h"
#include "tests/pack/PackTestSupport.h"
#include "tools/pack/CommandLine.h"

namespace PackTest {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace Sig = Orvane::ContentSignature;

class SignedPublishTest : public PackFixture {
protected:
    int Tool(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        const int status = Orvane::Pack::RunTool(args, out, err);
        this->out = out.str();
        this->err = err.str();
        return status;
    }
    fs::path Platform(const std::string& rel = "") const { return Dir("server/version/Android") / rel; }
    std::string out, err;
};

TEST_F(SignedPublishTest, KeygenWritesAnOwnerOnlyKeyAndNeverReplacesOne) {
    const fs::path key = Dir("content.key");
    ASSERT_EQ(Tool({"keygen", "--out", key.string()}), 0) << err;
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string pem = Slurp(key);
    EXPECT_THAT(pem, HasSubstr("-----BEGIN PRIVATE KEY-----"));
    const std::string publicKey = Sig::SigningKey(key).PublicKeyText();
    EXPECT_TRUE(Sig::ParsePublicKey(publicKey));
    EXPECT_EQ(Slurp(Dir("content.key.pub")), publicKey + "\n");
    EXPECT_THAT(out, HasSubstr("\"contentPublicKey\": \"" + publicKey + "\""));
    // The private key's body is nowhere in what the tool says.
    const std::string body = pem.substr(pem.find('\n') + 1, 40);
    EXPECT_THAT(out + err, Not(HasSubstr(body)));

    EXPECT_EQ(Tool({"keygen", "--out", key.string()}), 1);
    EXPECT_THAT(err, HasSubstr(key.string() + " cannot be created: File exists"));
    EXPECT_EQ(Slurp(key), pem);
    EXPECT_EQ(Tool({"keygen"}), 2);
    EXPECT_EQ(Tool({"build", Src().string(), "--out", Dir("b").string(), "--sign", key.string()}), 2);
}

TEST_F(SignedPublishTest, SignedVersionCarriesDigestsAndAVerifiableSignature) {
    const fs::path key = Dir("content.key");
    ASSERT_EQ(Tool({"keygen", "--out", key.string()}), 0) << err;
    const auto publicKey = Sig::ParsePublicKey(Slurp(Dir("content.key.pub")));
    ASSERT_TRUE(publicKey);

    ASSERT_EQ(Tool({"publish", Src().string(), "--server", Dir("server").string(), "--sign", key.string()}), 0) << err;
    const std::string manifest = Slurp(Platform("1.0.0/versions.csv"));
    const std::string signature = Slurp(Platform("1.0.0/versions.csv.sig"));
    EXPECT_EQ(Sig::VerifyProblem(*publicKey, manifest, signature), std::nullopt);
    EXPECT_NE(Sig::VerifyProblem(*publicKey, manifest + "x", signature), std::nullopt);

    const auto records = Orvane::ManifestCsv::Read(manifest);
    ASSERT_TRUE(records);
    ASSERT_GT(records->size(), 1u);
    for (std::size_t i = 1; i < records->size(); ++i) {
        const auto& r = (*records)[i];
        ASSERT_EQ(r.size(), 5u) << r[0];
        EXPECT_EQ(r[4], Sig::Sha256Hex(Slurp(Platform(r[3] + "/" + r[0])))) << r[0];
    }

    // A second version signs its own manifest; unsigned publishing writes four fields and no signature.
    Put(Src("common/readme.txt"), "hello 2");
    ASSERT_EQ(Tool({"publish", Src().string(), "--server", Dir("server").string(), "--version", "1.0.1"}), 0) << err;
    EXPECT_FALSE(fs::exists(Platform("1.0.1/versions.csv.sig")));
    EXPECT_EQ((*Orvane::ManifestCsv::Read(Slurp(Platform("1.0.1/versions.csv"))))[1].size(), 4u);

    // A file that is not a key fails before anything is built or published.
    Put(Dir("not.key"), "hello");
    EXPECT_EQ(Tool({"publish", Src().string(), "--server", Dir("server").string(), "--version", "1.0.2", "--sign",
                    Dir("not.key").string()}),
              1);
    EXPECT_THAT(err, HasSubstr("is not an Ed25519 private key"));
    EXPECT_THAT(err, Not(HasSubstr("hello")));
    EXPECT_FALSE(fs::exists(Platform("1.0.2")));
}

}  // namespace
}  // namespace PackTest
