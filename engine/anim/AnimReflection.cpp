// Reflection registration of the anim layer's script- and template-visible types.
#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LoopGridView.h"
#include "engine/anim/LoopListView2.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Renderer.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {
namespace {

// Registers the renderer family, base first. Add takes the C++ spelling of the type and ScriptPath
// a second name under Host.Engine; both are plain strings the compiler does not check against the
// type, so renaming a C++ class leaves them as they are and they must be edited by hand.
void RegisterRenderers(Registry& r) {
    // The base gets no Factory, unlike the two types derived from it below. `enabled` is a
    // property that writes through SetEnabled, not a plain field, so whatever the setter does also
    // happens on writes made by reflection.
    r.Add<Renderer>("Engine::Renderer", TypeKind::Class)
        .ScriptPath("Host.Engine.Renderer")
        .Base<Component>()
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("sortingLayerName", &Renderer::sortingLayerName)
        .Property("enabled", &Renderer::enabled, &Renderer::SetEnabled);
    // Adds no members of its own: the sorting fields and `enabled` are described once on Renderer
    // and tied to this type through Base.
    r.Add<MeshRenderer>("Engine::MeshRenderer", TypeKind::Class)
        .ScriptPath("Host.Engine.MeshRenderer")
        .Base<Renderer>()
        .Factory(ComponentFactoryFor<MeshRenderer>());
    r.Add<ParticleSystemRenderer>("Engine::ParticleSystemRenderer", TypeKind::Class)
        .ScriptPath("Host.Engine.ParticleSystemRenderer")
        .Base<Renderer>()
        .Factory(ComponentFactoryFor<ParticleSystemRenderer>());
}

// Registers the animator's data from the inside out: events sit in a clip's `events`, clips sit in
// the animator's `clips`, and the state info is what the animator reports back.
void RegisterAnimator(Registry& r) {
    // The value structs carry Constructor<>() where components carry a component factory, so they
    // start from their C++ member defaults. An event given only a time and a function name
    // therefore keeps an empty string parameter and zero for both numbers.
    r.Add<AnimationEvent>("Engine::AnimationEvent", TypeKind::Struct)
        .ScriptPath("Host.Engine.AnimationEvent")
        .Constructor<>()
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Field("stringParameter", &AnimationEvent::stringParameter)
        .Field("floatParameter", &AnimationEvent::floatParameter)
        .Field("intParameter", &AnimationEvent::intParameter);
    // With the member defaults, a clip given only a name is a one-second, non-looping state on
    // layer 0. A new clip member becomes visible to templates and scripts only once it has a Field
    // line here.
    r.Add<AnimationClip>("Engine::AnimationClip", TypeKind::Struct)
        .ScriptPath("Host.Engine.AnimationClip")
        .Constructor<>()
        .Field("name", &AnimationClip::name)
        .Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("layer", &AnimationClip::layer)
        .Field("events", &AnimationClip::events);
    // The fields are ReadOnly because the struct is a report on a layer, not a way to steer it.
    // For a looping 0.5 s clip that has run 1.25 s, normalizedTime is 2.5: two loops done and half
    // of the third. IsName is false for an empty name, so a layer that plays nothing matches no
    // state, not even "".
    r.Add<AnimatorStateInfo>("Engine::AnimatorStateInfo", TypeKind::Struct)
        .ScriptPath("Host.Engine.AnimatorStateInfo")
        .Constructor<>()
        .Field("name", &AnimatorStateInfo::name, ReadOnly)
        .Field("normalizedTime", &AnimatorStateInfo::normalizedTime, ReadOnly)
        .Field("length", &AnimatorStateInfo::length, ReadOnly)
        .Field("loop", &AnimatorStateInfo::loop, ReadOnly)
        .Method("IsName", &AnimatorStateInfo::IsName, {"name"});
    // Play is registered once per argument count. Default arguments are not part of a C++
    // function's type, so a member pointer alone would demand every argument; each lambda takes a
    // fixed count and leaves the rest to the C++ call. The name list beside each lambda follows
    // its parameters after the object, in the same order, and has to be changed together with
    // them.
    r.Add<Animator>("Engine::Animator", TypeKind::Class)
        .ScriptPath("Host.Engine.Animator")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<Animator>())
        .Field("clips", &Animator::clips)
        .Field("speed", &Animator::speed)
        .Property("layerCount", &Animator::layerCount)
        .Method("Play", [](Animator& a, const std::string& state) { a.Play(state); }, {"stateName"})
        .Method("Play", [](Animator& a, const std::string& state, int layer) { a.Play(state, layer); },
                {"stateName", "layer"})
        .Method("Play", [](Animator& a, const std::string& state, int layer, float t) { a.Play(state, layer, t); },
                {"stateName", "layer", "normalizedTime"})
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo, {"layerIndex"});
}

