#pragma once
// The scripts' WebSocket connection: a component singleton over one WebSocketClient at a
// time, an alternative to the TCP client that carries the same packets.
//
//   OrvaneWebSocket* ws = OrvaneWebSocket::Instance();
//   ws->ReceivePkgHandle = [](int code, std::vector<std::uint8_t> body) { ... };
//   ws->StartConnect("wss://game.example.com/socket");
//   ws->SendMessage(frame);   // one binary message, bytes unchanged
//
// Each binary message holds one packet, laid out as a TCP frame (WsPacketCutter); text
// messages are ignored. A message that holds no whole packet is dropped and logged as an
// error. Packets are queued and, once per frame, handed to ReceivePkgHandle in order.
// OnConnect, OnClosed and OnError are called as the client delivers its notifications,
// which happens first in the same per-frame update, so a frame's notifications come
// before the packets it delivers.
//
// OnClosed gets the close code of the connection when it is 1000 to 1011 or 1015, and
// 65534 for any other; a connection that fails or drops reports OnError and then
// OnClosed(1006, ""). A close the scripts ask for (CloseConnect, or the replacement by
// StartConnect) reports nothing. There is no automatic reconnect.
//
// IsConnect is false while the device reports no internet, even when the connection is
// still up. Everything is on the main thread; the client's I/O thread is joined whenever
// a connection is closed or replaced, on Dispose and when the component goes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MonoSingleton.h"
#include "net/IMessageQueue.h"
#include "net/WebSocketClient.h"

namespace Orvane {

class OrvaneWebSocket : public MonoSingleton<OrvaneWebSocket> {
public:
    using PacketHandler = std::function<void(int code, std::vector<std::uint8_t> body)>;
    using CloseHandler = std::function<void(std::uint16_t code, std::string reason)>;
    using ErrorHandler = std::function<void(std::string message)>;

    /// The code scripts get for a close code outside 1000-1011 and 1015.
    static constexpr std::uint16_t kOtherCloseCode = 65534;

    /// Called for every received packet; the body is the handler's.
    PacketHandler ReceivePkgHandle;
    /// Called when the connection opens.
    std::function<void()> OnConnect;
    /// Called when the connection closes (see above for the code).
    CloseHandler OnClosed;
    /// Called with the client's text when the connection fails.
    ErrorHandler OnError;

    /// The current connection, or null.
    std::unique_ptr<WebSocketClient> socket;
    /// The URL of the last StartConnect.
    std::string address;

    ~OrvaneWebSocket() override;

    /// Replaces any current connection (closed without notifications; packets still
    /// queued from it are dropped) by a new one to `address` and starts connecting.
    void StartConnect(const std::string& address);
    /// Sends `msgObj` as one binary message when there is a connection that is open or
    /// still connecting (then it goes out once open); otherwise does nothing.
    void SendMessage(const std::vector<std::uint8_t>& msgObj);
    /// Closes the connection without an OnClosed or OnError call; with no connection, or
    /// one already closed, only writes the log line "CloseConnect  false".
    void CloseConnect();
    /// False with no internet or no connection; else whether it is open or connecting.
    bool IsConnect() const;
    /// Closes the connection, if any, keeping the handlers: OnClosed reports it in the
    /// next update.
    void Dispose() override;

    /// The close code scripts get for `code` as the connection reported it.
    static std::uint16_t ScriptCloseCode(std::uint16_t code);

protected:
    void Update() override;

private:
    void Socket_OnOpen();
    void Socket_OnMessage(WebSocketClient::MessageType type, std::vector<std::uint8_t> data);
    void Socket_OnClose(std::uint16_t code, std::string reason);
    void Socket_OnError(std::string message);
    /// Keeps a replaced client alive until the update that is delivering its
    /// notifications has returned.
    void Retire(std::unique_ptr<WebSocketClient> client);

    /// Received packets; a new queue per StartConnect, none before the first.
    std::unique_ptr<Networks::IMessageQueue> mReceiveMsgQueue;
    std::vector<std::vector<std::uint8_t>> mTempMsgList;
    std::vector<int> mTemCodelList;
    std::vector<std::unique_ptr<WebSocketClient>> retired_;
    bool updating_ = false;
};

}  // namespace Orvane
