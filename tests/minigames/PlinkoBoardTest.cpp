// The plinko board: peg places, names and links, the bonus peg, clearing, and balls
// dropped through it frame by frame (hits, landing slot, pause, scales, the pool).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlinkoTestScene.h"
#include "engine/core/Errors.h"
#include "minigames/PlinkoLineDataCreator.h"

namespace {

using MinigamesTest::PlinkoScene;
using Orvane::PlinkoLineDataCreator;

// Builds real boards from the scene's peg template and checks their geometry and links, then drops
// balls and compares what they report with the path they were given. Build sets up the pegs,
// RunBall hands a ball its decision list, and stepping the runtime moves it from peg to peg until
// it reaches its slot. The list's seed comes from a static source that a test may replace, so the
// destructor puts the clock seed back for the tests that follow.
class PlinkoBoardTest : public PlinkoScene {
protected:
    ~PlinkoBoardTest() override { PlinkoLineDataCreator::seedSource = &PlinkoLineDataCreator::TimeSeed; }

    // Create works from LineCount, so the count is set first. Nothing is cleared here; a test that
    // builds twice calls Clear in between.
    void Build(int lines) {
        creator->LineCount = lines;
        creator->Create();
    }
};

TEST_F(PlinkoBoardTest, PegsStandInCentredLinesLinkedToTheirTwoSuccessors) {
    Build(1);
    ASSERT_EQ(creator->ItemParent->childCount(), 1);
    ASSERT_NE(Peg(1, 1), nullptr);
    // The top peg sits in the middle of the upper edge: the area is 1000 high and centred on its
    // origin, so y is 500.
    EXPECT_EQ(Peg(1, 1)->transform()->localPosition(), Engine::Vector3(0, 500, 0));
    EXPECT_EQ(Peg(1, 1)->nextLeft.Get(), nullptr);
    EXPECT_EQ(Peg(1, 1)->nextRigth.Get(), nullptr);
    EXPECT_EQ(creator->GetFirstNode(), Peg(1, 1));
    creator->Clear();

    Build(8);
    EXPECT_EQ(creator->ItemParent->childCount(), 36);
    EXPECT_EQ(creator->rect.Get(), creator->ItemParent.Get());
    EXPECT_EQ(creator->areaWidth, 1600.0f);
    EXPECT_EQ(creator->GetFirstNode(), Peg(1, 1)) << "the cached peg was freed, the new top is found";
    for (int p = 1; p <= 8; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Peg(8, p)->transform()->localPosition(), Engine::Vector3(-700.0f + 200.0f * (p - 1), -200, 0));
        EXPECT_EQ(Peg(8, p)->column, 8);
        EXPECT_EQ(Peg(8, p)->row, p);
        EXPECT_EQ(Peg(8, p)->GetNext(true), nullptr);
        EXPECT_TRUE(Peg(8, p)->sceneObject()->activeSelf());
    }
    // Peg p of a line leads left to peg p of the next line and right to peg p + 1.
    EXPECT_EQ(Peg(3, 2)->GetNext(true), Peg(4, 2));
    EXPECT_EQ(Peg(3, 2)->GetNext(false), Peg(4, 3));
    // Peg 3_2 is at (0, 300), and the right path's last waypoint lies 100 across and 100 down, at
    // (100, 200), which is where 4_3 stands.
    EXPECT_EQ(Peg(3, 2)->GetLines(false).back()->transform()->position(), Peg(4, 3)->transform()->position())
        << "the template's paths lead to the successors";
    EXPECT_TRUE(Peg(5, 3)->isSpecial);
    EXPECT_FALSE(Peg(5, 2)->isSpecial);
    EXPECT_EQ(creator->special.Get(), Peg(5, 3)->transform());
    EXPECT_EQ(creator->specailNode.Get(), Peg(5, 3)->GetComponent<Orvane::PlinkoSpecialNode>());
    creator->specailNode->ShowSpecial();
    EXPECT_FALSE(creator->specailNode->normal->activeSelf());
    EXPECT_TRUE(creator->specailNode->special->activeSelf());
    creator->Clear();
    EXPECT_EQ(creator->ItemParent->childCount(), 0);
}

TEST_F(PlinkoBoardTest, AMissingSuccessorIsReportedByName) {
    Build(3);
    Engine::DestroyImmediate(Peg(3, 2)->sceneObject());
    try {
        creator->CreateLink();
        ADD_FAILURE() << "no error";
    } catch (const Engine::NotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("3_2"), std::string::npos) << e.what();
    }
}

