// Registration of the slot symbols and reels: the records and components with every field
// for templates and scripts, their factories, and the operations under their script names.
#include "slots/SlotsTypes.h"

#include <string>

#include "effects/EffectsTypes.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "slots/CommonSlotReelCurveConfig.h"
#include "slots/CommonSlotSymbol.h"
#include "slots/CommonSlotSymbolList.h"
#include "slots/PokerGroupItem.h"
#include "slots/SlotCommonCreator.h"
#include "slots/SlotReelMgr.h"
#include "slots/Symbol.h"
#include "slots/SymbolTemplates.h"
#include "slots/ThalorReel.h"
#include "slots/ThalorReelCreator.h"
#include "slots/ThalorSymbol.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeBuilder;
using Engine::TypeKind;

// Constructed during static initialization, so registration must not be called from another source
// file's static initializer, where this string may not exist yet.
const std::string kPath = "Host.Orvane.";

// Registers a plain struct under two names built from one: "CurVeConfig" becomes
// "Orvane::CurVeConfig" in the registry and "Host.Orvane.CurVeConfig" for scripts. The builder is
// returned so that the caller can chain the fields.
template <class T>
TypeBuilder<T> Record(Registry& r, const std::string& name) {
    auto type = r.Add<T>("Orvane::" + name, TypeKind::Struct);
    type.ScriptPath(kPath + name).template Constructor<>();
    return type;
}

// The quoted names are what templates and scripts see, while the member pointers are what the
// compiler checks. Renaming a C++ member therefore breaks the build here, but changing a string
// compiles and silently changes the published name. Unusual spellings such as "_gameoObject" and
// "skelecionGraphic" are part of that contract.
void RegisterSymbols(Registry& r) {
    Record<SymbolIconTemplate>(r, "SymbolIconTemplate")
        .Field("iconName", &SymbolIconTemplate::iconName)
        .Field("icon", &SymbolIconTemplate::icon);
    Record<SymbolGameObjectTemplate>(r, "SymbolGameObjectTemplate")
        .Field("gameObjectName", &SymbolGameObjectTemplate::gameObjectName)
        .Field("_gameoObject", &SymbolGameObjectTemplate::_gameoObject);
    Record<SymbolTxtTemplate>(r, "SymbolTxtTemplate")
        .Field("txtName", &SymbolTxtTemplate::txtName)
        .Field("txt", &SymbolTxtTemplate::txt);
    Record<SymbolTextOldTemplate>(r, "SymbolTextOldTemplate")
        .Field("textOldName", &SymbolTextOldTemplate::textOldName)
        .Field("textOld", &SymbolTextOldTemplate::textOld);

    using S = CommonSlotSymbol;
    // The four maps are published ReadOnly because they are derived: the symbol fills them from
    // the config lists when it wakes. The config lists stay writable, but an edit after that point
    // does not by itself reach the maps. Awake and Register are left out, so scripts get the
    // look-ups and not the registration step.
    Engine::AddBehaviourType<S>(r, "Orvane", "CommonSlotSymbol")
        .Field("commonSlotSymblId", &S::commonSlotSymblId)
        .Field("reelIndex", &S::reelIndex)
        .Field("imagesConfig", &S::imagesConfig)
        .Field("gameObjectsConfig", &S::gameObjectsConfig)
        .Field("txtsConfig", &S::txtsConfig)
        .Field("textsOldConfig", &S::textsOldConfig)
        .Field("imageDict", &S::imageDict, Engine::ReadOnly)
        .Field("gameObjectDict", &S::gameObjectDict, Engine::ReadOnly)
        .Field("txtDict", &S::txtDict, Engine::ReadOnly)
        .Field("textOldDict", &S::textOldDict, Engine::ReadOnly)
        .Method("GetImage", &S::GetImage, {"name"})
        .Method("GetTxt", &S::GetTxt, {"name"})
        .Method("GetGameObject", &S::GetGameObject, {"name"})
        .Method("GetTextOld", &S::GetTextOld, {"name"})
        .Method("GetTransform", &S::GetTransform, {"name"})
        .Method("GetId", &S::GetId)
        .Method("SetReelIndex", &S::SetReelIndex, {"reelIndex"})
        .Method("GetReelIndex", &S::GetReelIndex);

    // SlotReelConfig reads symbolMultpl as the number of cells a symbol spans. A script that
    // changes it on a symbol already laid out has to run the reel's Init again, or the neighbours
    // keep the positions computed from the old value.
    Engine::AddBehaviourType<Symbol>(r, "Orvane", "Symbol")
        .Field("skelecionGraphic", &Symbol::skelecionGraphic)
        .Field("rect", &Symbol::rect)
        .Field("symbolMultpl", &Symbol::symbolMultpl)
        .Field("icon", &Symbol::icon)
        .Field("bg", &Symbol::bg)
        .Field("symbolId", &Symbol::symbolId)
        .Field("child", &Symbol::child)
        .Property("LocalPosition", &Symbol::LocalPosition)
        .Method("SetHight", &Symbol::SetHight, {"xParam", "yParam"})
        .Method("SetImage", &Symbol::SetImage, {"_sprite"})
        .Method("SetBlur", &Symbol::SetBlur, {"blur"})
        .Method("ChildIsNull", &Symbol::ChildIsNull)
        .Method("AddChild", &Symbol::AddChild, {"child", "layer"})
        .Method("RemoveChild", &Symbol::RemoveChild)
        .Method("PauseSkeletonAnimation", &Symbol::PauseSkeletonAnimation)
        .Method("PlaySkeletonAnimation", &Symbol::PlaySkeletonAnimation, {"name"})
        .Method("SetChildLayer", &Symbol::SetChildLayer)
        .Method("SetBgShowState", &Symbol::SetBgShowState, {"isShow"})
        .Method("ShowChild", &Symbol::ShowChild, {"childName"})
        .Method("HideChild", &Symbol::HideChild, {"childName"});

    // The id is a writable field and GetID returns it as it stands, so a value set before Awake is
    // replaced by the instance id, while one written later is what GetID reports.
    Engine::AddBehaviourType<PokerGroupItem>(r, "Orvane", "PokerGroupItem")
        .Field("pokerGroupItemId", &PokerGroupItem::pokerGroupItemId)
        .Method("GetID", &PokerGroupItem::GetID);
    // The class is empty, so registering the type is all there is to publish.
    Engine::AddBehaviourType<m_btnBuyBonus>(r, "Orvane", "m_btnBuyBonus");
}

