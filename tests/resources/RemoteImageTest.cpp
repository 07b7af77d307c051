// Pictures by URL against a real HTTP server on 127.0.0.1: the facade's display and
// download-only loads, the loaders' retries, the facade's own download task, and
// LoadImageTool. The engine is stepped frame by frame until the server has answered.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FacadeTestSupport.h"
#include "engine/assets/AssetBundleRegistry.h"
#include "engine/core/Transform.h"
#include "engine/ui/RawImage.h"
#include "resources/ImageLoader.h"
#include "resources/LoadImageTool.h"

namespace ResourcesTest {
namespace {

using Engine::LogLevel;
using Engine::SceneObject;
using Engine::Texture2D;
using Orvane::ImageLoader;
using Strings = std::vector<std::string>;

// Both tests with undecodable bytes count Error lines by this text, one for the facade's loader
// and one for LoadImageTool. If the wording changes, the loader test runs out of patience in
// StepUntil, because this line is its only sign that the attempt has ended.
constexpr const char* kDecodeFailed = "Failed to load image data into Texture2D.";

// The server answers on its own thread, while callbacks, retries and file writes show up as the
// runtime is stepped. The tests therefore wait with StepUntil for a visible effect, then step a
// few more frames so that a surplus request or callback would show before the counts are compared.
struct RemoteImageTest : ImageTest {
    /// A texture callback that appends what it receives to `out`.
    static RM::ImageCallback Into(std::vector<Texture2D*>& out) {
        // Captures the vector by reference, so it must outlive every frame in which the callback
        // can still run. A null texture is appended too: the size counts the calls, and the
        // element tells whether a picture came.
        return [&out](Texture2D* texture) { out.push_back(texture); };
    }
    // Keeps the log order, so comparing with RetryLines checks number, order and text at once, and
    // an unrelated warning fails the test too.
    Strings Warnings() {
        Strings lines;
        for (const auto& entry : log.Sink().Entries())
            if (entry.level == LogLevel::Warning) lines.push_back(entry.message);
        return lines;
    }
    // Counts from 1 to `upTo` inclusive. Callers pass one less than the attempt limit, because the
    // last failed attempt announces no further request: 100 requests leave 99 lines, 3 leave 2.
    static Strings RetryLines(int upTo, const std::string& name) {
        Strings lines;
        for (int n = 1; n <= upTo; ++n) lines.push_back("第" + std::to_string(n) + "次重新请求" + name);
        return lines;
    }
    // Direct children only, in child order.
    static Strings ChildNames(const Engine::Transform& parent) {
        Strings names;
        for (int i = 0; i < parent.childCount(); ++i) names.push_back(parent.GetChild(i)->sceneObject()->name());
        return names;
    }
};

// Takes one picture through its three sources in turn: the server, the memory cache and the file.
// The hit counter has to stay at 1 from the first download to the end.
TEST_F(RemoteImageTest, ADownloadIsShownCachedAndKeptAsAFileWhileRepeatsAreIgnored) {
    EXPECT_EQ(rm->LoadtImageTimeOut, 1);
    std::vector<Texture2D*> first;
    std::vector<Texture2D*> repeat;
    // With the gate paused the server cannot answer, so the second call is sure to find the first
    // request unfinished.
    server.gate.Pause();
    rm->LoadImageFromLocalOrURL("head.png", server.Url("/pic/3"), Into(first));
    rm->LoadImageFromLocalOrURL("head.png", server.Url("/pic/3"), Into(repeat));  // while in flight
    server.gate.Resume();
    ASSERT_EQ(rm->LoadImageDict.size(), 1u);
    ImageLoader* loader = rm->LoadImageDict["head.png"].Get();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->sceneObject()->name(), "head.png");
    EXPECT_EQ(loader->transform()->parent(), rm->transform());
    EXPECT_EQ(loader->timeOut, 1);
    EXPECT_EQ(loader->retryCount, 100);

