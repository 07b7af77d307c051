/*
 * Holds the host's arguments in one process-wide list and registers the static script type that
 * reads them. Set replaces the whole list; the registered property copies it out at each read, so
 * a script's changes stay in its own copy.
 */
#include "app/LaunchArguments.h"

#include <cstdlib>
#include <utility>

#include "engine/reflect/Convert.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Orvane::App {
namespace {

std::vector<std::string>& Stored() {
    static std::vector<std::string> args;
    return args;
}

}  // namespace

void LaunchArguments::Set(std::vector<std::string> args) { Stored() = std::move(args); }

const std::vector<std::string>& LaunchArguments::args() { return Stored(); }

std::optional<std::string> LaunchArguments::GetEnvironment(const std::string& name) {
    // The name must be longer than the prefix: "ORVANE_" alone is refused, "ORVANE_X" goes on to
    // the lookup.
    if (name.size() <= kEnvironmentPrefix.size() || name.compare(0, kEnvironmentPrefix.size(), kEnvironmentPrefix) != 0)
        return std::nullopt;
    const char* value = std::getenv(name.c_str());
    // A variable set to nothing still yields an empty string, not none.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

void RegisterLaunchTypes() {
    Engine::Registry& r = Engine::Registry::Instance();
    if (!r.BeginModule("app")) return;
    r.Add<LaunchArguments>("Orvane::LaunchArguments", Engine::TypeKind::Static)
        .ScriptPath("Host.Orvane.LaunchArguments")
        .StaticProperty("args", [] { return LaunchArguments::args(); })
        .StaticMethod("GetEnvironment", &LaunchArguments::GetEnvironment, {"name"});
}

}  // namespace Orvane::App