/// The timings and curves both creators publish, split where the common one adds its
/// cascade timings (so that each lists its fields in declaration order).
template <class T>
void TimingsHead(TypeBuilder<T>& type) {
    // These are the first fourteen members of ReelTimings and TimingsTail adds the last three. A
    // member added to that struct is copied by SlotCommonCreator::CopyCurve without further work,
    // because the whole struct is assigned, but it reaches scripts only once it is listed in one
    // of these two helpers.
    type.Field("reelTimeInterval", &T::reelTimeInterval)
        .Field("reelDisappearTimeInterval", &T::reelDisappearTimeInterval)
        .Field("waitDisappearReelTime", &T::waitDisappearReelTime)
        .Field("waitFastDisappearReelTime", &T::waitFastDisappearReelTime)
        .Field("showSymbolTimeInterval", &T::showSymbolTimeInterval)
        .Field("disappearSymbolTimeInterval", &T::disappearSymbolTimeInterval)
        .Field("showTimeLength", &T::showTimeLength)
        .Field("showCurve", &T::showCurve)
        .Field("disappearTimeLength", &T::disappearTimeLength)
        .Field("disappearCurve", &T::disappearCurve)
        .Field("showFastTimeLength", &T::showFastTimeLength)
        .Field("showwFastCurve", &T::showwFastCurve)
        .Field("disappearFastTimeLength", &T::disappearFastTimeLength)
        .Field("disappearFastCurve", &T::disappearFastCurve);
}

template <class T>
void TimingsTail(TypeBuilder<T>& type) {
    type.Field("waitForBoomEffect", &T::waitForBoomEffect)
        .Field("showBoomEffectTimeLength", &T::showBoomEffectTimeLength)
        .Field("reelStopWaitShowPaytable", &T::reelStopWaitShowPaytable);
}