// Registers the particle component. Play, Stop, Pause, Clear and IsAlive each appear twice: a
// lambda without arguments, which uses the C++ default for withChildren, and the member itself,
// which takes the flag. If a default changes in the class, the short form follows it without an
// edit here.
void RegisterParticleSystem(Registry& r) {
    // The isPlaying, isPaused and isStopped properties have getters only, so a script changes the
    // state through the methods, while `time` can also be written, through SetTime. Simulate comes
    // in four lengths; the longest accepts fixedTimeStep but leaves that parameter unnamed and
    // does not pass it on, so Simulate(1, true, true, false) and Simulate(1, true, true, true) do
    // the same as the three-argument form.
    r.Add<ParticleSystem>("Engine::ParticleSystem", TypeKind::Class)
        .ScriptPath("Host.Engine.ParticleSystem")
        .Base<Behaviour>()
        .Factory(ComponentFactoryFor<ParticleSystem>())
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .Property("time", &ParticleSystem::time, &ParticleSystem::SetTime)
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("renderer", &ParticleSystem::renderer)
        .Method("Play", [](ParticleSystem& p) { p.Play(); })
        .Method("Play", &ParticleSystem::Play, {"withChildren"})
        .Method("Stop", [](ParticleSystem& p) { p.Stop(); })
        .Method("Stop", &ParticleSystem::Stop, {"withChildren"})
        .Method("Pause", [](ParticleSystem& p) { p.Pause(); })
        .Method("Pause", &ParticleSystem::Pause, {"withChildren"})
        .Method("Clear", [](ParticleSystem& p) { p.Clear(); })
        .Method("Clear", &ParticleSystem::Clear, {"withChildren"})
        .Method("Simulate", [](ParticleSystem& p, float t) { p.Simulate(t); }, {"t"})
        .Method("Simulate", [](ParticleSystem& p, float t, bool children) { p.Simulate(t, children); },
                {"t", "withChildren"})
        .Method("Simulate", &ParticleSystem::Simulate, {"t", "withChildren", "restart"})
        .Method("Simulate", [](ParticleSystem& p, float t, bool children, bool restart, bool) { p.Simulate(t, children, restart); },
                {"t", "withChildren", "restart", "fixedTimeStep"})
        .Method("IsAlive", [](const ParticleSystem& p) { return p.IsAlive(); })
        .Method("IsAlive", &ParticleSystem::IsAlive, {"withChildren"});
}

