/*
 * Builds the base error's text from message and traceback, and keeps each part separately.
 */
#include "script/bind/ScriptError.h"

#include <utility>

namespace Engine {

namespace {
std::string Compose(const std::string& message, const std::string& traceback) {
    return traceback.empty() ? message : message + "\n" + traceback;
}
}  // namespace

// The base initialises first, so Compose reads both strings before the members move from them.
ScriptError::ScriptError(std::string message, std::string traceback)
    : EngineError(Compose(message, traceback)), message_(std::move(message)), traceback_(std::move(traceback)) {}

}  // namespace Engine
