#pragma once
// A blocking TCP stream socket that another thread can release.
//
//   auto socket = std::make_shared<TcpSocket>(AddressFamily::InterNetwork);
//   socket->Connect(endpoints);          // blocks until connected, failed or released
//   std::size_t n = socket->Receive(buffer);   // 0: the peer closed the connection
//   socket->SendAll(bytes);
//   socket->Release();                   // from any thread
//
// Release shuts both directions down, which wakes a thread blocked in Connect, Receive
// or SendAll at once; from then on every call raises SocketReleasedError (a Receive may
// also simply return 0). The descriptor itself is closed only by the destructor, so it
// cannot be reused by the system while another thread still works on it: the owner
// releases the socket, waits for the threads that use it, then drops it.
//
// Failed calls raise SocketError with the system's text. Sends never raise SIGPIPE. A
// connected socket sends without delay (TCP_NODELAY): the client writes whole request
// frames, which should not wait for the acknowledgement of the previous one.
#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "net/SocketErrors.h"
#include "net/SocketTypes.h"

namespace Networks {

/// One resolved address with its port.
struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
    AddressFamily family = AddressFamily::InterNetwork;
};

class TcpSocket {
public:
    /// A new stream socket of `family` (SocketError when the system refuses one).
    explicit TcpSocket(AddressFamily family);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    AddressFamily family() const noexcept { return family_; }

    /// Connects to the first of `endpoints` that accepts, trying them in order. Blocks
    /// until connected (Connected() is then true), until every endpoint failed
    /// (SocketError of the last failure) or until Release (SocketReleasedError).
    void Connect(const std::vector<Endpoint>& endpoints);
    /// Blocks until data arrives and copies at most buffer.size() bytes; 0 when the peer
    /// has closed the connection.
    std::size_t Receive(std::span<std::uint8_t> buffer);
    /// Blocks until all of `bytes` is handed to the system.
    void SendAll(std::span<const std::uint8_t> bytes);
    /// Blocks until all of `messages` is handed to the system, in order, gathered into as
    /// few calls as the system takes.
    void SendAll(std::span<const std::vector<std::uint8_t>> messages);

    /// Shuts the socket down and marks it released; idempotent, any thread.
    void Release() noexcept;
    bool IsReleased() const noexcept { return released_.load(std::memory_order_acquire); }
    /// True once Connect succeeded and until Release.
    bool Connected() const noexcept { return connected_.load(std::memory_order_acquire) && !IsReleased(); }

private:
    /// Starts a non-blocking connect to `endpoint` unless released; true when it completed
    /// at once, false when in progress; SocketError when it failed at once.
    bool StartConnect(const Endpoint& endpoint);
    /// Waits for a started connect; 0 on success, else the failure's errno.
    int FinishConnect();
    [[noreturn]] void ThrowLastError(int error) const;

    int fd_ = -1;
    AddressFamily family_;
    std::atomic<bool> released_{false};
    std::atomic<bool> connected_{false};
    // Orders Release against the start of a connect, so that a release can never fall
    // between the test of the flag and the connect call and leave the connect waiting.
    std::mutex connectLock_;
};

}  // namespace Networks
