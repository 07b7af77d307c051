#pragma once
// The game-server connection of the scripts: a TCP client with an asynchronous connect,
// a send thread fed through a queue and a semaphore, and the receive-side framing that
// cuts the byte stream into (code, body) packets. Delivery, events and threads follow
// VbNetworkBase.
//
// Incoming frame (server to client), frames back to back with nothing between them:
//   offset 0  4 bytes  length L, signed big-endian, counting code and body (L = 2 + body)
//   offset 4  2 bytes  code, signed big-endian, delivered as -32768..32767
//   offset 6  L - 2    body
// A frame is 4 + L bytes and must fit the receive buffer (default 5120 bytes): a larger
// one ends the connection with (-4, "Receive from sever no enough buff size:" + size).
// A length below 2 is logged ("Tcp receive package err : ...") and stays at the front of
// the buffer, so the connection ends the same way once the buffer fills.
//
// Outgoing messages are sent exactly as given: scripts build whole frames, header
// included (ByteBuffer). SendMessage copies the bytes and returns; the send thread
// writes what is queued in order, gathering many messages into one system call.
//
// Connect resolves the host on the main thread (at once for an address literal; a name
// takes as long as the system resolver), then waits at most kConnectWait. An attempt still pending then
// gives (-3, "服务器没有开启") and goes on: if it succeeds later, (0, "Connect
// successfully") follows. Events added here, with OnClosed:
//   the connect fails                  (-3, "服务器没有开启" + the system's text)
//   the connect is ended by a close    none (a debug log line)
//   SendMessage with no send thread    (-1, "net disconnect"); status CLOSED
//   a send fails, socket released      (-1, message); status CLOSED (a Close that cuts a
//                                      send under way gives this before its -5)
//   a send fails otherwise             (-2, message); status CLOSED
// After a send failure the send thread has ended but later messages are still queued;
// they go out after the next Close and connect (the queue keeps them except at the
// first stop of the client's life).
#include <chrono>
#include <exception>
#include <memory>
#include <span>
#include <thread>

#include "net/VbNetworkBase.h"
#include "net/VbSemaphore.h"

namespace Networks {

class VbTcpNetwork : public VbNetworkBase {
public:
    static constexpr int kDefaultMaxBytesOnceSent = 102400;
    static constexpr int kDefaultMaxReceiveBuffer = 5120;
    /// The longest Connect waits for the attempt to complete.
    static constexpr std::chrono::milliseconds kConnectWait{300};

    explicit VbTcpNetwork(int maxBytesOnceSent = kDefaultMaxBytesOnceSent,
                          int maxReceiveBuffer = kDefaultMaxReceiveBuffer);
    ~VbTcpNetwork() override;

    /// Disposes the send queue, then VbNetworkBase::Dispose.
    void Dispose() override;
    /// The receive thread, then the send thread, each when not running yet.
    void StartAllThread() override;
    /// Stops and joins the receive thread, then the send thread.
    void StopAllThread() override;
    void DoReceive(CustomDataStruct::StreamBuffer& streamBuffer, int& bufferCurLen) override;
    /// Queues a copy of `msgObj` for the send thread; never blocks on the network.
    void SendMessage(std::span<const std::uint8_t> msgObj) override;

    /// The completion record of an asynchronous connect.
    struct ConnectCompletion {
        std::shared_ptr<TcpSocket> socket;
        std::exception_ptr error;  // null on success
    };

protected:
    void DoConnect() override;
    void DoClose() override;
    /// The connect completed (connect thread).
    void ConnectCallback(const ConnectCompletion& ar);
    /// The send loop of one connection.
    void SendThread();

    std::thread mSendThread;
    std::atomic<bool> mSendWork{false};
    std::unique_ptr<VbSemaphore> mSendSemaphore;
    std::unique_ptr<IMessageQueue> mSendMsgQueue;

private:
    // The packets of one DoReceive call, queued together at its end (one lock per read);
    // their bodies' offsets and lengths, so that all the pooled arrays are taken at once.
    std::vector<int> mCutCodes;
    std::vector<std::vector<std::uint8_t>> mCutBodies;
    std::vector<int> mCutStarts;
    std::vector<int> mCutSizes;
};

}  // namespace Networks
