#pragma once
// A WebSocket client for ws: and wss: URLs whose network work runs on its own I/O
// thread and whose notifications reach the caller on the main thread:
//
//   WebSocketClient client("wss://example.com/game");
//   client.OnMessage = [](WebSocketClient::MessageType type, std::vector<std::uint8_t> data) { ... };
//   client.Connect();            // returns at once
//   ... each frame: client.Update();   // calls the handlers of what happened since
//
// The I/O thread only records notifications in a locked list; Update takes the list
// under the lock and calls the handlers with no lock held, in the order the events
// happened. A handler is read when its notification is delivered, so clearing a handler
// drops the notifications not yet delivered to it. A handler that throws is logged and
// the remaining notifications are still delivered. A handler may call Close or Send but
// must not destroy the client it is called by.
//
// Notifications:
//   OnOpen     the opening handshake completed
//   OnMessage  one whole text or binary message
//   OnClose    the connection ended after Connect: the close code and reason of the
//              peer's close frame (1005 when it carried no code), or 1006 with an empty
//              reason when it ended without a completed close handshake
//   OnError    a failure that was not asked for (address, resolve, connect, TLS,
//              handshake, read or write); it is followed by OnClose(1006, "")
//
// wss: checks the server's certificate against the system's trust store (plus
// Options::extraCaFile) and its name against the host of the URL (SNI is sent for host
// names, not for address literals). Connecting (resolve, TCP, TLS and the opening
// handshake) is limited to 30 seconds, as is a closing handshake the peer starts; an
// open connection sends pings and fails when the peer stays silent for 60 seconds.
//
// Close asks for the closing handshake and waits at most kCloseWait for it before it
// drops the connection; a connection not yet open is dropped at once. Either way the
// I/O thread has ended and been joined when Close returns, and the state is Closed. A
// connection that ends by itself leaves its I/O thread idle until Close or the
// destructor, which closes the same way and drops the notifications, joins it. A host
// name that needs the system resolver can hold Close until the resolver answers.
// Every member is for the main thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvane {

class WebSocketClient {
public:
    /// The connection states, with the values scripts see.
    enum class State : int { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };
    enum class MessageType { Text, Binary };

    struct Options {
        /// A PEM file of certificates trusted besides the system's; empty for none.
        std::string extraCaFile;
    };

    static constexpr std::uint16_t kNoStatusCode = 1005;
    static constexpr std::uint16_t kAbnormalCloseCode = 1006;
    /// The longest Close waits for the closing handshake of an open connection.
    static constexpr std::chrono::milliseconds kCloseWait{300};

    std::function<void()> OnOpen;
    std::function<void(MessageType, std::vector<std::uint8_t>)> OnMessage;
    std::function<void(std::uint16_t code, std::string reason)> OnClose;
    std::function<void(std::string message)> OnError;

    /// A client for `url`; nothing happens before Connect.
    explicit WebSocketClient(std::string url, Options options = {});
    /// Closes as Close does; no handler is called afterwards.
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    /// Starts the asynchronous connect (the first call only). The state is Connecting
    /// from construction until the handshake completes or the attempt ends.
    void Connect();
    /// Sends `message` as one binary message: at once when open, once open when still
    /// connecting; dropped when the connection fails first or is closed.
    void Send(std::vector<std::uint8_t> message);
    /// Ends the connection (see above); the state is Closed afterwards.
    void Close();
    State state() const noexcept;
    const std::string& url() const noexcept;

    /// Main thread, once per frame: delivers the notifications recorded since the last call.
    void Update();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Orvane
