// The built-in script asset: the search order of Require and the decoding of encoded assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/LuaAsset.h"
#include "script/XXTEA.h"
#include "support/TempDir.h"

namespace {

// Tests how LuaAsset turns a module path into script bytes. The fixture installs a loader that
// answers from the `assets` map and notes every name in `asked`, so a test can check both the
// result and the exact order of the search. The key and the loader are static members of LuaAsset,
// set in the constructor and cleared in the destructor. The last two tests go without the fixture:
// one needs the loader unset, the other reads real files from a temporary package.
class LuaAssetTest : public ::testing::Test {
protected:
    LuaAssetTest() {
        LuaAsset::decodeKey = "twelve-chars";
        // The name is noted before the lookup, so misses show up in `asked` too. The lambda holds
        // `this`, which is why the destructor has to take it out again.
        LuaAsset::builtInLoader = [this](const std::string& name) -> std::shared_ptr<LuaAsset> {
            asked.push_back(name);
            const auto found = assets.find(name);
            return found == assets.end() ? nullptr : found->second;
        };
    }
    ~LuaAssetTest() override {
        LuaAsset::builtInLoader = nullptr;
        LuaAsset::decodeKey.clear();
    }

    void AddPlain(const std::string& name, const std::string& text) {
        auto asset = std::make_shared<LuaAsset>();
        asset->encode = false;
        asset->data = TestSupport::Bytes(text);
        assets[name] = asset;
    }
    // `encode` is left at its default, which makes Require decrypt the data; AddPlain has to
    // switch it off.
    void AddEncoded(const std::string& name, const std::string& text, const std::string& key) {
        auto asset = std::make_shared<LuaAsset>();
        asset->data = Security::XXTEA::Encrypt(text, key);
        assets[name] = asset;
    }

    std::map<std::string, std::shared_ptr<LuaAsset>> assets;
    std::vector<std::string> asked;
};

TEST_F(LuaAssetTest, SearchesThePlainNameThenEachPrefix) {
    std::string path = "a.b.lua";
    EXPECT_EQ(LuaAsset::Require(path), std::nullopt);
    // The trailing .lua comes off before dots become slashes and goes back on for the lookup:
    // "a.b.lua" becomes "a.b", then "a/b.lua".
    EXPECT_EQ(asked, (std::vector<std::string>{"a/b.lua", "lua/a/b.lua", "lua/utility/a/b.lua"}));
    EXPECT_EQ(path, "a.b") << "the path comes back without .lua";
}

TEST_F(LuaAssetTest, StopsAtTheFirstHit) {
    AddPlain("lua/a/b.lua", "return 1");
    AddPlain("lua/utility/a/b.lua", "return 2");
    std::string path = "a.b";
    EXPECT_EQ(LuaAsset::Require(path), TestSupport::Bytes("return 1"));
    // "a/b.lua" misses and "lua/a/b.lua" hits, so the utility folder is never asked.
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(LuaAssetTest, TheLongFormStartsWhereItIsTold) {
    std::string path = "x";
    EXPECT_EQ(LuaAsset::Require(path, "lua/", 2), std::nullopt);
    EXPECT_EQ(asked, (std::vector<std::string>{"lua/x.lua"}));
    asked.clear();
    std::string empty;
    EXPECT_EQ(LuaAsset::Require(empty), std::nullopt);
    // An empty path is given up before the loader is asked.
    EXPECT_TRUE(asked.empty());
}

TEST_F(LuaAssetTest, EncodedAssetsAreDecryptedWithTheDecodeKey) {
    AddEncoded("m.lua", "return 'secret'", "twelve-chars");
    std::string path = "m";
    EXPECT_EQ(LuaAsset::Require(path), TestSupport::Bytes("return 'secret'"));
}

TEST_F(LuaAssetTest, AnAssetThatDoesNotDecodeCountsAsNotFound) {
    // Encrypted with a key other than decodeKey, so the hit on the plain name yields nothing and
    // the search moves on to the "lua/" prefix.
    AddEncoded("m.lua", "return 'secret'", "another-key!");
    AddPlain("lua/m.lua", "return 'fallback'");
    std::string path = "m";
    EXPECT_EQ(LuaAsset::Require(path), TestSupport::Bytes("return 'fallback'"));
}

TEST(LuaAssetPlain, WithoutALoaderNothingIsFound) {
    std::string path = "a.b";
    EXPECT_EQ(LuaAsset::Require(path), std::nullopt);
}

TEST(LuaAssetPackage, BuiltInScriptsAreFilesUnderResourcesAndNamesStayInside) {
    TestSupport::TempDir root{"orvane-luaasset"};
    const auto package = root.path() / "package";
    std::filesystem::create_directories(package / "Resources" / "lua");
    std::ofstream(package / "Resources" / "lua" / "a.lua") << "plain";
    std::ofstream(package / "Resources" / "b.lua.bytes") << "sealed";
    std::ofstream(root.path() / "outside.lua") << "secret";

    const auto plain = LuaAsset::LoadFromPackage(package, "lua/a.lua");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->encode);
    EXPECT_EQ(plain->data, TestSupport::Bytes("plain"));
    const auto sealed = LuaAsset::LoadFromPackage(package, "b.lua");
    ASSERT_NE(sealed, nullptr);
    EXPECT_TRUE(sealed->encode);
    // Both dotted paths lead to outside.lua, which exists, so null here means the name was refused
    // and not that the file was missing. In the same way, lua/a.lua exists, but a backslash does
    // not count as its separator.
    for (const char* name : {"../../outside.lua", "lua/../../../outside.lua", "/etc/hostname", "lua\\a.lua",
                             "missing.lua", ""})
        EXPECT_EQ(LuaAsset::LoadFromPackage(package, name), nullptr) << name;
}

}  // namespace
