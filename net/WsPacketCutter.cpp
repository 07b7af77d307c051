/*
 * Turns one message into a packet by checking the header size, the signed length and the bytes
 * present, and copies the body only when all three hold.
 */
#include "net/WsPacketCutter.h"

#include <string>

namespace Orvane {

WsPacket WsPacketCutter::Cut(std::span<const std::uint8_t> message) {
    if (message.size() < kHeaderSize)
        throw WsPacketError("WebSocket packet shorter than its header: " + std::to_string(message.size()) + " bytes");
    const std::uint32_t rawLength = (std::uint32_t{message[0]} << 24) | (std::uint32_t{message[1]} << 16) |
                                    (std::uint32_t{message[2]} << 8) | std::uint32_t{message[3]};
    const auto length = static_cast<std::int32_t>(rawLength);
    // Bytes FF FF FF FF read as -1 and are refused here, so the subtraction below cannot wrap to a
    // huge size.
    if (length < 2) throw WsPacketError("WebSocket packet with invalid length " + std::to_string(length));
    const auto bodyLength = static_cast<std::size_t>(length) - 2;
    if (message.size() - kHeaderSize < bodyLength)
        throw WsPacketError("WebSocket packet of length " + std::to_string(length) + " cut short: " +
                            std::to_string(message.size()) + " bytes");
    WsPacket packet;
    // The cast to 16 bits makes FF FE arrive as -2 instead of 65534.
    packet.code = static_cast<std::int16_t>((message[4] << 8) | message[5]);
    const auto body = message.subspan(kHeaderSize, bodyLength);
    packet.body.assign(body.begin(), body.end());
    return packet;
}

}  // namespace Orvane
