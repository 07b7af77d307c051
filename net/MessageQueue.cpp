/*
 * Holds messages, and optionally their codes, in two parallel lists guarded by one mutex.
 * Producers append single messages or whole batches, and a consumer takes out everything at once
 * through Drain. Each change also updates an atomic count under the lock, which lets Empty answer
 * without locking.
 */
#include "net/MessageQueue.h"

#include <iterator>
#include <utility>

#include "net/StreamBufferPool.h"

namespace Networks {

namespace {

// Appends `from` to `to` and leaves `from` empty; into an empty list it swaps, so the
// storage of both lists is kept and reused.
template <class T>
void Drain(std::vector<T>& from, std::vector<T>& to) {
    if (to.empty()) {
        to.swap(from);
    } else {
        // Moves each element, so a message's bytes change owner without being copied; the
        // moved-from elements stay in `from` until the clear below.
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    }
    from.clear();
}

}  // namespace

MessageQueue::MessageQueue(int capacity) {
    // A negative capacity would become an enormous size_t and make reserve throw, so it counts as
    // 0.
    const auto n = static_cast<std::size_t>(capacity > 0 ? capacity : 0);
    mCodeList.reserve(n);
    mMessageList.reserve(n);
}

MessageQueue::~MessageQueue() = default;

void MessageQueue::Add(ByteArray o) {
    std::lock_guard guard(mMutex);
    mMessageList.push_back(std::move(o));
    mCount.store(mMessageList.size(), std::memory_order_release);
}

void MessageQueue::Add(int code, ByteArray o) {
    std::lock_guard guard(mMutex);
    mCodeList.push_back(code);
    mMessageList.push_back(std::move(o));
    mCount.store(mMessageList.size(), std::memory_order_release);
}

void MessageQueue::AddAll(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) {
    std::lock_guard guard(mMutex);
    // Both lists are drained under one lock, so no consumer can see the codes without their
    // messages. With 2 pairs queued and 3 added, the new ones take places 2 to 4 in both lists.
    Drain(codeList, mCodeList);
    Drain(bytesList, mMessageList);
    mCount.store(mMessageList.size(), std::memory_order_release);
}

void MessageQueue::MoveTo(std::vector<ByteArray>& bytesList) {
    std::lock_guard guard(mMutex);
    Drain(mMessageList, bytesList);
    mCount.store(0, std::memory_order_release);
}

void MessageQueue::MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) {
    std::lock_guard guard(mMutex);
    Drain(mCodeList, codeList);
    Drain(mMessageList, bytesList);
    mCount.store(0, std::memory_order_release);
}

// The answer is a snapshot: a producer may add a message right after the load, so a caller should
// treat it as a hint to poll again.
bool MessageQueue::Empty() { return mCount.load(std::memory_order_acquire) == 0; }

void MessageQueue::Dispose() { Dispose(true); }

void MessageQueue::Dispose(bool disposing) {
    std::vector<ByteArray> discarded;
    {
        std::lock_guard guard(mMutex);
        if (disposedValue) return;
        if (disposing) {
            // The swap only takes the messages out; recycling them waits until the lock is
            // released.
            discarded.swap(mMessageList);
            mCodeList.clear();
            mCount.store(0, std::memory_order_release);
        }
        // Set even when `disposing` is false, so a later Dispose() then returns early and leaves
        // the queued messages in place.
        disposedValue = true;
    }
    // The pool has its own lock; it is taken only after the queue's is released.
    for (ByteArray& message : discarded) CustomDataStruct::StreamBufferPool::RecycleBuffer(std::move(message));
}

}  // namespace Networks