    ASSERT_TRUE(StepUntil([&] { return !first.empty(); }));
    // Gives the ignored second caller time to be called, or a second request time to arrive,
    // before both are ruled out.
    runtime.StepFrames(3, 0.016f);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_NE(first[0], nullptr);
    EXPECT_EQ(first[0]->width(), 3);
    EXPECT_TRUE(repeat.empty()) << "the second caller's callback is not kept";
    EXPECT_EQ(server.pictureHits, 1);
    // Png gives the same bytes for the same arguments, so this shows that the response body is
    // stored as received and not encoded again.
    EXPECT_EQ(TestSupport::Slurp(PictureFile("head.png")), Png(3, 1));
    EXPECT_EQ(rm->catchImage["head.png"].Get(), first[0]);
    EXPECT_EQ(loader->texture.Get(), first[0]);
    EXPECT_TRUE(rm->LoadImageDict.contains("head.png")) << "display loaders stay after finishing";

    // Next: answered at once from the memory cache.
    std::vector<Texture2D*> cached;
    rm->LoadImageFromLocalOrURL("head.png", server.Url("/pic/3"), Into(cached));
    EXPECT_EQ(cached, std::vector<Texture2D*>{first[0]});

    // After ClearLoadImage: answered at once from the file, and cached again.
    const Engine::Ref<ImageLoader> watch(loader);
    // The raw pointers `loader` and `first[0]` dangle once their objects are destroyed; a Ref can
    // still be asked and then gives null.
    const Engine::Ref<Texture2D> firstTexture(first[0]);
    rm->ClearLoadImage();
    EXPECT_TRUE(rm->LoadImageDict.empty());
    EXPECT_TRUE(rm->catchImage.empty());
    // ClearLoadImage empties both maps at once, but the loader and the texture are looked for only
    // after a frame, when pending destruction has been carried out.
    runtime.Step(0.016f);
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_EQ(firstTexture.Get(), nullptr) << "the texture goes with its last reference";
    std::vector<Texture2D*> fromFile;
    rm->LoadImageFromLocalOrURL("head.png", server.Url("/pic/3"), Into(fromFile));
    ASSERT_EQ(fromFile.size(), 1u);
    ASSERT_NE(fromFile[0], nullptr);
    EXPECT_EQ(fromFile[0]->width(), 3);
    EXPECT_EQ(rm->catchImage["head.png"].Get(), fromFile[0]);
    EXPECT_TRUE(rm->LoadImageDict.empty());
    // Still 1: the repeat in flight, the cached call and the call answered from the file made no
    // request.
    EXPECT_EQ(server.pictureHits, 1);
}

// Loading and clearing pictures again and again keeps the live textures bounded: the
// cache, the loaders and a picture decoded again for a cached name free what they drop.
TEST_F(RemoteImageTest, TexturesOfClearedPicturesAreFreed) {
    // 100 rounds of 10 pictures make 1000 textures in all, of which no more than 10 may be alive
    // at a time.
    constexpr int kRounds = 100;
    constexpr int kPerRound = 10;  // 9 from their files, 1 downloaded
    const std::size_t before = runtime.bundles().looseAssetCount();
    std::size_t most = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Texture2D*> shown;
        for (int i = 0; i + 1 < kPerRound; ++i) {
            // Each name is used once, so no earlier round can answer for it: round 2 with i = 3
            // gives pic23.png. As i stops at 8, numbers ending in 9 do not occur.
            const std::string name = "pic" + std::to_string(round * kPerRound + i) + ".png";
            TestSupport::Put(PictureFile(name), Png(2, 2));
            rm->LoadImageFromLocalOrURL(name, server.Url("/pic/2"), Into(shown));
        }
        const std::string remote = "remote" + std::to_string(round) + ".png";
        rm->LoadImageFromLocalOrURL(remote, server.Url("/pic/2"), Into(shown));
        // Also keeps the callbacks valid: `shown` ends with the round, so all ten must have been
        // called by then.
        ASSERT_TRUE(StepUntil([&] { return shown.size() == static_cast<std::size_t>(kPerRound); }));
        // Measured at the fullest point, before the clearing. A single texture left over per round
        // would already give 11 in the second round.
        most = std::max(most, runtime.bundles().looseAssetCount() - before);
        rm->ClearLoadImage();
        runtime.Step(0.016f);
    }
    // One download per round; the nine names with files never reach the server.
    EXPECT_EQ(server.pictureHits, kRounds);
    EXPECT_LE(most, static_cast<std::size_t>(kPerRound));
    EXPECT_EQ(runtime.bundles().looseAssetCount(), before);
}

