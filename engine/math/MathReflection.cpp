// Reflection of the math value types (Struct kind: scripts get copies).
//
// Operators are static methods named after the script metamethods they stand for
// (__add, __sub, __mul, __div, __unm, __eq), so the binder can install them as such.
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

namespace {

/// Length, normalising, interpolation and arithmetic shared by the vector types.
template <class V>
void AddVectorMembers(TypeBuilder<V>& t) {
    // The strings are the names scripts see, so changing one changes the script interface, while a
    // C++ member can be renamed by updating only its pointer. Normalize and Scale are overloaded
    // in the vector types, and the casts pick one form each: the void member that changes the
    // vector, or the static Scale that returns a new one. The operators go through lambdas, which
    // give every overload one exact signature. __mul is registered twice so that a script can
    // write the number on either side; both forms evaluate a * d. V must offer every member named
    // here, or the instantiation fails to compile.
    t.Property("magnitude", &V::magnitude)
        .Property("sqrMagnitude", &V::sqrMagnitude)
        .Property("normalized", &V::normalized)
        .Method("Normalize", static_cast<void (V::*)()>(&V::Normalize))
        .Method("Scale", static_cast<void (V::*)(const V&)>(&V::Scale), {"scale"})
        .Method("ToString", &V::ToString)
        .StaticMethod("Dot", &V::Dot, {"a", "b"})
        .StaticMethod("Distance", &V::Distance, {"a", "b"})
        .StaticMethod("Scale", static_cast<V (*)(const V&, const V&)>(&V::Scale), {"a", "b"})
        .StaticMethod("Min", &V::Min, {"a", "b"})
        .StaticMethod("Max", &V::Max, {"a", "b"})
        .StaticMethod("Lerp", &V::Lerp, {"a", "b", "t"})
        .StaticMethod("LerpUnclamped", &V::LerpUnclamped, {"a", "b", "t"})
        .StaticMethod("MoveTowards", &V::MoveTowards, {"current", "target", "maxDistanceDelta"})
        .StaticField("zero", &V::zero)
        .StaticField("one", &V::one)
        .StaticField("positiveInfinity", &V::positiveInfinity)
        .StaticField("negativeInfinity", &V::negativeInfinity)
        .StaticField("kEpsilon", &V::kEpsilon)
        .StaticMethod("__add", [](const V& a, const V& b) { return a + b; }, {"a", "b"})
        .StaticMethod("__sub", [](const V& a, const V& b) { return a - b; }, {"a", "b"})
        .StaticMethod("__mul", [](const V& a, float d) { return a * d; }, {"a", "d"})
        .StaticMethod("__mul", [](float d, const V& a) { return a * d; }, {"d", "a"})
        .StaticMethod("__div", [](const V& a, float d) { return a / d; }, {"a", "d"})
        .StaticMethod("__unm", [](const V& a) { return -a; }, {"a"})
        .StaticMethod("__eq", [](const V& a, const V& b) { return a == b; }, {"a", "b"});
}

// Registers Vector2 in three steps on one builder: its own constructors, fields and Set, then the
// members shared with the other vectors, then what is particular to two dimensions.
void RegisterVector2(Registry& r) {
    // The builder is kept in a variable because AddVectorMembers takes it by non-const reference
    // and cannot be part of the chain.
    auto t = r.Add<Vector2>("Engine::Vector2", TypeKind::Struct);
    t.ScriptPath("Host.Engine.Vector2")
        .Constructor<>()
        .Constructor<float, float>({"x", "y"})
        .Field("x", &Vector2::x)
        .Field("y", &Vector2::y)
        .Method("Set", &Vector2::Set, {"newX", "newY"});
    AddVectorMembers(t);
    // The last two entries add vector-by-vector overloads to the scalar __mul and __div from
    // AddVectorMembers. Vector2 thus ends up with three __mul forms and two __div forms, told
    // apart by their parameter types alone. Vector3 and Vector4 get no such operators here; their
    // scripts use Scale to multiply two vectors.
    t.StaticField("up", &Vector2::up)
        .StaticField("down", &Vector2::down)
        .StaticField("left", &Vector2::left)
        .StaticField("right", &Vector2::right)
        .StaticMethod("ClampMagnitude", &Vector2::ClampMagnitude, {"vector", "maxLength"})
        .StaticMethod("Angle", &Vector2::Angle, {"from", "to"})
        .StaticMethod("SignedAngle", &Vector2::SignedAngle, {"from", "to"})
        .StaticMethod("Reflect", &Vector2::Reflect, {"inDirection", "inNormal"})
        .StaticMethod("Perpendicular", &Vector2::Perpendicular, {"inDirection"})
        .StaticMethod("__mul", [](const Vector2& a, const Vector2& b) { return a * b; }, {"a", "b"})
        .StaticMethod("__div", [](const Vector2& a, const Vector2& b) { return a / b; }, {"a", "b"});
}

// Registers Vector3 in the same three steps as Vector2. The constructor with two floats stands
// beside the one with three, so the number of arguments decides which applies.
void RegisterVector3(Registry& r) {
    auto t = r.Add<Vector3>("Engine::Vector3", TypeKind::Struct);
    t.ScriptPath("Host.Engine.Vector3")
        .Constructor<>()
        .Constructor<float, float, float>({"x", "y", "z"})
        .Constructor<float, float>({"x", "y"})
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z)
        .Method("Set", &Vector3::Set, {"newX", "newY", "newZ"});
    AddVectorMembers(t);
    // Normalize now exists in two forms under one name: the member from AddVectorMembers returns
    // nothing and changes its vector, while the static one added here takes a vector and returns
    // the result. The cast selects the static overload. Magnitude and SqrMagnitude are likewise
    // static functions, separate from the lower-case properties magnitude and sqrMagnitude, so the
    // difference in case matters.
    t.StaticField("up", &Vector3::up)
        .StaticField("down", &Vector3::down)
        .StaticField("left", &Vector3::left)
        .StaticField("right", &Vector3::right)
        .StaticField("forward", &Vector3::forward)
        .StaticField("back", &Vector3::back)
        .StaticMethod("Cross", &Vector3::Cross, {"a", "b"})
        .StaticMethod("Magnitude", &Vector3::Magnitude, {"vector"})
        .StaticMethod("SqrMagnitude", &Vector3::SqrMagnitude, {"vector"})
        .StaticMethod("Normalize", static_cast<Vector3 (*)(const Vector3&)>(&Vector3::Normalize), {"value"})
        .StaticMethod("ClampMagnitude", &Vector3::ClampMagnitude, {"vector", "maxLength"})
        .StaticMethod("Angle", &Vector3::Angle, {"from", "to"})
        .StaticMethod("SignedAngle", &Vector3::SignedAngle, {"from", "to", "axis"})
        .StaticMethod("Project", &Vector3::Project, {"vector", "onNormal"})
        .StaticMethod("ProjectOnPlane", &Vector3::ProjectOnPlane, {"vector", "planeNormal"})
        .StaticMethod("Reflect", &Vector3::Reflect, {"inDirection", "inNormal"});
}

