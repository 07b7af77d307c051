// Reflection registration of the tween layer's script- and template-visible types.
//
// Scripts reach the library by its usual names under Host.Engine. Callbacks,
// getters and setters (TweenCallback, DOGetter<T>, DOSetter<T>) cross as functions and
// need no entry of their own. The shortcut helpers are registered twice: as static
// methods of their helper classes (ShortcutExtensions, DOTweenModuleUI) and as methods
// of the types they extend (transform:DOMove(...)), added to those types' entries.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/tween/DOTween.h"
#include "engine/tween/PathTweener.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ShortcutExtensions.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenParams.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine {
namespace {

// Builds the reflection entries that let scripts create, configure and control tweens. Control
// enters at RegisterTweenTypes, which fills one Registry in steps: enums, the Tween class, its
// derived types and TweenParams, the static entry points, and finally the shortcuts. Most entries
// are thin lambdas that fix one argument list and forward to the C++ call, so a C++ function with
// optional arguments appears as several overloads under one name. The shortcut step also reopens
// entries made elsewhere, such as Transform, so those must already be in the registry. Script
// names are formed by appending to kPath, whose trailing dot is therefore required.
const std::string kPath = "Host.Engine.";

/// Scripts' static helper class of UI shortcuts (the functions live in ShortcutExtensions).
struct DOTweenModuleUI {};

/// Adds an instance method to the already registered type T: the extension methods of
/// the shortcut helpers. `f` takes the T instance first.
template <class T, class F>
void AddExtension(Registry& r, const std::string& name, F f, std::vector<std::string> paramNames) {
    // The check happens once, at the moment of the call, and the skip is silent. If T is
    // registered later, its entry does not gain the method afterwards; scripts would then have
    // just the static form of the shortcut.
    if (!r.Find<T>()) return;  // the extended layer is not registered in this build
    // Extend reopens the existing entry of T instead of adding a second one. The names in
    // paramNames cover only what follows the instance, so the first parameter of `f` has no name
    // here.
    r.Extend<T>().Method(name, std::move(f), std::move(paramNames));
}

/// A shortcut as a static method of `helper` and as an instance method of T.
template <class T, class H, class F>
void Shortcut(Registry& r, TypeBuilder<H>& helper, const std::string& name, F f, std::vector<std::string> params) {
    // Both registrations need the names, but the static one has an extra leading parameter. With
    // params {"endValue", "duration"} the static method gets {"target", "endValue", "duration"},
    // while the instance method keeps the two original names because its target is the object it
    // is called on.
    std::vector<std::string> staticParams = params;
    staticParams.insert(staticParams.begin(), "target");
    // `f` is passed by copy here because the next statement moves it away. Swapping the two
    // registrations without also swapping copy and move would register a moved-from callable.
    helper.StaticMethod(name, f, std::move(staticParams));
    AddExtension<T>(r, name, std::move(f), std::move(params));
}

// Turns the variant held by a tween's id into a script value, serving as the getter of the "id"
// property. That property has no setter; scripts change the id through the SetId overloads, one
// for integers and one for strings.
Value IdValue(const Tween& t) {
    return std::visit(
        [](const auto& id) -> Value {
            using I = std::decay_t<decltype(id)>;
            // A tween without an id holds monostate and yields an empty Value. The test has to be
            // `if constexpr`: with a plain `if`, Value(id) would also have to compile for
            // monostate. The explicit Value return type gives std::visit the same result type for
            // every alternative, which it requires.
            if constexpr (std::is_same_v<I, std::monostate>) return Value();
            else return Value(id);
        },
        t.id());
}

// Registers the enums that the methods and properties added later take or return. Each one gets a
// native name and a script path, followed by its name and value pairs.
void RegisterEnums(Registry& r) {
    // The builder is kept in a variable because the values are added in a loop rather than in one
    // chain as for the other enums.
    auto ease = r.Add<Ease>("Engine::Ease", TypeKind::Enum);
    ease.ScriptPath(kPath + "Ease");
    // Position in this array is the numeric value of the enumerator: index 0 names the value 0,
    // index 5 gives "InQuad" to the value 5. The order must therefore follow the declaration of
    // Ease exactly. Inserting an enumerator there without inserting its name at the same place
    // here would shift the names of those after it, and the compiler would not notice.
    const char* easeNames[] = {"Unset",     "Linear",       "InSine",     "OutSine",    "InOutSine",  "InQuad",
                               "OutQuad",   "InOutQuad",    "InCubic",    "OutCubic",   "InOutCubic", "InQuart",
                               "OutQuart",  "InOutQuart",   "InQuint",    "OutQuint",   "InOutQuint", "InExpo",
                               "OutExpo",   "InOutExpo",    "InCirc",     "OutCirc",    "InOutCirc",  "InElastic",
                               "OutElastic", "InOutElastic", "InBack",    "OutBack",    "InOutBack",  "InBounce",
                               "OutBounce", "InOutBounce",  "Flash",      "InFlash",    "OutFlash",   "InOutFlash"};
    // The bound is inclusive and taken from the enum, not from the array. The array holds 36
    // names, indexes 0 to 35, so InOutFlash must not have a value above 35 or the loop reads past
    // the end. Enumerators placed after InOutFlash are not registered by this loop.
    for (int i = 0; i <= static_cast<int>(Ease::InOutFlash); ++i) ease.EnumValue(easeNames[i], static_cast<Ease>(i));

    // From here on each name is paired with its enumerator explicitly, so reordering the C++
    // declaration cannot mismatch them. A new enumerator still has to be added by hand before
    // scripts can use it by name.
    r.Add<LoopType>("Engine::LoopType", TypeKind::Enum)
        .ScriptPath(kPath + "LoopType")
        .EnumValue("Restart", LoopType::Restart)
        .EnumValue("Yoyo", LoopType::Yoyo)
        .EnumValue("Incremental", LoopType::Incremental);
    // Scripts pass this as the pathType argument of DOPath and DOLocalPath and read it back from
    // PathTweener's pathType property. The shortest path overload fills in Linear.
    r.Add<PathType>("Engine::PathType", TypeKind::Enum)
        .ScriptPath(kPath + "PathType")
        .EnumValue("Linear", PathType::Linear)
        .EnumValue("CatmullRom", PathType::CatmullRom)
        .EnumValue("CubicBezier", PathType::CubicBezier);
    // Argument of the longer DOPath and DOLocalPath overloads; the forms that omit it use Full3D.
    r.Add<PathMode>("Engine::PathMode", TypeKind::Enum)
        .ScriptPath(kPath + "PathMode")
        .EnumValue("Ignore", PathMode::Ignore)
        .EnumValue("Full3D", PathMode::Full3D)
        .EnumValue("TopDown2D", PathMode::TopDown2D)
        .EnumValue("Sidescroller2D", PathMode::Sidescroller2D);
    // Taken by the three-argument instance forms of DORotate and DOLocalRotate. The forms without
    // it leave the choice to the C++ function.
    r.Add<RotateMode>("Engine::RotateMode", TypeKind::Enum)
        .ScriptPath(kPath + "RotateMode")
        .EnumValue("Fast", RotateMode::Fast)
        .EnumValue("FastBeyond360", RotateMode::FastBeyond360)
        .EnumValue("WorldAxisAdd", RotateMode::WorldAxisAdd)
        .EnumValue("LocalAxisAdd", RotateMode::LocalAxisAdd);
    r.Add<UpdateType>("Engine::UpdateType", TypeKind::Enum)
        .ScriptPath(kPath + "UpdateType")
        .EnumValue("Normal", UpdateType::Normal)
        .EnumValue("Late", UpdateType::Late)
        .EnumValue("Fixed", UpdateType::Fixed)
        .EnumValue("Manual", UpdateType::Manual);
    // Used by the three-argument SetOptions of PathTweener, once for the position lock and once
    // for the rotation lock.
    r.Add<AxisConstraint>("Engine::AxisConstraint", TypeKind::Enum)
        .ScriptPath(kPath + "AxisConstraint")
        .EnumValue("None", AxisConstraint::None)
        .EnumValue("X", AxisConstraint::X)
        .EnumValue("Y", AxisConstraint::Y)
        .EnumValue("Z", AxisConstraint::Z)
        .EnumValue("W", AxisConstraint::W);
    // Type of the defaultAutoPlay static property on the DOTween entry.
    r.Add<AutoPlay>("Engine::AutoPlay", TypeKind::Enum)
        .ScriptPath(kPath + "AutoPlay")
        .EnumValue("None", AutoPlay::None)
        .EnumValue("AutoPlaySequences", AutoPlay::AutoPlaySequences)
        .EnumValue("AutoPlayTweeners", AutoPlay::AutoPlayTweeners)
        .EnumValue("All", AutoPlay::All);
    r.Add<LogBehaviour>("Engine::LogBehaviour", TypeKind::Enum)
        .ScriptPath(kPath + "LogBehaviour")
        .EnumValue("Default", LogBehaviour::Default)
        .EnumValue("Verbose", LogBehaviour::Verbose)
        .EnumValue("ErrorsOnly", LogBehaviour::ErrorsOnly);
    r.Add<ScrambleMode>("Engine::ScrambleMode", TypeKind::Enum)
        .ScriptPath(kPath + "ScrambleMode")
        .EnumValue("None", ScrambleMode::None)
        .EnumValue("All", ScrambleMode::All)
        .EnumValue("Uppercase", ScrambleMode::Uppercase)
        .EnumValue("Lowercase", ScrambleMode::Lowercase)
        .EnumValue("Numerals", ScrambleMode::Numerals)
        .EnumValue("Custom", ScrambleMode::Custom);
    r.Add<TweenType>("Engine::TweenType", TypeKind::Enum)
        .ScriptPath(kPath + "TweenType")
        .EnumValue("Tweener", TweenType::Tweener)
        .EnumValue("Sequence", TweenType::Sequence)
        .EnumValue("Callback", TweenType::Callback);
}

// Registers the base class shared by tweeners and sequences; their entries name it through Base,
// so what is added here need not be repeated for them.
void RegisterTween(Registry& r) {
    using P = Tween::Ptr;
    // Lambdas are used where a call has several forms: the address of an overloaded member is
    // ambiguous, and a pointer to member does not carry default arguments. Members with a single
    // form are registered by pointer. SetRecyclable only returns the tween and ignores its flag,
    // so scripts that chain it keep working. Kill, Complete, Restart, Rewind and Goto return
    // nothing and so end a chain. Among the properties only timeScale and autoKill are writable,
    // and both writes go through the tween's setter methods.
    r.Add<Tween>("Engine::Tween", TypeKind::HostClass)
        .ScriptPath(kPath + "Tween")
        .Method("SetEase", [](Tween& t, Ease e) { return t.SetEase(e); }, {"ease"})
        .Method("SetEase", [](Tween& t, Ease e, float o) { return t.SetEase(e, o); }, {"ease", "overshoot"})
        .Method("SetEase", [](Tween& t, Ease e, float a, float p) { return t.SetEase(e, a, p); },
                {"ease", "amplitude", "period"})
        .Method("SetEase", [](Tween& t, const AnimationCurve& c) { return t.SetEase(c); }, {"animCurve"})
        .Method("SetLoops", [](Tween& t, int n) { return t.SetLoops(n); }, {"loops"})
        .Method("SetLoops", [](Tween& t, int n, LoopType l) { return t.SetLoops(n, l); }, {"loops", "loopType"})
        .Method("SetDelay", [](Tween& t, float d) { return t.SetDelay(d); }, {"delay"})
        .Method("SetUpdate", [](Tween& t, bool i) { return t.SetUpdate(i); }, {"isIndependentUpdate"})
        .Method("SetUpdate", [](Tween& t, UpdateType u) { return t.SetUpdate(u); }, {"updateType"})
        .Method("SetUpdate", [](Tween& t, UpdateType u, bool i) { return t.SetUpdate(u, i); },
                {"updateType", "isIndependentUpdate"})
        .Method("SetId", [](Tween& t, std::int64_t id) { return t.SetId(id); }, {"id"})
        .Method("SetId", [](Tween& t, std::string id) { return t.SetId(std::move(id)); }, {"id"})
        .Method("SetTarget", [](Tween& t, Object* o) { return t.SetTarget(o); }, {"target"})
        .Method("SetAutoKill", [](Tween& t) { return t.SetAutoKill(); })
        .Method("SetAutoKill", [](Tween& t, bool k) { return t.SetAutoKill(k); }, {"autoKillOnCompletion"})
        .Method("SetRelative", [](Tween& t) { return t.SetRelative(); })
        .Method("SetRelative", [](Tween& t, bool v) { return t.SetRelative(v); }, {"isRelative"})
        .Method("SetRecyclable", [](Tween& t) -> P { return t.shared_from_this(); })
        .Method("SetRecyclable", [](Tween& t, bool) -> P { return t.shared_from_this(); }, {"recyclable"})
        .Method("SetAs", [](Tween& t, const TweenParams& p) { return t.SetAs(p); }, {"tweenParams"})
        .Method("SetAs", [](Tween& t, const Tween& o) { return t.SetAs(o); }, {"asTween"})
        .Method("OnStart", [](Tween& t, TweenCallback c) { return t.OnStart(std::move(c)); }, {"action"})
        .Method("OnPlay", [](Tween& t, TweenCallback c) { return t.OnPlay(std::move(c)); }, {"action"})
        .Method("OnPause", [](Tween& t, TweenCallback c) { return t.OnPause(std::move(c)); }, {"action"})
        .Method("OnUpdate", [](Tween& t, TweenCallback c) { return t.OnUpdate(std::move(c)); }, {"action"})
        .Method("OnStepComplete", [](Tween& t, TweenCallback c) { return t.OnStepComplete(std::move(c)); },
                {"action"})
        .Method("OnComplete", [](Tween& t, TweenCallback c) { return t.OnComplete(std::move(c)); }, {"action"})
        .Method("OnKill", [](Tween& t, TweenCallback c) { return t.OnKill(std::move(c)); }, {"action"})
        .Method("Kill", [](Tween& t) { t.Kill(); })
        .Method("Kill", [](Tween& t, bool c) { t.Kill(c); }, {"complete"})
        .Method("Complete", [](Tween& t) { t.Complete(); })
        .Method("Complete", [](Tween& t, bool c) { t.Complete(c); }, {"withCallbacks"})
        .Method("Pause", [](Tween& t) -> P {
            // The result of Pause itself is not used; the tween is handed back separately so that
            // a script can go on chaining after the call.
            t.Pause();
            // shared_from_this needs the tween to be owned by a shared_ptr already; on an object
            // without such an owner it throws std::bad_weak_ptr. The returned pointer shares that
            // ownership, so a script holding it keeps the tween object alive.
            return t.shared_from_this();
        })
        .Method("Play", [](Tween& t) -> P {
            // Same pattern as Pause: act first, then return a shared handle for chaining.
            t.Play();
            return t.shared_from_this();
        })
        .Method("TogglePause", &Tween::TogglePause)
        .Method("Restart", [](Tween& t) { t.Restart(); })
        .Method("Restart", [](Tween& t, bool d) { t.Restart(d); }, {"includeDelay"})
        .Method("Rewind", [](Tween& t) { t.Rewind(); })
        .Method("Rewind", [](Tween& t, bool d) { t.Rewind(d); }, {"includeDelay"})
        .Method("Goto", [](Tween& t, float to) { t.Goto(to); }, {"to"})
        .Method("Goto", [](Tween& t, float to, bool play) { t.Goto(to, play); }, {"to", "andPlay"})
        .Method("IsActive", &Tween::IsActive)
        .Method("IsPlaying", &Tween::IsPlaying)
        .Method("IsComplete", &Tween::IsComplete)
        .Method("IsInitialized", &Tween::IsInitialized)
        .Method("Elapsed", [](const Tween& t) { return t.Elapsed(); })
        .Method("Elapsed", [](const Tween& t, bool l) { return t.Elapsed(l); }, {"includeLoops"})
        .Method("ElapsedPercentage", [](const Tween& t) { return t.ElapsedPercentage(); })
        .Method("ElapsedPercentage", [](const Tween& t, bool l) { return t.ElapsedPercentage(l); }, {"includeLoops"})
        .Method("Duration", [](const Tween& t) { return t.Duration(); })
        .Method("Duration", [](const Tween& t, bool l) { return t.Duration(l); }, {"includeLoops"})
        .Method("CompletedLoops", &Tween::CompletedLoops)
        .Method("Delay", &Tween::Delay)
        .Method("ElapsedDelay", &Tween::ElapsedDelay)
        .Method("Loops", &Tween::Loops)
        .Property("id", IdValue)
        .Property("target", &Tween::target)
        .Property("timeScale", &Tween::timeScale, [](Tween& t, float s) { t.SetTimeScale(s); })
        .Property("tweenType", &Tween::tweenType)
        .Property("easeType", &Tween::easeType)
        .Property("loopType", &Tween::loopType)
        .Property("autoKill", &Tween::autoKill, [](Tween& t, bool k) { t.SetAutoKill(k); })
        .Property("isRelative", &Tween::isRelative)
        .Property("isIndependentUpdate", &Tween::isIndependentUpdate)
        .Property("updateType", &Tween::updateType);

    // Adds no members of its own. The entry exists so that the typed tweeners and PathTweener have
    // a common base between them and Tween.
    r.Add<Tweener>("Engine::Tweener", TypeKind::HostClass).ScriptPath(kPath + "Tweener").Base<Tween>();
}

template <class T>
void RegisterTweenerCore(Registry& r, const std::string& name) {
    using C = TweenerCore<T>;
    // `name` must be the spelling of T, since it goes into both names: "float" gives the native
    // name "Engine::TweenerCore<float>" and the script path "Host.Engine.Core.TweenerCore_float".
    // The `template` keyword before Base is needed because the builder's type depends on T;
    // without it the `<` would be parsed as a comparison. The three value properties are
    // read-only, and the end value is changed through ChangeEndValue, which returns nothing to the
    // script, while From passes on its C++ result.
    r.Add<C>("Engine::TweenerCore<" + name + ">", TypeKind::HostClass)
        .ScriptPath(kPath + "Core.TweenerCore_" + name)
        .template Base<Tweener>()
        .Property("startValue", &C::startValue)
        .Property("endValue", &C::endValue)
        .Property("changeValue", &C::changeValue)
        .Method("ChangeEndValue", [](C& c, T v) { c.ChangeEndValue(v); }, {"newEndValue"})
        .Method("ChangeEndValue", [](C& c, T v, bool snap) { c.ChangeEndValue(v, snap); },
                {"newEndValue", "snapStartValue"})
        .Method("From", [](C& c, T v) { return c.From(v); }, {"fromValue"});
}

// Registers the concrete types below Tweener, then Sequence and TweenParams. It runs after
// RegisterTween, so the Tween and Tweener entries used as bases already exist.
void RegisterTweenTypesOwn(Registry& r) {
    // These four value types are the same ones the To overloads of DOTween accept. Supporting
    // another value type means adding both a To overload and a line here.
    RegisterTweenerCore<float>(r, "float");
    RegisterTweenerCore<Vector2>(r, "Vector2");
    RegisterTweenerCore<Vector3>(r, "Vector3");
    RegisterTweenerCore<Color>(r, "Color");

    // The waypoints getter is wrapped in a lambda whose deduced return type is never a reference.
    // If waypoints() returns a reference to the stored points, the script therefore receives a
    // copy, and editing it does not alter the running path.
    r.Add<PathTweener>("Engine::PathTweener", TypeKind::HostClass)
        .ScriptPath(kPath + "Core.PathTweener")
        .Base<Tweener>()
        .Method("SetOptions", [](PathTweener& p, bool close) { return p.SetOptions(close); }, {"closePath"})
        .Method("SetOptions",
                [](PathTweener& p, bool close, AxisConstraint pos, AxisConstraint rot) {
                    // Forwards both locks in the order position, then rotation. They have the same
                    // type, so swapping them would compile without any complaint; the parameter
                    // names below must keep the same order.
                    return p.SetOptions(close, pos, rot);
                },
                {"closePath", "lockPosition", "lockRotation"})
        .Property("pathType", &PathTweener::pathType)
        .Property("waypoints", [](const PathTweener& p) { return p.waypoints(); });

    using S = Sequence;
    // Append, Join and Insert take a pointer to the base Tween, so a tweener or another sequence
    // can be nested. Insert and InsertCallback take the position first and the tween or callback
    // second, and the name lists follow that order.
    r.Add<S>("Engine::Sequence", TypeKind::HostClass)
        .ScriptPath(kPath + "Sequence")
        .Base<Tween>()
        .Method("Append", [](S& s, const Tween::Ptr& t) { return s.Append(t); }, {"t"})
        .Method("Join", [](S& s, const Tween::Ptr& t) { return s.Join(t); }, {"t"})
        .Method("Insert", [](S& s, float at, const Tween::Ptr& t) { return s.Insert(at, t); }, {"atPosition", "t"})
        .Method("AppendInterval", [](S& s, float i) { return s.AppendInterval(i); }, {"interval"})
        .Method("AppendCallback", [](S& s, TweenCallback c) { return s.AppendCallback(std::move(c)); }, {"callback"})
        .Method("InsertCallback", [](S& s, float at, TweenCallback c) { return s.InsertCallback(at, std::move(c)); },
                {"atPosition", "callback"});

    using TP = TweenParams;
    // The setters of TweenParams return a reference to the object, which this helper turns into a
    // shared pointer that scripts can hold and chain on. As with tweens, the object must already
    // be owned by a shared_ptr. The lambdas capture `self` by value because they outlive this
    // function.
    auto self = [](TP& p) { return p.shared_from_this(); };
    // Scripts can construct this type themselves, fill it by chaining, and hand it to a tween
    // through SetAs(tweenParams). The overload set is narrower than Tween's: SetAutoKill and
    // SetRelative take their flag explicitly, and SetUpdate has no form with just an UpdateType.
    r.Add<TP>("Engine::TweenParams", TypeKind::HostClass)
        .ScriptPath(kPath + "TweenParams")
        .Constructor<>()
        .Method("Clear", [self](TP& p) {
            // The result of Clear is not used, so the handle is made from `p` in a separate
            // statement, unlike the setters, whose returned reference goes straight into `self`.
            p.Clear();
            return self(p);
        })
        .Method("SetEase", [self](TP& p, Ease e) { return self(p.SetEase(e)); }, {"ease"})
        .Method("SetEase", [self](TP& p, Ease e, float o) { return self(p.SetEase(e, o)); }, {"ease", "overshoot"})
        .Method("SetEase", [self](TP& p, Ease e, float a, float per) { return self(p.SetEase(e, a, per)); },
                {"ease", "amplitude", "period"})
        .Method("SetEase", [self](TP& p, const AnimationCurve& c) { return self(p.SetEase(c)); }, {"animCurve"})
        .Method("SetLoops", [self](TP& p, int n) { return self(p.SetLoops(n)); }, {"loops"})
        .Method("SetLoops", [self](TP& p, int n, LoopType l) { return self(p.SetLoops(n, l)); }, {"loops", "loopType"})
        .Method("SetDelay", [self](TP& p, float d) { return self(p.SetDelay(d)); }, {"delay"})
        .Method("SetUpdate", [self](TP& p, bool i) { return self(p.SetUpdate(i)); }, {"isIndependentUpdate"})
        .Method("SetUpdate", [self](TP& p, UpdateType u, bool i) { return self(p.SetUpdate(u, i)); },
                {"updateType", "isIndependentUpdate"})
        .Method("SetId", [self](TP& p, std::int64_t id) { return self(p.SetId(id)); }, {"id"})
        .Method("SetId", [self](TP& p, std::string id) { return self(p.SetId(std::move(id))); }, {"id"})
        .Method("SetTarget", [self](TP& p, Object* o) { return self(p.SetTarget(o)); }, {"target"})
        .Method("SetAutoKill", [self](TP& p, bool k) { return self(p.SetAutoKill(k)); }, {"autoKillOnCompletion"})
        .Method("SetRelative", [self](TP& p, bool v) { return self(p.SetRelative(v)); }, {"isRelative"})
        .Method("OnStart", [self](TP& p, TweenCallback c) { return self(p.OnStart(std::move(c))); }, {"action"})
        .Method("OnPlay", [self](TP& p, TweenCallback c) { return self(p.OnPlay(std::move(c))); }, {"action"})
        .Method("OnUpdate", [self](TP& p, TweenCallback c) { return self(p.OnUpdate(std::move(c))); }, {"action"})
        .Method("OnStepComplete", [self](TP& p, TweenCallback c) { return self(p.OnStepComplete(std::move(c))); },
                {"action"})
        .Method("OnComplete", [self](TP& p, TweenCallback c) { return self(p.OnComplete(std::move(c))); }, {"action"})
        .Method("OnKill", [self](TP& p, TweenCallback c) { return self(p.OnKill(std::move(c))); }, {"action"});
}

// Registers the static entry points: DOTween with its global settings, and DOVirtual.
void RegisterEntryPoints(Registry& r) {
    // Returns a pointer on purpose. A lambda with a deduced return type would turn a returned
    // reference into a copy, and the property setters below would then write to a temporary. It is
    // called on each access, so the getters read the current settings and not a snapshot from
    // registration time.
    auto d = [] { return &DOTween::Defaults(); };
    // The To overloads have the same parameter names and count and differ only in value type.
    // Kill, Complete and IsTweening accept an object, an integer id or a string id under the one
    // name targetOrId. String ids arrive as std::string and are passed on as a string_view that is
    // valid only for the duration of the call. Init and SetTweensCapacity do nothing and exist so
    // that scripts calling them still run. The static properties read and write the Defaults()
    // object directly, with no range check in between.
    r.Add<DOTween>("Engine::DOTween", TypeKind::Static)
        .ScriptPath(kPath + "DOTween")
        .StaticMethod("To", [](DOGetter<float> g, DOSetter<float> s, float e, float t) { return DOTween::To(g, s, e, t); },
                      {"getter", "setter", "endValue", "duration"})
        .StaticMethod("To",
                      [](DOGetter<Vector2> g, DOSetter<Vector2> s, Vector2 e, float t) { return DOTween::To(g, s, e, t); },
                      {"getter", "setter", "endValue", "duration"})
        .StaticMethod("To",
                      [](DOGetter<Vector3> g, DOSetter<Vector3> s, Vector3 e, float t) { return DOTween::To(g, s, e, t); },
                      {"getter", "setter", "endValue", "duration"})
        .StaticMethod("To", [](DOGetter<Color> g, DOSetter<Color> s, Color e, float t) { return DOTween::To(g, s, e, t); },
                      {"getter", "setter", "endValue", "duration"})
        .StaticMethod("ToAlpha", &DOTween::ToAlpha, {"getter", "setter", "endValue", "duration"})
        .StaticMethod("Sequence", &DOTween::MakeSequence)
        .StaticMethod("Init", [] {})
        .StaticMethod("SetTweensCapacity", [](int, int) {}, {"tweenersCapacity", "sequencesCapacity"})
        .StaticMethod("Kill", [](Object* o) { return DOTween::Kill(o); }, {"targetOrId"})
        .StaticMethod("Kill", [](Object* o, bool c) { return DOTween::Kill(o, c); }, {"targetOrId", "complete"})
        .StaticMethod("Kill", [](std::int64_t id) { return DOTween::Kill(id); }, {"targetOrId"})
        .StaticMethod("Kill", [](std::int64_t id, bool c) { return DOTween::Kill(id, c); }, {"targetOrId", "complete"})
        .StaticMethod("Kill", [](const std::string& id) { return DOTween::Kill(std::string_view(id)); }, {"targetOrId"})
        .StaticMethod("Kill", [](const std::string& id, bool c) { return DOTween::Kill(std::string_view(id), c); },
                      {"targetOrId", "complete"})
        .StaticMethod("KillAll", [] { return DOTween::KillAll(); })
        .StaticMethod("KillAll", [](bool c) { return DOTween::KillAll(c); }, {"complete"})
        .StaticMethod("Complete", [](Object* o) { return DOTween::Complete(o); }, {"targetOrId"})
        .StaticMethod("Complete", [](Object* o, bool w) { return DOTween::Complete(o, w); },
                      {"targetOrId", "withCallbacks"})
        .StaticMethod("Complete", [](std::int64_t id) { return DOTween::Complete(id); }, {"targetOrId"})
        .StaticMethod("Complete", [](const std::string& id) { return DOTween::Complete(std::string_view(id)); },
                      {"targetOrId"})
        .StaticMethod("CompleteAll", [] { return DOTween::CompleteAll(); })
        .StaticMethod("CompleteAll", [](bool w) { return DOTween::CompleteAll(w); }, {"withCallbacks"})
        .StaticMethod("Pause", [](Object* o) { return DOTween::Pause(o); }, {"targetOrId"})
        .StaticMethod("Pause", [](const std::string& id) { return DOTween::Pause(std::string_view(id)); },
                      {"targetOrId"})
        .StaticMethod("PauseAll", &DOTween::PauseAll)
        .StaticMethod("Play", [](Object* o) { return DOTween::Play(o); }, {"targetOrId"})
        .StaticMethod("Play", [](const std::string& id) { return DOTween::Play(std::string_view(id)); },
                      {"targetOrId"})
        .StaticMethod("PlayAll", &DOTween::PlayAll)
        .StaticMethod("Restart", [](Object* o) { return DOTween::Restart(o); }, {"targetOrId"})
        .StaticMethod("Restart", [](const std::string& id) { return DOTween::Restart(std::string_view(id)); },
                      {"targetOrId"})
        .StaticMethod("RestartAll", [] { return DOTween::RestartAll(); })
        .StaticMethod("IsTweening", [](Object* o) { return DOTween::IsTweening(o); }, {"targetOrId"})
        .StaticMethod("IsTweening", [](Object* o, bool p) { return DOTween::IsTweening(o, p); },
                      {"targetOrId", "alsoCheckIfIsPlaying"})
        .StaticMethod("IsTweening", [](std::int64_t id) { return DOTween::IsTweening(id); }, {"targetOrId"})
        .StaticMethod("IsTweening", [](const std::string& id) { return DOTween::IsTweening(std::string_view(id)); },
                      {"targetOrId"})
        .StaticMethod("TotalPlayingTweens", &DOTween::TotalPlayingTweens)
        .StaticMethod("TotalActiveTweens", &DOTween::TotalActiveTweens)
        .StaticMethod("Clear", [] { DOTween::Clear(); })
        .StaticMethod("Clear", [](bool destroy) { DOTween::Clear(destroy); }, {"destroy"})
        .StaticMethod("ManualUpdate", &DOTween::ManualUpdate, {"deltaTime", "unscaledDeltaTime"})
        .StaticProperty(
            "defaultEaseType", [d] { return d()->defaultEaseType; }, [d](Ease e) { d()->defaultEaseType = e; })
        .StaticProperty(
            "defaultEaseOvershootOrAmplitude", [d] { return d()->defaultEaseOvershootOrAmplitude; },
            [d](float v) { d()->defaultEaseOvershootOrAmplitude = v; })
        .StaticProperty(
            "defaultEasePeriod", [d] { return d()->defaultEasePeriod; }, [d](float v) { d()->defaultEasePeriod = v; })
        .StaticProperty(
            "defaultAutoKill", [d] { return d()->defaultAutoKill; }, [d](bool v) { d()->defaultAutoKill = v; })
        .StaticProperty(
            "defaultLoopType", [d] { return d()->defaultLoopType; }, [d](LoopType v) { d()->defaultLoopType = v; })
        .StaticProperty(
            "defaultUpdateType", [d] { return d()->defaultUpdateType; },
            [d](UpdateType v) { d()->defaultUpdateType = v; })
        .StaticProperty(
            "defaultTimeScaleIndependent", [d] { return d()->defaultTimeScaleIndependent; },
            [d](bool v) { d()->defaultTimeScaleIndependent = v; })
        .StaticProperty(
            "defaultAutoPlay", [d] { return d()->defaultAutoPlay; }, [d](AutoPlay v) { d()->defaultAutoPlay = v; })
        .StaticProperty(
            "defaultRecyclable", [d] { return d()->defaultRecyclable; }, [d](bool v) { d()->defaultRecyclable = v; })
        .StaticProperty(
            "useSafeMode", [d] { return d()->useSafeMode; }, [d](bool v) { d()->useSafeMode = v; })
        .StaticProperty(
            "logBehaviour", [d] { return d()->logBehaviour; }, [d](LogBehaviour v) { d()->logBehaviour = v; })
        .StaticProperty(
            "timeScale", [d] { return d()->timeScale; }, [d](float v) { d()->timeScale = v; });

    // DelayedCall is registered by pointer for the full form, but the pointer does not carry the
    // default value of ignoreTimeScale. The two-argument form therefore needs a lambda, in which
    // the C++ default applies.
    r.Add<DOVirtual>("Engine::DOVirtual", TypeKind::Static)
        .ScriptPath(kPath + "DOVirtual")
        .StaticMethod("Float", &DOVirtual::Float, {"from", "to", "duration", "onVirtualUpdate"})
        .StaticMethod("DelayedCall", [](float d, TweenCallback c) { return DOVirtual::DelayedCall(d, std::move(c)); },
                      {"delay", "callback"})
        .StaticMethod("DelayedCall", &DOVirtual::DelayedCall, {"delay", "callback", "ignoreTimeScale"});
}

// Registers each shortcut through Shortcut, which needs the extended type spelled out and deduces
// the helper class from the builder. The step comes last because it adds to entries of other types
// instead of only creating its own.
void RegisterShortcuts(Registry& r) {
    using X = ShortcutExtensions;
    using T = Transform;
    using V = Vector3;
    // The builder is kept as a named variable because Shortcut takes it by non-const reference and
    // adds one static method to it per call.
    auto sc = r.Add<X>("Engine::ShortcutExtensions", TypeKind::Static);
    sc.ScriptPath(kPath + "ShortcutExtensions");
    // Shared name lists for the two commonest signatures. Shortcut takes its list by value, so
    // inserting "target" for the static form never changes these.
    const std::vector<std::string> move = {"endValue", "duration"};
    const std::vector<std::string> moveSnap = {"endValue", "duration", "snapping"};

    // One call yields two script forms: ShortcutExtensions.DOMove(target, endValue, duration) and
    // transform:DOMove(endValue, duration). The lambda's first parameter is the target in both
    // cases, and the list names only the parameters after it, so its length must be one less than
    // the lambda's parameter count.
    Shortcut<T>(r, sc, "DOMove", [](T& t, V e, float d) { return X::DOMove(t, e, d); }, move);
    // The snapping form is a separate overload; the shorter one above leaves that argument to the
    // C++ side.
    Shortcut<T>(r, sc, "DOMove", [](T& t, V e, float d, bool s) { return X::DOMove(t, e, d, s); }, moveSnap);
    Shortcut<T>(r, sc, "DOMoveX", [](T& t, float e, float d) { return X::DOMoveX(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOMoveX", [](T& t, float e, float d, bool s) { return X::DOMoveX(t, e, d, s); }, moveSnap);
    Shortcut<T>(r, sc, "DOMoveY", [](T& t, float e, float d) { return X::DOMoveY(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOMoveY", [](T& t, float e, float d, bool s) { return X::DOMoveY(t, e, d, s); }, moveSnap);
    Shortcut<T>(r, sc, "DOMoveZ", [](T& t, float e, float d) { return X::DOMoveZ(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOLocalMove", [](T& t, V e, float d) { return X::DOLocalMove(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOLocalMove", [](T& t, V e, float d, bool s) { return X::DOLocalMove(t, e, d, s); },
                moveSnap);
    Shortcut<T>(r, sc, "DOLocalMoveX", [](T& t, float e, float d) { return X::DOLocalMoveX(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOLocalMoveX", [](T& t, float e, float d, bool s) { return X::DOLocalMoveX(t, e, d, s); },
                moveSnap);
    Shortcut<T>(r, sc, "DOLocalMoveY", [](T& t, float e, float d) { return X::DOLocalMoveY(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOLocalMoveY", [](T& t, float e, float d, bool s) { return X::DOLocalMoveY(t, e, d, s); },
                moveSnap);
    Shortcut<T>(r, sc, "DOLocalMoveZ", [](T& t, float e, float d) { return X::DOLocalMoveZ(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOScale", [](T& t, V e, float d) { return X::DOScale(t, e, d); }, move);
    // This overload has the same name, argument count and parameter names as the one above. Only
    // the type of endValue, a single number instead of a Vector3, tells them apart.
    Shortcut<T>(r, sc, "DOScale", [](T& t, float e, float d) { return X::DOScale(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOScaleX", [](T& t, float e, float d) { return X::DOScaleX(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOScaleY", [](T& t, float e, float d) { return X::DOScaleY(t, e, d); }, move);
    Shortcut<T>(r, sc, "DORotate", [](T& t, V e, float d) { return X::DORotate(t, e, d); }, move);
    // The name list is written out because the third argument is a mode here, not the snapping
    // flag of `moveSnap`.
    Shortcut<T>(r, sc, "DORotate", [](T& t, V e, float d, RotateMode m) { return X::DORotate(t, e, d, m); },
                {"endValue", "duration", "mode"});
    Shortcut<T>(r, sc, "DOLocalRotate", [](T& t, V e, float d) { return X::DOLocalRotate(t, e, d); }, move);
    Shortcut<T>(r, sc, "DOLocalRotate", [](T& t, V e, float d, RotateMode m) { return X::DOLocalRotate(t, e, d, m); },
                {"endValue", "duration", "mode"});

    // Registers the five path overloads twice, first as DOPath and then as DOLocalPath, so both
    // families have the same signatures and defaults.
    for (const bool local : {false, true}) {
        const std::string name = local ? "DOLocalPath" : "DOPath";
        // The single place where the path overloads reach C++. `local` is captured by value
        // because the registered callables are used long after this loop iteration has ended.
        auto call = [local](T& t, std::vector<V> p, float d, PathType type, PathMode mode, int res) {
            // Only the selected branch is evaluated, so the points are moved once even though
            // std::move appears in both.
            return local ? X::DOLocalPath(t, std::move(p), d, type, mode, res) : X::DOPath(t, std::move(p), d, type, mode, res);
        };
        // Omitted arguments are filled in here instead of relying on C++ defaults:
        // transform:DOPath(points, 2) becomes call(t, points, 2, Linear, Full3D, 10). The same
        // mode and resolution are repeated in the next overloads, so changing a default means
        // changing it in each form that leaves it out.
        Shortcut<T>(r, sc, name, [call](T& t, std::vector<V> p, float d) { return call(t, std::move(p), d, PathType::Linear, PathMode::Full3D, 10); },
                    {"path", "duration"});
        Shortcut<T>(r, sc, name,
                    [call](T& t, std::vector<V> p, float d, PathType type) {
                        // The script supplies the path type; the mode and resolution stay at the
                        // values used by the shortest form.
                        return call(t, std::move(p), d, type, PathMode::Full3D, 10);
                    },
                    {"path", "duration", "pathType"});
        Shortcut<T>(r, sc, name,
                    [call](T& t, std::vector<V> p, float d, PathType type, PathMode mode) {
                        return call(t, std::move(p), d, type, mode, 10);
                    },
                    {"path", "duration", "pathType", "pathMode"});
        // `call` already has the signature of the full form, so it is registered without a
        // wrapper. It is passed by copy, which leaves it usable for the overload that follows.
        Shortcut<T>(r, sc, name, call, {"path", "duration", "pathType", "pathMode", "resolution"});
        // The editor-only gizmo colour of the usual signature is accepted and ignored.
        Shortcut<T>(r, sc, name,
                    [call](T& t, std::vector<V> p, float d, PathType type, PathMode mode, int res, std::optional<Color>) {
                        // The colour parameter is unnamed and dropped, which makes this the same
                        // call as the five-argument form; a script gets the same tween with or
                        // without a colour.
                        return call(t, std::move(p), d, type, mode, res);
                    },
                    {"path", "duration", "pathType", "pathMode", "resolution", "gizmoColor"});
    }

    using C = Component;
    // These act on the tweens of a component and extend Component rather than Transform. The empty
    // list means the instance form takes no arguments, while the static form still gets its one
    // name, {"target"}.
    Shortcut<C>(r, sc, "DOKill", [](C& c) { return X::DOKill(c); }, {});
    Shortcut<C>(r, sc, "DOKill", [](C& c, bool complete) { return X::DOKill(c, complete); }, {"complete"});
    Shortcut<C>(r, sc, "DOComplete", [](C& c) { return X::DOComplete(c); }, {});
    Shortcut<C>(r, sc, "DOComplete", [](C& c, bool w) { return X::DOComplete(c, w); }, {"withCallbacks"});
    Shortcut<C>(r, sc, "DOPause", [](C& c) { return X::DOPause(c); }, {});
    Shortcut<C>(r, sc, "DOPlay", [](C& c) { return X::DOPlay(c); }, {});
    Shortcut<C>(r, sc, "DORestart", [](C& c) { return X::DORestart(c); }, {});

    // A second builder, so that the static forms of the UI shortcuts land in their own script
    // class. The lambdas still call ShortcutExtensions; only the helper passed to Shortcut
    // differs. The instance forms go to RectTransform, Graphic and CanvasGroup, and each of those
    // is skipped separately if its type is not registered.
    auto ui = r.Add<DOTweenModuleUI>("Engine::DOTweenModuleUI", TypeKind::Static);
    ui.ScriptPath(kPath + "DOTweenModuleUI");
    using R = RectTransform;
    using V2 = Vector2;
    // The end value is a Vector2 here, unlike the Vector3 of the Transform moves, but the
    // parameter names are the same, so the shared lists still fit.
    Shortcut<R>(r, ui, "DOSizeDelta", [](R& t, V2 e, float d) { return X::DOSizeDelta(t, e, d); }, move);
    Shortcut<R>(r, ui, "DOSizeDelta", [](R& t, V2 e, float d, bool s) { return X::DOSizeDelta(t, e, d, s); },
                moveSnap);
    Shortcut<R>(r, ui, "DOAnchorPos", [](R& t, V2 e, float d) { return X::DOAnchorPos(t, e, d); }, move);
    Shortcut<R>(r, ui, "DOAnchorPos", [](R& t, V2 e, float d, bool s) { return X::DOAnchorPos(t, e, d, s); },
                moveSnap);
    Shortcut<R>(r, ui, "DOAnchorPosX", [](R& t, float e, float d) { return X::DOAnchorPosX(t, e, d); }, move);
    Shortcut<R>(r, ui, "DOAnchorPosY", [](R& t, float e, float d) { return X::DOAnchorPosY(t, e, d); }, move);
    Shortcut<Graphic>(r, ui, "DOColor", [](Graphic& g, Color e, float d) { return X::DOColor(g, e, d); }, move);
    Shortcut<Graphic>(r, ui, "DOFade", [](Graphic& g, float e, float d) { return X::DOFade(g, e, d); }, move);
    // This is the second DOFade on the same helper. As static methods the two differ only in the
    // type of `target`, Graphic or CanvasGroup; as instance methods they sit on different types
    // and do not meet.
    Shortcut<CanvasGroup>(r, ui, "DOFade", [](CanvasGroup& g, float e, float d) { return X::DOFade(g, e, d); }, move);
}

}  // namespace

// The only function here visible to other files. Call it after the core and UI types have been
// registered: a missing Transform, Component or UI type raises no error and simply ends up without
// its shortcut methods. Do not call it from another file's static initialiser, because kPath is
// itself built during static initialisation and might not exist yet.
void RegisterTweenTypes(Registry& r) {
    // The order runs from what is referred to towards what refers to it: enums before the methods
    // that use them, Tween before the types that name it as base. Keep it when adding a step.
    RegisterEnums(r);
    RegisterTween(r);
    RegisterTweenTypesOwn(r);
    RegisterEntryPoints(r);
    RegisterShortcuts(r);
}

}  // namespace Engine
