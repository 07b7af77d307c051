/*
 * Moves received packets and connection events from background threads to handlers that run in
 * UpdateNetwork, and orders the start and end of those threads. ReceiveThread reads from the
 * shared socket slot and passes bytes to the subclass's DoReceive, while reports from either side
 * land in one locked event list. Threads started early park in WaitForConnectedSocket until
 * OnConnected marks the slot ready. Teardown runs the other way: take and release the socket, join
 * the connect thread, then stop the workers, because a connect that is just completing can still
 * start them.
 */
#include "net/VbNetworkBase.h"

#include <exception>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "net/MessageQueue.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"

namespace Networks {

using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;

namespace {

constexpr const char* kHandlerError = "Got the an exception :";

void LogHandlerError(const char* what) { Engine::Log::Error(std::string(kHandlerError) + what); }

}  // namespace

VbNetworkBase::VbNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer)
    : mMaxBytesOnceSent(maxBytesOnceSent),
      mMaxReceiveBuffer(maxReceiveBuffer),
      mReceiveMsgQueue(std::make_unique<MessageQueue>(10)) {
    mTempMsgList.reserve(10);
    mTemCodelList.reserve(10);
}

// Virtual calls made from here reach only base versions, so a subclass whose threads run its own
// overrides must call ShutdownThreads in its own destructor first. This second call then finds the
// slots empty.
VbNetworkBase::~VbNetworkBase() { ShutdownThreads(); }

void VbNetworkBase::ShutdownThreads() noexcept {
    try {
        // Releasing first lets a connect thread blocked in the socket end; joining it before that
        // could wait for the whole attempt.
        if (std::shared_ptr<TcpSocket> socket = TakeClientSocket()) socket->Release();
        JoinThread(mConnectThread, nullptr, nullptr);
        StopAllThread();
        mStatus = SOCKSTAT::CLOSED;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("VbNetworkBase: stopping threads failed: ") + e.what());
    }
}

// ---- handlers and events -------------------------------------------------------------

void VbNetworkBase::ReportSocketConnected(int result, const std::string& msg) {
    // One Get serves both the test and the event, so a handler cleared in between cannot leave an
    // empty one in the list. The sender is weak because the list belongs to the client: a strong
    // reference would make the client own itself.
    if (NetworkEventHandler handler = OnConnect.Get())
        AddNetworkEvt(VbNetworkEvt{weak_from_this(), result, msg, std::move(handler)});
}

void VbNetworkBase::ReportSocketClosed(int result, const std::string& msg) {
    if (NetworkEventHandler handler = OnClosed.Get())
        AddNetworkEvt(VbNetworkEvt{weak_from_this(), result, msg, std::move(handler)});
}

void VbNetworkBase::AddNetworkEvt(VbNetworkEvt evt) {
    std::lock_guard guard(mNetworkEvtLock);
    mNetworkEvtList.push_back(std::move(evt));
    mHasNetworkEvt.store(true, std::memory_order_release);
}

void VbNetworkBase::UpdateNetwork() {
    mPumped.store(true, std::memory_order_relaxed);
    // A handler may drop the last owner of the client (a script letting it go): it stays
    // alive until the delivery is over.
    const std::shared_ptr<VbNetworkBase> keepAlive = weak_from_this().lock();
    UpdatePacket();
    UpdateEvt();
}

