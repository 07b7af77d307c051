#pragma once
// The host's frame layout, server side: a 4-byte big-endian length L counting the code
// and the body, a 2-byte big-endian code (signed), then L - 2 body bytes. Over TCP the
// frames follow each other in one byte stream; over WebSocket each binary message holds
// one frame (bytes after its body are ignored, as the host's client does).
//
// The server takes frames of L from 2 to kMaxLength. A TCP stream whose length field is
// outside that cannot be cut any further (the next frame's start is unknown).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace DemoServer {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kHeaderSize = 6;
/// The largest length field accepted: every request fits easily, and the host's
/// client takes replies of up to 5120 bytes in all.
inline constexpr std::int32_t kMaxLength = 4096;

struct Frame {
    int code = 0;
    Bytes body;
};

/// One whole frame of (code, body).
Bytes EncodeFrame(int code, std::span<const std::uint8_t> body);

/// Why a length field is refused, or empty when it is fine.
std::string LengthProblem(std::int32_t length);

/// Cuts one WebSocket message; false with `problem` set when it holds no whole frame.
bool CutMessage(std::span<const std::uint8_t> message, Frame& frame, std::string& problem);

/// Cuts the frames of a TCP byte stream as its bytes arrive.
class FrameStream {
public:
    enum class Cut { Frame, NeedMore, Bad };

    void Append(std::span<const std::uint8_t> bytes);
    /// The next whole frame, NeedMore when it has not fully arrived, or Bad (with
    /// `problem`) when its length field is refused; the stream stays Bad.
    Cut Next(Frame& frame, std::string& problem);
    /// The bytes received and not yet cut (a frame under way).
    std::size_t Pending() const { return buffer_.size() - start_; }

private:
    Bytes buffer_;
    std::size_t start_ = 0;
};

}  // namespace DemoServer