TEST_F(RemoteImageTest, WithoutACallbackTheDownloadStillFillsTheCache) {
    rm->LoadImageFromLocalOrURL("quiet.png", server.Url("/pic/2"), nullptr);
    // With no callback to wait for, the cache entry is the sign that the download is done.
    ASSERT_TRUE(StepUntil([&] { return rm->catchImage.contains("quiet.png"); }));
    EXPECT_EQ(rm->catchImage["quiet.png"]->width(), 2);
}

TEST_F(RemoteImageTest, AnAlwaysFailingServerGetsOneHundredRequestsFromOneLoader) {
    rm->LoadtImageTimeOut = 60;  // every attempt ends with the server's answer, even on a busy machine
    std::vector<Texture2D*> seen;
    rm->LoadImageFromLocalOrURL("gone.png", server.Url("/fail"), Into(seen));
    ImageLoader* loader = rm->LoadImageDict["gone.png"].Get();
    ASSERT_NE(loader, nullptr);
    // The loader counts its attempts per picture name. The raw pointer stays usable here because a
    // display loader is kept even after its last failure.
    ASSERT_TRUE(StepUntil([&] { return loader->retryLoadImage["gone.png"] == 100; }));
    // Room for a 101st request, which the exact count below would catch.
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(server.failHits, 100);
    EXPECT_EQ(Warnings(), RetryLines(99, "gone.png"));
    EXPECT_TRUE(seen.empty()) << "after the last attempt the callback is never called";
    EXPECT_FALSE(std::filesystem::exists(PictureFile("gone.png")));

    // The loader stays: a later request for the name is ignored.
    rm->LoadImageFromLocalOrURL("gone.png", server.Url("/pic/1"), Into(seen));
    // This URL would succeed, so a hit on it could come only from the call that has to be ignored.
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(server.pictureHits, 0);
}

// A limit of 3 on the template, in place of the default 100, makes the copying visible: the loader
// must stop after 3 requests and 2 retry lines.
TEST_F(RemoteImageTest, LoadersAreCopiedFromTheTemplate) {
    SceneObject* templateObject = SceneObject::Create("LoaderTemplate");
    auto* tem = templateObject->AddComponent<ImageLoader>();
    tem->retryCount = 3;
    // The template is inactive, yet the loader copied from it has to run its requests, as the
    // three hits below show.
    templateObject->SetActive(false);
    rm->imageLoaderTem = tem;
    rm->LoadtImageTimeOut = 60;

    rm->LoadImageFromLocalOrURL("gone.png", server.Url("/fail"), nullptr);
    ImageLoader* loader = rm->LoadImageDict["gone.png"].Get();
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(loader, tem);
    EXPECT_EQ(loader->sceneObject()->name(), "gone.png");
    // Only the copy hangs under the facade, renamed after the picture; the template stays where it
    // was.
    EXPECT_EQ(ChildNames(*rm->transform()), Strings{"gone.png"});
    ASSERT_TRUE(StepUntil([&] { return loader->retryLoadImage["gone.png"] == 3; }));
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(server.failHits, 3);
    EXPECT_EQ(Warnings(), RetryLines(2, "gone.png"));
    EXPECT_TRUE(tem->retryLoadImage.empty()) << "the template itself does no work";
}

// The request itself succeeds with status 200 and only decoding fails. Retries are for failed
// requests, so one hit and one error are expected.
TEST_F(RemoteImageTest, AResponseThatIsNoPictureEndsTheAttemptWithoutRetry) {
    std::vector<Texture2D*> seen;
    rm->LoadImageFromLocalOrURL("junk.png", server.Url("/junk"), Into(seen));
    ASSERT_TRUE(StepUntil([&] { return log.Count(LogLevel::Error, kDecodeFailed) > 0; }));
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(log.Count(LogLevel::Error, kDecodeFailed), 1u);
    EXPECT_EQ(server.junkHits, 1);
    EXPECT_TRUE(seen.empty());
    // Neither file nor cache entry may remain, or a later load of this name would start from the
    // junk bytes.
    EXPECT_FALSE(std::filesystem::exists(PictureFile("junk.png")));
    EXPECT_FALSE(rm->catchImage.contains("junk.png"));
}