void VbNetworkBase::UpdatePacket() {
    // A packet handler that runs UpdateNetwork again gets its events, not a second batch.
    if (mDelivering || mReceiveMsgQueue->Empty()) return;
    mReceiveMsgQueue->MoveTo(mTemCodelList, mTempMsgList);
    // Set after MoveTo, because Finish does not exist yet to clear it: had MoveTo thrown with the
    // flag set, later frames would deliver no packets.
    mDelivering = true;

    struct Finish {
        VbNetworkBase& self;
        ~Finish() {
            // One visit to the pool for the whole batch: the receive thread takes arrays
            // from it meanwhile.
            StreamBufferPool::RecycleBuffers(self.mTempMsgList);
            self.mTempMsgList.clear();
            self.mTemCodelList.clear();
            self.mDelivering = false;
        }
    } finish{*this};

    // The handler is read for every packet (a handler may replace or clear it); the copy
    // is refreshed only when the field changed.
    std::uint64_t version = ReceivePkgHandle.Version();
    // Read after the version on purpose. A change between the two reads costs one needless
    // refresh, whereas the opposite order could pair an old handler with the new version and keep
    // it.
    PacketHandler handler = ReceivePkgHandle.Get();
    for (std::size_t i = 0; i < mTempMsgList.size(); ++i) {
        if (const std::uint64_t now = ReceivePkgHandle.Version(); now != version) {
            version = now;
            handler = ReceivePkgHandle.Get();
        }
        // Packets met while no handler is set are dropped: Finish recycles the whole batch, and
        // nothing is kept for a handler set later.
        if (!handler) continue;
        try {
            handler(mTemCodelList[i], mTempMsgList[i]);
        } catch (const std::exception& e) {
            LogHandlerError(e.what());
            // Ends the batch: if the third of five packets throws, the last two are recycled
            // undelivered. Events differ, since UpdateEvt goes on to the next one.
            break;
        } catch (...) {
            LogHandlerError("unknown error");
            break;
        }
    }
}

void VbNetworkBase::UpdateEvt() {
    // Most frames have no event: the flag spares them the lock.
    while (mHasNetworkEvt.load(std::memory_order_acquire)) {
        std::vector<VbNetworkEvt> events;
        {
            std::lock_guard guard(mNetworkEvtLock);
            events.swap(mNetworkEvtList);
            // Cleared under the same lock as the swap. Cleared later, it could wipe the mark of an
            // event added in between, which would then wait until another event arrived.
            mHasNetworkEvt.store(false, std::memory_order_release);
        }
        for (VbNetworkEvt& evt : events) {
            // The Report methods queue no empty handler, but AddNetworkEvt is public and accepts
            // one.
            if (!evt.evtHandle) continue;
            // A failing handler is logged; the other events still reach theirs.
            try {
                evt.evtHandle(evt.sender.lock(), evt.result, evt.msg);
            } catch (const std::exception& e) {
                LogHandlerError(e.what());
            } catch (...) {
                LogHandlerError("unknown error");
            }
        }
    }
}

// ---- connection ----------------------------------------------------------------------

void VbNetworkBase::SetHostPort(const std::string& ip, int port) {
    mIp = ip;
    mPort = port;
}

void VbNetworkBase::WatchForDelivery() {
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    if (mDeliveryWatched || mPumped.load(std::memory_order_relaxed) || !runtime) return;
    mDeliveryWatched = true;
    const auto since = std::chrono::steady_clock::now();
    // The id exists only once AddFrameHook has returned, yet the hook needs it to remove itself,
    // so both share this cell.
    auto hook = std::make_shared<Engine::Runtime::HookId>(0);
    *hook = runtime->AddFrameHook(Engine::FramePhase::Update, [runtime, hook, since, weak = weak_from_this()] {
        const std::shared_ptr<VbNetworkBase> self = weak.lock();
        if (!self || self->mPumped.load(std::memory_order_relaxed)) {
            runtime->RemoveFrameHook(*hook);
            return;
        }
        // The time counts from Connect, not from the event: a first event after five seconds with
        // no pump is warned about on the next frame.
        const bool waiting = self->mHasNetworkEvt.load(std::memory_order_acquire) ||
                             (self->mReceiveMsgQueue && !self->mReceiveMsgQueue->Empty());
        if (!waiting || std::chrono::steady_clock::now() - since < kUndeliveredWarning) return;
        Engine::Log::Warning(
            "VbTcpNetwork: the connection's events are waiting but nothing delivers them (OnConnect never runs): "
            "hand the network to LuaManager.SetNetWork(net), which pumps it every frame");
        runtime->RemoveFrameHook(*hook);
    });
}

// Handles failures raised on the calling thread, such as being unable to start the connect thread.
// A refused connection is caught on the connect thread and reported from there.
void VbNetworkBase::Connect() {
    WatchForDelivery();
    int code = ESocketError::NORMAL;
    std::string message;
    try {
        Close("Connect");
        DoConnect();
        return;
    } catch (const SocketReleasedError& e) {
        code = ESocketError::ERROR_3;
        message = e.what();
    } catch (const std::exception& e) {
        code = ESocketError::ERROR_4;
        message = e.what();
    }
    mStatus = SOCKSTAT::CLOSED;
    if (OnConnect && OnClosed) ReportSocketClosed(code, message);
}

