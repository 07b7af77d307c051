/*
 * Forwards the three script-visible log calls to the engine log at info, warning and error level.
 */
#include "engine/core/Debug.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

// The Engine:: prefix is required: inside this class, plain Log means the static method, not the
// logger.
void Debug::Log(const std::string& message) { Engine::Log::Info(message); }
void Debug::LogWarning(const std::string& message) { Engine::Log::Warning(message); }
void Debug::LogError(const std::string& message) { Engine::Log::Error(message); }

void RegisterDebugType(Registry& r) {
    r.Add<Debug>("Engine::Debug", TypeKind::Static)
        .ScriptPath("Host.Engine.Debug")
        .StaticMethod("Log", &Debug::Log, {"message"})
        .StaticMethod("LogWarning", &Debug::LogWarning, {"message"})
        .StaticMethod("LogError", &Debug::LogError, {"message"});
}

}  // namespace Engine
