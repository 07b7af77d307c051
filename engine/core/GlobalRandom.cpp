/*
 * Offers static random functions that draw from the current runtime's generator, and registers
 * them for scripts. All callers share that one sequence, so InitState changes what each later draw
 * gives, and a runtime must be current.
 */
#include "engine/core/GlobalRandom.h"

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

float GlobalRandom::Range(float minInclusive, float maxInclusive) {
    return Runtime::Current().random().Range(minInclusive, maxInclusive);
}
// Unlike the float version, the maximum is left out: Range(1, 4) gives 1, 2 or 3.
int GlobalRandom::Range(int minInclusive, int maxExclusive) {
    return Runtime::Current().random().Range(minInclusive, maxExclusive);
}
float GlobalRandom::value() { return Runtime::Current().random().value(); }
void GlobalRandom::InitState(std::uint32_t seed) { Runtime::Current().random().InitState(seed); }

void RegisterRandomType(Registry& r) {
    // The casts choose between the int and float overloads, both registered as Range.
    r.Add<GlobalRandom>("Engine::Random", TypeKind::Static)
        .ScriptPath("Host.Engine.Random")
        .StaticMethod("Range", static_cast<int (*)(int, int)>(&GlobalRandom::Range), {"minInclusive", "maxExclusive"})
        .StaticMethod("Range", static_cast<float (*)(float, float)>(&GlobalRandom::Range),
                      {"minInclusive", "maxInclusive"})
        .StaticProperty("value", &GlobalRandom::value)
        .StaticMethod("InitState", &GlobalRandom::InitState, {"seed"});
}

}  // namespace Engine