void VbNetworkBase::OnConnected() {
    // Comes first because starting a thread can throw; the status and the connect event are then
    // left untouched and the caller reports the failure.
    StartAllThread();
    mStatus = SOCKSTAT::CONNECTED;
    ReportSocketConnected(ESocketError::NORMAL, "Connect successfully");
    // Only now may the threads use the socket: any event of theirs follows the connect
    // event, and a failure they report finds the status CONNECTED.
    {
        std::lock_guard guard(mSocketLock);
        mSocketReady = true;
    }
    mSocketChanged.notify_all();
}

void VbNetworkBase::Close(const std::string& resson) {
    // Tests the slot, not the status. After the peer has closed, the status is CLOSED but the
    // socket is still held, so the first Close reports and a second one does nothing.
    if (!ClientSocket()) return;
    try {
        // CLOSED first: the receive thread, woken by the release, then reports nothing.
        mStatus = SOCKSTAT::CLOSED;
        DoClose();
        ReportSocketClosed(ESocketError::ERROR_5, resson);
    } catch (...) {
        ReportSocketClosed(ESocketError::ERROR_4, "try do close error");
    }
}

void VbNetworkBase::DoClose() {
    // Emptying the slot also tells ReceiveThread that a failure it meets now belongs to this close
    // and needs no event.
    std::shared_ptr<TcpSocket> socket = TakeClientSocket();
    if (socket) socket->Release();
    JoinThread(mConnectThread, nullptr, nullptr);
    StopAllThread();
    // A connect that completed while this close began may have set CONNECTED.
    mStatus = SOCKSTAT::CLOSED;
    // `socket` is dropped here, after every thread that used it has ended.
}

void VbNetworkBase::Dispose() {
    // Cleared before Close, so that its report finds no handler and records nothing.
    OnClosed = nullptr;
    ReceivePkgHandle = nullptr;
    OnConnect = nullptr;
    Close("Dispose");
    StopAllThread();
}

void VbNetworkBase::UpdateNetState() {
    if (Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable &&
        mStatus.load() == SOCKSTAT::CONNECTED)
        Close("Application.internetReachability");
}

void VbNetworkBase::SendMessage(std::span<const std::uint8_t> /*msgObj*/) {}

// ---- socket slot ---------------------------------------------------------------------

std::shared_ptr<TcpSocket> VbNetworkBase::ClientSocket() const {
    std::lock_guard guard(mSocketLock);
    return mClientSocket;
}

void VbNetworkBase::SetClientSocket(std::shared_ptr<TcpSocket> socket) {
    // Declared outside the locked block so that a last reference to the former socket is dropped
    // after the lock is released.
    std::shared_ptr<TcpSocket> old;
    {
        std::lock_guard guard(mSocketLock);
        old = std::exchange(mClientSocket, std::move(socket));
        mSocketReady = false;
    }
    mSocketChanged.notify_all();
}

std::shared_ptr<TcpSocket> VbNetworkBase::TakeClientSocket() {
    std::shared_ptr<TcpSocket> socket;
    {
        std::lock_guard guard(mSocketLock);
        socket = std::move(mClientSocket);
        mClientSocket.reset();
        mSocketReady = false;
    }
    mSocketChanged.notify_all();
    return socket;
}

std::shared_ptr<TcpSocket> VbNetworkBase::WaitForConnectedSocket(const std::atomic<bool>& work) const {
    std::unique_lock lock(mSocketLock);
    // Both socket tests matter: a close during a connect can empty the slot just before
    // OnConnected sets the ready flag. SetClientSocket resets that flag for the next socket.
    mSocketChanged.wait(lock, [&] { return !work.load() || (mClientSocket && mSocketReady); });
    if (!work.load()) return nullptr;
    return mClientSocket;
}

void VbNetworkBase::NotifySocketWaiters() const {
    // Taking the lock orders this wake-up after a waiter's test of its flag.
    { std::lock_guard guard(mSocketLock); }
    mSocketChanged.notify_all();
}

void VbNetworkBase::ReleaseSocketFor(const std::thread& threadSlot) {
    bool running = false;
    {
        std::lock_guard guard(mThreadLock);
        running = threadSlot.joinable();
    }
    // With no thread in the slot the socket is left alone, so stopping the workers does not abort
    // a connect still under way.
    if (!running) return;
    if (std::shared_ptr<TcpSocket> socket = ClientSocket()) socket->Release();
}