// Registers Vector4, with constructors for four, three and two floats. Beyond the shared members
// it adds only Project, so it has none of the direction constants or angle functions that Vector2
// and Vector3 offer.
void RegisterVector4(Registry& r) {
    auto t = r.Add<Vector4>("Engine::Vector4", TypeKind::Struct);
    t.ScriptPath("Host.Engine.Vector4")
        .Constructor<>()
        .Constructor<float, float, float, float>({"x", "y", "z", "w"})
        .Constructor<float, float, float>({"x", "y", "z"})
        .Constructor<float, float>({"x", "y"})
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Method("Set", &Vector4::Set, {"newX", "newY", "newZ", "newW"});
    AddVectorMembers(t);
    t.StaticMethod("Project", &Vector4::Project, {"a", "b"});
}

// Registers Quaternion on its own rather than through AddVectorMembers, since it exposes only part
// of that set: there is no __add, __sub, __div or __unm, and no scalar __mul.
void RegisterQuaternion(Registry& r) {
    using Q = Quaternion;
    // A function pointer carries no default arguments, so the short forms of SetLookRotation and
    // LookRotation are lambdas that leave the up direction to the C++ call. In the member version
    // the first lambda parameter, Q&, is the instance, which is why the name list holds only
    // "view". eulerAngles has a getter and a setter and can be assigned, whereas normalized has
    // just a getter. For __mul the operand order counts: a rotation may be followed by another
    // rotation or by a point, but no overload takes the point first.
    r.Add<Q>("Engine::Quaternion", TypeKind::Struct)
        .ScriptPath("Host.Engine.Quaternion")
        .Constructor<>()
        .Constructor<float, float, float, float>({"x", "y", "z", "w"})
        .Field("x", &Q::x)
        .Field("y", &Q::y)
        .Field("z", &Q::z)
        .Field("w", &Q::w)
        .Property("eulerAngles", &Q::eulerAngles, &Q::SetEulerAngles)
        .Property("normalized", &Q::normalized)
        .Method("Set", &Q::Set, {"newX", "newY", "newZ", "newW"})
        .Method("Normalize", static_cast<void (Q::*)()>(&Q::Normalize))
        .Method("SetFromToRotation", &Q::SetFromToRotation, {"fromDirection", "toDirection"})
        .Method("SetLookRotation", [](Q& q, const Vector3& view) { q.SetLookRotation(view); }, {"view"})
        .Method("SetLookRotation", &Q::SetLookRotation, {"view", "up"})
        .Method("ToString", &Q::ToString)
        .StaticField("identity", &Q::identity)
        .StaticField("kEpsilon", &Q::kEpsilon)
        .StaticMethod("Euler", static_cast<Q (*)(float, float, float)>(&Q::Euler), {"x", "y", "z"})
        .StaticMethod("Euler", static_cast<Q (*)(const Vector3&)>(&Q::Euler), {"euler"})
        .StaticMethod("AngleAxis", &Q::AngleAxis, {"angle", "axis"})
        .StaticMethod("FromToRotation", &Q::FromToRotation, {"fromDirection", "toDirection"})
        .StaticMethod("LookRotation", [](const Vector3& forward) { return Q::LookRotation(forward); }, {"forward"})
        .StaticMethod("LookRotation", &Q::LookRotation, {"forward", "upwards"})
        .StaticMethod("Inverse", &Q::Inverse, {"rotation"})
        .StaticMethod("Dot", &Q::Dot, {"a", "b"})
        .StaticMethod("Angle", &Q::Angle, {"a", "b"})
        .StaticMethod("Normalize", static_cast<Q (*)(const Q&)>(&Q::Normalize), {"q"})
        .StaticMethod("Slerp", &Q::Slerp, {"a", "b", "t"})
        .StaticMethod("SlerpUnclamped", &Q::SlerpUnclamped, {"a", "b", "t"})
        .StaticMethod("Lerp", &Q::Lerp, {"a", "b", "t"})
        .StaticMethod("LerpUnclamped", &Q::LerpUnclamped, {"a", "b", "t"})
        .StaticMethod("RotateTowards", &Q::RotateTowards, {"from", "to", "maxDegreesDelta"})
        .StaticMethod("__mul", [](const Q& a, const Q& b) { return a * b; }, {"a", "b"})
        .StaticMethod("__mul", [](const Q& q, const Vector3& point) { return q * point; }, {"rotation", "point"})
        .StaticMethod("__eq", [](const Q& a, const Q& b) { return a == b; }, {"a", "b"});
}

