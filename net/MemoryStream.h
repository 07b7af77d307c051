#pragma once
// An in-memory byte stream with a position, in two forms:
//
//   MemoryStream grow;                         // expandable: starts empty, grows on write
//   MemoryStream fixed(std::move(bytes));      // fixed capacity over bytes it takes over
//   MemoryStream view(std::span(storage));     // fixed capacity over the caller's storage
//
// Length is the number of bytes written so far (expandable) or the capacity (fixed).
// The position may be set past the end: reads there return nothing, and a write to an
// expandable stream fills the gap with zeros. A fixed stream never grows; a write that
// does not fit raises and writes nothing. After Close every operation except ToArray
// raises ObjectDisposedError; ToArray still returns bytes the stream owns (none for a
// stream over the caller's storage, which it lets go of). Not thread-safe: one thread
// at a time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Orvane::IO {

class MemoryStream {
public:
    /// An expandable, writable stream, empty.
    MemoryStream();
    /// A fixed-capacity stream over `data`, which it keeps (moved in, no copy).
    explicit MemoryStream(std::vector<std::uint8_t> data, bool writable = true);
    /// A fixed-capacity stream over the caller's storage; the storage must outlive the
    /// stream.
    explicit MemoryStream(std::span<std::uint8_t> storage, bool writable = true);

    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    /// Both false once closed.
    bool CanRead() const noexcept { return !closed_; }
    bool CanWrite() const noexcept { return !closed_ && writable_; }
    bool IsExpandable() const noexcept { return expandable_; }

    std::int64_t Length() const;
    std::int64_t Position() const;
    /// ArgumentError for a negative position.
    void SetPosition(std::int64_t position);

    /// Copies up to dst.size() bytes from the position and advances it; returns the
    /// count (0 at or past the end).
    std::size_t Read(std::span<std::uint8_t> dst);
    /// The byte at the position (advancing it), or -1 at or past the end.
    int ReadByte();
    /// Writes all of `src` at the position and advances it. InvalidOperationError on a
    /// read-only stream or when a fixed stream has no room for all of it.
    void Write(std::span<const std::uint8_t> src);
    void WriteByte(std::uint8_t value);

    /// A copy of the bytes 0 .. Length; also after Close (see above).
    std::vector<std::uint8_t> ToArray() const;
    /// The whole underlying storage (no copy); for an expandable stream, its current bytes.
    std::span<std::uint8_t> GetBuffer();
    /// Nothing is buffered; checks only that the stream is open.
    void Flush();
    /// Releases nothing the caller owns; later use raises. Closing twice is harmless.
    void Close() noexcept;
    bool IsClosed() const noexcept { return closed_; }

private:
    void CheckOpen() const;
    std::span<std::uint8_t> Storage() noexcept;
    std::span<const std::uint8_t> Storage() const noexcept;

    std::vector<std::uint8_t> owned_;  // expandable bytes, or the taken-over fixed bytes
    std::span<std::uint8_t> view_;     // fixed storage (owned_ or the caller's)
    bool expandable_ = true;
    bool writable_ = true;
    bool closed_ = false;
    std::int64_t position_ = 0;
};

}  // namespace Orvane::IO