// ---- threads -------------------------------------------------------------------------

void VbNetworkBase::JoinThread(std::thread& slot, std::atomic<bool>* work, const std::function<void()>& wake) {
    // Moving the thread out gives one caller the join. The join itself runs unlocked because the
    // connect thread may need mThreadLock in StartAllThread; holding it here would deadlock.
    std::thread thread;
    {
        std::lock_guard guard(mThreadLock);
        thread = std::move(slot);
    }
    if (!thread.joinable()) return;
    // Must precede the wake-up: a thread woken with its flag still set would go back to sleep and
    // the join would not return.
    if (work) work->store(false);
    if (wake) wake();
    thread.join();
}

void VbNetworkBase::StartConnectThread(std::function<void()> work) {
    // Also empties the slot, since assigning to a std::thread that is still joinable terminates
    // the process.
    JoinThread(mConnectThread, nullptr, nullptr);  // an earlier attempt that has ended
    std::lock_guard guard(mThreadLock);
    mConnectThread = std::thread(std::move(work));
}

void VbNetworkBase::StartAllThread() {
    std::lock_guard guard(mThreadLock);
    if (mReceiveThread.joinable()) return;
    // Set before the thread starts, or its loop could see false and end at once.
    mReceiveWork = true;
    mReceiveThread = std::thread(&VbNetworkBase::ReceiveThread, this);
}

void VbNetworkBase::StopAllThread() {
    mReceiveMsgQueue->Dispose();
    // Called by hand on a live connection, the receive may be blocked in the socket:
    // releasing it ends that connection (the status turns CLOSED, no event).
    ReleaseSocketFor(mReceiveThread);
    // The release above frees a thread blocked in Receive; this wake-up frees one still waiting
    // for a connection.
    JoinThread(mReceiveThread, &mReceiveWork, [this] { NotifySocketWaiters(); });
}

void VbNetworkBase::ReceiveThread() {
    enum class End { Stopped, Released, Failed };
    End end = End::Stopped;
    std::string failure;
    std::shared_ptr<StreamBuffer> buffer;
    try {
        buffer = StreamBufferPool::GetStream(mMaxReceiveBuffer, true, true);
        std::vector<std::uint8_t>& bytes = buffer->GetBuffer();
        const int size = buffer->size();
        int bufferCurLen = 0;
        while (mReceiveWork.load()) {
            std::shared_ptr<TcpSocket> socket = WaitForConnectedSocket(mReceiveWork);
            if (!socket) break;
            const std::size_t n = socket->Receive(
                std::span<std::uint8_t>(bytes.data() + bufferCurLen, static_cast<std::size_t>(size - bufferCurLen)));
            if (n == 0) {
                end = End::Released;  // "receive from server 0 bytes,closed it"
                break;
            }
            bufferCurLen += static_cast<int>(n);
            // Lowers bufferCurLen to the bytes left over. With 110 buffered and one 100-byte frame
            // cut, 10 remain and the next read lands at offset 10.
            DoReceive(*buffer, bufferCurLen);
            // Still full means nothing could be consumed. Looping again would ask for zero bytes,
            // and a result of 0 would pass for a close by the peer.
            if (bufferCurLen == size) {
                end = End::Failed;
                failure = "Receive from sever no enough buff size:" + std::to_string(bufferCurLen);
                break;
            }
        }
    } catch (const SocketReleasedError&) {
        end = End::Released;
    } catch (const std::exception& e) {
        end = End::Failed;
        failure = e.what();
    }

    if (end == End::Released) {
        mStatus = SOCKSTAT::CLOSED;  // the peer closed, or the socket was closed under us
    } else if (end == End::Failed && ClientSocket()) {
        // Only the thread that turns CONNECTED into CLOSED reports, so a failure the send thread
        // has already recorded is not followed by a second event here.
        SOCKSTAT connected = SOCKSTAT::CONNECTED;
        if (mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED))
            ReportSocketClosed(ESocketError::ERROR_4, failure);
    }
    StreamBufferPool::RecycleStream(std::move(buffer));
    SOCKSTAT connected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
}

}  // namespace Networks