// Registers the skeletal types from the data up to the components. The HostClass entries have
// neither a constructor nor a factory here; scripts reach them through other objects: the skeleton
// and the animation state through the component's properties, the animation set through
// GetSkeletonData, and track entries through the state's methods and its Complete callback.
void RegisterSkeletons(Registry& r) {
    // The upper-case properties read and write the same four members as the lower-case fields, so
    // the two spellings cannot drift apart: after a script sets A to 0.5, reading a gives 0.5 as
    // well.
    r.Add<Skeleton>("Engine::Skeleton", TypeKind::HostClass)
        .ScriptPath("Host.Engine.Skeleton")
        .Field("r", &Skeleton::r)
        .Field("g", &Skeleton::g)
        .Field("b", &Skeleton::b)
        .Field("a", &Skeleton::a)
        .Property("R", [](const Skeleton& s) { return s.r; }, [](Skeleton& s, float v) { s.r = v; })
        .Property("G", [](const Skeleton& s) { return s.g; }, [](Skeleton& s, float v) { s.g = v; })
        .Property("B", [](const Skeleton& s) { return s.b; }, [](Skeleton& s, float v) { s.b = v; })
        .Property("A", [](const Skeleton& s) { return s.a; }, [](Skeleton& s, float v) { s.a = v; })
        .Method("GetColor", &Skeleton::GetColor)
        .Method("SetColor", &Skeleton::SetColor, {"color"});
    // HasAnimation turns the lookup's null result into false. AnimationState::SetAnimation uses
    // the same FindAnimation, so on the same data a true answer here means that call will not
    // raise "Animation not found".
    r.Add<SkeletonAnimationSet>("Engine::SkeletonAnimationSet", TypeKind::HostClass)
        .ScriptPath("Host.Engine.SkeletonAnimationSet")
        .Property("animationCount", &SkeletonAnimationSet::animationCount)
        .Property("animationNames", &SkeletonAnimationSet::animationNames)
        .Method("HasAnimation", [](const SkeletonAnimationSet& s, const std::string& n) { return s.FindAnimation(n) != nullptr; },
                {"animationName"});
    // The properties are what the state has recorded and have no setters; the three fields are
    // settings. AnimationState::Update reads the fields on every call, so changing Loop or
    // TimeScale on a running entry takes effect at the next update. TrackTime is not wrapped for
    // loops: an entry of 0.5 s that has run 1.2 s reports 1.2, and IsComplete stays true from the
    // first end onward.
    r.Add<TrackEntry>("Engine::TrackEntry", TypeKind::HostClass)
        .ScriptPath("Host.Engine.TrackEntry")
        .Property("TrackIndex", &TrackEntry::TrackIndex)
        .Property("AnimationName", &TrackEntry::AnimationName)
        .Property("AnimationDuration", &TrackEntry::AnimationDuration)
        .Property("IsEmptyAnimation", &TrackEntry::IsEmptyAnimation)
        .Property("TrackTime", &TrackEntry::TrackTime)
        .Property("IsComplete", &TrackEntry::IsComplete)
        .Field("Loop", &TrackEntry::Loop)
        .Field("TimeScale", &TrackEntry::TimeScale)
        .Field("MixDuration", &TrackEntry::MixDuration);
    // Complete is a single std::function, so assigning it replaces the earlier listener instead of
    // adding one. SetAnimation and SetEmptyAnimation raise ArgumentError for a negative track,
    // whereas ClearTrack ignores an index out of range and GetCurrent returns null for one. A
    // script that calls Update itself moves the tracks on by that delta in addition to any other
    // update.
    r.Add<AnimationState>("Engine::AnimationState", TypeKind::HostClass)
        .ScriptPath("Host.Engine.AnimationState")
        .Field("TimeScale", &AnimationState::TimeScale)
        .Field("Complete", &AnimationState::Complete)
        .Property("TracksCount", &AnimationState::TracksCount)
        .Method("SetAnimation", &AnimationState::SetAnimation, {"trackIndex", "animationName", "loop"})
        .Method("SetEmptyAnimation", &AnimationState::SetEmptyAnimation, {"trackIndex", "mixDuration"})
        .Method("ClearTrack", &AnimationState::ClearTrack, {"trackIndex"})
        .Method("ClearTracks", &AnimationState::ClearTracks)
        .Method("GetCurrent", &AnimationState::GetCurrent, {"trackIndex"})
        .Method("Update", &AnimationState::Update, {"delta"});
    // Holds everything the two concrete skeleton components share, and has no factory itself. The
    // asset is set through SetSkeletonDataAsset, not as a raw field, so the setter's work is done
    // on reflected writes too. The state and the skeleton are exposed by getters only: scripts
    // work on the objects they get but cannot swap them.
    r.Add<SkeletonComponentBase>("Engine::SkeletonComponentBase", TypeKind::Class)
        .ScriptPath("Host.Engine.SkeletonComponentBase")
        .Base<Behaviour>()
        .Property("skeletonDataAsset", &SkeletonComponentBase::skeletonDataAsset, &SkeletonComponentBase::SetSkeletonDataAsset)
        .Field("startingAnimation", &SkeletonComponentBase::startingAnimation)
        .Field("startingLoop", &SkeletonComponentBase::startingLoop)
        .Field("timeScale", &SkeletonComponentBase::timeScale)
        .Property("AnimationState", &SkeletonComponentBase::animationState)
        .Property("Skeleton", &SkeletonComponentBase::skeleton)
        .Method("GetSkeletonData", [](SkeletonComponentBase& s) {
            // The cast drops const so that the returned pointer has the type registered above. It
            // still shares ownership of the same set, with no copy made, and null stays null. The
            // set must be treated as read-only through this pointer; its registration offers only
            // getters and a lookup, and a mutating method added there would reach data that the
            // C++ side holds as const.
            return std::const_pointer_cast<SkeletonAnimationSet>(s.GetSkeletonData());
        });
    // Differs from SkeletonGraphic in this registration only by its names and factory; members
    // meant for both belong on the shared base.
    r.Add<SkeletonAnimation>("Engine::SkeletonAnimation", TypeKind::Class)
        .ScriptPath("Host.Engine.SkeletonAnimation")
        .Base<SkeletonComponentBase>()
        .Factory(ComponentFactoryFor<SkeletonAnimation>());
    r.Add<SkeletonGraphic>("Engine::SkeletonGraphic", TypeKind::Class)
        .ScriptPath("Host.Engine.SkeletonGraphic")
        .Base<SkeletonComponentBase>()
        .Factory(ComponentFactoryFor<SkeletonGraphic>());
}