// A file that exists but cannot be decoded counts as absent: the load goes on to the server, and
// the response overwrites the file.
TEST_F(RemoteImageTest, AFileThatDoesNotDecodeIsDownloadedAgainAndReplaced) {
    TestSupport::Put(PictureFile("bad.png"), "not a picture");
    std::vector<Texture2D*> seen;
    rm->LoadImageFromLocalOrURL("bad.png", server.Url("/pic/4"), Into(seen));
    ASSERT_TRUE(StepUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0]->width(), 4);
    EXPECT_EQ(TestSupport::Slurp(PictureFile("bad.png")), Png(4, 1));
}

TEST_F(RemoteImageTest, DownloadOnlyLoadersFileThePictureAndGoAway) {
    server.gate.Pause();  // in flight until the loader has been looked at
    rm->LoadImageOnly("later.png", server.Url("/pic/5"));
    ASSERT_EQ(rm->onlyLoadImageDict.size(), 1u);
    // Held as a Ref because the loader's object is destroyed when the download is done, and the
    // test looks at it afterwards.
    const Engine::Ref<ImageLoader> loader = rm->onlyLoadImageDict["later.png"];
    ASSERT_NE(loader.Get(), nullptr);
    EXPECT_EQ(loader->sceneObject()->name(), "later.png");
    server.gate.Resume();

    // LoadImageOnly takes no callback, so the removal of its entry marks the end.
    ASSERT_TRUE(StepUntil([&] { return rm->onlyLoadImageDict.empty(); }));
    runtime.Step(0.016f);
    EXPECT_EQ(loader.Get(), nullptr) << "its object is destroyed";
    EXPECT_EQ(TestSupport::Slurp(PictureFile("later.png")), Png(5, 1));
    // The picture is also put in the memory cache, though nobody has asked to show it.
    ASSERT_TRUE(rm->catchImage.contains("later.png"));
    EXPECT_EQ(rm->catchImage["later.png"]->width(), 5);
    EXPECT_EQ(server.pictureHits, 1);
}

TEST_F(RemoteImageTest, DownloadOnlyDoesNothingForAFileOrADisplayLoad) {
    TestSupport::Put(PictureFile("have.png"), Png(1, 1));
    rm->LoadImageOnly("have.png", server.Url("/pic/1"));
    // The display load uses /fail and the refused calls use /pic, so any picture hit would betray
    // a download that should not have started.
    rm->LoadImageFromLocalOrURL("shown.png", server.Url("/fail"), nullptr);
    rm->LoadImageOnly("shown.png", server.Url("/pic/1"));
    EXPECT_TRUE(rm->onlyLoadImageDict.empty());
    EXPECT_EQ(ChildNames(*rm->transform()), Strings{"shown.png"}) << "only the display loader";
    // Drops the failing display loader, which would otherwise go on retrying during the frames
    // below.
    rm->ClearLoadImage();
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(server.pictureHits, 0);
}

TEST_F(RemoteImageTest, AnImageNameThatWouldLeaveTheDataFolderIsRefused) {
    // Covers both kinds of separator, the two dot names, the empty name and an absolute path. A
    // plain subfolder is refused as well, so a picture name has to be a bare file name.
    for (const std::string name : {"../x.png", "sub/x.png", "..\\x.png", "..", ".", "", "/tmp/x.png"}) {
        SCOPED_TRACE(name);
        // A fresh capture per name starts the count at zero: one error from each of the two calls
        // makes 2.
        Engine::ScopedLogCapture lines;
        std::vector<Texture2D*> seen;
        rm->LoadImageFromLocalOrURL(name, server.Url("/pic/1"), Into(seen));
        rm->LoadImageOnly(name, server.Url("/pic/1"));
        EXPECT_EQ(lines.Count(LogLevel::Error, "\"" + name + "\""), 2u);
        EXPECT_TRUE(rm->LoadImageDict.empty());
        EXPECT_TRUE(rm->onlyLoadImageDict.empty());
        EXPECT_TRUE(seen.empty());
    }
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(server.hits(), 0);
    EXPECT_FALSE(std::filesystem::exists(data.path().parent_path() / "x.png"));
    EXPECT_TRUE(std::filesystem::is_empty(data.path())) << "nothing written";
}

