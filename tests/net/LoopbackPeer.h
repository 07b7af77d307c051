#pragma once
// Test support for the socket client: plain POSIX servers on 127.0.0.1 with ephemeral
// ports, frame building, a bounded main-thread pump and an event recorder.
//
// Nothing here sleeps to wait for the client: waits poll with a wall-clock cap and the
// main thread pumps UpdateNetwork in a loop with yields. Only a server playing a slow
// peer sleeps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/VbNetworkBase.h"
#include "support/Wait.h"

namespace NetTest {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

/// The longest any wait of a test lasts before it gives up (and the test fails).
inline constexpr std::chrono::seconds kCap = TestSupport::kPatience;

/// An owned descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            Reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

/// Waits for `events` on `fd` up to kCap; false on time-out.
inline bool PollFor(int fd, short events) {
    pollfd p{fd, events, 0};
    const auto deadline = Clock::now() + kCap;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r > 0) return true;
        if (r == 0) return false;
    }
}

/// The server side of one accepted connection.
class PeerConnection {
public:
    explicit PeerConnection(Fd fd) : fd_(std::move(fd)) {}

    void Send(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0) throw std::runtime_error("peer send failed");
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        }
    }
    /// One byte per segment with a pause after each: the client reads them one by one.
    void SendSlowly(std::span<const std::uint8_t> bytes, std::chrono::milliseconds pause) {
        int on = 1;
        ::setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        for (std::uint8_t b : bytes) {
            Send(std::span<const std::uint8_t>(&b, 1));
            std::this_thread::sleep_for(pause);
        }
    }
    /// Exactly `count` bytes, or fewer when the client closes or kCap passes.
    Bytes Receive(std::size_t count) {
        Bytes out;
        std::uint8_t chunk[4096];
        while (out.size() < count && PollFor(fd_.get(), POLLIN)) {
            const ssize_t n = ::recv(fd_.get(), chunk, std::min(sizeof chunk, count - out.size()), 0);
            if (n <= 0) break;
            out.insert(out.end(), chunk, chunk + n);
        }
        return out;
    }
    /// Everything until the client closes (or kCap passes); `closed` tells which.
    Bytes ReceiveUntilClosed(bool* closed = nullptr) {
        Bytes out;
        std::uint8_t chunk[4096];
        bool eof = false;
        while (PollFor(fd_.get(), POLLIN)) {
            const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
            if (n <= 0) {
                eof = true;
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
        if (closed) *closed = eof;
        return out;
    }
    /// Ends the connection with a reset instead of an orderly close.
    void Reset() {
        linger l{1, 0};
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        fd_.Reset();
    }
    void Close() { fd_.Reset(); }

private:
    Fd fd_;
};

/// A listening socket on 127.0.0.1 with an ephemeral port.
class LoopbackListener {
public:
    explicit LoopbackListener(int backlog = 8) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (fd_.get() < 0 || ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_.get(), backlog) != 0 || ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        port_ = ntohs(a.sin_port);
    }
    /// A listener on ::1 instead; throws when the machine has no IPv6 loopback.
    static LoopbackListener OnIPv6Loopback(int backlog = 8) { return LoopbackListener(backlog, Ipv6Tag{}); }

    int port() const { return port_; }
    /// The next connection; throws when none arrives within kCap.
    PeerConnection Accept() {
        if (!PollFor(fd_.get(), POLLIN)) throw std::runtime_error("no connection to accept");
        Fd c(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (c.get() < 0) throw std::runtime_error("accept failed");
        return PeerConnection(std::move(c));
    }
    /// A plain client connection to this listener (to fill its accept queue).
    Fd ConnectFiller() const {
        Fd c(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port_));
        if (::connect(c.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("filler connect failed");
        return c;
    }

private:
    struct Ipv6Tag {};
    LoopbackListener(int backlog, Ipv6Tag) : fd_(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        socklen_t len = sizeof a;
        if (fd_.get() < 0 || ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_.get(), backlog) != 0 || ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("cannot listen on ::1");
        port_ = ntohs(a.sin6_port);
    }

    Fd fd_;
    int port_ = 0;
};

/// One incoming frame: 4-byte big-endian length (2 + body), 2-byte big-endian code, body.
inline Bytes Frame(std::int16_t code, const Bytes& body) {
    const auto length = static_cast<std::uint32_t>(body.size() + 2);
    const auto c = static_cast<std::uint16_t>(code);
    Bytes out{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
              static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(length),
              static_cast<std::uint8_t>(c >> 8),       static_cast<std::uint8_t>(c)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

/// Calls `step` until `done()` or kCap; returns done().
inline bool Until(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    return TestSupport::StepUntil(done, [&] {
        if (step) step();
    }, kCap);
}

/// Pumps the client's main-thread delivery until `done()` or kCap; returns done().
inline bool PumpUntil(Networks::VbNetworkBase& net, const std::function<bool()>& done) {
    return Until(done, [&] { net.UpdateNetwork(); });
}

/// Records what the handlers receive (main thread only, so no lock).
struct Recorder {
    struct Event {
        bool onConnect = false;
        int result = 0;
        std::string msg;
        bool operator==(const Event&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Event& e) {
            return os << (e.onConnect ? "OnConnect(" : "OnClosed(") << e.result << ", \"" << e.msg << "\")";
        }
    };
    struct Packet {
        int code = 0;
        Bytes body;
        bool operator==(const Packet&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const Packet& p) {
            os << "(" << p.code << ", " << p.body.size() << " bytes:";
            for (std::uint8_t b : p.body) os << ' ' << static_cast<int>(b);
            return os << ")";
        }
    };

    std::vector<Event> events;
    std::vector<Packet> packets;

    void Attach(Networks::VbNetworkBase& net) {
        net.OnConnect = [this](std::shared_ptr<Networks::VbNetworkBase>, int result, const std::string& msg) {
            events.push_back({true, result, msg});
        };
        net.OnClosed = [this](std::shared_ptr<Networks::VbNetworkBase>, int result, const std::string& msg) {
            events.push_back({false, result, msg});
        };
        net.ReceivePkgHandle = [this](int code, std::span<const std::uint8_t> body) {
            packets.push_back({code, Bytes(body.begin(), body.end())});
        };
    }
    std::size_t Count(int result) const {
        std::size_t n = 0;
        for (const Event& e : events) n += e.result == result ? 1 : 0;
        return n;
    }
};

inline Recorder::Event Connected() { return {true, 0, "Connect successfully"}; }
inline Recorder::Event Closed(int result, std::string msg) { return {false, result, std::move(msg)}; }

/// Threads of this process right now.
inline std::size_t ThreadCount();

/// The thread count before a test starts its own. A thread is started and joined first,
/// because a sanitizer runtime adds its helper thread with the process's first thread.
inline std::size_t BaselineThreadCount() {
    std::thread([] {}).join();
    return ThreadCount();
}

inline std::size_t ThreadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

/// ThreadCount() once it has come down to `expected`, or after kCap. The kernel may still list
/// a thread for a moment after a join has returned (its entry goes when the exit completes),
/// so a count taken right after a join can be one too high; a thread that was not joined
/// stays and is still counted.
inline std::size_t SettledThreadCount(std::size_t expected) {
    std::size_t n = ThreadCount();
    TestSupport::WaitUntil([&] { return (n = ThreadCount()) == expected; }, kCap);
    return n;
}

}  // namespace NetTest
