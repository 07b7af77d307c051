/*
 * Drives coroutine tasks owned by a Behaviour through a test runtime, one frame at a time, and
 * records the frame in which each task moves on. A test passes a coroutine to StartTask on the
 * host, steps the runtime, then compares the recorded frame numbers. The lambdas that serve as
 * coroutines read their captures after the first wait, so the lambda object and the locals it
 * refers to must stay alive while frames are stepped. The later tests cover the ways a task ends:
 * stopping, a destroyed or inactive object, and an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tasks/TaskScheduler.h"

namespace EngineTest {
namespace {

using Engine::NextFrame;
using Engine::SceneObject;
using Engine::Task;
using Engine::TaskHandle;
using Engine::Time;

class Host : public Engine::Behaviour {};

/// Something that completes when told to, like a web request.
struct Operation {
    bool done = false;
    bool IsDone() const { return done; }
};

struct TaskTest : RuntimeTest {
    Host* host = SceneObject::Create("Host")->AddComponent<Host>();
    std::vector<int> marks;  // frame numbers at which the task moved on

    // The mark is added after the wait, so Frames(2) started before frame 1 records 1 and 2. With
    // n at zero it would finish without waiting.
    Task Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            marks.push_back(Time::frameCount());
        }
    }
};

TEST_F(TaskTest, RunsAtOnceUntilItsFirstWaitThenOncePerFrame) {
    auto body = [this]() -> Task {
        marks.push_back(-1);
        co_await NextFrame{};
        marks.push_back(Time::frameCount());
        co_await NextFrame{};
        marks.push_back(Time::frameCount());
    };
    TaskHandle h = host->StartTask(body());
    EXPECT_EQ(marks, std::vector<int>{-1});
    // Frames 1 and 2 end the two waits; the third step shows that a finished task is not resumed
    // again.
    runtime.StepFrames(3, 0.01f);
    EXPECT_EQ(marks, (std::vector<int>{-1, 1, 2}));
    EXPECT_TRUE(h.IsDone());
    EXPECT_FALSE(h.WasStopped());
}

TEST_F(TaskTest, TaskStartedDuringAFrameWaitsForTheNextOne) {
    // This leaves the frame count at 1, so the single wait that starts next ends in frame 2.
    runtime.Step(0.01f);
    host->StartTask(Frames(1));
    runtime.Step(0.01f);
    EXPECT_EQ(marks, std::vector<int>{2});
}

TEST_F(TaskTest, SecondsFollowScaledOrUnscaledTime) {
    std::vector<std::string> done;
    auto scaled = [&]() -> Task {
        co_await Engine::WaitForSeconds{0.1f};
        done.push_back("scaled@" + std::to_string(Time::frameCount()));
    };
    auto real = [&]() -> Task {
        co_await Engine::WaitForSecondsRealtime{0.1f};
        done.push_back("real@" + std::to_string(Time::frameCount()));
    };
    // At half speed each 0.025 s step adds 0.0125 s of scaled time, so 0.1 s takes 8 frames scaled
    // but 4 unscaled.
    Time::SetTimeScale(0.5f);
    host->StartTask(scaled());
    host->StartTask(real());
    runtime.StepFrames(4, 0.025f);  // 0.1 s unscaled
    EXPECT_EQ(done, std::vector<std::string>{"real@4"});
    runtime.StepFrames(4, 0.025f);
    EXPECT_EQ(done, (std::vector<std::string>{"real@4", "scaled@8"}));
}

TEST_F(TaskTest, WaitsForAnythingWithIsDoneAndForChildTasks) {
    Operation op;
    std::vector<std::string> steps;
    auto body = [&]() -> Task {
        co_await op;
        steps.push_back("op@" + std::to_string(Time::frameCount()));
        // The child starts in frame 4 and its waits end in frames 5 and 6. The parent goes on in
        // frame 6 too, without losing a frame to the hand-over.
        co_await Frames(2);
        steps.push_back("child@" + std::to_string(Time::frameCount()));
        Operation already{true};
        co_await already;  // no wait when already done
        steps.push_back("ready@" + std::to_string(Time::frameCount()));
    };
    host->StartTask(body());
    runtime.StepFrames(3, 0.01f);
    EXPECT_TRUE(steps.empty());
    // Set between frames 3 and 4, so the waiting task notices it in frame 4.
    op.done = true;
    runtime.Step(0.01f);
    EXPECT_EQ(steps, std::vector<std::string>{"op@4"});
    runtime.StepFrames(3, 0.01f);
    EXPECT_EQ(steps, (std::vector<std::string>{"op@4", "child@6", "ready@6"}));
}

TEST_F(TaskTest, TaskHandleIsAwaitable) {
    TaskHandle inner = host->StartTask(Frames(3));
    int resumedAt = 0;
    auto outer = [&]() -> Task {
        co_await inner;
        resumedAt = Time::frameCount();
    };
    host->StartTask(outer());
    runtime.StepFrames(5, 0.01f);
    // The inner task ends in frame 3 and the outer one resumes in that same frame.
    EXPECT_EQ(resumedAt, 3);
}

// Lives inside a coroutine's frame, so its destructor shows when that frame is freed, even for a
// coroutine that never returns.
struct Guard {
    int* counter;
    ~Guard() { ++*counter; }
};

TEST_F(TaskTest, TasksEndWithTheirObjectOrWhenStopped) {
    int freed = 0;
    auto forever = [&]() -> Task {
        Guard g{&freed};
        for (;;) co_await NextFrame{};
    };
    TaskHandle a = host->StartTask(forever());
    TaskHandle b = host->StartTask(forever());
    runtime.StepFrames(2, 0.01f);
    host->StopTask(a);
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(a.WasStopped());
    EXPECT_EQ(freed, 1) << "a stopped task's frame is freed at once";

    Engine::Destroy(host->sceneObject());
    // The checks on b follow a step, since Destroy is not expected to have ended the task before
    // then.
    runtime.Step(0.01f);
    EXPECT_TRUE(b.IsDone());
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(runtime.tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, StopAllTasksAndDeactivationEndTasks) {
    TaskHandle a = host->StartTask(Frames(100));
    TaskHandle b = host->StartTask(Frames(100));
    host->StopAllTasks();
    EXPECT_TRUE(a.IsDone() && b.IsDone());

    TaskHandle c = host->StartTask(Frames(100));
    // Deactivation ends the task at once; no step is needed before the check.
    host->sceneObject()->SetActive(false);
    EXPECT_TRUE(c.IsDone());

    Engine::ScopedLogCapture log;
    TaskHandle d = host->StartTask(Frames(1));
    EXPECT_TRUE(d.IsDone()) << "no task starts on an inactive object";
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "inactive"), 1u);
}

TEST_F(TaskTest, TaskStoppingItselfEndsAtItsNextWait) {
    TaskHandle self;
    int after = 0;
    auto body = [&]() -> Task {
        // This wait is needed: StartTask runs the body up to its first wait before it returns, so
        // self is assigned only afterwards.
        co_await NextFrame{};
        host->StopTask(self);
        ++after;  // still runs to the next wait
        co_await NextFrame{};
        ++after;
    };
    self = host->StartTask(body());
    runtime.StepFrames(3, 0.01f);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(self.IsDone());
}

TEST_F(TaskTest, ExceptionEndsOnlyThatTask) {
    Engine::ScopedLogCapture log;
    auto bad = [&]() -> Task {
        co_await NextFrame{};
        throw std::runtime_error("bundle missing");
    };
    TaskHandle h = host->StartTask(bad());
    // Started after the failing task, so its completion shows that the exception did not keep
    // later tasks from running.
    TaskHandle ok = host->StartTask(Frames(2));
    runtime.StepFrames(2, 0.01f);
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(h.Failed());
    EXPECT_TRUE(ok.IsDone());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "std::runtime_error"), 1u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "bundle missing"), 1u);
}

}  // namespace
}  // namespace EngineTest
