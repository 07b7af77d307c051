/*
 * Turns (code, body) pairs into length-prefixed frames and back. Both cutters refuse a length
 * outside the limits before using it for sizes, then copy the body out, so a Frame does not depend
 * on the input bytes. The stream cutter keeps unread bytes between calls: Append adds them, and
 * Next is called until it stops returning Cut::Frame.
 */
#include "tools/demo-server/Frames.h"

namespace DemoServer {

namespace {

// Each byte is widened before its shift, as an int could overflow at << 24. A set top bit gives a
// negative length, which LengthProblem refuses.
std::int32_t ReadLength(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

int ReadCode(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

}  // namespace

// The length counts the code too: a 3-byte body gives length 5 and a frame of 9 bytes.
Bytes EncodeFrame(int code, std::span<const std::uint8_t> body) {
    const auto length = static_cast<std::uint32_t>(body.size() + 2);
    const auto c = static_cast<std::uint16_t>(code);
    Bytes frame{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(length),
                static_cast<std::uint8_t>(c >> 8),       static_cast<std::uint8_t>(c)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::string LengthProblem(std::int32_t length) {
    if (length >= 2 && length <= kMaxLength) return {};
    return "frame length " + std::to_string(length) + " outside 2 to " + std::to_string(kMaxLength);
}

bool CutMessage(std::span<const std::uint8_t> message, Frame& frame, std::string& problem) {
    if (message.size() < kHeaderSize) {
        problem = "message of " + std::to_string(message.size()) + " bytes holds no frame header";
        return false;
    }
    const std::int32_t length = ReadLength(message.data());
    problem = LengthProblem(length);
    if (!problem.empty()) return false;
    const auto bodySize = static_cast<std::size_t>(length - 2);
    // The header check above keeps this subtraction from wrapping below zero.
    if (message.size() - kHeaderSize < bodySize) {
        problem = "frame of length " + std::to_string(length) + " cut short at " +
                  std::to_string(message.size()) + " bytes";
        return false;
    }
    frame.code = ReadCode(message.data() + 4);
    frame.body.assign(message.begin() + kHeaderSize, message.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + bodySize));
    return true;
}

void FrameStream::Append(std::span<const std::uint8_t> bytes) {
    // Drop what was cut already before growing, so the buffer holds one frame at most.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

FrameStream::Cut FrameStream::Next(Frame& frame, std::string& problem) {
    if (Pending() < kHeaderSize) return Cut::NeedMore;
    const std::uint8_t* head = buffer_.data() + start_;
    const std::int32_t length = ReadLength(head);
    problem = LengthProblem(length);
    // start_ stays where it is, so the next call reads the same header and returns Bad again.
    if (!problem.empty()) return Cut::Bad;
    const auto bodySize = static_cast<std::size_t>(length - 2);
    if (Pending() - kHeaderSize < bodySize) return Cut::NeedMore;
    frame.code = ReadCode(head + 4);
    frame.body.assign(head + kHeaderSize, head + kHeaderSize + bodySize);
    // Only the offset moves here; Append erases the bytes later, which spares a shift of the
    // buffer for each frame.
    start_ += kHeaderSize + bodySize;
    return Cut::Frame;
}

}  // namespace DemoServer
