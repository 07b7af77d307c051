#pragma once
// The locked message queue of the socket client (see IMessageQueue).
//
// Each operation holds the queue's own lock for the list update only; the queue never
// takes another lock while holding it. Moving everything out into empty lists swaps
// storage instead of copying, so a steady producer and consumer allocate nothing.
// Empty reads a count kept beside the list, so a consumer that polls an idle queue
// every frame does not contend with the producer for the lock.
//
// Dispose discards once in the queue's life: the first Dispose returns every queued
// message to the byte-array pool (StreamBufferPool::RecycleBuffer) and empties the
// queue; later ones do nothing. A disposed queue still accepts and delivers messages.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "net/IMessageQueue.h"

namespace Networks {

class MessageQueue final : public IMessageQueue {
public:
    /// Both lists start with room for `capacity` messages.
    explicit MessageQueue(int capacity);
    ~MessageQueue() override;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void Add(ByteArray o) override;
    void Add(int code, ByteArray o) override;
    void AddAll(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) override;
    void MoveTo(std::vector<ByteArray>& bytesList) override;
    void MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) override;
    bool Empty() override;
    /// Dispose(true).
    void Dispose() override;

protected:
    /// Nothing when already disposed; otherwise, when `disposing`, returns the queued
    /// messages to the pool and empties the queue; then marks the queue disposed.
    void Dispose(bool disposing);

private:
    std::mutex mMutex;
    std::vector<int> mCodeList;
    std::vector<ByteArray> mMessageList;
    bool disposedValue = false;
    std::atomic<std::size_t> mCount{0};  // mMessageList.size(), written under mMutex
};

}  // namespace Networks
