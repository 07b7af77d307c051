// Reflection of the ray and bounds value types (Struct kind: scripts get copies).
#include "engine/math/Bounds.h"
#include "engine/math/Ray.h"
#include "engine/math/Ray2D.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

// Stays outside the unnamed namespace below, which gives the helpers internal linkage; moving it
// inside would stop other source files linking to it.
void RegisterRayTypes(Registry& r);

namespace {

// Origin and direction are bound through their accessors because the members are private, so a
// script's write to direction passes through SetDirection: assigning (0, 3, 4) reads back as (0,
// 0.6, 0.8).
void RegisterRay(Registry& r) {
    r.Add<Ray>("Engine::Ray", TypeKind::Struct)
        .ScriptPath("Host.Engine.Ray")
        .Constructor<>()
        .Constructor<const Vector3&, const Vector3&>({"origin", "direction"})
        .Property("origin", &Ray::origin, &Ray::SetOrigin)
        .Property("direction", &Ray::direction, &Ray::SetDirection)
        .Method("GetPoint", &Ray::GetPoint, {"distance"})
        .Method("ToString", &Ray::ToString);
}

// Mirrors RegisterRay with Vector2 for Vector3, so keep the member names of the two in step.
void RegisterRay2D(Registry& r) {
    r.Add<Ray2D>("Engine::Ray2D", TypeKind::Struct)
        .ScriptPath("Host.Engine.Ray2D")
        .Constructor<>()
        .Constructor<const Vector2&, const Vector2&>({"origin", "direction"})
        .Property("origin", &Ray2D::origin, &Ray2D::SetOrigin)
        .Property("direction", &Ray2D::direction, &Ray2D::SetDirection)
        .Method("GetPoint", &Ray2D::GetPoint, {"distance"})
        .Method("ToString", &Ray2D::ToString);
}

void RegisterBounds(Registry& r) {
    using B = Bounds;
    // The casts pick one overload each: Encapsulate and Expand both come in two parameter types,
    // so a bare member pointer would be ambiguous. Equality goes in as a lambda under __eq, giving
    // operator== an ordinary two-argument form.
    r.Add<B>("Engine::Bounds", TypeKind::Struct)
        .ScriptPath("Host.Engine.Bounds")
        .Constructor<>()
        .Constructor<const Vector3&, const Vector3&>({"center", "size"})
        .Field("center", &B::center)
        .Field("extents", &B::extents)
        .Property("size", &B::size, &B::SetSize)
        .Property("min", &B::min, &B::SetMin)
        .Property("max", &B::max, &B::SetMax)
        .Method("SetMinMax", &B::SetMinMax, {"min", "max"})
        .Method("Contains", &B::Contains, {"point"})
        .Method("Intersects", &B::Intersects, {"bounds"})
        .Method("Encapsulate", static_cast<void (B::*)(const Vector3&)>(&B::Encapsulate), {"point"})
        .Method("Encapsulate", static_cast<void (B::*)(const B&)>(&B::Encapsulate), {"bounds"})
        .Method("Expand", static_cast<void (B::*)(float)>(&B::Expand), {"amount"})
        .Method("Expand", static_cast<void (B::*)(const Vector3&)>(&B::Expand), {"amount"})
        .Method("ClosestPoint", &B::ClosestPoint, {"point"})
        .Method("ToString", &B::ToString)
        .StaticMethod("__eq", [](const B& a, const B& b) { return a == b; }, {"a", "b"});
}

}  // namespace

void RegisterRayTypes(Registry& r) {
    // Nothing is added when BeginModule returns false, so this check has to come before the three
    // helpers.
    if (!r.BeginModule("engine.math.ray")) return;
    RegisterRay(r);
    RegisterRay2D(r);
    RegisterBounds(r);
}

}  // namespace Engine
