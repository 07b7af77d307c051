/*
 * Turns an escaped exception into one error log line, led by the readable name of its dynamic type
 * or, when an EngineError says a script raised it, by "script error".
 */
#include "engine/core/Errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"

namespace Engine {

std::string ExceptionTypeName(const std::exception& e) { return DemangledTypeName(typeid(e)); }

std::string DemangledTypeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, so free must release it; when demangling fails
    // the mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void LogEscapedException(const std::string& where, const std::exception& e) {
    const auto* engine = dynamic_cast<const EngineError*>(&e);
    if (engine && engine->raisedByScript()) Log::Error("script error in " + where + ": " + e.what());
    else Log::Error(ExceptionTypeName(e) + " in " + where + ": " + e.what());
}

void LogEscapedUnknown(const std::string& where) { Log::Error("unknown exception in " + where); }

}  // namespace Engine
