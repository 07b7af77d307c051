#pragma once
// The engine's error hierarchy. Errors that callers are meant to see are raised as
// these exceptions; the frame loop catches whatever escapes a callback or a task and
// logs it, so nothing ever leaves the loop.
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace Engine {

/// Base of every error the engine raises.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    /// Whether a script raised it (its error lines then read "script error in <where>: ...").
    virtual bool raisedByScript() const noexcept { return false; }
};

/// A bad argument from the caller (empty name, out-of-range value, wrong type).
class ArgumentError : public EngineError {
public:
    using EngineError::EngineError;
};

/// An operation that is not valid in the object's current state (destroyed object,
/// missing instance, wrong thread).
class InvalidOperationError : public EngineError {
public:
    using EngineError::EngineError;
};

/// A name that does not resolve: unknown type, member, method, asset.
class NotFoundError : public EngineError {
public:
    using EngineError::EngineError;
};

/// A file or I/O failure; the message names the file.
class IoError : public EngineError {
public:
    using EngineError::EngineError;
};

/// Conversion or lookup failures in the reflection registry.
class ReflectionError : public EngineError {
public:
    using EngineError::EngineError;
};

/// Readable name of a C++ type ("Engine::Transform").
std::string DemangledTypeName(const std::type_info& type);

/// Readable name of an exception's dynamic type ("Engine::ArgumentError").
std::string ExceptionTypeName(const std::exception& e);

/// Logs an exception that escaped `where` ("Update of Reel (Orvane::Reel)") with its type
/// and message as one error line; a script's error reads "script error in <where>: <message>"
/// (its message carries the traceback). For the frame loop, the task runner and every call
/// the host makes into scripts.
void LogEscapedException(const std::string& where, const std::exception& e);
void LogEscapedUnknown(const std::string& where);

}  // namespace Engine