// Registers Color; Color32 is not exposed by this function. The channels are plain fields, so
// scripts can store values outside 0..1 just as C++ code can.
void RegisterColor(Registry& r) {
    // __mul has three overloads: colour by colour for tinting, and colour by number in either
    // order. The number scales alpha too, so (1, 0.5, 0.5, 1) * 0.5 gives (0.5, 0.25, 0.25, 0.5).
    // __eq uses the approximate C++ comparison, so two colours with slightly different channels
    // can be equal to a script. gray and grey are separate constants with the same value, and both
    // names must stay for scripts that use either.
    r.Add<Color>("Engine::Color", TypeKind::Struct)
        .ScriptPath("Host.Engine.Color")
        .Constructor<>()
        .Constructor<float, float, float, float>({"r", "g", "b", "a"})
        .Constructor<float, float, float>({"r", "g", "b"})
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .Property("grayscale", &Color::grayscale)
        .Property("maxColorComponent", &Color::maxColorComponent)
        .Method("ToString", &Color::ToString)
        .StaticField("white", &Color::white)
        .StaticField("black", &Color::black)
        .StaticField("red", &Color::red)
        .StaticField("green", &Color::green)
        .StaticField("blue", &Color::blue)
        .StaticField("yellow", &Color::yellow)
        .StaticField("cyan", &Color::cyan)
        .StaticField("magenta", &Color::magenta)
        .StaticField("gray", &Color::gray)
        .StaticField("grey", &Color::grey)
        .StaticField("clear", &Color::clear)
        .StaticMethod("Lerp", &Color::Lerp, {"a", "b", "t"})
        .StaticMethod("LerpUnclamped", &Color::LerpUnclamped, {"a", "b", "t"})
        .StaticMethod("__add", [](const Color& a, const Color& b) { return a + b; }, {"a", "b"})
        .StaticMethod("__sub", [](const Color& a, const Color& b) { return a - b; }, {"a", "b"})
        .StaticMethod("__mul", [](const Color& a, const Color& b) { return a * b; }, {"a", "b"})
        .StaticMethod("__mul", [](const Color& a, float d) { return a * d; }, {"a", "d"})
        .StaticMethod("__mul", [](float d, const Color& a) { return a * d; }, {"d", "a"})
        .StaticMethod("__div", [](const Color& a, float d) { return a / d; }, {"a", "d"})
        .StaticMethod("__eq", [](const Color& a, const Color& b) { return a == b; }, {"a", "b"});
}

