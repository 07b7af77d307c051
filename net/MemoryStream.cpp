/*
 * Implements a byte stream over either a growing vector or a fixed span, with one position shared
 * by reads and writes. Storage() picks the active bytes, so the reading side works the same way
 * for both forms, while Write treats them separately because only one can grow. Close ends normal
 * use but leaves owned bytes available to ToArray.
 */
#include "net/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Errors.h"
#include "net/StreamErrors.h"

namespace Orvane::IO {

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(std::vector<std::uint8_t> data, bool writable)
    : owned_(std::move(data)), view_(owned_), expandable_(false), writable_(writable) {}

MemoryStream::MemoryStream(std::span<std::uint8_t> storage, bool writable)
    : view_(storage), expandable_(false), writable_(writable) {}

void MemoryStream::CheckOpen() const {
    if (closed_) throw ObjectDisposedError("Cannot access a closed stream.");
}

std::span<std::uint8_t> MemoryStream::Storage() noexcept {
    // The growing form builds its span anew on each call, since a resize may move the vector's
    // bytes and leave a stored span dangling.
    return expandable_ ? std::span<std::uint8_t>(owned_) : view_;
}

std::span<const std::uint8_t> MemoryStream::Storage() const noexcept {
    return expandable_ ? std::span<const std::uint8_t>(owned_) : std::span<const std::uint8_t>(view_);
}

std::int64_t MemoryStream::Length() const {
    CheckOpen();
    return static_cast<std::int64_t>(Storage().size());
}

std::int64_t MemoryStream::Position() const {
    CheckOpen();
    return position_;
}

void MemoryStream::SetPosition(std::int64_t position) {
    CheckOpen();
    if (position < 0) throw Engine::ArgumentError("Stream position must not be negative: " + std::to_string(position));
    position_ = position;
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> dst) {
    CheckOpen();
    const std::span<const std::uint8_t> bytes = Storage();
    const auto length = static_cast<std::int64_t>(bytes.size());
    // Must come before the subtraction below: a position past the end would give a negative
    // difference, which turns into a huge size_t.
    if (position_ >= length || dst.empty()) return 0;
    // With length 10, position 8 and room for 4 bytes, this gives 2.
    const std::size_t n = std::min(dst.size(), static_cast<std::size_t>(length - position_));
    std::memcpy(dst.data(), bytes.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

int MemoryStream::ReadByte() {
    std::uint8_t b = 0;
    // The int result keeps a byte of 255 distinct from the end marker -1.
    return Read(std::span<std::uint8_t>(&b, 1)) == 1 ? b : -1;
}

void MemoryStream::Write(std::span<const std::uint8_t> src) {
    CheckOpen();
    if (!writable_) throw Engine::InvalidOperationError("Stream does not support writing.");
    // An empty write leaves the length alone, even when the position lies past the end.
    if (src.empty()) return;
    // With 3 bytes stored and position 5, writing 2 bytes gives end 7: the vector grows to 7 and
    // bytes 3 and 4 are zero.
    const auto end = static_cast<std::uint64_t>(position_) + src.size();
    if (expandable_) {
        if (end > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            throw Engine::InvalidOperationError("Stream was too long.");
        // Grows as needed; a gap between the old end and the position reads as zeros.
        if (end > owned_.size()) owned_.resize(static_cast<std::size_t>(end));
        std::memcpy(owned_.data() + position_, src.data(), src.size());
    } else {
        if (end > view_.size()) throw Engine::InvalidOperationError("Memory stream is not expandable.");
        std::memcpy(view_.data() + position_, src.data(), src.size());
    }
    // Reached only after the copy, so a write that raises leaves the position where it was.
    position_ = static_cast<std::int64_t>(end);
}

void MemoryStream::WriteByte(std::uint8_t value) { Write(std::span<const std::uint8_t>(&value, 1)); }

std::vector<std::uint8_t> MemoryStream::ToArray() const {
    const std::span<const std::uint8_t> bytes = Storage();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// For an expandable stream the span is valid only until a write makes the vector grow.
std::span<std::uint8_t> MemoryStream::GetBuffer() {
    CheckOpen();
    return Storage();
}

void MemoryStream::Flush() { CheckOpen(); }

void MemoryStream::Close() noexcept {
    closed_ = true;
    // Let go of the caller's storage, which may be freed after this; bytes the stream
    // owns stay readable through ToArray.
    if (view_.data() != owned_.data()) view_ = {};
}

}  // namespace Orvane::IO
