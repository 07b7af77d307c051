// Registration of the fly tools, the Bezier helpers and the skeletal, animator and particle
// helpers: every field for templates and scripts, the component factories, and the
// operations under their script names.
#include <string>

#include "effects/AnimatorEvent.h"
#include "effects/BezierFly.h"
#include "effects/BezierMath.h"
#include "effects/EffectLayer.h"
#include "effects/EffectsRegistration.h"
#include "effects/FlyCurveTool.h"
#include "effects/FlyTool.h"
#include "effects/FlyToolAnimationCurve.h"
#include "effects/FlyToolStatic.h"
#include "effects/ParMove.h"
#include "effects/SkelecionGraphicUtil.h"
#include "effects/SkeletonParam.h"
#include "engine/core/BehaviourType.h"
#include "engine/core/ComponentFactory.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Orvane {

namespace {

using Engine::Registry;
using Engine::TypeBuilder;
using Engine::TypeKind;

// Prefix for the static classes' script paths, giving for example "Host.Orvane.BezierMath". It is
// a std::string so that a literal can be appended with +.
const std::string kPath = "Host.Orvane.";

/// The flights every fly-tool component offers.
template <class T>
void FlyMethods(TypeBuilder<T>& type) {
    // These two are public in FlyToolBase, so this works for each tool. The names follow the order
    // of the C++ parameters and must be kept in step with them.
    type.Method("FlyPos", &T::FlyPos, {"startPos", "tarPos", "time", "oncomplate"})
        .Method("FlyLocalPos", &T::FlyLocalPos, {"startPos", "tarPos", "time", "oncomplate"});
}

// Compiles only for a tool that makes FlyTF and FlyTFRandom public with using-declarations, as
// they are protected in FlyToolBase. FlyCurveTool does not, so it gets FlyMethods alone.
template <class T>
void FlyTransformMethods(TypeBuilder<T>& type) {
    type.Method("FlyTF", &T::FlyTF, {"start", "tar", "time", "oncomplate"})
        .Method("FlyTFRandom", &T::FlyTFRandom, {"start", "tar", "time", "oncomplate"});
}

// The quoted names are what templates and scripts refer to, so a C++ member can be renamed freely
// but its string, odd spelling included, has to stay.
void RegisterFlyTools(Registry& r) {
    auto tool = Engine::AddBehaviourType<FlyTool>(r, "Orvane", "FlyTool");
    // `tween` is inherited from FlyToolBase, which is not registered here itself, so each tool
    // lists the field again.
    tool.Field("ease", &FlyTool::ease).Field("tween", &FlyTool::tween);
    FlyMethods(tool);
    FlyTransformMethods(tool);
    // FlyTool alone publishes these two. They take no arguments and so need no name list.
    tool.Method("CancelFly", &FlyTool::CancelFly).Method("CompleteFly", &FlyTool::CompleteFly);

    // CancelFly stays protected in this tool, so it is not registered; disabling the component is
    // what cancels the stored flight.
    auto curve = Engine::AddBehaviourType<FlyToolAnimationCurve>(r, "Orvane", "FlyToolAnimationCurve");
    curve.Field("curve", &FlyToolAnimationCurve::curve).Field("tween", &FlyToolAnimationCurve::tween);
    FlyMethods(curve);
    FlyTransformMethods(curve);

    auto curveTool = Engine::AddBehaviourType<FlyCurveTool>(r, "Orvane", "FlyCurveTool");
    // `Curve` has a capital here, unlike `curve` in the type above, so the two field names are not
    // interchangeable.
    curveTool.Field("Curve", &FlyCurveTool::Curve).Field("tween", &FlyCurveTool::tween);
    FlyMethods(curveTool);
    // Dispose is the public way to CancelFly on this tool, which does not cancel when disabled.
    curveTool.Method("Dispose", &FlyCurveTool::Dispose);

    using S = FlyToolStatic;
    // Not a component, and its constructor is deleted, so it is added as a static type with its
    // script path given by hand. Its methods take the moved transform first and the ease just
    // before the callback, unlike the component versions of the same names.
    r.Add<S>("Orvane::FlyToolStatic", TypeKind::Static)
        .ScriptPath(kPath + "FlyToolStatic")
        .StaticMethod("FlyPos", &S::FlyPos, {"tf", "startPos", "tarPos", "time", "ease", "oncomplate"})
        .StaticMethod("FlyLocalPos", &S::FlyLocalPos, {"tf", "startPos", "tarPos", "time", "ease", "oncomplate"})
        .StaticMethod("FlyTF", &S::FlyTF, {"tf", "start", "tar", "time", "ease", "oncomplate"})
        .StaticMethod("FlyTFRandom", &S::FlyTFRandom, {"tf", "start", "tar", "time", "ease", "oncomplate"});
}

// Registers one component, BezierFly, and one static class, BezierMath, the latter in the same way
// as FlyToolStatic.
void RegisterBezier(Registry& r) {
    Engine::AddBehaviourType<BezierFly>(r, "Orvane", "BezierFly")
        .Field("tween", &BezierFly::tween)
        .Field("ease", &BezierFly::ease)
        .Method("Fly", &BezierFly::Fly, {"start", "mid", "end", "count", "timeLength", "pathType", "callBack"});

    using M = BezierMath;
    // The number in a name is one less than the count of points: Bezier_2 takes p0 to p2 and
    // Bezier_3 takes p0 to p3. The ref forms put `outValue` ahead of the points.
    r.Add<M>("Orvane::BezierMath", TypeKind::Static)
        .ScriptPath(kPath + "BezierMath")
        .StaticMethod("Bezier_2", &M::Bezier_2, {"p0", "p1", "p2", "t"})
        .StaticMethod("Bezier_2ref", &M::Bezier_2ref, {"outValue", "p0", "p1", "p2", "t"})
        .StaticMethod("Bezier_3", &M::Bezier_3, {"p0", "p1", "p2", "p3", "t"})
        .StaticMethod("Bezier_3ref", &M::Bezier_3ref, {"outValue", "p0", "p1", "p2", "p3", "t"});
}

// Both spellings, "Higer" and "Higher", occur among these names, so copy each one exactly when
// using or extending the list.
void RegisterSkeletonParam(Registry& r) {
    using P = SkeletonParam;
    Engine::AddBehaviourType<P>(r, "Orvane", "SkeletonParam")
        .Field("animator", &P::animator)
        .Field("skeletonAnim", &P::skeletonAnim)
        .Field("particleSystems", &P::particleSystems)
        .Field("canvasList", &P::canvasList)
        .Field("images", &P::images)
        .Field("topCanvasList", &P::topCanvasList)
        .Field("particleSystemsHiger", &P::particleSystemsHiger)
        .Field("animator2", &P::animator2)
        .Field("texts", &P::texts)
        .Field("richLabels", &P::richLabels)
        .Field("buttons", &P::buttons)
        .Field("objs", &P::objs)
        .Method("SetOrderinLayer", &P::SetOrderinLayer, {"order"})
        .Method("SetOrderinLayerSame", &P::SetOrderinLayerSame, {"order"})
        .Method("SetEffectLayer", &P::SetEffectLayer, {"order"})
        .Method("SetEffectHigher", &P::SetEffectHigher, {"order"})
        .Method("SetCanvasLayer", &P::SetCanvasLayer, {"order"})
        .Method("SetTopCanvas", &P::SetTopCanvas, {"order"})
        .Method("HideEffect", &P::HideEffect)
        .Method("ShowEffect", &P::ShowEffect)
        .Method("HideHigherEffect", &P::HideHigherEffect)
        .Method("ShowHigherEffect", &P::ShowHigherEffect)
        .Method("ReShowEffect", &P::ReShowEffect)
        .Method("ReShowHigerEffect", &P::ReShowHigerEffect)
        .Method("SetSkeletonAlpha", &P::SetSkeletonAlpha, {"value", "target", "time", "ease", "callback"})
        .Method("SetSkeletonColorGray", &P::SetSkeletonColorGray)
        .Method("SetSkeletonColorWhite", &P::SetSkeletonColorWhite);
}

void RegisterHelpers(Registry& r) {
    using G = SkelecionGraphicUtil;
    // FlyPos here takes no `startPos`, so its argument list does not match the FlyPos of the fly
    // tools.
    Engine::AddBehaviourType<G>(r, "Orvane", "SkelecionGraphicUtil")
        .Field("skelecionGraphic", &G::skelecionGraphic)
        .Field("times", &G::times)
        .Field("flyTool", &G::flyTool)
        .Method("PauseSkeletonAnimation", &G::PauseSkeletonAnimation)
        .Method("PlaySkeletonAnimation", &G::PlaySkeletonAnimation, {"name"})
        .Method("SetTimes", &G::SetTimes, {"content"})
        .Method("FlyPos", &G::FlyPos, {"tarPos", "time", "oncomplate"});

    Engine::AddBehaviourType<AnimatorEvent>(r, "Orvane", "AnimatorEvent")
        .Field("OnEvent", &AnimatorEvent::OnEvent)
        .Method("Event", &AnimatorEvent::Event, {"_eventName"});

    // SetOrderinLayer takes a second argument, `recursion`, which the SkeletonParam method of the
    // same name lacks.
    Engine::AddBehaviourType<EffectLayer>(r, "Orvane", "EffectLayer")
        .Field("particleSystems", &EffectLayer::particleSystems)
        .Method("SetOrderinLayer", &EffectLayer::SetOrderinLayer, {"order", "recursion"})
        .Method("Play", &EffectLayer::Play, {"isAll"});

    // The last four fields are state that ParMove writes while running: Run refills `path` and
    // stores both tweens, and the first Start or Play overwrites `initPosition`. Play ignores its
    // argument, so a script picks the destination through the `target` field.
    Engine::AddBehaviourType<ParMove>(r, "Orvane", "ParMove")
        .Field("bornFlayPonts", &ParMove::bornFlayPonts)
        .Field("bornTweenTime", &ParMove::bornTweenTime)
        .Field("bornTweenEase", &ParMove::bornTweenEase)
        .Field("bornPathType", &ParMove::bornPathType)
        .Field("delayFly", &ParMove::delayFly)
        .Field("target", &ParMove::target)
        .Field("flyTweenTime", &ParMove::flyTweenTime)
        .Field("flayTweenEase", &ParMove::flayTweenEase)
        .Field("flayPathType", &ParMove::flayPathType)
        .Field("path", &ParMove::path)
        .Field("bornTweenPath", &ParMove::bornTweenPath)
        .Field("flyTweenPath", &ParMove::flyTweenPath)
        .Field("initPosition", &ParMove::initPosition)
        .Method("Play", &ParMove::Play, {"target"});
}

}  // namespace

// The one function here outside the unnamed namespace, and so the way in for other files. The fly
// tools are registered ahead of the helpers, one of which has a `flyTool` field.
void RegisterFlyTypes(Registry& r) {
    RegisterFlyTools(r);
    RegisterBezier(r);
    RegisterSkeletonParam(r);
    RegisterHelpers(r);
}

}  // namespace Orvane
