// Fuzz target: the TCP frame cutter (VbTcpNetwork::DoReceive) fed a random byte stream in
// random chunks, exactly as the receive loop feeds it (each read bounded by the room
// left in the buffer, the loop ending when the buffer is full). The packets delivered
// must be exactly those of a plain reading of the whole stream, in order.
//
// Input: byte 0 picks the receive-buffer size, bytes 1-2 seed the chunking, the rest is
// the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/core/Log.h"
#include "net/StreamBuffer.h"
#include "net/VbTcpNetwork.h"

namespace {

struct Packet {
    int code;
    std::vector<std::uint8_t> body;
    bool operator==(const Packet&) const = default;
};

// The frames of `stream` that a receive buffer of `size` bytes can deliver: whole
// frames from the start, up to the first invalid length, frame too large for the buffer,
// or incomplete frame.
std::vector<Packet> Reference(std::span<const std::uint8_t> stream, int size) {
    std::vector<Packet> out;
    std::size_t at = 0;
    while (at + 6 <= stream.size()) {
        const std::uint8_t* p = stream.data() + at;
        const auto length = static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                                      (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
        if (length < 2 || std::int64_t{length} + 4 > size) break;
        const std::size_t frame = static_cast<std::size_t>(length) + 4;
        if (at + frame > stream.size()) break;
        const int code = static_cast<std::int16_t>(static_cast<std::uint16_t>((p[4] << 8) | p[5]));
        out.push_back({code, std::vector<std::uint8_t>(p + 6, p + frame)});
        at += frame;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    Engine::ScopedLogCapture quiet;
    // Small buffers reach the full-buffer end often; the default size is kept in play.
    const int bufferSize = data[0] == 0xFF ? Networks::VbTcpNetwork::kDefaultMaxReceiveBuffer : 6 + data[0] % 200;
    std::uint32_t seed = (std::uint32_t{data[1]} << 8 | data[2]) * 2654435761u + 1;
    const std::span<const std::uint8_t> stream(data + 3, size - 3);

    Networks::VbTcpNetwork net;
    std::vector<Packet> got;
    net.ReceivePkgHandle = [&](int code, std::span<const std::uint8_t> body) {
        got.push_back({code, std::vector<std::uint8_t>(body.begin(), body.end())});
    };
    CustomDataStruct::StreamBuffer buffer(bufferSize, true, true);
    int length = 0;
    std::size_t at = 0;
    while (at < stream.size()) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t wanted = 1 + (seed >> 16) % 97;
        const std::size_t room = static_cast<std::size_t>(bufferSize - length);
        const std::size_t n = std::min({wanted, room, stream.size() - at});
        buffer.CopyFrom(stream.subspan(at, n), 0, length, static_cast<int>(n));
        at += n;
        length += static_cast<int>(n);
        net.DoReceive(buffer, length);
        net.UpdateNetwork();
        if (length < 0 || length > bufferSize) std::abort();
        if (length == bufferSize) break;  // the receive loop ends the connection here
    }
    if (got != Reference(stream.first(at), bufferSize)) std::abort();
    return 0;
}