// The facade's own task has its own limit, timeout and attempt counter, separate from those of the
// loaders, and makes no loader object. It writes the file but leaves catchImage empty.
TEST_F(RemoteImageTest, TheFacadesOwnTaskRetriesTenTimesAndLeavesTheCacheAlone) {
    EXPECT_EQ(rm->retryCount, 10);
    EXPECT_EQ(rm->loadImageRromURLTimeOut, 2);
    rm->loadImageRromURLTimeOut = 60;
    std::vector<Texture2D*> failed;
    rm->StartTask(rm->StartLoadImage("own.png", server.Url("/fail"), Into(failed)));
    ASSERT_TRUE(StepUntil([&] { return rm->retryLoadImage["own.png"] == 10; }));
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(server.failHits, 10);
    EXPECT_EQ(Warnings(), RetryLines(9, "own.png"));
    EXPECT_TRUE(failed.empty());

    std::vector<Texture2D*> loaded;
    // LoadImageFromURL is the download step alone; StartLoadImage above and below looks for the
    // file first.
    rm->StartTask(rm->LoadImageFromURL("own2.png", server.Url("/pic/6"), Into(loaded)));
    ASSERT_TRUE(StepUntil([&] { return !loaded.empty(); }));
    EXPECT_EQ(loaded[0]->width(), 6);
    EXPECT_EQ(TestSupport::Slurp(PictureFile("own2.png")), Png(6, 1));
    EXPECT_TRUE(rm->catchImage.empty());

    // StartLoadImage answers from the file now.
    std::vector<Texture2D*> fromFile;
    rm->StartTask(rm->StartLoadImage("own2.png", server.Url("/fail"), Into(fromFile)));
    // Checked without stepping a frame: the task gets as far as the file's answer inside
    // StartTask. The /fail URL could not have delivered a picture.
    ASSERT_EQ(fromFile.size(), 1u);
    EXPECT_EQ(fromFile[0]->width(), 6);
    EXPECT_EQ(server.pictureHits, 1);
}

// ---- LoadImageTool -------------------------------------------------------------------------------

struct LoadImageToolTest : RemoteImageTest {
    // Name and URL are filled in after AddComponent, so no frame may be stepped before they are
    // set. The image is returned because its texture is where the tool's result shows.
    Engine::RawImage* MakeTool(const std::string& name, const std::string& url) {
        SceneObject* object = SceneObject::Create("Avatar", SceneObject::TransformKind::Rect);
        auto* image = object->AddComponent<Engine::RawImage>();
        auto* tool = object->AddComponent<Orvane::LoadImageTool>();
        tool->imageNameInspector = name;
        tool->imageUrlInspector = url;
        return image;
    }
};

TEST_F(LoadImageToolTest, ShowsTheDownloadAndKeepsTheFile) {
    Engine::RawImage* image = MakeTool("avatar.png", server.Url("/pic/7"));
    ASSERT_TRUE(StepUntil([&] { return image->texture() != nullptr; }));
    EXPECT_EQ(image->texture()->width(), 7);
    EXPECT_EQ(TestSupport::Slurp(PictureFile("avatar.png")), Png(7, 1));

    // A second tool for the same name shows the file without a request.
    Engine::RawImage* again = MakeTool("avatar.png", server.Url("/pic/7"));
    // One frame is enough when the file exists; no answer from the server has to be awaited.
    runtime.Step(0.016f);
    ASSERT_NE(again->texture(), nullptr);
    EXPECT_EQ(again->texture()->width(), 7);
    EXPECT_EQ(server.pictureHits, 1);
}

TEST_F(LoadImageToolTest, FailuresAreLoggedOnceWithoutRetry) {
    Engine::RawImage* failing = MakeTool("a.png", server.Url("/fail"));
    Engine::RawImage* junk = MakeTool("b.png", server.Url("/junk"));
    Engine::RawImage* unnamed = MakeTool("", server.Url("/pic/1"));
    // Waits for both answers and both errors, since a request is counted on the server before the
    // tool has dealt with it. The unnamed tool must add neither a request nor an error: a third
    // error would keep this from holding.
    ASSERT_TRUE(StepUntil([&] { return server.failHits + server.junkHits == 2 && log.Count(LogLevel::Error) == 2; }));
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(log.Count(LogLevel::Error, "404"), 1u) << "the request's error text";
    EXPECT_EQ(log.Count(LogLevel::Error, kDecodeFailed), 1u);
    EXPECT_EQ(server.hits(), 2);
    EXPECT_EQ(failing->texture(), nullptr);
    EXPECT_EQ(junk->texture(), nullptr);
    EXPECT_EQ(unnamed->texture(), nullptr);
}

}  // namespace
}  // namespace ResourcesTest
