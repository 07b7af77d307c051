#include "net/VbTcpNetwork.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "net/IPv6SupportMidleware.h"
#include "net/MessageQueue.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"

namespace Networks {

using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;

namespace {

constexpr int kHeaderSize = 6;          // length (4) + code (2)
constexpr std::size_t kSendGroup = 64;  // messages per gathered send
constexpr const char* kServerNotStarted = "服务器没有开启";

std::int32_t ReadInt32BigEndian(const std::uint8_t* p) {
    const std::uint32_t v =
        (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    return static_cast<std::int32_t>(v);
}

std::int16_t ReadInt16BigEndian(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

// The hand-over between Connect's wait on the main thread and the connect thread. The
// connect thread reports completion, then holds its outcome back until the main thread
// has decided about the time-out event, so that a late (0) never precedes the (-3).
class ConnectAttempt {
public:
    bool WaitCompleted(std::chrono::milliseconds wait) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, wait, [&] { return completed_; });
    }
    void Decide() {
        {
            std::lock_guard lock(mutex_);
            decided_ = true;
        }
        changed_.notify_all();
    }
    void CompleteAndAwaitDecision() {
        std::unique_lock lock(mutex_);
        completed_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return decided_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool completed_ = false;
    bool decided_ = false;
};

}  // namespace

VbTcpNetwork::VbTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer)
    : VbNetworkBase(maxBytesOnceSent, maxReceiveBuffer),
      mSendSemaphore(std::make_unique<VbSemaphore>()),
      mSendMsgQueue(std::make_unique<MessageQueue>(10)) {}

// The threads call this class's overrides: they are joined before its part is gone.
VbTcpNetwork::~VbTcpNetwork() { ShutdownThreads(); }

void VbTcpNetwork::Dispose() {
    mSendMsgQueue->Dispose();
    VbNetworkBase::Dispose();
}

// ---- connect -------------------------------------------------------------------------

void VbTcpNetwork::DoConnect() {
    // One resolution serves both the family (IPv6SupportMidleware's rule: that of the
    // first address) and the addresses to try.
    std::vector<Endpoint> endpoints = IPv6SupportMidleware::Resolve(mIp, mPort);
    const AddressFamily family = endpoints.front().family;
    std::erase_if(endpoints, [&](const Endpoint& e) { return e.family != family; });

    auto socket = std::make_shared<TcpSocket>(family);
    SetClientSocket(socket);

    auto attempt = std::make_shared<ConnectAttempt>();
    struct DecideOnExit {
        ConnectAttempt& attempt;
        ~DecideOnExit() { attempt.Decide(); }
    } decide{*attempt};

    StartConnectThread([this, socket, endpoints = std::move(endpoints), attempt] {
        ConnectCompletion ar{socket, nullptr};
        try {
            socket->Connect(endpoints);
        } catch (...) {
            ar.error = std::current_exception();
        }
        attempt->CompleteAndAwaitDecision();
        ConnectCallback(ar);
    });

    if (!attempt->WaitCompleted(kConnectWait)) ReportSocketClosed(ESocketError::ERROR_3, kServerNotStarted);
}

void VbTcpNetwork::ConnectCallback(const ConnectCompletion& ar) {
    if (ar.error) {
        try {
            std::rethrow_exception(ar.error);
        } catch (const SocketReleasedError& e) {
            Engine::Log::Info(e.what());  // closed while connecting: by Close, Connect or Dispose
        } catch (const std::exception& e) {
            mStatus = SOCKSTAT::CLOSED;
            ReportSocketClosed(ESocketError::ERROR_3, std::string(kServerNotStarted) + e.what());
        }
        return;
    }
    try {
        OnConnected();
    } catch (const std::exception& e) {  // the threads could not be started
        mStatus = SOCKSTAT::CLOSED;
        ReportSocketClosed(ESocketError::ERROR_4, e.what());
    }
}

void VbTcpNetwork::DoClose() { VbNetworkBase::DoClose(); }

// ---- threads -------------------------------------------------------------------------

void VbTcpNetwork::StartAllThread() {
    VbNetworkBase::StartAllThread();
    std::lock_guard guard(mThreadLock);
    if (mSendThread.joinable()) return;
    mSendWork = true;
    mSendThread = std::thread(&VbTcpNetwork::SendThread, this);
}

void VbTcpNetwork::StopAllThread() {
    VbNetworkBase::StopAllThread();
    mSendMsgQueue->Dispose();
    ReleaseSocketFor(mSendThread);
    JoinThread(mSendThread, &mSendWork, [this] {
        mSendSemaphore->ProduceResrouce(1);  // wakes a send thread waiting for work
        NotifySocketWaiters();               // and one waiting for the connection
    });
}

// ---- sending -------------------------------------------------------------------------

void VbTcpNetwork::SendMessage(std::span<const std::uint8_t> msgObj) {
    Engine::Log::Info("VbTcpNetwork send msg");
    if (!mSendWork.load()) {
        mStatus = SOCKSTAT::CLOSED;
        ReportSocketClosed(ESocketError::ERROR_1, "net disconnect");
        return;
    }
    // A copy of the caller's bytes in a pooled array; the send thread returns it.
    mSendMsgQueue->Add(StreamBufferPool::DeepCopy(msgObj));
    mSendSemaphore->ProduceResrouce(1);
}

void VbTcpNetwork::SendThread() {
    std::vector<std::vector<std::uint8_t>> batch;
    batch.reserve(10);
    while (mSendWork.load()) {
        std::shared_ptr<TcpSocket> socket = WaitForConnectedSocket(mSendWork);
        if (!socket) break;
        bool failed = false;
        try {
            // One wake-up drains everything queued; later wake-ups find the queue empty.
            mSendSemaphore->WaitResource(1);
            mSendMsgQueue->MoveTo(batch);
            // In order, each message whole; the run flag is tested before every group of
            // messages gathered into one system call, and the rest is skipped once clear.
            const std::span<const std::vector<std::uint8_t>> all(batch);
            for (std::size_t i = 0; i < all.size() && mSendWork.load(); i += kSendGroup)
                socket->SendAll(all.subspan(i, std::min(kSendGroup, all.size() - i)));
        } catch (const SocketReleasedError& e) {
            mStatus = SOCKSTAT::CLOSED;
            ReportSocketClosed(ESocketError::ERROR_1, e.what());
            failed = true;
        } catch (const std::exception& e) {
            mStatus = SOCKSTAT::CLOSED;
            ReportSocketClosed(ESocketError::ERROR_2, e.what());
            failed = true;
        }
        StreamBufferPool::RecycleBuffers(batch);
        batch.clear();
        if (failed) break;
    }
    SOCKSTAT connected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
}

// ---- framing -------------------------------------------------------------------------

void VbTcpNetwork::DoReceive(StreamBuffer& streamBuffer, int& bufferCurLen) {
    const std::uint8_t* data = streamBuffer.GetBuffer().data();
    int start = 0;
    std::string failure;
    // First the frame boundaries; then every body of this read in one visit to the pool.
    try {
        while (start + kHeaderSize <= bufferCurLen) {
            const std::int32_t length = ReadInt32BigEndian(data + start);
            const int code = ReadInt16BigEndian(data + start + 4);
            if (length < 2)
                throw Engine::ArgumentError("invalid frame length " + std::to_string(length) +
                                            " (the length counts the 2-byte code and the body)");
            const std::int64_t bodyLen = std::int64_t{length} - 2;
            const std::int64_t end = start + kHeaderSize + bodyLen;
            if (end > bufferCurLen) break;  // incomplete: kept for the next read
            mCutCodes.push_back(code);
            if (bodyLen > 0) {
                mCutStarts.push_back(start + kHeaderSize);
                mCutSizes.push_back(static_cast<int>(bodyLen));
            } else {
                mCutStarts.push_back(-1);  // an empty body, not pooled
            }
            start = static_cast<int>(end);
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!mCutCodes.empty()) {
        try {
            // Pooled arrays of exactly the bodies' lengths, appended in frame order; then,
            // from the back, each moved to its frame's place, leaving empty bodies as new
            // empty arrays.
            StreamBufferPool::GetBuffers(mCutSizes, mCutBodies);
            std::size_t pooled = mCutBodies.size();
            mCutBodies.resize(mCutCodes.size());
            for (std::size_t i = mCutCodes.size(); i-- > 0;) {
                if (mCutStarts[i] < 0) continue;
                --pooled;
                if (pooled != i) mCutBodies[i] = std::move(mCutBodies[pooled]);
                std::memcpy(mCutBodies[i].data(), data + mCutStarts[i], mCutBodies[i].size());
            }
            mReceiveMsgQueue->AddAll(mCutCodes, mCutBodies);
        } catch (const std::exception& e) {
            // Out of memory: nothing of this read is consumed; the frames are cut again after
            // the next read.
            mCutCodes.clear();
            mCutBodies.clear();
            start = 0;
            failure = e.what();
        }
        mCutStarts.clear();
        mCutSizes.clear();
    }
    if (!failure.empty())
        Engine::Log::Error(std::string("Tcp receive package err : ") + failure + "\n at VbTcpNetwork.DoReceive, offset " +
                           std::to_string(start) + " of " + std::to_string(bufferCurLen) + " buffered bytes");
    // The unconsumed tail moves to the front; the next read appends after it.
    if (start > 0) {
        streamBuffer.CopyFrom(streamBuffer.GetBuffer(), start, 0, bufferCurLen - start);
        bufferCurLen -= start;
    }
}

}  // namespace Networks
