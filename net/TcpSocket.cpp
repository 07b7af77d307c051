/*
 * Drives one stream socket through connect, receive and send while another thread may end it at
 * any moment. Connect makes the descriptor non-blocking, starts each attempt under connectLock_,
 * waits for the outcome in poll without that lock, and restores blocking mode before it sets
 * connected_. Receive and both SendAll forms rely on that blocking mode: they treat EAGAIN as a
 * failure like any other. Release sets released_ before it shuts the socket down, so a thread
 * woken by the shutdown finds the flag set and reports a release rather than a system error.
 */
#include "net/TcpSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace Networks {

namespace {

std::string ErrorText(int error) { return std::system_category().message(error); }

void SetNonBlocking(int fd, bool on) {
    // F_SETFL replaces the whole flag set, so the current flags are read first and only O_NONBLOCK
    // changes.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) throw SocketError(errno, ErrorText(errno));
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (wanted != flags && ::fcntl(fd, F_SETFL, wanted) < 0) throw SocketError(errno, ErrorText(errno));
}

}  // namespace

TcpSocket::TcpSocket(AddressFamily family) : family_(family) {
    const int domain = family == AddressFamily::InterNetworkV6 ? AF_INET6 : AF_INET;
    fd_ = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd_ < 0) throw SocketError(errno, ErrorText(errno));
}

TcpSocket::~TcpSocket() {
    if (fd_ >= 0) ::close(fd_);
}

// The flag is tested first because a shutdown by Release surfaces in a blocked call as an ordinary
// error, such as EPIPE from a send.
void TcpSocket::ThrowLastError(int error) const {
    if (IsReleased()) throw SocketReleasedError();
    throw SocketError(error, ErrorText(error));
}

bool TcpSocket::StartConnect(const Endpoint& endpoint) {
    // The descriptor is non-blocking here, so the lock is held only while the attempt starts and
    // Release never waits for a handshake.
    std::lock_guard guard(connectLock_);
    if (IsReleased()) throw SocketReleasedError();
    for (;;) {
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.length) == 0) return true;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EINPROGRESS) return false;
        throw SocketError(error, ErrorText(error));
    }
}

int TcpSocket::FinishConnect() {
    pollfd p{fd_, POLLOUT, 0};
    for (;;) {
        // No time-out: the attempt ends by itself (success, refusal, the system's SYN
        // retries) or by Release, whose shutdown wakes this poll.
        const int r = ::poll(&p, 1, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        break;
    }
    if (IsReleased()) throw SocketReleasedError();
    int error = 0;
    socklen_t length = sizeof error;
    // poll tells only that the attempt has ended; SO_ERROR holds how, with 0 for success.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
    return error;
}

void TcpSocket::Connect(const std::vector<Endpoint>& endpoints) {
    if (endpoints.empty()) throw SocketError(EADDRNOTAVAIL, ErrorText(EADDRNOTAVAIL));
    SetNonBlocking(fd_, true);
    int lastError = 0;
    for (const Endpoint& endpoint : endpoints) {
        try {
            const int error = StartConnect(endpoint) ? 0 : FinishConnect();
            if (error == 0) {
                SetNonBlocking(fd_, false);
                // Requests leave at once rather than waiting for the acknowledgement of the
                // previous segment (which a peer may delay by tens of milliseconds).
                const int noDelay = 1;
                ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
                connected_.store(true, std::memory_order_release);
                return;
            }
            lastError = error;
        } catch (const SocketError& e) {
            // An attempt that fails at once arrives here, one that fails after waiting comes as a
            // return value; both let the loop go on to the next endpoint.
            lastError = e.code();
        }
        if (IsReleased()) throw SocketReleasedError();
    }
    ThrowLastError(lastError);
}

std::size_t TcpSocket::Receive(std::span<std::uint8_t> buffer) {
    for (;;) {
        // An empty buffer also gives 0, which callers read as a close by the peer, so pass at
        // least one byte of room.
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowLastError(errno);
    }
}

void TcpSocket::SendAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (IsReleased()) throw SocketReleasedError();
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError(errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

void TcpSocket::SendAll(std::span<const std::vector<std::uint8_t>> messages) {
    constexpr std::size_t kGather = 64;
    iovec parts[kGather];
    std::size_t next = 0;    // first message not yet handed over whole
    std::size_t offset = 0;  // bytes of messages[next] already handed over
    while (next < messages.size()) {
        if (IsReleased()) throw SocketReleasedError();
        std::size_t count = 0;
        for (std::size_t i = next; i < messages.size() && count < kGather; ++i) {
            // Only the first message can be partly sent; later ones start at byte 0.
            const std::size_t skip = i == next ? offset : 0;
            if (messages[i].size() == skip) continue;
            parts[count].iov_base = const_cast<std::uint8_t*>(messages[i].data() + skip);
            parts[count].iov_len = messages[i].size() - skip;
            ++count;
        }
        if (count == 0) return;  // only empty messages left
        msghdr header{};
        header.msg_iov = parts;
        header.msg_iovlen = count;
        const ssize_t n = ::sendmsg(fd_, &header, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowLastError(errno);
        }
        // Advance past what the system took.
        auto sent = static_cast<std::size_t>(n);
        // With sizes 5, 0 and 8 and 7 bytes taken, the first message uses 5, the empty one is
        // passed over, and offset becomes 2 in the third, so the next call starts at its byte 2.
        while (next < messages.size()) {
            const std::size_t left = messages[next].size() - offset;
            if (sent < left) {
                offset += sent;
                break;
            }
            sent -= left;
            ++next;
            offset = 0;
        }
    }
}

void TcpSocket::Release() noexcept {
    std::lock_guard guard(connectLock_);
    // The exchange lets only the first call reach the shutdown.
    if (released_.exchange(true, std::memory_order_acq_rel)) return;
    ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace Networks
