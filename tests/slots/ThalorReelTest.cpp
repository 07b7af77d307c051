// The themed reel: its grid with the creator stamped on every reel and symbol, the reel
// handing its creator to its symbols, and the symbol's attached child with the
// pass-through operations to the child's animation utility.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SlotTestSupport.h"
#include "effects/FlyTool.h"
#include "effects/SkelecionGraphicUtil.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonInstance.h"
#include "engine/core/Errors.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "slots/ThalorReel.h"
#include "slots/ThalorReelCreator.h"
#include "slots/ThalorSymbol.h"

namespace {

using Engine::Canvas;
using Engine::SceneObject;
using Engine::Vector3;
using Orvane::ThalorReel;
using Orvane::ThalorReelCreator;
using Orvane::ThalorSymbol;

// Builds small UI trees in code, lets a creator fill them or a symbol take a child, steps frames
// of 0.1 s and compares the resulting hierarchy, poses and component state. The grid test starts
// from the templates that Creator() sets up; the attachment tests join the two halves that Cell()
// and Figure() make, through AddChild. Figure() also sets the shared `graphic`, through which the
// tests look at animation tracks, so it has to run before `graphic` is read. Refused calls are
// recognised by counting error messages in the captured log.
constexpr const char* kReelSkeleton = R"({"animations": {"idle": {"duration": 1}, "win": {"duration": 0.5}}})";

class ThalorReelTest : public SlotTest::SlotFixture {
protected:
    /// A creator with a reel template 150 wide and a symbol template 90 high (both inactive).
    ThalorReelCreator* Creator() {
        // Everything hangs under this root, which gives the creator the path "Themed/Creator" that
        // the expected error messages quote.
        SceneObject* root = Ui("Themed");
        auto* creator = Ui("Creator", root->transform())->AddComponent<ThalorReelCreator>();
        // The width of 150 is the column step the grid test expects: reel r stands at x = 150 * r,
        // so the second one at 150.
        SceneObject* reel = Ui("ReelTemplate", root->transform(), {150, 500});
        reel->SetActive(false);
        creator->reelTemplate = reel->AddComponent<ThalorReel>();
        // The height of 90 is the row step: symbol i stands at y = 90 * i, so the third one at
        // 180.
        SceneObject* cell = Ui("SymbolTemplate", root->transform(), {150, 90});
        cell->SetActive(false);
        creator->symbolTemplate = cell->AddComponent<ThalorSymbol>();
        // An object of its own, apart from both templates, so that its child count equals the
        // number of reels made.
        creator->ReelParent = Ui("Reels", root->transform())->transform();
        return creator;
    }

    /// A symbol with a skeleton parent, and a child carrying a utility, a skeletal graphic,
    /// a fly tool, a multiplier label and a canvas.
    ThalorSymbol* Cell() {
        SceneObject* object = Ui("Cell");
        auto* symbol = object->AddComponent<ThalorSymbol>();
        // AddChild needs this transform; the "NoParent" symbol further down leaves it unset to
        // reach the error path.
        symbol->skeletonParent = Ui("Hang", object->transform())->transform();
        return symbol;
    }
    // Returns a root object, not yet attached to any symbol. Each call overwrites `graphic`, so a
    // test that made two figures would see the tracks of the later one.
    SceneObject* Figure() {
        SceneObject* figure = Ui("Figure");
        graphic = figure->AddComponent<Engine::SkeletonGraphic>();
        // The graphic gets a raw pointer; ownership stays with the fixture's `data`.
        graphic->SetSkeletonDataAsset(data.get());
        figure->AddComponent<Canvas>();
        // The tests look this child up by the name "Times", so the name has to stay in step with
        // their Find calls.
        SceneObject* label = Ui("Times", figure->transform());
        label->AddComponent<Engine::RichTextLabel>();
        label->AddComponent<Orvane::FlyTool>()->ease = Engine::Ease::Linear;
        figure->AddComponent<Orvane::SkelecionGraphicUtil>()->skelecionGraphic = graphic;
        return figure;
    }

