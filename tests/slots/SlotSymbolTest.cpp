// The reel symbols: CommonSlotSymbol's registration and look-ups, Symbol's display
// operations (resizing, icon, attached animated child and its canvas, skeletal tracks,
// children by path) and PokerGroupItem's identity.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SlotTestSupport.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/anim/SkeletonInstance.h"
#include "engine/assets/Asset.h"
#include "engine/core/Errors.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "slots/CommonSlotSymbol.h"
#include "slots/PokerGroupItem.h"
#include "slots/Symbol.h"

namespace {

using Engine::Canvas;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;
using Orvane::CommonSlotSymbol;
using Orvane::Symbol;

// One of each record kind, each name distinct, plus a repeated name in a later test.
constexpr const char* kSymbol = R"({
  "name": "Cell", "rect": true, "active": false,
  "components": [
    {"type": "CommonSlotSymbol",
     "imagesConfig": [{"iconName": "icon", "icon": {"ref": "Icon", "component": "Image"}}],
     "gameObjectsConfig": [{"gameObjectName": "frame", "_gameoObject": {"ref": "Frame"}}],
     "txtsConfig": [{"txtName": "win", "txt": {"ref": "Win", "component": "RichTextLabel"}}],
     "textsOldConfig": [{"textOldName": "old", "textOld": {"ref": "Old", "component": "Text"}}]}
  ],
  "children": [
    {"name": "Icon", "rect": true, "components": [{"type": "Image"}]},
    {"name": "Frame", "rect": true},
    {"name": "Win", "rect": true, "components": [{"type": "RichTextLabel", "text": "x5"}]},
    {"name": "Old", "rect": true, "components": [{"type": "Text", "text": "old"}]}
  ]
})";

// The number of animations sets how many tracks are cleared on playing: three give tracks 0 to 3,
// four in all. Adding one here changes the counts expected in the playing test.
constexpr const char* kSkeleton = R"({"animations": {"idle": {"duration": 1}, "win": {"duration": 0.5},
    "big_win": {"duration": 2}}})";

// Symbols are built in two ways: CloneSymbol goes through an inactive template, for registration
// and look-ups, while MakeSymbol assembles a live object in code, for the display operations.
// GoogleTest creates a new fixture for each test, so the cached template is not shared between
// tests.
class SlotSymbolTest : public SlotTest::SlotFixture {
protected:
    /// A clone of the symbol template, active (so registered), under a root of its own.
    CommonSlotSymbol* CloneSymbol() {
        // Built on first use and kept, so that several clones in one test come from the same
        // source.
        if (!symbolTemplate) {
            auto doc = Engine::TemplateDocument::Parse(kSymbol, "cell");
            // The document's root is inactive, so this instance registers nothing and its maps
            // stay empty.
            symbolTemplate = Engine::Instantiate(*doc)->GetComponent<CommonSlotSymbol>();
        }
        auto* clone = Engine::Instantiate(*symbolTemplate);
        // Registration happens on activation, so the look-ups would find nothing before this call.
        clone->sceneObject()->SetActive(true);
        return clone;
    }

    /// A Symbol (100 x 100, on a root canvas) with an icon of 10 x 10.
    Symbol* MakeSymbol() {
        // The canvas sits on the parent screen, not on the symbol, so a search below an attached
        // child meets only canvases that belong to that child.
        SceneObject* screen = Ui("Screen");
        screen->AddComponent<Canvas>();
        SceneObject* object = Ui("Symbol", screen->transform());
        auto* symbol = object->AddComponent<Symbol>();
        // The 10 x 10 size differs from the sprite used later, which makes a resize to native size
        // visible.
        symbol->icon = Ui("Icon", object->transform(), {10, 10})->AddComponent<Engine::Image>();
        return symbol;
    }

    // Not owned here: the object belongs to the scene.
    CommonSlotSymbol* symbolTemplate = nullptr;
    // The fixture owns the data and graphics receive a bare pointer, so it has to outlive their
    // use of it.
    std::unique_ptr<Engine::SkeletonData> data = std::make_unique<Engine::SkeletonData>("assets/fig.json", kSkeleton);
};

