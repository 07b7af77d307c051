#pragma once
// The small types of the socket client: connection states, the result codes that the
// event handlers receive, the address families, the handler signatures and the pending
// event record.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Networks {

class VbNetworkBase;

/// Connection status. A client only ever stores CLOSED and CONNECTED: a connect in
/// progress leaves it at CLOSED.
enum class SOCKSTAT : int {
    CLOSED = 0,
    CONNECTING = 1,
    CONNECTED = 2,
};

/// Result codes passed to the event handlers.
struct ESocketError {
    /// Connected ("Connect successfully").
    static constexpr int NORMAL = 0;
    /// Send side: the socket was released while sending, or a message was given to a
    /// client whose send thread is not running ("net disconnect").
    static constexpr int ERROR_1 = -1;
    /// Send side: any other send failure.
    static constexpr int ERROR_2 = -2;
    /// The connect failed or did not finish within the connect wait.
    static constexpr int ERROR_3 = -3;
    /// A receive failure, an unexpected failure inside Connect, or a failure inside
    /// Close ("try do close error").
    static constexpr int ERROR_4 = -4;
    /// Closed on request; the text is the reason given to Close.
    static constexpr int ERROR_5 = -5;
    /// Defined for scripts; never produced.
    static constexpr int ERROR_6 = -6;
    static constexpr int ERROR_7 = -7;
    static constexpr int ERROR_8 = -8;
};

/// The address family of a resolved host.
enum class AddressFamily : int {
    InterNetwork = 0,    // IPv4
    InterNetworkV6 = 1,  // IPv6
};

/// OnConnect / OnClosed: (the client, an ESocketError code, a text). The client is null
/// when it is not owned by a std::shared_ptr.
using NetworkEventHandler =
    std::function<void(std::shared_ptr<VbNetworkBase> sender, int result, const std::string& msg)>;

/// ReceivePkgHandle: (code, body). The body is valid only during the call; a handler
/// copies what it keeps.
using PacketHandler = std::function<void(int code, std::span<const std::uint8_t> body)>;

/// One pending connection event, recorded by any thread and delivered on the main
/// thread. The handler is the one that was set when the event was recorded.
struct VbNetworkEvt {
    std::weak_ptr<VbNetworkBase> sender;
    int result = ESocketError::NORMAL;
    std::string msg;
    NetworkEventHandler evtHandle;
};

}  // namespace Networks
