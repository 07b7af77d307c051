#pragma once
// Cuts one binary WebSocket message into the (code, body) packet that the game server's
// frames carry, in the same layout as the TCP stream:
//
//   offset 0  4 bytes   length L, signed big-endian, counting the code and the body (L = 2 + body)
//   offset 4  2 bytes   code, signed big-endian (0x8000 and above arrive negative)
//   offset 6  L - 2     body
//
// One message carries exactly one packet; bytes after the body are ignored.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Errors.h"

namespace Orvane {

struct WsPacket {
    int code = 0;
    /// A fresh array of exactly L - 2 bytes.
    std::vector<std::uint8_t> body;
};

/// A message that holds no whole packet: shorter than 6 bytes, a length below 2, or
/// shorter than its declared length.
class WsPacketError : public Engine::EngineError {
public:
    using Engine::EngineError::EngineError;
};

class WsPacketCutter {
public:
    static constexpr std::size_t kHeaderSize = 6;

    /// The packet in `message`; WsPacketError when the message holds no whole packet.
    static WsPacket Cut(std::span<const std::uint8_t> message);
};

}  // namespace Orvane
