// Reflection of Mathf: the scalar helpers scripts use most.
#include "engine/math/Mathf.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

// Registers Mathf in the given Registry as a static type, so that scripts can reach its constants
// and functions under Host.Engine.Mathf. One builder chain, started by Add, carries the whole
// registration: the script path first, then the constants as lambdas that return the value, then
// each function with its script name and its parameter names in order. F1, F2 and F3 name the
// all-float signatures with one, two and three parameters.
void RegisterMathfType(Registry& r) {
    using F1 = float (*)(float);
    using F2 = float (*)(float, float);
    using F3 = float (*)(float, float, float);
    // Each static_cast picks the overload of that exact signature, so the line stops compiling if
    // Mathf no longer has it. Entries without a cast pass the plain address. Names are strings,
    // kept apart from the C++ names: renaming a function or reordering its parameters in Mathf
    // means editing the strings here too. Atan2, for one, lists y before x.
    r.Add<Mathf>("Engine::Mathf", TypeKind::Static)
        .ScriptPath("Host.Engine.Mathf")
        .StaticField("PI", [] { return Mathf::PI; })
        .StaticField("Deg2Rad", [] { return Mathf::Deg2Rad; })
        .StaticField("Rad2Deg", [] { return Mathf::Rad2Deg; })
        .StaticMethod("Abs", static_cast<F1>(&Mathf::Abs), {"f"})
        .StaticMethod("Min", static_cast<F2>(&Mathf::Min), {"a", "b"})
        .StaticMethod("Max", static_cast<F2>(&Mathf::Max), {"a", "b"})
        .StaticMethod("Sqrt", static_cast<F1>(&Mathf::Sqrt), {"f"})
        .StaticMethod("Sin", static_cast<F1>(&Mathf::Sin), {"f"})
        .StaticMethod("Cos", static_cast<F1>(&Mathf::Cos), {"f"})
        .StaticMethod("Atan2", static_cast<F2>(&Mathf::Atan2), {"y", "x"})
        .StaticMethod("Pow", static_cast<F2>(&Mathf::Pow), {"f", "p"})
        .StaticMethod("Floor", static_cast<F1>(&Mathf::Floor), {"f"})
        .StaticMethod("Ceil", static_cast<F1>(&Mathf::Ceil), {"f"})
        .StaticMethod("Round", static_cast<F1>(&Mathf::Round), {"f"})
        .StaticMethod("FloorToInt", &Mathf::FloorToInt, {"f"})
        .StaticMethod("CeilToInt", &Mathf::CeilToInt, {"f"})
        .StaticMethod("RoundToInt", &Mathf::RoundToInt, {"f"})
        .StaticMethod("Clamp", static_cast<F3>(&Mathf::Clamp), {"value", "min", "max"})
        .StaticMethod("Clamp01", static_cast<F1>(&Mathf::Clamp01), {"value"})
        .StaticMethod("Lerp", static_cast<F3>(&Mathf::Lerp), {"a", "b", "t"})
        .StaticMethod("LerpUnclamped", static_cast<F3>(&Mathf::LerpUnclamped), {"a", "b", "t"})
        .StaticMethod("InverseLerp", static_cast<F3>(&Mathf::InverseLerp), {"a", "b", "value"})
        .StaticMethod("MoveTowards", static_cast<F3>(&Mathf::MoveTowards), {"current", "target", "maxDelta"})
        .StaticMethod("SmoothStep", static_cast<F3>(&Mathf::SmoothStep), {"from", "to", "t"})
        .StaticMethod("Repeat", static_cast<F2>(&Mathf::Repeat), {"t", "length"})
        .StaticMethod("PingPong", static_cast<F2>(&Mathf::PingPong), {"t", "length"})
        .StaticMethod("DeltaAngle", static_cast<F2>(&Mathf::DeltaAngle), {"current", "target"})
        .StaticMethod("LerpAngle", static_cast<F3>(&Mathf::LerpAngle), {"a", "b", "t"})
        .StaticMethod("Approximately", &Mathf::Approximately, {"a", "b"})
        .StaticMethod("Sign", static_cast<F1>(&Mathf::Sign), {"f"});
}

}  // namespace Engine
