// The in-app log viewer: latest lines, level colours, overlay only while active.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Backends.h"
#include "engine/render/RenderSystem.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/text/LogViewer.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/TextTestSupport.h"

namespace {

using Engine::LogLevel;
using Engine::LogViewer;

// Logs lines while a LogViewer exists and checks what it keeps, how it cuts long lines, and which
// quads it draws. MakeViewer has to run before the logging, as a viewer collects lines from its
// creation on. Drawing is checked in two ways: EmitQuads is called directly to inspect colours and
// positions, and QuadsAfterOverlay steps the runtime to count what a real frame contains. The
// remaining test creates viewers through the type registry and from a template.
class TextLogViewerTest : public EngineTest::RuntimeTest {
protected:
    LogViewer* MakeViewer(int maxLines) {
        object = Engine::SceneObject::Create(LogViewer::kObjectName);
        LogViewer* viewer = object->AddComponent<LogViewer>();
        viewer->SetMaxLines(maxLines);
        return viewer;
    }

    // Quads in the frame's list when the overlay order has run.
    int QuadsAfterOverlay() {
        // Stays -1 if the draw source never runs, which keeps that failure apart from a frame with
        // no quads.
        int seen = -1;
        auto& renderer = runtime.Subsystem<Engine::RenderSystem>();
        if (renderer.backend() == nullptr) renderer.SetBackend(Engine::MakeNullBackend(64, 64));  // else no list
        // One place after the viewer's own draw order, so the list already holds the viewer's
        // quads when they are counted.
        const int id = renderer.AddDrawSource(LogViewer::kDrawOrder + 1,
                                              [&](Engine::DrawList& list) { seen = static_cast<int>(list.quads.size()); });
        runtime.Step(0.02f);
        // The source captures a local by reference, so it has to be removed before this method
        // returns, or a later step would write to a dead variable.
        renderer.RemoveDrawSource(id);
        return seen;
    }

    // Set by MakeViewer and null before that. The tests use it to hide or destroy the viewer's
    // object; after DestroyImmediate it must not be used again.
    Engine::SceneObject* object = nullptr;
};

TEST_F(TextLogViewerTest, KeepsTheLatestLinesWithTheirLevels) {
    LogViewer* viewer = MakeViewer(3);
    Engine::Log::Info("one");
    Engine::Log::Warning("two");
    Engine::Log::Error("three");
    Engine::Log::Info("four\nwith a break");
    Engine::Log::Warning(std::string(1000, 'x'));
    const auto lines = viewer->Lines();
    // Five lines were logged with room for three, so the two oldest are gone and the list starts
    // at "three".
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].message, "three");
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[1].message, "four with a break");
    EXPECT_EQ(lines[1].level, LogLevel::Info);
    EXPECT_EQ(lines[2].level, LogLevel::Warning);
    // The 1000-byte line is cut to the limit, and the extra 3 bytes are the dots that mark the
    // cut.
    EXPECT_EQ(lines[2].message.size(), LogViewer::kMaxLineBytes + 3);

    // Lowering the limit trims lines already collected, oldest first, without waiting for the next
    // log call.
    viewer->SetMaxLines(1);
    ASSERT_EQ(viewer->Lines().size(), 1u);
    EXPECT_EQ(viewer->Lines()[0].level, LogLevel::Warning);
    viewer->SetMaxLines(0);  // at least one line
    EXPECT_EQ(viewer->maxLines(), 1);

    // Destroyed: it stops collecting (logging on is harmless).
    Engine::DestroyImmediate(object);
    Engine::Log::Info("after");
}

TEST_F(TextLogViewerTest, LongLinesAreCutAtACharacterBoundary) {
    LogViewer* viewer = MakeViewer(2);
    std::string chinese;
    for (int i = 0; i < 200; ++i) chinese += "\xe4\xb8\xad";  // 600 bytes of 3-byte characters
    Engine::Log::Info(chinese);
    const std::string kept = viewer->Lines().at(0).message;
    ASSERT_GE(kept.size(), 3u);
    const std::string body = kept.substr(0, kept.size() - 3);
    // Once the dots are removed, the rest must be a whole number of 3-byte characters. A cut at a
    // bare byte limit could leave one or two bytes of a split character.
    EXPECT_EQ(body.size() % 3, 0u);
    EXPECT_EQ(kept.substr(kept.size() - 3), "...");
}

TEST_F(TextLogViewerTest, CollectsLinesFromOtherThreads) {
    LogViewer* viewer = MakeViewer(50);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            // The thread number is captured by value, because the loop variable changes while the
            // threads are running.
            for (int i = 0; i < 100; ++i) Engine::Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    // Joining first ensures that all 400 lines have been logged before the list is read, so the
    // limit of 50 must be full.
    for (auto& w : writers) w.join();
    const auto lines = viewer->Lines();
    ASSERT_EQ(lines.size(), 50u);
    // Finding the prefix at position 0 shows that each line starts as one writer's message. The
    // order between threads is not checked, since it differs from run to run.
    for (const auto& line : lines) EXPECT_EQ(line.message.rfind("thread ", 0), 0u);
}