TEST_F(PlinkoBoardTest, ABallDropsThroughEightLinesReportingEachPegAndLandsInItsSlot) {
    Build(8);
    for (const bool hit : {true, false}) {
        for (const int pos : {2, 4, 6}) {
            for (std::uint32_t seed : {3u, 11u}) {
                SCOPED_TRACE(testing::Message() << "pos " << pos << (hit ? ", hit" : "") << ", seed " << seed);
                // The source must be replaced before RunBall, which creates the path from it.
                PlinkoLineDataCreator::seedSource = [seed] { return seed; };
                std::vector<std::string> hits;  // the peg the ball is at, '*' for the bonus peg
                int completions = 0;
                // The callbacks capture this pointer by reference because they are made before the
                // ball is known. It is filled in right after RunBall, and the first hit comes only
                // with the first step.
                Orvane::PlinkoBall* ball = nullptr;
                const auto at = [&](const char* mark) {
                    return [&, mark](int id) {
                        // One ball runs at a time here, so the pool's latest number is the number
                        // of the ball that reports.
                        EXPECT_EQ(id, balls->ballId);
                        hits.push_back(mark + ball->node->sceneObject()->name());
                    };
                };
                const int id = balls->RunBall(8, creator, false, pos, hit, at(""), at("*"), [&](int) { ++completions; });
                ball = balls->balls.back().Get();
                // A copy taken before the first step, so the expected pegs do not depend on what
                // the ball does to its list while moving.
                const std::vector<bool> path = ball->leftRightData;
                runtime.Step(kStep);
                ASSERT_EQ(hits.size(), 1u) << "the top peg is hit on the first frame";
                ASSERT_TRUE(StepUntilIdle());
                // The pegs along the decisions, each once, in order.
                std::vector<std::string> expected;
                // A left decision keeps the position and a right one adds 1: left, right, right
                // leads from 1_1 through 2_1 and 3_2 to 4_3.
                int position = 1;
                for (int line = 1; line <= 8; ++line) {
                    const bool bonus = line == 5 && position == 3;
                    expected.push_back((bonus ? "*" : "") + std::to_string(line) + "_" + std::to_string(position));
                    position += path[static_cast<std::size_t>(line - 1)] ? 0 : 1;
                }
                EXPECT_EQ(hits, expected);
                EXPECT_EQ(completions, 1);
                EXPECT_EQ(ball->ballId, id);
                EXPECT_FALSE(ball->sceneObject()->activeSelf()) << "hidden on arrival";
                // Slots lie one line below the last peg, at 500 - 8 * 100 = -300, and 200 apart:
                // position 2 is at 100 * (4 - 8) = -400 and position 4 at 0.
                const Engine::Vector3 slot = creator->ItemParent->TransformPoint({100.0f * (2 * pos - 8), -300, 0});
                EXPECT_LT(Engine::Vector3::Distance(ball->transform()->position(), slot), 0.1f);
            }
        }
    }
    EXPECT_EQ(balls->balls.size(), 1u) << "the idle pooled ball is reused";
    // Two hit settings, three positions and two seeds make 12 drops, each with a new number
    // although the ball object is the same.
    EXPECT_EQ(balls->ballId, 12);
}

TEST_F(PlinkoBoardTest, TheBallScaleFollowsTheLineCountAndIsKeptForOthers) {
    Build(8);
    struct Case {
        int lines;
        float scale;
    };
    for (const Case c : {Case{8, 1.0f}, Case{10, 1.2f}, Case{12, 1.4f}, Case{9, 0.7f}, Case{16, 0.7f}}) {
        SCOPED_TRACE(c.lines);
        // Starting from 0.7, a value no listed line count sets, shows whether RunBall changed the
        // scale: 9 and 16 lines leave it as it was.
        balls->mineBall->transform()->SetLocalScale({0.7f, 0.7f, 0.7f});
        balls->RunBall(c.lines, creator, true, 4, false, nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(balls->mineBall->transform()->localScale().x, c.scale);
        EXPECT_EQ(balls->mineBall->leftRightData.size(), 8u) << "the board's own line count";
        EXPECT_EQ(balls->mineBall->transform()->parent(), creator->transform());
    }
    EXPECT_TRUE(balls->balls.empty()) << "the player's ball is not pooled";
}

TEST_F(PlinkoBoardTest, PausedBallsKeepTheBoardBusyAndTheirPlaces) {
    Build(8);
    balls->RunBall(8, creator, false, 3, false, nullptr, nullptr, nullptr);
    balls->RunBall(8, creator, false, 5, true, nullptr, nullptr, nullptr);
    EXPECT_EQ(balls->balls.size(), 2u) << "a moving ball is not taken again";
    balls->RunBall(8, creator, true, 4, false, nullptr, nullptr, nullptr);
    for (int i = 0; i < 10; ++i) runtime.Step(kStep);
    balls->PauseMoveBalls();
    balls->ChangeSpeed(500.0f);
    const Engine::Vector3 held = balls->balls[0]->transform()->position();
    // Paused balls do not count as idle, so all 2000 frames run; those 40 s also let the player's
    // ball finish its drop.
    ASSERT_TRUE(StepUntilIdle(2000) == false);
    EXPECT_FALSE(balls->mineBall->move) << "the player's ball is not paused";
    EXPECT_EQ(balls->balls[0]->transform()->position(), held);
    EXPECT_FLOAT_EQ(balls->balls[1]->moveSpeed, 500.0f);
    EXPECT_FLOAT_EQ(balls->mineBall->moveSpeed, 1000.0f);
    balls->ResumeMoveBalls();
    EXPECT_TRUE(StepUntilIdle());
}

TEST_F(PlinkoBoardTest, ABallOnAPathWithoutWaypointsStopsOnceWithoutReportingArrival) {
    // Pegs are made from the template, so its path is emptied before the board is built. Position
    // 8 of 8 makes every decision a right one, and the ball meets the empty path at the very first
    // peg.
    pegTemplate->GetComponent<Orvane::PlinkoNode>()->rightLines.clear();
    Build(8);
    int completions = 0;
    balls->RunBall(8, creator, false, 8, false, nullptr, nullptr, [&](int) { ++completions; });
    // No frame has run yet, so the ball already stopped within RunBall.
    EXPECT_FALSE(balls->balls[0]->move);
    EXPECT_TRUE(StepUntilIdle(10));
    EXPECT_EQ(completions, 0);
}

}  // namespace