/// The grid fields both creators share, after their own leading ones.
template <class T>
void GridFields(TypeBuilder<T>& type) {
    // SlotCommonCreator declares these six itself rather than inheriting them, so the template
    // relies on both creators using the same member names. CreateGrid spaces the reels by the reel
    // template's rectangle width, not by reelWidth.
    type.Field("symbolTemplate", &T::symbolTemplate)
        .Field("reelTemplate", &T::reelTemplate)
        .Field("reelCount", &T::reelCount)
        .Field("reelItemCount", &T::reelItemCount)
        .Field("reelWidth", &T::reelWidth)
        .Field("ReelParent", &T::ReelParent);
}

void RegisterCommonReels(Registry& r) {
    Record<CurVeConfig>(r, "CurVeConfig").Field("curveName", &CurVeConfig::curveName).Field("curve", &CurVeConfig::curve);
    using Config = CommonSlotReelCurveConfig;
    Engine::AddBehaviourType<Config>(r, "Orvane", "CommonSlotReelCurveConfig")
        .Field("curveConfig", &Config::curveConfig)
        .Field("dict", &Config::dict, Engine::ReadOnly)
        .Method("GetAnimationCurve", &Config::GetAnimationCurve, {"curveName"});

    using L = CommonSlotSymbolList;
    // Start assigns curveConfig unconditionally, so a value that a template or script puts there
    // earlier is lost; to use other curves, set it after Start. The list is writable too, and Add
    // accepts an empty target, so GetItem can give none even for an index below GetLength.
    Engine::AddBehaviourType<L>(r, "Orvane", "CommonSlotSymbolList")
        .Field("list", &L::list)
        .Field("curveConfig", &L::curveConfig)
        .Method("GetLength", &L::GetLength)
        .Method("GetItem", &L::GetItem, {"index"})
        .Method("Add", &L::Add, {"target"})
        .Method("RemoveAt", &L::RemoveAt, {"index"})
        .Method("GetCurve", &L::GetCurve, {"name"});

    using C = SlotCommonCreator;
    // The builder is kept in a variable because the helpers take it by reference and append to it.
    // Their call order is the field order: 1 own field, 6 for the grid, 14 timings, 5 cascade
    // fields and 3 closing timings, 29 in all.
    auto creator = Engine::AddBehaviourType<C>(r, "Orvane", "SlotCommonCreator");
    creator.Field("creator", &C::creator);
    GridFields(creator);
    TimingsHead(creator);
    // These five belong to SlotCommonCreator and not to ReelTimings, which is why CopyCurve cannot
    // touch them.
    creator.Field("StableToClearTime", &C::StableToClearTime)
        .Field("ClearToFiLLTime", &C::ClearToFiLLTime)
        .Field("afterClearSameSymbolInTime", &C::afterClearSameSymbolInTime)
        .Field("afterClearSameSymbolInCurve", &C::afterClearSameSymbolInCurve)
        .Field("freespinFinishToResultPanel", &C::freespinFinishToResultPanel);
    TimingsTail(creator);
    // AddSymbol appends and does not clear. Called on a reel that already holds 5 symbols, with
    // reelItemCount 5, it leaves 10 in the list, and the new ones start again at "Symbol_1" and y
    // 0.
    creator.Method("Create", &C::Create)
        .Method("AddSymbol", &C::AddSymbol, {"reel", "symbolHight"})
        .Method("CopyCurve", &C::CopyCurve);
}