TEST_F(TextLogViewerTest, DrawsEachLineInItsLevelColour) {
    runtime.device().screenWidth = 640;
    runtime.device().screenHeight = 480;
    LogViewer* viewer = MakeViewer(3);
    // Drops lines logged during set-up, so that the exact quad count below holds.
    viewer->Clear();
    Engine::Log::Info("information line");
    Engine::Log::Warning("warning line");
    Engine::Log::Error("error line");

    Engine::DrawList list;
    viewer->EmitQuads(list);
    ASSERT_EQ(list.quads.size(), 4u);  // the band, then one quad per line
    EXPECT_EQ(list.quads[0].image.pixels, nullptr);
    EXPECT_LT(list.quads[0].tint.a, 1.0f);
    // The y axis points up here, so 480 is the top edge of the screen and the band starts there.
    EXPECT_FLOAT_EQ(list.quads[0].corners[1].y, 480.0f);

    const LogLevel levels[] = {LogLevel::Info, LogLevel::Warning, LogLevel::Error};
    // Starts above any screen position so that the first line passes the comparison.
    float previousTop = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const Engine::DrawQuad& q = list.quads[static_cast<std::size_t>(i) + 1];
        ASSERT_NE(q.image.pixels, nullptr);
        EXPECT_LT(q.corners[1].y, previousTop);  // oldest at the top, each next one below
        previousTop = q.corners[1].y;
        // 360 is three quarters of 480, so the lines must lie in the top quarter.
        EXPECT_GT(q.corners[0].y, 360.0f);        // near the top of the screen
        Engine::PixelImage image(q.image.width, q.image.height);
        // The quad has a bare pixel pointer and a size, so its pixels are copied into an image
        // that the ink helper can search.
        std::copy_n(q.image.pixels, image.rgba.size(), image.rgba.begin());
        const std::uint8_t* ink = TextTest::StrongestInk(image);
        ASSERT_NE(ink, nullptr);
        // A faint edge pixel would not be a fair colour sample, so the strongest one must be
        // nearly opaque before its channels are compared.
        ASSERT_GT(ink[3], 200);
        const Engine::Color expected = LogViewer::LevelColor(levels[i]);
        EXPECT_NEAR(ink[0], expected.r * 255.0f, 2.0f) << i;
        EXPECT_NEAR(ink[1], expected.g * 255.0f, 2.0f) << i;
        EXPECT_NEAR(ink[2], expected.b * 255.0f, 2.0f) << i;
    }
    // The colours tell the levels apart: grey-white, yellow, red.
    EXPECT_GT(LogViewer::LevelColor(LogLevel::Info).b, 0.7f);
    EXPECT_LT(LogViewer::LevelColor(LogLevel::Warning).b, 0.2f);
    EXPECT_GT(LogViewer::LevelColor(LogLevel::Warning).g, 0.8f);
    EXPECT_LT(LogViewer::LevelColor(LogLevel::Error).g, 0.4f);
}

TEST_F(TextLogViewerTest, EmitsQuadsOnlyWhileItsObjectIsActive) {
    LogViewer* viewer = MakeViewer(5);
    Engine::Log::Warning("visible");
    EXPECT_TRUE(viewer->isShowing());
    // At least the band and one line. The count is not exact, because the runtime may log lines of
    // its own.
    EXPECT_GE(QuadsAfterOverlay(), 2);

    object->SetActive(false);
    EXPECT_FALSE(viewer->isShowing());
    EXPECT_EQ(QuadsAfterOverlay(), 0);
    // Hiding stops the drawing, not the collecting: this line must be there when the object is
    // shown again, which brings the count to the band plus two lines.
    Engine::Log::Warning("collected while hidden");

    object->SetActive(true);
    EXPECT_EQ(viewer->Lines().back().message, "collected while hidden");
    EXPECT_GE(QuadsAfterOverlay(), 3);

    // The object is still active here, so this shows that disabling the component alone is enough
    // to stop the drawing.
    viewer->SetEnabled(false);
    EXPECT_EQ(QuadsAfterOverlay(), 0);
}

TEST_F(TextLogViewerTest, IsFoundByItsNameAndReflected) {
    MakeViewer(4);
    Engine::SceneObject* found = Engine::SceneObject::Find(LogViewer::kObjectName);
    ASSERT_EQ(found, object);
    EXPECT_NE(found->GetComponent<LogViewer>(), nullptr);

    const Engine::TypeInfo* type = Engine::Registry::Instance().FindByName("Engine::LogViewer");
    ASSERT_NE(type, nullptr);
    Engine::SceneObject* other = Engine::SceneObject::Create("other");
    // Creating by type information returns a general component pointer, so the cast proves that
    // the registry entry builds a real LogViewer.
    auto* added = dynamic_cast<LogViewer*>(other->AddComponent(*type));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->maxLines(), LogViewer::kDefaultMaxLines);

    // As a scene carries it: a template object of that name with the component's fields.
    auto doc = Engine::TemplateDocument::Parse(
        R"({"name": "LogViewer", "components": [{"type": "LogViewer", "maxLines": 2, "fontSize": 16}]})", "logviewer");
    Engine::SceneObject* made = Engine::Instantiate(*doc);
    ASSERT_NE(made, nullptr);
    auto* fromTemplate = made->GetComponent<LogViewer>();
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->maxLines(), 2);
    EXPECT_EQ(fromTemplate->fontSize, 16);
    Engine::Log::Info("a");
    Engine::Log::Info("b");
    Engine::Log::Info("c");
    // Three lines against a limit of two show that the template's value is applied to collecting,
    // and is not merely stored in the field.
    EXPECT_EQ(fromTemplate->Lines().size(), 2u);
}

}  // namespace
