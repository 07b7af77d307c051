// Fuzz target: the demo game server's frame and message handling, fed what a client could
// send after logging in: the input as a TCP byte stream (in chunks whose size the first
// byte picks) and as one WebSocket message. Every reply must be a whole frame the host's
// client can receive, a WebSocket message gets exactly one, and no round may take the
// balance below zero.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "tools/demo-server/Conversation.h"

namespace {

using namespace DemoServer;

// The host's TCP client takes frames of up to 5120 bytes in all.
constexpr std::size_t kClientBuffer = 5120;

void CheckReplies(const Conversation::Output& out) {
    for (const Bytes& reply : out.replies) {
        Frame frame;
        std::string problem;
        if (reply.size() > kClientBuffer || !CutMessage(reply, frame, problem) ||
            reply.size() != kHeaderSize + frame.body.size())
            std::abort();
    }
}

Conversation LoggedIn(DemoService& service) {
    Conversation c(service);
    const Bytes login{0x0A, 0x04, 'f', 'u', 'z', 'z'};  // LoginRequest{player_id: "fuzz"}
    const auto out = c.OnBytes(EncodeFrame(kLoginRequest, login));
    if (out.replies.size() != 1 || c.session().playerId != "fuzz") std::abort();
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = data[0] % 16 + 1;
    const std::span<const std::uint8_t> input(data + 1, size - 1);

    DemoService service(7);
    Conversation tcp = LoggedIn(service);
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        const auto out = tcp.OnBytes(input.subspan(at, std::min(chunk, input.size() - at)));
        CheckReplies(out);
        if (service.Balance("fuzz") < 0) std::abort();
        if (out.close) break;
    }

    Conversation ws = LoggedIn(service);
    const auto out = ws.OnMessage(input, true);
    if (out.replies.size() != 1 || out.close) std::abort();
    CheckReplies(out);
    if (service.Balance("fuzz") < 0) std::abort();
    return 0;
}
