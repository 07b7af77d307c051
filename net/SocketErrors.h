#pragma once
// Errors of the socket layer. The client turns them into event codes; none reaches the
// frame loop.
#include <string>

#include "engine/core/Errors.h"

namespace Networks {

/// A failed socket or resolver call; the message is the system's text for the failure
/// ("Connection refused", "Name or service not known", ...).
class SocketError : public Engine::EngineError {
public:
    SocketError(int code, const std::string& message) : Engine::EngineError(message), code_(code) {}
    /// errno of a socket call, or the resolver's error code.
    int code() const noexcept { return code_; }

private:
    int code_;
};

/// A socket used after it was released (closed by Close, Connect or Dispose, possibly
/// from another thread while the call was blocked in it).
class SocketReleasedError : public Engine::InvalidOperationError {
public:
    SocketReleasedError() : Engine::InvalidOperationError("Cannot access a released socket.") {}
};

}  // namespace Networks