// The four names in kSymbol are distinct, so an answer from the wrong record kind cannot pass for
// a right one.
TEST_F(SlotSymbolTest, LookUpsAnswerOnlyFromTheMatchingRecordKind) {
    CommonSlotSymbol* symbol = CloneSymbol();
    Engine::Transform* root = symbol->transform();
    const auto* icon = root->Find("Icon")->GetComponent<Engine::Image>();
    EXPECT_EQ(symbol->GetImage("icon"), icon);
    EXPECT_EQ(symbol->GetGameObject("frame"), root->Find("Frame")->sceneObject());
    EXPECT_EQ(symbol->GetTransform("frame"), root->Find("Frame"));
    ASSERT_NE(symbol->GetTxt("win"), nullptr);
    EXPECT_EQ(symbol->GetTxt("win")->text(), "x5");
    ASSERT_NE(symbol->GetTextOld("old"), nullptr);
    EXPECT_EQ(symbol->GetTextOld("old")->text(), "old");

    // Every name asked of every other kind, and an unknown name: none.
    for (const std::string name : {"icon", "frame", "win", "old", "missing"}) {
        SCOPED_TRACE(name);
        if (name != "icon") {
            EXPECT_EQ(symbol->GetImage(name), nullptr);
        }
        if (name != "frame") {
            EXPECT_EQ(symbol->GetGameObject(name), nullptr);
        }
        if (name != "frame") {
            EXPECT_EQ(symbol->GetTransform(name), nullptr);
        }
        if (name != "win") {
            EXPECT_EQ(symbol->GetTxt(name), nullptr);
        }
        if (name != "old") {
            EXPECT_EQ(symbol->GetTextOld(name), nullptr);
        }
    }
    symbol->SetReelIndex(3);
    EXPECT_EQ(symbol->GetReelIndex(), 3);
    // A failed look-up is an ordinary answer and must not report an error.
    EXPECT_EQ(Errors(), 0u);
}

TEST_F(SlotSymbolTest, ClonesHaveTheirOwnIdentityAndMaps) {
    CommonSlotSymbol* a = CloneSymbol();
    CommonSlotSymbol* b = CloneSymbol();
    EXPECT_EQ(a->GetId(), a->sceneObject()->GetInstanceID());
    EXPECT_EQ(b->GetId(), b->sceneObject()->GetInstanceID());
    EXPECT_NE(a->GetId(), b->GetId());
    EXPECT_EQ(symbolTemplate->imageDict.size(), 0u) << "the inactive template registered nothing";
    // Each clone's maps point into its own tree.
    EXPECT_EQ(a->GetImage("icon")->transform()->parent(), a->transform());
    EXPECT_EQ(b->GetImage("icon")->transform()->parent(), b->transform());
    // Changing one clone's label must not reach the other, which shows that the label itself was
    // cloned and not just the map.
    b->GetTxt("win")->SetText("x9");
    EXPECT_EQ(a->GetTxt("win")->text(), "x5");
    // A clone of a registered (active) symbol registers afresh from its own records.
    auto* c = Engine::Instantiate(*a);
    EXPECT_EQ(c->GetId(), c->sceneObject()->GetInstanceID());
    EXPECT_EQ(c->GetImage("icon")->transform()->parent(), c->transform());
    EXPECT_EQ(c->imageDict.size(), 1u);
    // A destroyed element reads as none.
    Engine::DestroyImmediate(a->GetGameObject("frame"));
    EXPECT_EQ(a->GetTransform("frame"), nullptr);
    EXPECT_NE(b->GetTransform("frame"), nullptr);
    EXPECT_EQ(Errors(), 0u) << "cloning an active symbol must not re-register the template's names";
}

TEST_F(SlotSymbolTest, ARepeatedNameStopsRegistrationThere) {
    SceneObject* object = Ui("Dup");
    // Made inactive before the component is added, so that the records can be filled in before
    // activation registers them.
    object->SetActive(false);
    auto* symbol = object->AddComponent<CommonSlotSymbol>();
    auto* icon = Ui("I", object->transform())->AddComponent<Engine::Image>();
    auto* frame = Ui("F", object->transform());
    // All three records share one image, so only the names can cause the clash. The first "a" is
    // stored, the second is reported and ends registration, and so neither "b" nor the frame in
    // the next array is reached.
    symbol->imagesConfig = {{"a", icon}, {"a", icon}, {"b", icon}};
    symbol->gameObjectsConfig = {{"frame", frame}};
    object->SetActive(true);
    EXPECT_EQ(symbol->GetImage("a"), icon);
    EXPECT_EQ(symbol->GetImage("b"), nullptr) << "the records after the repeat";
    EXPECT_EQ(symbol->GetGameObject("frame"), nullptr) << "the arrays after the repeat";
    EXPECT_EQ(Errors("CommonSlotSymbol: Dup: repeated name \"a\" in imagesConfig"), 1u);
}