// Registers the scrolling views in dependency order: the prefab settings and enums first, then the
// items, then the views. Items and views each have a base without a factory and one concrete type
// for lists and one for grids.
void RegisterLoopViews(Registry& r) {
    // A value struct, default-constructed and then filled in field by field; the views hold these
    // entries in ItemPrefabDataList.
    r.Add<ItemPrefabConfData>("Engine::ItemPrefabConfData", TypeKind::Struct)
        .ScriptPath("Host.Engine.ItemPrefabConfData")
        .Constructor<>()
        .Field("mItemPrefab", &ItemPrefabConfData::mItemPrefab)
        .Field("mPadding", &ItemPrefabConfData::mPadding)
        .Field("mInitCreateCount", &ItemPrefabConfData::mInitCreateCount);
    // The names are strings kept apart from the C++ enumerators, so a new arrangement needs its
    // own EnumValue line before it can be referred to by name.
    r.Add<ListItemArrangeType>("Engine::ListItemArrangeType", TypeKind::Enum)
        .ScriptPath("Host.Engine.ListItemArrangeType")
        .EnumValue("TopToBottom", ListItemArrangeType::TopToBottom)
        .EnumValue("BottomToTop", ListItemArrangeType::BottomToTop)
        .EnumValue("LeftToRight", ListItemArrangeType::LeftToRight)
        .EnumValue("RightToLeft", ListItemArrangeType::RightToLeft);
    r.Add<GridFixedType>("Engine::GridFixedType", TypeKind::Enum)
        .ScriptPath("Host.Engine.GridFixedType")
        .EnumValue("ColumnCountFixed", GridFixedType::ColumnCountFixed)
        .EnumValue("RowCountFixed", GridFixedType::RowCountFixed);

    // Index, id and prefab name are ReadOnly to reflection, which keeps scripts from altering an
    // item's identity. The User fields and IsInitHandlerCalled stay writable, so a script can keep
    // its own data on an item and mark it as set up.
    r.Add<LoopViewItemBase>("Engine::LoopViewItemBase", TypeKind::Class)
        .ScriptPath("Host.Engine.LoopViewItemBase")
        .Base<Behaviour>()
        .Field("ItemIndex", &LoopViewItemBase::ItemIndex, ReadOnly)
        .Field("ItemId", &LoopViewItemBase::ItemId, ReadOnly)
        .Field("ItemPrefabName", &LoopViewItemBase::ItemPrefabName, ReadOnly)
        .Field("UserIntData1", &LoopViewItemBase::UserIntData1)
        .Field("UserIntData2", &LoopViewItemBase::UserIntData2)
        .Field("UserStringData1", &LoopViewItemBase::UserStringData1)
        .Field("UserStringData2", &LoopViewItemBase::UserStringData2)
        .Field("IsInitHandlerCalled", &LoopViewItemBase::IsInitHandlerCalled);
    r.Add<LoopListViewItem2>("Engine::LoopListViewItem2", TypeKind::Class)
        .ScriptPath("Host.Engine.LoopListViewItem2")
        .Base<LoopViewItemBase>()
        .Factory(ComponentFactoryFor<LoopListViewItem2>())
        .Field("Padding", &LoopListViewItem2::Padding)
        .Property("ParentListView", &LoopListViewItem2::ParentListView);
    // Row and Column are ReadOnly like the item's index; the list item has no counterpart for them
    // and offers a writable Padding instead.
    r.Add<LoopGridViewItem>("Engine::LoopGridViewItem", TypeKind::Class)
        .ScriptPath("Host.Engine.LoopGridViewItem")
        .Base<LoopViewItemBase>()
        .Factory(ComponentFactoryFor<LoopGridViewItem>())
        .Field("Row", &LoopGridViewItem::Row, ReadOnly)
        .Field("Column", &LoopGridViewItem::Column, ReadOnly)
        .Property("ParentGridView", &LoopGridViewItem::ParentGridView);

    // ItemTotalCount has a getter only; the count is given to the Init methods and changed through
    // SetListItemCount, both registered on the concrete views. Scrolling goes through
    // SetScrollPosition, so the setter is not bypassed.
    r.Add<LoopViewBase>("Engine::LoopViewBase", TypeKind::Class)
        .ScriptPath("Host.Engine.LoopViewBase")
        .Base<Behaviour>()
        .Field("ItemPrefabDataList", &LoopViewBase::ItemPrefabDataList)
        .Field("content", &LoopViewBase::content)
        .Property("scrollPosition", &LoopViewBase::scrollPosition, &LoopViewBase::SetScrollPosition)
        .Property("ListViewInited", &LoopViewBase::ListViewInited)
        .Property("ItemTotalCount", &LoopViewBase::ItemTotalCount);
    // SetListItemCount and MovePanelToItemIndex are registered in a short form, where a lambda
    // leaves resetPos or offset to the C++ default, and in a full form through the member pointer.
    r.Add<LoopListView2>("Engine::LoopListView2", TypeKind::Class)
        .ScriptPath("Host.Engine.LoopListView2")
        .Base<LoopViewBase>()
        .Factory(ComponentFactoryFor<LoopListView2>())
        .Field("arrangeType", &LoopListView2::arrangeType)
        .Property("ShownItemCount", &LoopListView2::ShownItemCount)
        .Method("InitListView", &LoopListView2::InitListView, {"itemTotalCount", "onGetItemByIndex"})
        .Method("SetListItemCount", [](LoopListView2& v, int count) { v.SetListItemCount(count); }, {"itemCount"})
        .Method("SetListItemCount", &LoopListView2::SetListItemCount, {"itemCount", "resetPos"})
        .Method("RefreshAllShownItem", &LoopListView2::RefreshAllShownItem)
        .Method("RefreshItemByItemIndex", &LoopListView2::RefreshItemByItemIndex, {"itemIndex"})
        .Method("MovePanelToItemIndex", [](LoopListView2& v, int index) { v.MovePanelToItemIndex(index); }, {"itemIndex"})
        .Method("MovePanelToItemIndex", &LoopListView2::MovePanelToItemIndex, {"itemIndex", "offset"})
        .Method("NewListViewItem", &LoopListView2::NewListViewItem, {"itemPrefabName"})
        .Method("GetShownItemByItemIndex", &LoopListView2::GetShownItemByItemIndex, {"itemIndex"});
    // Mirrors the list view, but its Init method takes a callback by row and column, and it has no
    // MovePanelToItemIndex. The field name "GridFixedType" is also the name of the enum registered
    // above, while the C++ member behind it is gridFixedType; scripts depend on the string.
    r.Add<LoopGridView>("Engine::LoopGridView", TypeKind::Class)
        .ScriptPath("Host.Engine.LoopGridView")
        .Base<LoopViewBase>()
        .Factory(ComponentFactoryFor<LoopGridView>())
        .Field("GridFixedType", &LoopGridView::gridFixedType)
        .Field("FixedRowOrColumnCount", &LoopGridView::FixedRowOrColumnCount)
        .Field("ItemSize", &LoopGridView::ItemSize)
        .Field("ItemPadding", &LoopGridView::ItemPadding)
        .Property("ShownItemCount", &LoopGridView::ShownItemCount)
        .Method("InitGridView", &LoopGridView::InitGridView, {"itemTotalCount", "onGetItemByRowColumn"})
        .Method("SetListItemCount", [](LoopGridView& v, int count) { v.SetListItemCount(count); }, {"itemCount"})
        .Method("SetListItemCount", &LoopGridView::SetListItemCount, {"itemCount", "resetPos"})
        .Method("RefreshAllShownItem", &LoopGridView::RefreshAllShownItem)
        .Method("RefreshItemByItemIndex", &LoopGridView::RefreshItemByItemIndex, {"itemIndex"})
        .Method("NewListViewItem", &LoopGridView::NewListViewItem, {"itemPrefabName"})
        .Method("GetShownItemByItemIndex", &LoopGridView::GetShownItemByItemIndex, {"itemIndex"});
}

}  // namespace

// The single entry point: the helpers above have internal linkage, so a new one takes effect only
// if it is called here. No Base in one helper names a type registered by another, but within a
// helper each base precedes the types derived from it, an order to keep when adding types.
void RegisterAnimationTypes(Registry& r) {
    RegisterRenderers(r);
    RegisterAnimator(r);
    RegisterParticleSystem(r);
    RegisterSkeletons(r);
    RegisterLoopViews(r);
}

}  // namespace Engine
