#pragma once
// A thread-safe queue of byte-array messages, optionally each with an int code: the
// receive thread queues (code, body) packets for the main thread, the main thread
// queues outgoing messages (without codes) for the send thread.
//
// A queue is used either with codes (Add(code, o) and MoveTo(codes, bytes)) or without
// (Add(o) and MoveTo(bytes)); mixing the two would pair codes with the wrong messages.
#include <cstdint>
#include <vector>

namespace Networks {

class IMessageQueue {
public:
    using ByteArray = std::vector<std::uint8_t>;

    virtual ~IMessageQueue() = default;

    /// Appends a message without a code.
    virtual void Add(ByteArray o) = 0;
    /// Appends a message with its code.
    virtual void Add(int code, ByteArray o) = 0;
    /// Appends every code and message of the two lists, in order, in one step, and
    /// empties the lists (the producer side of MoveTo).
    virtual void AddAll(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) = 0;
    /// Appends every queued message to `bytesList`, in order, and empties the queue.
    virtual void MoveTo(std::vector<ByteArray>& bytesList) = 0;
    /// Appends every code and every message, in order, and empties the queue.
    virtual void MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) = 0;
    /// True when no message is queued.
    virtual bool Empty() = 0;
    /// Releases what the queue holds (see MessageQueue::Dispose).
    virtual void Dispose() = 0;
};

}  // namespace Networks