    std::unique_ptr<Engine::SkeletonData> data = std::make_unique<Engine::SkeletonData>("assets/thalor.json", kReelSkeleton);
    Engine::SkeletonGraphic* graphic = nullptr;
};

TEST_F(ThalorReelTest, CreateStampsTheCreatorOnEveryReelAndSymbol) {
    struct Case {
        int reels;
        int items;
    };
    // An ordinary grid, a grid without reels and reels without symbols. With a count of 0 the
    // matching loop below has no rounds, and the child count or the list size is what gets
    // checked.
    for (const Case& c : {Case{2, 3}, Case{0, 3}, Case{2, 0}}) {
        SCOPED_TRACE(std::to_string(c.reels) + "x" + std::to_string(c.items));
        // A fresh tree for each case. The earlier trees stay in the scene, but every creator has
        // its own ReelParent, so the counts do not mix.
        ThalorReelCreator* creator = Creator();
        creator->reelCount = c.reels;
        creator->reelItemCount = c.items;
        creator->Create();
        Frames(1);
        // Create renames the reel template and leaves it under the creator, also when reelCount is
        // 0. It is not one of the reels counted under ReelParent.
        EXPECT_EQ(creator->reelTemplate->sceneObject()->name(), "Reel_1");
        EXPECT_EQ(creator->reelTemplate->transform()->parent(), creator->transform());
        Engine::Transform* reels = creator->ReelParent.Get();
        // Fatal, because GetChild below relies on this many children being there.
        ASSERT_EQ(reels->childCount(), c.reels);
        for (int r = 0; r < c.reels; ++r) {
            auto* reel = reels->GetChild(r)->GetComponent<ThalorReel>();
            EXPECT_EQ(reel->sceneObject()->name(), "Reel_" + std::to_string(r + 1));
            EXPECT_EQ(reel->transform()->localPosition(), Vector3(150.0f * static_cast<float>(r), 0, 0));
            EXPECT_EQ(reel->creator.Get(), creator);
            ASSERT_EQ(reel->list.size(), static_cast<std::size_t>(c.items));
            for (int i = 0; i < c.items; ++i) {
                ThalorSymbol* symbol = reel->list[static_cast<std::size_t>(i)].Get();
                EXPECT_EQ(symbol->sceneObject()->name(), "Symbol_" + std::to_string(i + 1));
                // With 3 items, symbol 0 has sibling index 2 and symbol 2 has index 0: list order
                // runs from the bottom up, sibling order the other way.
                EXPECT_EQ(symbol->transform()->GetSiblingIndex(), c.items - 1 - i) << "reverse sibling order";
                EXPECT_EQ(symbol->transform()->localPosition(), Vector3(0, 90.0f * static_cast<float>(i), 0));
                EXPECT_EQ(symbol->creator.Get(), creator);
                // Create leaves the index at -1; building the grid does not number the symbols
                // through this field.
                EXPECT_EQ(symbol->index, -1);
            }
        }
    }
    // Without a symbol template Create logs one error and makes no reel at all, rather than reels
    // with empty lists.
    ThalorReelCreator* bare = Creator();
    bare->symbolTemplate = nullptr;
    bare->Create();
    EXPECT_EQ(Errors("ThalorReelCreator.Create: Themed/Creator: no symbolTemplate"), 1u);
    EXPECT_EQ(bare->ReelParent->childCount(), 0);
    bare->AddSymbol(nullptr, 10);
    EXPECT_EQ(Errors("ThalorReelCreator.AddSymbol: Themed/Creator: no reel"), 1u);
}

TEST_F(ThalorReelTest, AReelHandsItsCreatorToItsSymbolsWhenItStarts) {
    auto* creator = SceneObject::Create("C")->AddComponent<ThalorReelCreator>();
    auto* reel = SceneObject::Create("HandReel")->AddComponent<ThalorReel>();
    ThalorSymbol* symbol = Cell();
    reel->creator = creator;
    // The null entry checks that the hand-over steps across an empty slot instead of failing on
    // it.
    reel->list = {symbol, nullptr};
    // The symbol gets its creator during this frame; nothing before it sets symbol->creator.
    Frames(1);
    EXPECT_EQ(symbol->creator.Get(), creator);
}

TEST_F(ThalorReelTest, AddChildHangsTheChildExactlyOnTheSkeletonParent) {
    ThalorSymbol* symbol = Cell();
    SceneObject* figure = Figure();
    // Position, scale and rotation all start away from their defaults, so the neutral pose
    // expected below can only come from AddChild resetting it.
    figure->transform()->SetLocalPosition(Vector3(40, -20, 3));
    figure->transform()->SetLocalScale(Vector3(2, 0.5f, 1));
    figure->transform()->SetLocalEulerAngles(Vector3(0, 0, 45));
    symbol->AddChild(figure->transform());
    EXPECT_EQ(symbol->skeleton.Get(), figure->transform());
    EXPECT_EQ(figure->transform()->parent(), symbol->skeletonParent.Get());
    EXPECT_EQ(figure->transform()->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(figure->transform()->localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(figure->transform()->localRotation(), Engine::Quaternion::identity);

    // None empties the symbol and leaves the old child where it hangs.
    symbol->AddChild(nullptr);
    EXPECT_EQ(symbol->skeleton, nullptr);
    EXPECT_EQ(figure->transform()->parent(), symbol->skeletonParent.Get());
    // From here the symbol holds no child, and each pass-through has to be a silent no-op. The
    // three frames cover 0.3 s, well past the 0.1 s flight, so a flight that had started would
    // have raised `landed`.
    int landed = 0;
    symbol->PlaySkeletonAnimation("win");
    symbol->SetOrder(7);
    symbol->FlyPos(Vector3(5, 5, 0), 0.1f, [&] { ++landed; });
    symbol->SetTimes("x3");
    symbol->PauseSkeletonAnimation();
    Frames(3);
    EXPECT_EQ(landed, 0);
    // Track 1 is the one PlaySkeletonAnimation uses, as the next test shows; null means that
    // nothing was put on it.
    EXPECT_EQ(graphic->animationState()->GetCurrent(1), nullptr);
    EXPECT_FALSE(figure->GetComponent<Canvas>()->overrideSorting());
    EXPECT_EQ(figure->transform()->Find("Times")->GetComponent<Engine::RichTextLabel>()->text(), "");

    // With no skeletonParent the child is refused: `skeleton` stays null and exactly one error is
    // logged.
    ThalorSymbol* unhung = SceneObject::Create("NoParent")->AddComponent<ThalorSymbol>();
    unhung->AddChild(Ui("Loose")->transform());
    EXPECT_EQ(unhung->skeleton, nullptr);
    EXPECT_EQ(Errors("ThalorSymbol.AddChild: NoParent: no skeletonParent"), 1u);
}

TEST_F(ThalorReelTest, PassThroughsReachTheChildsUtility) {
    ThalorSymbol* symbol = Cell();
    SceneObject* figure = Figure();
    symbol->AddChild(figure->transform());

    symbol->PlaySkeletonAnimation("win");
    EXPECT_EQ(graphic->animationState()->GetCurrent(1)->AnimationName(), "win");
    // An unknown animation name neither throws nor logs, so a caller gets no sign that nothing was
    // played.
    EXPECT_NO_THROW(symbol->PlaySkeletonAnimation("no_such_animation"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error) + log.Count(Engine::LogLevel::Warning), 0u) << "dropped unlogged";
    symbol->PauseSkeletonAnimation();
    // Pausing puts an empty animation on track 1 instead of clearing it, so GetCurrent(1) is not
    // null here.
    EXPECT_TRUE(graphic->animationState()->GetCurrent(1)->IsEmptyAnimation());

    symbol->SetOrder(7);
    auto* canvas = figure->GetComponent<Canvas>();
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 7);

    symbol->SetTimes("x3");
    auto* label = figure->transform()->Find("Times")->GetComponent<Engine::RichTextLabel>();
    EXPECT_EQ(label->text(), "x3");
    int landed = 0;
    // A flight of 0.2 s against 0.3 s of frames leaves one frame to spare for rounding; the exact
    // count of 1 also catches a callback that runs twice.
    symbol->FlyPos(Vector3(5, 5, 0), 0.2f, [&] { ++landed; });
    Frames(3);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(label->text(), "") << "emptied and put back after the flight";

    // Without a canvas SetOrder changes nothing; a child without the utility raises,
    // except for PlaySkeletonAnimation.
    ThalorSymbol* plain = Cell();
    SceneObject* bare = Ui("Bare");
    plain->AddChild(bare->transform());
    plain->SetOrder(3);
    // `true` includes inactive objects; the empty result proves that SetOrder did not add a canvas
    // of its own.
    EXPECT_TRUE(plain->sceneObject()->GetComponentsInChildren<Canvas>(true).empty());
    EXPECT_NO_THROW(plain->PlaySkeletonAnimation("win"));
    EXPECT_THROW(plain->PauseSkeletonAnimation(), Engine::NotFoundError);
    EXPECT_THROW(plain->SetTimes("x"), Engine::NotFoundError);
    EXPECT_THROW(plain->FlyPos(Vector3(), 0.1f, nullptr), Engine::NotFoundError);

    // A child destroyed elsewhere empties the symbol at once.
    Engine::Destroy(figure);
    // No frame has passed since Destroy, yet the symbol must already treat the child as gone: the
    // order stays 7 instead of becoming 9. The raw `canvas` pointer is read for the last time
    // before the next frame.
    symbol->SetOrder(9);
    symbol->PlaySkeletonAnimation("idle");
    EXPECT_EQ(canvas->sortingOrder(), 7);
    // An emptied symbol ignores the call, whereas a living child without the utility raises
    // NotFoundError, as `plain` showed. The SetTimes call below repeats this check after a frame.
    EXPECT_NO_THROW(symbol->PauseSkeletonAnimation());
    Frames(1);
    EXPECT_NO_THROW(symbol->SetTimes("x"));
}

}  // namespace
