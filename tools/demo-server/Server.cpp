/*
 * Accepts TCP and WebSocket connections and carries bytes between them and a Conversation per
 * connection, all on one io_context. A read hands its bytes to the Conversation, whose replies go
 * to Deliver; this queues them, starts a write if none is running, and then reads on, pauses or
 * closes. Written continues with the next reply. Sessions are kept alive by the shared_ptr in
 * their pending handlers, while the server holds weak ones. The connection list and the sessions
 * have no locks, so once serving starts they are touched only from handlers on the thread that
 * runs the io_context.
 */
#include "tools/demo-server/Server.h"

#include <array>
#include <utility>  // before Asio: its awaitable.hpp uses std::exchange without it
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <csignal>
#include <deque>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tools/demo-server/Conversation.h"

namespace DemoServer {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// A client that sends faster than it reads: its reading pauses while this many replies
// wait to be written.
constexpr std::size_t kMaxQueuedReplies = 64;
// Above the largest whole frame of 4100 bytes, so extra bytes after a body still get through; a
// larger message fails the read and ends the connection.
constexpr std::size_t kMaxWsMessage = 64 * 1024;

// Lets CloseAll drop either kind of session without knowing its transport.
class Connection {
public:
    virtual ~Connection() = default;
    /// Drops the connection at once (server stop).
    virtual void Shutdown() = 0;
};

// The reply queue and the read pausing shared by both transports; Derived supplies
// ReadNext, WriteFront and Shutdown.
template <class Derived>
class Replier : public Connection, public std::enable_shared_from_this<Derived> {
protected:
    // Called once per completed read, and at most one read is pending at a time. Leaving without
    // ReadNext is what pauses or ends the reading.
    void Deliver(Conversation::Output out) {
        for (Bytes& reply : out.replies) {
            queue_.push_back(std::move(reply));
            // A size of 1 means the queue was empty, so no write is running. Otherwise Written
            // starts the next one; two writes at once would break the stream.
            if (queue_.size() == 1) Self().WriteFront();
        }
        if (out.close) {
            closing_ = true;
            if (queue_.empty()) Shutdown();
        } else if (queue_.size() > kMaxQueuedReplies) {
            paused_ = true;
        } else {
            Self().ReadNext();
        }
    }
    void Written(const ErrorCode& ec) {
        if (ec) return Shutdown();
        queue_.pop_front();
        if (!queue_.empty()) {
            Self().WriteFront();
        } else if (closing_) {
            Shutdown();
        }
        // Resuming at half the limit avoids stopping and starting around it: reading pauses at 65
        // waiting replies and resumes when 32 are left.
        if (paused_ && queue_.size() <= kMaxQueuedReplies / 2) {
            paused_ = false;
            Self().ReadNext();
        }
    }
    Derived& Self() { return static_cast<Derived&>(*this); }

    // The front reply stays here until its write completes, as the write refers to its bytes.
    // Appending to a deque does not move its elements.
    std::deque<Bytes> queue_;
    bool closing_ = false;
    bool paused_ = false;
};

// The frame stream transport: reads arrive in pieces of any size, up to the buffer's 4096 bytes,
// and go to the Conversation as they come.
class TcpSession : public Replier<TcpSession> {
public:
    TcpSession(tcp::socket socket, DemoService& service) : socket_(std::move(socket)), conversation_(service) {}
    void ReadNext() {
        socket_.async_read_some(asio::buffer(buffer_), [self = shared_from_this()](const ErrorCode& ec, std::size_t n) {
            // With replies still queued, Written shuts the socket after the last one. With none
            // queued, the end of input falls through to the Shutdown below.
            if (ec == asio::error::eof && !self->queue_.empty()) {
                self->closing_ = true;  // the client has sent all: its replies still go out
                return;
            }
            if (ec) return self->Shutdown();  // a frame under way is dropped
            self->Deliver(self->conversation_.OnBytes(std::span(self->buffer_.data(), n)));
        });
    }
    void WriteFront() {
        asio::async_write(socket_, asio::buffer(queue_.front()),
                          [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->Written(ec); });
    }
    void Shutdown() override {
        ErrorCode ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

private:
    tcp::socket socket_;
    Conversation conversation_;
    std::array<std::uint8_t, 4096> buffer_{};
};

// The WebSocket transport: the handshake in Open must finish before the first read, and each read
// completes with one whole message.
class WsSession : public Replier<WsSession> {
public:
    WsSession(tcp::socket socket, DemoService& service) : ws_(std::move(socket)), conversation_(service) {}
    void Open() {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.read_message_max(kMaxWsMessage);
        ws_.binary(true);
        ws_.async_accept([self = shared_from_this()](const ErrorCode& ec) {
            if (ec) return self->Shutdown();
            self->ReadNext();
        });
    }
    void ReadNext() {
        ws_.async_read(in_, [self = shared_from_this()](const ErrorCode& ec, std::size_t) {
            if (ec) return self->Shutdown();
            const auto data = self->in_.cdata();
            Conversation::Output out = self->conversation_.OnMessage(
                std::span(static_cast<const std::uint8_t*>(data.data()), data.size()), self->ws_.got_binary());
            // Must come after OnMessage, which reads these bytes, and before Deliver, which may
            // start a read that appends to the same buffer.
            self->in_.consume(self->in_.size());
            self->Deliver(std::move(out));
        });
    }
    void WriteFront() {
        ws_.async_write(asio::buffer(queue_.front()),
                        [self = shared_from_this()](const ErrorCode& ec, std::size_t) { self->Written(ec); });
    }
    // Closes the TCP layer directly, without a WebSocket closing handshake, so it does not wait
    // for the client.
    void Shutdown() override { beast::get_lowest_layer(ws_).close(); }

private:
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer in_;
    Conversation conversation_;
};

// Bad addresses and failed binds both arrive as system_error; the rethrow adds which listener,
// host and port it was.
tcp::acceptor Listen(asio::io_context& io, const std::string& host, std::uint16_t port, const char* what) {
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(host), port);
        return tcp::acceptor(io, endpoint, /*reuse_addr=*/true);
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error(std::string("cannot listen for ") + what + " on " + host + ":" + std::to_string(port) +
                                 ": " + e.code().message());
    }
}

}  // namespace

