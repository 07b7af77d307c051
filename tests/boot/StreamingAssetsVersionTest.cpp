/*
 * Runs the read of the package's versions.csv with a receiver, stepping frames until the receiver
 * or the log shows how it ended. One case supplies the file and follows its version and entry to
 * the receiver, the other supplies none and expects only an error line. The result is also held in
 * static members of GloablVersionTool, which the fixture clears after each case so that nothing
 * carries over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "BootTestSupport.h"
#include "boot/GloablVersionTool.h"
#include "boot/PathUtil.h"
#include "engine/core/Log.h"

namespace {

using namespace BootTest;
using Engine::LogLevel;
using Orvane::GloablVersionTool;
using Orvane::VersionInfo;

class StreamingAssetsVersionTest : public BootFixture {
protected:
    void TearDown() override {
        GloablVersionTool::remoteVersionInfo = nullptr;
        GloablVersionTool::callBack = nullptr;
    }
};

TEST_F(StreamingAssetsVersionTest, PackageManifestReachesTheReceiver) {
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, so "\xBF1" would swallow the version's first digit.
    Put(package / "versions.csv", "\xEF\xBB\xBF" "1.0.3\nluabytes/main.bytes,m,5\n");
    Engine::ScopedLogCapture cap;
    // The optional tells "not called yet" from "called with null", which the two asserts below
    // check separately.
    std::optional<std::shared_ptr<VersionInfo>> got;
    GloablVersionTool::ReadStreamingAssetsVersion([&](std::shared_ptr<VersionInfo> info) { got = std::move(info); });

    const std::string url = Orvane::PathUtil::FileUri(package / "versions.csv");
    EXPECT_EQ(cap.Count(LogLevel::Info, "ReadStreamingAssetsVersion url = " + url), 1u);
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }));
    ASSERT_NE(*got, nullptr);
    EXPECT_EQ(*got, GloablVersionTool::remoteVersionInfo);
    EXPECT_EQ((*got)->version, "1.0.3");
    ASSERT_EQ((*got)->infoList.size(), 1u);
    EXPECT_EQ((*got)->infoList[0]->version, "");  // a package manifest's three-field entry
    EXPECT_EQ(cap.Count(LogLevel::Info, "remoteVersion = 1.0.3"), 1u);
}

TEST_F(StreamingAssetsVersionTest, MissingPackageManifestIsLoggedAndNotDelivered) {
    Engine::ScopedLogCapture cap;
    bool called = false;
    GloablVersionTool::ReadStreamingAssetsVersion([&](std::shared_ptr<VersionInfo>) { called = true; });
    ASSERT_TRUE(StepUntil([&] { return cap.Count(LogLevel::Error, "OnReadWebglVersionInfoFail") == 1; }));
    // The extra frames give a late receiver call or a second error line time to appear.
    runtime.StepFrames(3, 0.02f);
    EXPECT_FALSE(called);
    EXPECT_EQ(cap.Count(LogLevel::Error, "OnReadWebglVersionInfoFail"), 1u);
}

}  // namespace
