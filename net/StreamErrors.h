#pragma once
// Errors raised by the in-memory streams and the buffers built on them. Scripts see
// each as a script error carrying the message.
#include "engine/core/Errors.h"

namespace Orvane::IO {

/// A read that needed more bytes than the stream had left. The bytes that were there
/// have been consumed.
class EndOfStreamError : public Engine::EngineError {
public:
    using Engine::EngineError::EngineError;
};

/// A stream, reader or writer used after it was closed.
class ObjectDisposedError : public Engine::InvalidOperationError {
public:
    using Engine::InvalidOperationError::InvalidOperationError;
};

/// An operation on a part that the object does not have: writing to a read buffer,
/// reading from a write buffer, any use of a closed buffer, a position before the
/// stream exists.
class MissingObjectError : public Engine::InvalidOperationError {
public:
    using Engine::InvalidOperationError::InvalidOperationError;
};

}  // namespace Orvane::IO
