// Fuzz target: the WebSocket packet cutter, fed with whole binary messages as a server
// could send them. It may only accept a message that holds a whole packet, must refuse
// every other one with WsPacketError, and an accepted packet must be exactly the bytes
// its header describes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/WsPacketCutter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> message(data, size);
    // The header as an independent reading of the layout.
    bool whole = false;
    std::int64_t length = 0;
    int code = 0;
    if (size >= 6) {
        length = static_cast<std::int32_t>((std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                                           (std::uint32_t{data[2]} << 8) | std::uint32_t{data[3]});
        code = static_cast<std::int16_t>(static_cast<std::uint16_t>((data[4] << 8) | data[5]));
        whole = length >= 2 && static_cast<std::uint64_t>(length - 2) <= size - 6;
    }
    try {
        const Orvane::WsPacket packet = Orvane::WsPacketCutter::Cut(message);
        if (!whole || packet.code != code || packet.body.size() != static_cast<std::size_t>(length - 2) ||
            !std::equal(packet.body.begin(), packet.body.end(), data + 6))
            std::abort();
    } catch (const Orvane::WsPacketError&) {
        if (whole) std::abort();
    }
    return 0;
}