TEST_F(SlotSymbolTest, SymbolResizesAndShowsItsIcon) {
    Symbol* symbol = MakeSymbol();
    symbol->symbolMultpl = 2;
    // The height is the second argument times symbolMultpl, 120 * 2 = 240. The first argument is
    // deliberately absurd: the width must stay at 100.
    symbol->SetHight(999, 120);
    EXPECT_EQ(symbol->sceneObject()->rectTransform()->sizeDelta(), Vector2(100, 240)) << "width kept";

    Engine::Sprite sprite("atlas/cherry", nullptr, Engine::Rect(0, 0, 40, 60), Vector2(0.5f, 0.5f));
    symbol->SetImage(&sprite);
    EXPECT_EQ(symbol->icon->sprite(), &sprite);
    EXPECT_EQ(symbol->icon->rectTransform()->sizeDelta(), Vector2(40, 60)) << "the sprite's native size";

    symbol->transform()->SetLocalPosition(Vector3(0, 7, 0));
    EXPECT_EQ(symbol->LocalPosition(), Vector3(0, 7, 0));

    symbol->bg = Ui("Bg", symbol->transform());
    symbol->SetBgShowState(false);
    EXPECT_FALSE(symbol->bg->activeSelf());
    // Glow lies two levels down, so HideChild and ShowChild have to follow a path with a slash.
    // Find still returns it while it is hidden, which lets the checks below read its state.
    Ui("Glow", Ui("Fx", symbol->transform())->transform());
    symbol->HideChild("Fx/Glow");
    EXPECT_FALSE(symbol->transform()->Find("Fx/Glow")->sceneObject()->activeSelf());
    symbol->ShowChild("Fx/Glow");
    EXPECT_TRUE(symbol->transform()->Find("Fx/Glow")->sceneObject()->activeSelf());
    symbol->HideChild("Fx/None");  // nothing there: nothing happens
    EXPECT_EQ(Errors(), 0u);
}

// The layer passed to AddChild decides the outcome: 0 leaves the child without a canvas, and
// another value leaves it with exactly one, sorted at that layer. The four cases pair each outcome
// with a child that has a canvas and one that has none.
TEST_F(SlotSymbolTest, AttachingAChildAppliesTheCanvasRule) {
    struct Case {
        const char* name;
        bool childHasCanvas;
        int layer;
        bool canvasAfter;
    };
    for (const Case& c : {Case{"layer 0 removes the canvas", true, 0, false},
                          Case{"layer 0 without a canvas adds none", false, 0, false},
                          Case{"layer 5 adds a canvas", false, 5, true},
                          Case{"layer 7 reuses the child's canvas", true, 7, true}}) {
        SCOPED_TRACE(c.name);
        Symbol* symbol = MakeSymbol();
        SceneObject* child = Ui("Fig");
        SceneObject* inner = Ui("Inner", child->transform());
        // Placed one level below the child, so AddChild has to search its descendants and not just
        // the child itself.
        if (c.childHasCanvas) inner->AddComponent<Canvas>();
        // Offset and scale start away from their neutral values, so the checks below prove that
        // attaching resets them.
        child->transform()->SetLocalPosition(Vector3(5, 5, 0));
        child->transform()->SetLocalScale(Vector3(3, 3, 3));
        symbol->AddChild(child, c.layer);
        Frames(1);  // a removed canvas goes at the end of the frame
        EXPECT_EQ(child->transform()->parent(), symbol->transform());
        EXPECT_EQ(child->transform()->localPosition(), Vector3(0, 0, 0));
        EXPECT_EQ(child->transform()->localScale(), Vector3(1, 1, 1));
        EXPECT_FALSE(symbol->icon->sceneObject()->activeSelf());
        const std::vector<Canvas*> canvases = child->GetComponentsInChildren<Canvas>(true);
        // A count of one in the layer 7 case means that no second canvas was added beside the
        // existing one. The assertion is fatal because canvases[0] is read next.
        ASSERT_EQ(canvases.size(), c.canvasAfter ? 1u : 0u);
        if (c.canvasAfter) {
            EXPECT_TRUE(canvases[0]->overrideSorting());
            EXPECT_EQ(canvases[0]->sortingOrder(), c.layer);
        }
    }
}

