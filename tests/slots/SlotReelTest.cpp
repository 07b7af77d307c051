// The reel grid and the simpler reel model: grid creation from templates (names, places,
// sibling and list orders), the reel's list and curves, the creator's curve copy, the
// variable-height layout and the first spin step, and the refusals that leave nothing
// half-built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SlotTestSupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Errors.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "slots/CommonSlotReelCurveConfig.h"
#include "slots/CommonSlotSymbol.h"
#include "slots/CommonSlotSymbolList.h"
#include "slots/SlotCommonCreator.h"
#include "slots/SlotReelMgr.h"
#include "slots/Symbol.h"
#include "slots/ThalorReelCreator.h"

namespace {

using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;
using Orvane::CommonSlotSymbolList;
using Orvane::SlotCommonCreator;

// The creator's reels go under Reels, whose parent (Slot) carries the curve table.
constexpr const char* kGrid = R"({
  "name": "Slot", "rect": true,
  "components": [{"type": "CommonSlotReelCurveConfig", "curveConfig": [
      {"curveName": "drop", "curve": {"keys": [[0, 0], [1, 1]]}},
      {"curveName": "bounce", "curve": {"keys": [[0, 0], [0.5, 1.2], [1, 1]]}},
      {"curveName": "drop", "curve": {"keys": [[0, 1]]}},
      {"curveName": "late", "curve": {"keys": [[0, 1]]}}]}],
  "children": [
    {"name": "Creator", "rect": true, "components": [{"type": "SlotCommonCreator",
      "reelTemplate": {"ref": "ReelTemplate", "component": "CommonSlotSymbolList"},
      "symbolTemplate": {"ref": "SymbolTemplate", "component": "CommonSlotSymbol"},
      "ReelParent": {"ref": "Reels"}, "ClearToFiLLTime": 2.5,
      "showwFastCurve": {"keys": [[0, 0], [1, 1]]}}]},
    {"name": "Reels", "rect": true},
    {"name": "ReelTemplate", "rect": true, "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [120, 400]}, {"type": "CommonSlotSymbolList"}]},
    {"name": "SymbolTemplate", "rect": true, "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [110, 80]}, {"type": "CommonSlotSymbol"}]}
  ]
})";

// A part whose factory fails once its budget is spent: cloning it fails part-way through a grid.
struct Fuse : Engine::Behaviour {
    // How many more Fuse parts the factory may make. It is static and so shared by all clones and
    // tests: set it before each build that involves a Fuse.
    static inline int budget = 0;
};

void RegisterFuse() {
    auto& r = Engine::Registry::Instance();
    // A false answer ends the function before the type is added, so a repeated call does not
    // register Fuse a second time.
    if (!r.BeginModule("tests.slots.fuse")) return;
    r.Add<Fuse>("SlotReelTest::Fuse", Engine::TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory([](Engine::Object& object) -> Engine::Object* {
            // The test uses the value before the decrement: a budget of 3 lets calls through at 3,
            // 2 and 1, and the fourth call sees 0 and throws.
            if (Fuse::budget-- <= 0) throw Engine::InvalidOperationError("the fuse blew");
            return static_cast<SceneObject&>(object).AddComponent<Fuse>();
        });
}

class SlotReelTest : public SlotTest::SlotFixture {
protected:
    // Builds a complete new slot on each call and overwrites the slot pointer, so a test that
    // loops destroys the old slot first. Both templates sit beside Reels, not in it, which is why
    // Reels starts without children.
    SlotCommonCreator* Grid() {
        auto doc = Engine::TemplateDocument::Parse(kGrid, "grid");
        slot = Engine::Instantiate(*doc);
        return slot->transform()->Find("Creator")->GetComponent<SlotCommonCreator>();
    }
    Transform* Reels() const { return slot->transform()->Find("Reels"); }
    // Names in sibling order, which for symbols is not the order of the reel's list.
    static std::vector<std::string> ChildNames(const Transform* t) {
        std::vector<std::string> names;
        for (int i = 0; i < t->childCount(); ++i) names.push_back(t->GetChild(i)->sceneObject()->name());
        return names;
    }
    /// prefix1 .. prefix<count>, or the reverse.
    static std::vector<std::string> Numbered(const std::string& prefix, int count, bool reversed = false) {
        std::vector<std::string> names;
        // With a count of 3, reversed gives 3 + 1 - i, that is 3, 2, 1.
        for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(reversed ? count + 1 - i : i));
        return names;
    }

    // Set by Grid(), which must run before Reels(). It dangles after DestroyImmediate(slot) until
    // the next Grid().
    SceneObject* slot = nullptr;
};

TEST_F(SlotReelTest, CreateBuildsReelsSideBySideWithSymbolsStackedUpwards) {
    struct Case {
        int reelCount;
        int reelItemCount;
    };
    // The defaults, no reels at all, reels without symbols, and a small grid: a zero count must
    // give an empty result and not an error.
    for (const Case& c : {Case{6, 5}, Case{0, 5}, Case{2, 0}, Case{3, 2}}) {
        SCOPED_TRACE(std::to_string(c.reelCount) + "x" + std::to_string(c.reelItemCount));
        SlotCommonCreator* creator = Grid();
        // A count equal to the default is left unassigned, so the first case checks the
        // component's own 6 and 5 and not values written by the test.
        if (c.reelCount != 6) creator->reelCount = c.reelCount;  // 6 x 5 are the defaults
        if (c.reelItemCount != 5) creator->reelItemCount = c.reelItemCount;
        creator->Create();
        Frames(1);

        // Create takes the reel template out of the slot's own children and parks it, without
        // symbols, under the creator. Parked template and first reel are both called Reel_1, so it
        // is reached through the creator's field and not by name.
        Transform* parked = creator->reelTemplate->transform();
        EXPECT_EQ(parked->parent(), creator->transform());
        EXPECT_EQ(parked->sceneObject()->name(), "Reel_1");
        EXPECT_EQ(parked->localPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(parked->childCount(), 0);

        // Fatal, since the loop below asks for children by index.
        ASSERT_EQ(ChildNames(Reels()), Numbered("Reel_", c.reelCount));
        for (int r = 0; r < c.reelCount; ++r) {
            Transform* reelTf = Reels()->GetChild(r);
            EXPECT_TRUE(reelTf->sceneObject()->activeSelf());
            // The step is the template's width of 120, so the third reel stands at x = 240.
            EXPECT_EQ(reelTf->localPosition(), Vector3(120.0f * static_cast<float>(r), 0, 0));
            EXPECT_EQ(ChildNames(reelTf), Numbered("Symbol_", c.reelItemCount, true)) << "reverse sibling order";
            auto* reel = reelTf->GetComponent<CommonSlotSymbolList>();
            // The list runs opposite to the siblings: item 0 is Symbol_1, the last child, at y =
            // 0. Item i stands at 80 times i, the symbol template's height, so item 2 is at 160.
            ASSERT_EQ(reel->GetLength(), c.reelItemCount);
            for (int i = 0; i < c.reelItemCount; ++i) {
                Orvane::CommonSlotSymbol* symbol = reel->GetItem(i);
                ASSERT_NE(symbol, nullptr);
                EXPECT_EQ(symbol->sceneObject()->name(), "Symbol_" + std::to_string(i + 1));
                EXPECT_TRUE(symbol->sceneObject()->activeSelf());
                EXPECT_EQ(symbol->transform()->localPosition(), Vector3(0, 80.0f * static_cast<float>(i), 0));
                EXPECT_EQ(symbol->GetId(), symbol->sceneObject()->GetInstanceID());
            }
        }
        // Destroyed at once, before Grid() overwrites the only pointer to this slot.
        Engine::DestroyImmediate(slot);
    }
    EXPECT_EQ(Errors("CommonSlotReelCurveConfig"), 4u) << "the repeated curve name, once per grid";
    // The total equals the four repeated-name lines, so none of the four builds, the empty ones
    // included, logged any other error.
    EXPECT_EQ(Errors(), 4u);
}

TEST_F(SlotReelTest, ReelsReadTheirGrandparentsCurvesAndGuardTheirIndex) {
    SlotCommonCreator* creator = Grid();
    creator->reelCount = 1;
    creator->reelItemCount = 2;
    creator->Create();
    EXPECT_EQ(Errors("CommonSlotReelCurveConfig: Slot: repeated curve name \"drop\""), 1u);
    Frames(1);  // Start finds the configuration
    auto* reel = Reels()->GetChild(0)->GetComponent<CommonSlotSymbolList>();
    // Create puts the reel under Reels, whose parent Slot holds the table, so the reel's
    // grandparent is where the configuration is found.
    ASSERT_NE(reel->curveConfig, nullptr);
    ASSERT_TRUE(reel->GetCurve("drop").has_value());
    // The first drop curve has two keys and the repeated one has a single key, so the length tells
    // which of them was kept.
    EXPECT_EQ(reel->GetCurve("drop")->length(), 2) << "the first of the repeated name";
    EXPECT_EQ(reel->GetCurve("bounce")->length(), 3);
    // Registration stops at the repeated name, so a curve listed after it is lost even though its
    // own name is unique.
    EXPECT_FALSE(reel->GetCurve("late").has_value()) << "after the repeat: not registered";
    EXPECT_FALSE(reel->GetCurve("none").has_value());

    // GetItem / RemoveAt at the count: none, nothing; a negative index: an error line.
    EXPECT_EQ(reel->GetItem(2), nullptr);
    // With two symbols the valid indices are 0 and 1. An index equal to the count is quietly
    // ignored, while a negative one also logs the method and the reel's path; neither changes the
    // list.
    reel->RemoveAt(2);
    EXPECT_EQ(reel->GetLength(), 2);
    EXPECT_EQ(reel->GetItem(-1), nullptr);
    reel->RemoveAt(-1);
    EXPECT_EQ(reel->GetLength(), 2);
    EXPECT_EQ(Errors("CommonSlotSymbolList.GetItem: Slot/Reels/Reel_1: negative index -1"), 1u);
    EXPECT_EQ(Errors("CommonSlotSymbolList.RemoveAt: Slot/Reels/Reel_1: negative index -1"), 1u);
    Orvane::CommonSlotSymbol* second = reel->GetItem(1);
    reel->RemoveAt(0);
    // Removal closes the gap, so the former item 1 becomes item 0.
    EXPECT_EQ(reel->GetItem(0), second);
    // The list now holds the same symbol twice: Add does not look for duplicates, and the length
    // goes from 1 back to 2.
    reel->Add(second);
    EXPECT_EQ(reel->GetLength(), 2);

    // A reel whose grandparent has no curve table.
    SceneObject* lone = Ui("Lone", Ui("Mid", Ui("Top")->transform())->transform());
    auto* bare = lone->AddComponent<CommonSlotSymbolList>();
    // The curve lookup happens in Start, so a frame must pass before a null curveConfig means "not
    // found" and not "not looked for yet".
    Frames(1);
    EXPECT_EQ(bare->curveConfig, nullptr);
    EXPECT_FALSE(bare->GetCurve("drop").has_value());
}

TEST_F(SlotReelTest, MissingPartsAreRefusedWithANamedLineAndNothingMade) {
    struct Case {
        const char* name;
        // Damages one part of an otherwise valid grid. The lambdas capture nothing, which is what
        // lets them convert to a plain function pointer.
        void (*spoil)(SlotCommonCreator&);
        const char* line;
    };
    const Case cases[] = {
        {"no reel template", [](SlotCommonCreator& c) { c.reelTemplate = nullptr; },
         "SlotCommonCreator.Create: Slot/Creator: no reelTemplate"},
        {"no symbol template", [](SlotCommonCreator& c) { c.symbolTemplate = nullptr; },
         "SlotCommonCreator.Create: Slot/Creator: no symbolTemplate"},
        {"destroyed symbol template", [](SlotCommonCreator& c) { Engine::Destroy(c.symbolTemplate.Get()); },
         "SlotCommonCreator.Create: Slot/Creator: no symbolTemplate"},
        {"symbol template without a UI rectangle",
         [](SlotCommonCreator& c) {
             // Made with SceneObject::Create and not with Ui, so it has the component but no
             // rectangle to take a symbol height from.
             c.symbolTemplate = SceneObject::Create("Plain")->AddComponent<Orvane::CommonSlotSymbol>();
         },
         "SlotCommonCreator.Create: Slot/Creator: symbolTemplate Plain has no UI rectangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotCommonCreator* creator = Grid();
        c.spoil(*creator);
        // Errors add up over the whole test, and two cases expect the same line, so each case is
        // measured against its own starting count.
        const std::size_t before = Errors(c.line);
        // In the destroyed-template case no frame has passed since Destroy, yet the reference must
        // already count as missing.
        creator->Create();
        EXPECT_EQ(Errors(c.line), before + 1);
        EXPECT_EQ(Reels()->childCount(), 0);
        // A successful Create moves the reel template under the creator. Finding it still among
        // the slot's children shows that the checks come before the first change.
        EXPECT_NE(slot->transform()->Find("ReelTemplate"), nullptr) << "the template was not moved";
        Engine::DestroyImmediate(slot);
        Frames(1);
    }

    SlotCommonCreator* creator = Grid();
    // This grid is intact; only the argument is null. CopyCurve below likewise fails only because
    // the creator field has not been set.
    creator->AddSymbol(nullptr, 80);
    EXPECT_EQ(Errors("SlotCommonCreator.AddSymbol: Slot/Creator: no reel"), 1u);
    creator->CopyCurve();
    EXPECT_EQ(Errors("SlotCommonCreator.CopyCurve: Slot/Creator: no creator"), 1u);
}

TEST_F(SlotReelTest, ABuildFailingPartWayLeavesNothingBehind) {
    RegisterFuse();
    SlotCommonCreator* creator = Grid();
    // Added directly, not through the registered factory, so the template's own part spends no
    // budget; each clone of the symbol then costs one.
    creator->symbolTemplate->sceneObject()->AddComponent<Fuse>();
    creator->reelCount = 3;
    creator->reelItemCount = 2;
    Fuse::budget = 3;  // the fourth symbol (second reel, second symbol) cannot be made
    // Counted before the build, because a clone that was made but not yet placed under a parent
    // would show up as an extra root.
    const int roots = runtime.scenes().GetActiveScene().rootCount();
    creator->Create();
    // Only the start of the line is given, as the rest depends on the error that stopped the
    // build.
    EXPECT_EQ(Errors("SlotCommonCreator.Create: Slot/Creator: "), 1u);
    EXPECT_EQ(Reels()->childCount(), 0) << "the reels made before the failure are gone";
    EXPECT_EQ(runtime.scenes().GetActiveScene().rootCount(), roots) << "no stray clone";

    // AddSymbol on a live reel: the symbols made before the failure go, the list stays.
    auto* reel = Ui("Hand", Reels())->AddComponent<CommonSlotSymbolList>();
    // One symbol can be made and the second fails, since reelItemCount is still 2. A length and
    // child count of 0 therefore mean that the first symbol was removed again.
    Fuse::budget = 1;
    creator->AddSymbol(reel, 80);
    EXPECT_EQ(reel->GetLength(), 0);
    EXPECT_EQ(reel->transform()->childCount(), 0);
    // More than enough for two symbols. The same call now succeeds, so the failed builds left the
    // creator and its templates usable.
    Fuse::budget = 100;
    creator->AddSymbol(reel, 80);
    EXPECT_EQ(reel->GetLength(), 2);
}

TEST_F(SlotReelTest, CopyCurveTakesTheThemedTimingsAndKeepsTheCascadeOnes) {
    SlotCommonCreator* common = Grid();
    // These two values come from the grid's template text and give CopyCurve something to keep and
    // something to overwrite.
    EXPECT_FLOAT_EQ(common->ClearToFiLLTime, 2.5f);
    EXPECT_EQ(common->showwFastCurve.length(), 2);
    auto* themed = SceneObject::Create("Themed")->AddComponent<Orvane::ThalorReelCreator>();
    // The five numbers all differ, so a value copied into the wrong field would fail a check
    // below.
    themed->reelTimeInterval = 0.1f;
    themed->waitFastDisappearReelTime = 3;
    themed->showSymbolTimeInterval = 0.2f;
    themed->showFastTimeLength = 0.6f;
    themed->reelStopWaitShowPaytable = 4;
    themed->showCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
    themed->disappearFastCurve = Engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    common->creator = themed;
    common->afterClearSameSymbolInCurve = Engine::AnimationCurve::Constant(0, 1, 0.5f);
    common->CopyCurve();
    EXPECT_FLOAT_EQ(common->reelTimeInterval, 0.1f);
    EXPECT_FLOAT_EQ(common->waitFastDisappearReelTime, 3);
    EXPECT_FLOAT_EQ(common->showSymbolTimeInterval, 0.2f);
    EXPECT_FLOAT_EQ(common->showFastTimeLength, 0.6f);
    EXPECT_FLOAT_EQ(common->reelStopWaitShowPaytable, 4);
    // Not set anywhere in this test, so 0.4 comes from a default.
    EXPECT_FLOAT_EQ(common->waitForBoomEffect, 0.4f);
    EXPECT_EQ(common->showCurve, themed->showCurve);
    EXPECT_EQ(common->disappearFastCurve, themed->disappearFastCurve);
    // The template gave this curve two keys. The copy is unconditional: an empty source curve
    // replaces a filled one and does not leave it alone.
    EXPECT_EQ(common->showwFastCurve.length(), 0) << "the themed creator's (empty) curve";
    EXPECT_FLOAT_EQ(common->ClearToFiLLTime, 2.5f) << "cascade timings stay";
    EXPECT_FLOAT_EQ(common->StableToClearTime, 1.0f);
    EXPECT_EQ(common->afterClearSameSymbolInCurve, Engine::AnimationCurve::Constant(0, 1, 0.5f));
    EXPECT_EQ(Errors(), 1u) << "only the grid's repeated curve name";
}

class SlotReelConfigTest : public SlotTest::SlotFixture {
protected:
    /// A reel of symbols `multiples` cells high, with a manager of symbol height 100.
    Orvane::SlotReelConfig* Reel(const std::vector<int>& multiples) {
        SceneObject* reelObject = Ui("Reel");
        auto* reel = reelObject->AddComponent<Orvane::SlotReelConfig>();
        for (std::size_t i = 0; i < multiples.size(); ++i) {
            // The height of 10 is deliberately not a multiple of the cell height, so a symbol that
            // Init failed to resize would be noticed.
            auto* symbol = Ui("S" + std::to_string(i), reelObject->transform(), {90, 10})->AddComponent<Orvane::Symbol>();
            symbol->symbolMultpl = multiples[i];
            reel->symbls.emplace_back(symbol);
        }
        mgr = SceneObject::Create("Mgr")->AddComponent<Orvane::SlotReelMgr>();
        mgr->symbolHeight = 100;
        mgr->symbolWidth = 90;
        mgr->startSpeed = 0.4f;
        // Two keys with slope 1 throughout make a straight line from 0 to 1, so half the time
        // means half the distance.
        mgr->startCurve = Engine::AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
        reel->reelMgr = mgr;
        return reel;
    }
    static std::vector<float> Ys(const Orvane::SlotReelConfig& reel) {
        std::vector<float> ys;
        for (const auto& s : reel.symbls) ys.push_back(s->LocalPosition().y);
        return ys;
    }

    // The manager of the latest Reel() call, kept so that a test can unset the reel's reelMgr and
    // put it back.
    Orvane::SlotReelMgr* mgr = nullptr;
};

TEST_F(SlotReelConfigTest, InitLaysSymbolsOfDifferingHeightsAroundTheMiddleOne) {
    struct Case {
        std::vector<int> multiples;
        std::vector<float> ys;
    };
    // The symbol at index count / 2 stands at y = 0. Upwards, each one starts where the one before
    // it ends; downwards, each lies its own height below the next. For {1, 2, 1, 1, 1} with cells
    // of 100, index 1 is at 0 - 200 = -200, index 0 at -300, index 3 at 100. Four symbols use
    // index 2 as the middle, and a single one stays at 0.
    for (const Case& c : {Case{{1, 1, 1, 1, 1}, {-200, -100, 0, 100, 200}},
                          Case{{1, 2, 1, 1, 1}, {-300, -200, 0, 100, 200}},
                          Case{{1, 1, 3, 1, 2}, {-200, -100, 0, 300, 400}},
                          Case{{1, 1, 1, 1}, {-200, -100, 0, 100}}, Case{{2}, {0}}}) {
        Orvane::SlotReelConfig* reel = Reel(c.multiples);
        // Given a value before Init so that the check below can tell "left alone" from
        // "overwritten by the manager".
        reel->endCurve = Engine::AnimationCurve::Constant(0, 1, 1);
        reel->Init();
        EXPECT_EQ(Ys(*reel), c.ys);
        // The width comes from the manager and the height is 100 times the multiple, so a symbol
        // of 3 cells becomes 90 by 300.
        for (const auto& s : reel->symbls)
            EXPECT_EQ(s->sceneObject()->rectTransform()->sizeDelta(),
                      Engine::Vector2(90, 100.0f * static_cast<float>(s->symbolMultpl)));
        EXPECT_FLOAT_EQ(reel->startSpeed, 0.4f);
        EXPECT_FLOAT_EQ(reel->symbolWidth, 90);
        EXPECT_EQ(reel->startCurve, mgr->startCurve);
        EXPECT_EQ(reel->endCurve, Engine::AnimationCurve::Constant(0, 1, 1)) << "endCurve keeps its own value";
    }
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(SlotReelConfigTest, PlayMovesTheReelDownByTheSecondSymbolOnce) {
    Orvane::SlotReelConfig* reel = Reel({1, 2, 1});
    reel->Init();
    // A start away from zero shows that the move is relative, and the x of 30 must come through
    // unchanged.
    reel->transform()->SetLocalPosition(Vector3(30, 50, 0));
    reel->Play();
    // The distance is the height of the symbol at index 1, two cells or 200. From y = 50, two
    // frames cover half of it and reach -50, and two more end at 50 - 200 = -150.
    Frames(2);
    EXPECT_NEAR(reel->transform()->localPosition().y, -50, 1e-3) << "halfway along the linear start curve";
    Frames(2);
    EXPECT_NEAR(reel->transform()->localPosition().y, -150, 1e-3);
    // Further frames would carry the reel lower if the move looped or started again.
    Frames(4);
    EXPECT_NEAR(reel->transform()->localPosition().y, -150, 1e-3) << "played once";
    EXPECT_FLOAT_EQ(reel->transform()->localPosition().x, 30);
}

TEST_F(SlotReelConfigTest, MissingPartsAreRefusedAndNothingMoves) {
    Orvane::SlotReelConfig* reel = Reel({1, 1, 1});
    // A marker value: a completed layout would put this symbol at 100, so a 7 that remains shows
    // that Init did not reach it.
    reel->symbls[2]->transform()->SetLocalPosition(Vector3(0, 7, 0));
    reel->reelMgr = nullptr;
    reel->Init();
    EXPECT_EQ(Errors("SlotReelConfig.Init: Reel: no reelMgr"), 1u);
    // Put back so that the next refusal can only come from the empty entry.
    reel->reelMgr = mgr;
    // The gap is in the middle of the list. The whole list has to be checked before anything is
    // moved or copied, or the reel would be left half laid out.
    reel->symbls[1] = nullptr;
    reel->Init();
    EXPECT_EQ(Errors("SlotReelConfig.Init: Reel: no symbol at symbls[1]"), 1u);
    EXPECT_EQ(reel->symbls[2]->LocalPosition().y, 7) << "nothing laid out";
    EXPECT_FLOAT_EQ(reel->startSpeed, 0) << "nothing copied";

    reel->symbls.resize(1);
    // Play takes its distance from the second symbol, so one symbol is too few, whereas Init can
    // lay out a single one and refuses only an empty list.
    reel->Play();
    EXPECT_EQ(Errors("SlotReelConfig.Play: Reel: needs at least 2 symbols in symbls, has 1"), 1u);
    reel->symbls.clear();
    reel->Init();
    EXPECT_EQ(Errors("SlotReelConfig.Init: Reel: needs at least 1 symbols in symbls, has 0"), 1u);
    // The frames give a movement wrongly started by the refused Play time to show in the reel's
    // position.
    Frames(2);
    EXPECT_EQ(reel->transform()->localPosition(), Vector3(0, 0, 0));
}

}  // namespace
