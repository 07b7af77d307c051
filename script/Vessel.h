#pragma once
// A component that carries the objects a screen declares by name: two parallel arrays set
// in the screen's data, `names[i]` naming `values[i]`. `names` must be at least as long as
// `values`.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Extension {

class Vessel : public Engine::Behaviour {
public:
    std::vector<std::string> names;
    std::vector<Engine::Ref<Engine::Object>> values;
};

}  // namespace Extension