TEST_F(SlotSymbolTest, OneChildAtATimeUntilRemovedOrDestroyed) {
    Symbol* symbol = MakeSymbol();
    SceneObject* first = Ui("First");
    SceneObject* second = Ui("Second");
    second->transform()->SetLocalPosition(Vector3(9, 9, 0));
    EXPECT_TRUE(symbol->ChildIsNull());
    // With a child attached, the next AddChild must change nothing: the second object keeps its
    // missing parent and its position, and gets no canvas although its layer is not 0.
    symbol->AddChild(first, 1);
    symbol->AddChild(second, 1);
    EXPECT_EQ(symbol->child.Get(), first);
    EXPECT_EQ(second->transform()->parent(), nullptr) << "the second child stays where it was";
    EXPECT_EQ(second->transform()->localPosition(), Vector3(9, 9, 0));
    EXPECT_TRUE(second->GetComponents<Canvas>().empty());

    // The Ref reads as null once its object is destroyed; a plain pointer could not be compared
    // after that.
    Engine::Ref<SceneObject> removed = first;
    symbol->RemoveChild();
    EXPECT_EQ(removed, nullptr) << "destroyed at once";
    EXPECT_TRUE(symbol->ChildIsNull());
    EXPECT_TRUE(symbol->icon->sceneObject()->activeSelf());

    // Destroyed elsewhere: gone at once, and a new child can be attached.
    symbol->AddChild(second, 2);
    // Destroy takes effect later, but the symbol must count the child as gone straight away, and
    // still do so after the frame in which the object goes.
    Engine::Destroy(second);
    EXPECT_TRUE(symbol->ChildIsNull());
    Frames(1);
    EXPECT_TRUE(symbol->ChildIsNull());
    SceneObject* third = Ui("Third");
    symbol->AddChild(third, 2);
    EXPECT_EQ(symbol->child.Get(), third);
}

TEST_F(SlotSymbolTest, PlayingClearsEveryTrackThenLoopsOnTrackOne) {
    Symbol* symbol = MakeSymbol();
    // At this point the symbol has no skeletal graphic, and the call must return without throwing.
    symbol->PlaySkeletonAnimation("win");  // no graphic: nothing
    SceneObject* child = Ui("Fig");
    auto* graphic = Ui("Body", child->transform())->AddComponent<Engine::SkeletonGraphic>();
    graphic->SetSkeletonDataAsset(data.get());
    // Gives track 0 something to clear, so finding it empty later is the work of the play call.
    graphic->animationState()->SetAnimation(0, "idle", true);
    symbol->AddChild(child, 0);
    ASSERT_EQ(symbol->skelecionGraphic.Get(), graphic) << "found below the child";

    // Every track is emptied first, then "win" is set to loop on track 1. Track 0 therefore loses
    // "idle" and receives nothing in its place.
    symbol->PlaySkeletonAnimation("win");
    Engine::AnimationState& state = *graphic->animationState();
    EXPECT_EQ(state.TracksCount(), 4) << "tracks 0 up to the animation count (3)";
    EXPECT_TRUE(state.GetCurrent(0)->IsEmptyAnimation()) << "track 0 left empty";
    EXPECT_EQ(state.GetCurrent(1)->AnimationName(), "win");
    EXPECT_TRUE(state.GetCurrent(1)->Loop);

    EXPECT_THROW(symbol->PlaySkeletonAnimation("lose"), Engine::ArgumentError);
    // The order shows here: clearing comes before the name is looked up, so an unknown name throws
    // and also ends what was playing. "win" is not restored.
    EXPECT_TRUE(state.GetCurrent(1)->IsEmptyAnimation()) << "cleared before the runtime refused";

    symbol->PlaySkeletonAnimation("big_win");
    // Pausing empties the tracks and does not hold the current pose, so playing again needs the
    // animation's name.
    symbol->PauseSkeletonAnimation();
    for (int track = 0; track <= 3; ++track) EXPECT_TRUE(state.GetCurrent(track)->IsEmptyAnimation()) << track;
    // The graphic lived below the child, so removing the child must also leave skelecionGraphic
    // reading as null.
    symbol->RemoveChild();
    EXPECT_EQ(symbol->skelecionGraphic, nullptr);
}

TEST_F(SlotSymbolTest, PokerGroupItemTakesItsObjectsId) {
    SceneObject* object = SceneObject::Create("Card");
    auto* item = object->AddComponent<Orvane::PokerGroupItem>();
    // The ID is that of the scene object, not one of the component's own.
    EXPECT_EQ(item->GetID(), object->GetInstanceID());
}

}  // namespace