// Member order matters: io and service come before the acceptors, whose initialisers use io, and
// before any session is made.
struct Server::Impl {
    explicit Impl(const Options& options)
        : service(options.seed),
          tcpAcceptor(Listen(io, options.host, options.tcpPort, "tcp")),
          wsAcceptor(Listen(io, options.host, options.wsPort, "ws")) {
        // Asked from the socket, since a requested port 0 is replaced by the one the system chose.
        tcpPort = tcpAcceptor.local_endpoint().port();
        wsPort = wsAcceptor.local_endpoint().port();
        AcceptTcp();
        AcceptWs();
    }

    template <class Session>
    std::shared_ptr<Session> Track(tcp::socket socket) {
        // Sessions must be owned by a shared_ptr before ReadNext or Open calls shared_from_this,
        // so their constructors start nothing.
        auto session = std::make_shared<Session>(std::move(socket), service);
        // Forgets ended sessions at each new one, so the list does not grow with every connection
        // ever made.
        std::erase_if(connections, [](const std::weak_ptr<Connection>& c) { return c.expired(); });
        connections.push_back(session);
        return session;
    }
    void AcceptTcp() {
        tcpAcceptor.async_accept([this](const ErrorCode& ec, tcp::socket socket) {
            // A closed acceptor ends the chain here; otherwise each completion starts the next
            // accept.
            if (ec == asio::error::operation_aborted || !tcpAcceptor.is_open()) return;
            if (!ec) {
                ErrorCode ignored;
                // Sends small replies without waiting to gather more data; a failure to set it is
                // ignored.
                socket.set_option(tcp::no_delay(true), ignored);
                Track<TcpSession>(std::move(socket))->ReadNext();
            }
            AcceptTcp();
        });
    }
    void AcceptWs() {
        wsAcceptor.async_accept([this](const ErrorCode& ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !wsAcceptor.is_open()) return;
            if (!ec) Track<WsSession>(std::move(socket))->Open();
            AcceptWs();
        });
    }
    // I/O thread: everything closes, then the loop ends; handlers still pending go with
    // the io_context.
    void CloseAll() {
        ErrorCode ignored;
        tcpAcceptor.close(ignored);
        wsAcceptor.close(ignored);
        for (auto& weak : connections) {
            if (auto c = weak.lock()) c->Shutdown();
        }
        connections.clear();
        io.stop();
    }

    asio::io_context io;
    DemoService service;
    tcp::acceptor tcpAcceptor;
    tcp::acceptor wsAcceptor;
    std::uint16_t tcpPort = 0;
    std::uint16_t wsPort = 0;
    std::vector<std::weak_ptr<Connection>> connections;
    std::thread thread;
};

Server::Server(const Options& options) : impl_(std::make_unique<Impl>(options)) {}

Server::~Server() { Stop(); }

std::uint16_t Server::TcpPort() const { return impl_->tcpPort; }
std::uint16_t Server::WsPort() const { return impl_->wsPort; }

void Server::Start() {
    // A second call while the thread is held does nothing; assigning over a joinable std::thread
    // would terminate the program.
    if (impl_->thread.joinable()) return;
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

void Server::RunUntilSignal() {
    // Lives on this stack frame, which lasts until CloseAll stops the loop and run returns.
    asio::signal_set signals(impl_->io, SIGINT, SIGTERM);
    signals.async_wait([this](const ErrorCode& ec, int) {
        if (!ec) impl_->CloseAll();
    });
    impl_->io.run();
}

void Server::Stop() {
    // CloseAll has already stopped the loop, so a posted handler would not run; only the join may
    // remain. This also makes repeated calls harmless, including the destructor's.
    if (impl_->io.stopped()) {
        if (impl_->thread.joinable()) impl_->thread.join();
        return;
    }
    // Posted rather than called, so that sessions are closed on the I/O thread and not in the
    // middle of a handler.
    asio::post(impl_->io, [this] { impl_->CloseAll(); });
    if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace DemoServer
