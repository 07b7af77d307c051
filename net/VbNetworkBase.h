#pragma once
// The transport-independent core of the game's socket client.
//
// Background threads never call a handler. The receive thread cuts packets into a
// locked queue, the background threads record connection events in a locked list, and
// once per frame the main thread drains both (UpdateNetwork): first the packet handler
// for every packet, then the event handlers for every event.
//
//   auto net = std::make_shared<VbTcpNetwork>();          // the one concrete client
//   net->OnConnect = [](auto sender, int result, const std::string& msg) { ... };
//   net->OnClosed = [](auto sender, int result, const std::string& msg) { ... };
//   net->ReceivePkgHandle = [](int code, std::span<const std::uint8_t> body) { ... };
//   net->SetHostPort("127.0.0.1", 9000);
//   net->Connect();                                      // the outcome arrives as an event
//   ... every frame, main thread: net->UpdateNetwork();
//   net->Dispose();
//
// Events (result code of ESocketError, text), each recorded only when its handler is
// set at that moment, with the handler of that moment:
//   connect completes           (0, "Connect successfully") with OnConnect; status CONNECTED
//   Close(r), also from Connect and Dispose   (-5, r) with OnClosed; status CLOSED
//   receive failure while connected           (-4, message) with OnClosed; status CLOSED
//   a frame larger than the receive buffer    (-4, "Receive from sever no enough buff size:" + size)
//   the peer closes the connection            no event; status CLOSED (IsConnect turns false)
//   Connect raises                            (-3 or -4, message) with OnClosed, only when
//                                              OnConnect is set as well
//   Close fails                               (-4, "try do close error")
// The subclass adds the connect and send outcomes (VbTcpNetwork).
//
// Threads: the main thread (every public operation, all handler calls); per connection
// a receive thread and (subclass) a send thread, started when the connect completes;
// and the connect thread that completes an asynchronous connect. They share only
// locked queues, the event list, the socket slot, atomics and a semaphore; no lock is
// held while another is taken or while a handler runs. Close, Connect and Dispose wake
// the background threads by releasing the socket and join them before they return, so
// no thread outlives them; the destructor does the same. Handlers are released on the
// main thread.
//
// Received bodies come from the byte-array pool and go back to it after the handler:
// a body is valid only during its call.
//
// Queued messages are discarded at the first stop of the client's life only (see
// MessageQueue::Dispose); at later stops they stay and are delivered after the next
// connect.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "net/HandlerSlot.h"
#include "net/IMessageQueue.h"
#include "net/SocketTypes.h"
#include "net/TcpSocket.h"

namespace CustomDataStruct {
class StreamBuffer;
}

namespace Networks {

class VbNetworkBase : public std::enable_shared_from_this<VbNetworkBase> {
public:
    static constexpr int kDefaultMaxBytesOnceSent = 524288;
    static constexpr int kDefaultMaxReceiveBuffer = 2097152;

    /// Status CLOSED; `maxReceiveBuffer` bytes of receive buffer bound the largest frame
    /// that can be received. `maxBytesOnceSent` is kept but nothing reads it.
    explicit VbNetworkBase(int maxBytesOnceSent = kDefaultMaxBytesOnceSent,
                           int maxReceiveBuffer = kDefaultMaxReceiveBuffer);
    /// Releases the socket and joins every thread; records and delivers nothing.
    virtual ~VbNetworkBase();
    VbNetworkBase(const VbNetworkBase&) = delete;
    VbNetworkBase& operator=(const VbNetworkBase&) = delete;

    /// Called once a connect succeeds.
    HandlerSlot<NetworkEventHandler> OnConnect;
    /// Called for every close and failure event.
    HandlerSlot<NetworkEventHandler> OnClosed;
    /// Called for every received packet.
    HandlerSlot<PacketHandler> ReceivePkgHandle;

    /// Clears the three handlers (no further event reaches one), then Close("Dispose").
    /// Also stops threads that were started by hand without a connection.
    virtual void Dispose();
    /// Starts the background threads that are not running yet (the client does this
    /// itself when a connect completes). Threads started before a connection wait for
    /// one to complete, then serve it.
    virtual void StartAllThread();
    /// Stops and joins the background threads (Close does this). Called by hand on a live
    /// connection, it first releases the socket so that a thread blocked in it wakes:
    /// that connection ends (status CLOSED, no event; a later Close still reports -5).
    virtual void StopAllThread();
    /// When there is a socket: status CLOSED, the socket released and every thread
    /// joined, then (-5, resson) with OnClosed. Without a socket: nothing.
    virtual void Close(const std::string& resson = "");
    /// Cuts whole packets from the first `bufferCurLen` bytes of the buffer into the
    /// receive queue and leaves the unconsumed bytes at its front, their count in
    /// `bufferCurLen`. Receive thread (tests and benchmarks may call it directly on a
    /// client that is not connected).
    virtual void DoReceive(CustomDataStruct::StreamBuffer& receiveStreamBuffer, int& bufferCurLen) = 0;
    /// Main thread, once per frame: delivers the queued packets, then the events.
    virtual void UpdateNetwork();
    static constexpr std::chrono::seconds kUndeliveredWarning{2};
    /// Queues one message for sending; nothing in the base class.
    virtual void SendMessage(std::span<const std::uint8_t> msgObj);