void RegisterSimpleReels(Registry& r) {
    // Reels take copies of the curves, speeds and symbol sizes in Init, so a script that changes
    // them here affects a reel only after that reel's next Init.
    Engine::AddBehaviourType<SlotReelMgr>(r, "Orvane", "SlotReelMgr")
        .Field("reelCount", &SlotReelMgr::reelCount)
        .Field("reelWidth", &SlotReelMgr::reelWidth)
        .Field("symbolHeight", &SlotReelMgr::symbolHeight)
        .Field("symbolWidth", &SlotReelMgr::symbolWidth)
        .Field("playDelay", &SlotReelMgr::playDelay)
        .Field("startCurve", &SlotReelMgr::startCurve)
        .Field("loopCurve", &SlotReelMgr::loopCurve)
        .Field("wild3Curve", &SlotReelMgr::wild3Curve)
        .Field("startSpeed", &SlotReelMgr::startSpeed)
        .Field("loopSpeed", &SlotReelMgr::loopSpeed)
        .Field("endSpeed", &SlotReelMgr::endSpeed)
        .Field("isStop", &SlotReelMgr::isStop);

    using R = SlotReelConfig;
    // Init overwrites the speeds, sizes and curves set on the reel, except endCurve, which has to
    // be set on the reel itself. Play passes startSpeed to the tween as its duration, so a larger
    // value makes the step slower.
    Engine::AddBehaviourType<R>(r, "Orvane", "SlotReelConfig")
        .Field("reelMgr", &R::reelMgr)
        .Field("symbls", &R::symbls)
        .Field("symbolHeight", &R::symbolHeight)
        .Field("symbolWidth", &R::symbolWidth)
        .Field("startSpeed", &R::startSpeed)
        .Field("loopSpeed", &R::loopSpeed)
        .Field("endSpeed", &R::endSpeed)
        .Field("startCurve", &R::startCurve)
        .Field("loopCurve", &R::loopCurve)
        .Field("endCurve", &R::endCurve)
        .Field("wild3Curve", &R::wild3Curve)
        .Field("index", &R::index)
        .Method("Init", &R::Init)
        .Method("Play", &R::Play);

    // Init and Play do not consult these curves; a reel's own startCurve eases its first step even
    // where this component is present.
    Engine::AddBehaviourType<SlotRespinConfig>(r, "Orvane", "SlotRespinConfig")
        .Field("startCurve", &SlotRespinConfig::startCurve)
        .Field("loopCurve", &SlotRespinConfig::loopCurve)
        .Field("endCurve", &SlotRespinConfig::endCurve);
}

void RegisterThemedReels(Registry& r) {
    using C = ThalorReelCreator;
    auto creator = Engine::AddBehaviourType<C>(r, "Orvane", "ThalorReelCreator");
    // With no own fields in between, head and tail follow each other directly, giving 6 + 14 + 3 =
    // 23 fields. There is no "creator" field or CopyCurve, since this type is the source that
    // SlotCommonCreator copies from.
    GridFields(creator);
    TimingsHead(creator);
    TimingsTail(creator);
    creator.Method("Create", &C::Create).Method("AddSymbol", &C::AddSymbol, {"reel", "symbolHight"});

    // FillReel appends the finished clones to `list`, and only once all of a reel's symbols have
    // been made.
    Engine::AddBehaviourType<ThalorReel>(r, "Orvane", "ThalorReel").Field("creator", &ThalorReel::creator).Field("list", &ThalorReel::list);

    using S = ThalorSymbol;
    Engine::AddBehaviourType<S>(r, "Orvane", "ThalorSymbol")
        .Field("creator", &S::creator)
        .Field("index", &S::index)
        .Field("symbolId", &S::symbolId)
        .Field("tool", &S::tool)
        .Field("skeletonParent", &S::skeletonParent)
        .Field("skeleton", &S::skeleton)
        .Field("icon", &S::icon)
        .Method("AddChild", &S::AddChild, {"_child"})
        .Method("PlaySkeletonAnimation", &S::PlaySkeletonAnimation, {"animationName"})
        .Method("PauseSkeletonAnimation", &S::PauseSkeletonAnimation)
        .Method("SetOrder", &S::SetOrder, {"order"})
        .Method("SetTimes", &S::SetTimes, {"content"})
        .Method("FlyPos", &S::FlyPos, {"tarPos", "time", "oncomplate"});
}

}  // namespace

void RegisterSlotsTypes() {
    // Runs on every call, before the module test, so the effects types are requested even when the
    // slots module is then skipped.
    RegisterEffectsTypes();
    Registry& r = Registry::Instance();
    // When BeginModule refuses, none of the types below is added, so the four groups are
    // registered together or not at all.
    if (!r.BeginModule("slots")) return;
    RegisterSymbols(r);
    RegisterCommonReels(r);
    RegisterSimpleReels(r);
    RegisterThemedReels(r);
}

}  // namespace Orvane