// Registers Rect, whose plain fields are x, y, width and height; edges, corners, position, size
// and center are properties with both a getter and a setter.
void RegisterRect(Registry& r) {
    // Contains and Overlaps are overloaded, so each form needs a cast to name the one meant. Two
    // forms of Contains share the parameter name "point" and differ only in its type, Vector2 or
    // Vector3; the flag allowInverse is accepted only with a Vector3. The names given to
    // MinMaxRect are all lower case (xmin), unlike the property xMin.
    r.Add<Rect>("Engine::Rect", TypeKind::Struct)
        .ScriptPath("Host.Engine.Rect")
        .Constructor<>()
        .Constructor<float, float, float, float>({"x", "y", "width", "height"})
        .Constructor<const Vector2&, const Vector2&>({"position", "size"})
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Property("xMin", &Rect::xMin, &Rect::SetXMin)
        .Property("yMin", &Rect::yMin, &Rect::SetYMin)
        .Property("xMax", &Rect::xMax, &Rect::SetXMax)
        .Property("yMax", &Rect::yMax, &Rect::SetYMax)
        .Property("position", &Rect::position, &Rect::SetPosition)
        .Property("size", &Rect::size, &Rect::SetSize)
        .Property("center", &Rect::center, &Rect::SetCenter)
        .Property("min", &Rect::min, &Rect::SetMin)
        .Property("max", &Rect::max, &Rect::SetMax)
        .Method("Set", &Rect::Set, {"x", "y", "width", "height"})
        .Method("Contains", static_cast<bool (Rect::*)(const Vector2&) const>(&Rect::Contains), {"point"})
        .Method("Contains", static_cast<bool (Rect::*)(const Vector3&) const>(&Rect::Contains), {"point"})
        .Method("Contains", static_cast<bool (Rect::*)(const Vector3&, bool) const>(&Rect::Contains),
                {"point", "allowInverse"})
        .Method("Overlaps", static_cast<bool (Rect::*)(const Rect&) const>(&Rect::Overlaps), {"other"})
        .Method("Overlaps", static_cast<bool (Rect::*)(const Rect&, bool) const>(&Rect::Overlaps),
                {"other", "allowInverse"})
        .Method("ToString", &Rect::ToString)
        .StaticField("zero", &Rect::zero)
        .StaticMethod("MinMaxRect", &Rect::MinMaxRect, {"xmin", "ymin", "xmax", "ymax"})
        .StaticMethod("NormalizedToPoint", &Rect::NormalizedToPoint, {"rectangle", "normalizedRectCoordinates"})
        .StaticMethod("PointToNormalized", &Rect::PointToNormalized, {"rectangle", "point"})
        .StaticMethod("__eq", [](const Rect& a, const Rect& b) { return a == b; }, {"a", "b"});
}

}  // namespace

// Entry point for the math module. The functions above have internal linkage, so a new math type
// needs its own Register function and a call here.
void RegisterMathTypes(Registry& registry) {
    // When BeginModule returns false, this call registers none of the six types.
    if (!registry.BeginModule("engine.math")) return;
    // The vectors go first, so Vector2 and Vector3 have been added by the time Quaternion and Rect
    // use them in their signatures.
    RegisterVector2(registry);
    RegisterVector3(registry);
    RegisterVector4(registry);
    RegisterQuaternion(registry);
    RegisterColor(registry);
    RegisterRect(registry);
}

}  // namespace Engine
