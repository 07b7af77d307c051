/*
 * Checks how paths are built and confined: relative names resolved inside a root folder, file
 * URIs, and the folder names and download URL that depend on the running platform. The first two
 * parts work on plain arguments and a temporary folder, while the platform part reads the device
 * of the fixture's runtime, which the test changes between calls.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "boot/PathUtil.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"

namespace {

using namespace BootTest;
using Orvane::PathUtil;

// A refused path yields nullopt. Any ".." component is refused, even in "a/../b", which would stay
// inside, whereas "..." is an ordinary name. Paths that name the root itself, such as "." or an
// empty string, are refused too.
TEST(PathUtilResolveInside, RefusesPathsThatLeaveTheRoot) {
    TempDir tmp;
    const fs::path root = tmp.path() / "data";
    const fs::path outside = tmp.path() / "outside";
    fs::create_directories(root / "sub");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, root / "escape");
    // Links are judged by their target: this one stays under the root and is accepted, "escape"
    // leads out and is refused. The accepted result keeps the link's name, root/inner/x and not
    // root/sub/x.
    fs::create_directory_symlink(root / "sub", root / "inner");

    struct Case {
        std::string relative;
        std::optional<fs::path> expected;  // relative to root
    };
    const std::vector<Case> cases = {
        {"a.txt", fs::path("a.txt")},
        {"luabytes/main.bytes", fs::path("luabytes/main.bytes")},
        {"./a/./b", fs::path("a/b")},
        {"a//b", fs::path("a/b")},
        {"...", fs::path("...")},
        {"inner/x", fs::path("inner/x")},
        {"not/yet/there.bin", fs::path("not/yet/there.bin")},
        {"", std::nullopt},
        {".", std::nullopt},
        {"./", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"../x", std::nullopt},
        {"a/../../x", std::nullopt},
        {"a/../b", std::nullopt},
        {"a/..", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {"escape/x", std::nullopt},
        {"escape", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const auto got = PathUtil::ResolveInside(root, c.relative);
        if (c.expected) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, root / *c.expected);
        } else {
            EXPECT_EQ(got, std::nullopt);
        }
    }
    // A root given with a trailing separator, and one that does not exist yet.
    EXPECT_EQ(PathUtil::ResolveInside(root.string() + "/", "a"), fs::path(root.string() + "/") / "a");
    // Neither the root nor the target has to exist, so a path can be resolved before its folders
    // are created.
    EXPECT_EQ(PathUtil::ResolveInside(tmp.path() / "fresh", "a/b"), tmp.path() / "fresh" / "a/b");
    EXPECT_EQ(PathUtil::ResolveInside(tmp.path() / "fresh", "../data/a"), std::nullopt);
}

// Slashes stay as they are, while other special characters are escaped byte by byte: "é" is two
// bytes in UTF-8 and becomes %C3%A9.
TEST(PathUtilFileUri, EncodesWhatIsNotPlain) {
    EXPECT_EQ(PathUtil::FileUri("/pkg/luabytes/main.bytes"), "file:///pkg/luabytes/main.bytes");
    EXPECT_EQ(PathUtil::FileUri("/p k/a#b%c"), "file:///p%20k/a%23b%25c");
    EXPECT_EQ(PathUtil::FileUri("/é"), "file:///%C3%A9");
}

class PathUtilPlatformTest : public BootFixture {};

// SavePath ends with a slash, so callers can append a file name directly.
TEST_F(PathUtilPlatformTest, FoldersOfTheRunningPlatform) {
    EXPECT_EQ(PathUtil::SavePath(), data.generic_string() + "/");
    EXPECT_EQ(PathUtil::LoadPath(), PathUtil::SavePath());

    using P = Engine::RuntimePlatform;
    struct Case {
        P platform;
        // The two names differ only on Windows, and Linux has neither, so callers must handle
        // nullopt.
        std::optional<std::string> name;
        std::optional<std::string> bundles;
    };
    const Case cases[] = {
        {P::Android, "Android", "Android"},
        {P::IPhonePlayer, "iOS", "iOS"},
        {P::WindowsPlayer, "StandaloneWindows64", "Windows"},
        {P::OSXPlayer, "OSX", "OSX"},
        {P::WebGLPlayer, "WebGL", "WebGL"},
        {P::LinuxPlayer, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        runtime.device().runningPlatform = c.platform;
        EXPECT_EQ(PathUtil::GetPlatformName(), c.name);
        EXPECT_EQ(PathUtil::GetAssetBundlesFolderName(), c.bundles);
    }
    // The loop ends on Linux, which has no bundle folder, so a platform with one is set before
    // asking for the URL. The URL uses the bundle folder name "Windows", not
    // "StandaloneWindows64".
    runtime.device().runningPlatform = P::WindowsPlayer;
    EXPECT_EQ(PathUtil::UpdateRequestUrl(), std::string(PathUtil::kDevelopmentContentUrl) + "/AssetBundles/Windows");
}

}  // namespace
