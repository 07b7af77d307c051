#pragma once
// The debug log as scripts see it (Log / LogWarning / LogError).
#include <string>

namespace Engine {

class Debug {
public:
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
};

}  // namespace Engine