    /// Host name or address literal and port of the next Connect.
    void SetHostPort(const std::string& ip, int port);
    /// Closes the current connection (Close("Connect")) and starts a new one; returns once
    /// the connect is under way. The outcome arrives as an event. A network whose events
    /// wait undelivered for kUndeliveredWarning after its first Connect (nothing calls
    /// UpdateNetwork) gets one warning line.
    void Connect();
    /// When the device reports the internet unreachable while connected:
    /// Close("Application.internetReachability").
    void UpdateNetState();
    /// True exactly when the status is CONNECTED.
    bool IsConnect() const noexcept { return mStatus.load() == SOCKSTAT::CONNECTED; }
    SOCKSTAT Status() const noexcept { return mStatus.load(); }

    /// Records (this, result, msg, OnConnect) when OnConnect is set. Any thread.
    void ReportSocketConnected(int result, const std::string& msg);
    /// Records (this, result, msg, OnClosed) when OnClosed is set. Any thread.
    void ReportSocketClosed(int result, const std::string& msg);
    /// Appends `evt` to the pending events. Any thread.
    void AddNetworkEvt(VbNetworkEvt evt);

    /// The current socket, or null.
    std::shared_ptr<TcpSocket> ClientSocket() const;
    int MaxBytesOnceSent() const noexcept { return mMaxBytesOnceSent; }
    int MaxReceiveBuffer() const noexcept { return mMaxReceiveBuffer; }

protected:
    /// Starts the connect to mIp:mPort (main thread, from Connect).
    virtual void DoConnect() = 0;
    /// The connect completed (connect thread): StartAllThread, status CONNECTED,
    /// (0, "Connect successfully") with OnConnect.
    virtual void OnConnected();
    /// Releases the socket, forgets it, joins the connect thread, then StopAllThread;
    /// the status is CLOSED afterwards.
    virtual void DoClose();

    /// Delivers the queued packets (main thread).
    void UpdatePacket();
    /// Delivers the pending events, including those recorded meanwhile (main thread).
    void UpdateEvt();
    /// The receive loop of one connection.
    void ReceiveThread();

    /// Makes `socket` the current socket (not ready yet).
    void SetClientSocket(std::shared_ptr<TcpSocket> socket);
    /// Forgets the current socket and returns it.
    std::shared_ptr<TcpSocket> TakeClientSocket();
    /// Blocks until the current socket's connection is ready (OnConnected has run) or
    /// `work` is cleared; returns the socket, or null once `work` is cleared.
    std::shared_ptr<TcpSocket> WaitForConnectedSocket(const std::atomic<bool>& work) const;
    /// Wakes the threads of WaitForConnectedSocket to test again.
    void NotifySocketWaiters() const;
    /// Releases the current socket when `threadSlot` holds a thread: that thread may be
    /// blocked in the socket and is about to be joined.
    void ReleaseSocketFor(const std::thread& threadSlot);

    /// Runs `work` on the connect thread; DoClose joins it.
    void StartConnectThread(std::function<void()> work);
    /// Releases the socket and joins every thread (destructors).
    void ShutdownThreads() noexcept;

    /// Takes the thread out of `slot` (under the thread lock) and, when there was one,
    /// clears `work` (if given), calls `wake` (if given) and joins it.
    void JoinThread(std::thread& slot, std::atomic<bool>* work, const std::function<void()>& wake);

    int mMaxBytesOnceSent;
    int mMaxReceiveBuffer;
    std::string mIp;
    int mPort = 0;
    std::atomic<SOCKSTAT> mStatus{SOCKSTAT::CLOSED};

    std::thread mReceiveThread;
    std::atomic<bool> mReceiveWork{false};
    std::unique_ptr<IMessageQueue> mReceiveMsgQueue;

    // Guards the thread objects, which the main thread and the connect thread (through
    // OnConnected) both start; joins happen outside it.
    std::mutex mThreadLock;

private:
    std::vector<VbNetworkEvt> mNetworkEvtList;
    std::mutex mNetworkEvtLock;
    std::atomic<bool> mHasNetworkEvt{false};  // !mNetworkEvtList.empty(), written under the lock

    std::vector<std::vector<std::uint8_t>> mTempMsgList;
    std::vector<int> mTemCodelList;
    bool mDelivering = false;  // UpdatePacket is running (a handler re-entering skips)

    std::shared_ptr<TcpSocket> mClientSocket;
    bool mSocketReady = false;  // OnConnected has run for mClientSocket
    mutable std::mutex mSocketLock;
    mutable std::condition_variable mSocketChanged;

    std::thread mConnectThread;

    /// Watches, from the first Connect on, for events or packets that nobody delivers (the
    /// network was never pumped, e.g. never handed to LuaManager.SetNetWork): warns once.
    void WatchForDelivery();
    std::atomic<bool> mPumped{false};  // UpdateNetwork has run
    bool mDeliveryWatched = false;
};

}  // namespace Networks
