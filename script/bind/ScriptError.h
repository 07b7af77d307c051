#pragma once
// The error a script raised inside a host callback (or a script task): the Lua message and the
// Lua traceback at the point of the error. The frame loop logs what() (message and traceback).
#include <string>

#include "engine/core/Errors.h"

namespace Engine {

class ScriptError : public EngineError {
public:
    ScriptError(std::string message, std::string traceback);
    bool raisedByScript() const noexcept override { return true; }

    /// The Lua error message alone ("chunk:3: attempt to index a nil value").
    const std::string& message() const noexcept { return message_; }
    /// The Lua traceback ("stack traceback:\n\t...").
    const std::string& traceback() const noexcept { return traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

}  // namespace Engine
