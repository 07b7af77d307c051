#pragma once
// One client connection's frame handling, apart from its socket: bytes or messages in,
// reply frames out. The sessions of Server.cpp feed it; the fuzz target too.
//
// TCP: whole frames are answered in order as their bytes arrive. A length field outside
// 2 to kMaxLength is answered with a MalformedFrame error and ends the connection (the
// stream cannot be cut past it). A frame cut short by the client's leaving is dropped.
// WebSocket: each binary message is one request; one that holds no whole frame, and a
// text message, are answered with a MalformedFrame error and the connection stays.
#include <span>
#include <vector>

#include "tools/demo-server/DemoService.h"
#include "tools/demo-server/Frames.h"

namespace DemoServer {

class Conversation {
public:
    struct Output {
        std::vector<Bytes> replies;
        bool close = false;  // end the connection once the replies are sent
    };

    explicit Conversation(DemoService& service) : service_(service) {}

    /// TCP bytes as they arrive (no more after an Output with close).
    Output OnBytes(std::span<const std::uint8_t> bytes);
    /// One WebSocket message.
    Output OnMessage(std::span<const std::uint8_t> message, bool binary);

    const Session& session() const { return session_; }

private:
    DemoService& service_;
    Session session_;
    FrameStream stream_;
};

}  // namespace DemoServer
