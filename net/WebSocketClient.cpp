// The WebSocket client on Boost.Beast. Everything of Asio and Beast stays in this file.
//
// One io_context per client runs on one I/O thread. All network state lives in a
// Session that only the I/O thread touches; the main thread reaches it by posting to
// the io_context. The two sides share an atomic state, a locked list of notifications
// and a locked "ended" flag, nothing else.
#include "net/WebSocketClient.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "engine/core/Errors.h"

namespace Orvane {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using beast::error_code;
using State = WebSocketClient::State;
using MessageType = WebSocketClient::MessageType;

constexpr auto kHandshakeTimeout = std::chrono::seconds(30);
constexpr auto kIdleTimeout = std::chrono::seconds(60);

// ---- addresses ----------------------------------------------------------------------

struct Address {
    bool secure = false;
    std::string host;       // without the brackets of an IPv6 literal
    std::string port;
    std::string authority;  // host[:port] as written, for the Host header
    std::string target;     // path and query, at least "/"
};

bool IsPort(const std::string& text) {
    const auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), digit)) return false;
    const int value = std::stoi(text);
    return value >= 1 && value <= 65535;
}

/// ws://host[:port][/path][?query] and wss://...; no user information. Nothing when
/// `url` is not such an address.
std::optional<Address> ParseUrl(const std::string& url) {
    Address a;
    std::string lower = url.substr(0, 6);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::size_t pos;
    if (lower.starts_with("wss://")) {
        a.secure = true;
        pos = 6;
    } else if (lower.starts_with("ws://")) {
        pos = 5;
    } else {
        return std::nullopt;
    }
    const std::size_t end = url.find_first_of("/?#", pos);
    a.authority = url.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (a.authority.empty() || a.authority.find('@') != std::string::npos) return std::nullopt;

    std::string portText;
    if (a.authority.front() == '[') {
        const std::size_t close = a.authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        a.host = a.authority.substr(1, close - 1);
        const std::string rest = a.authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            portText = rest.substr(1);
            if (!IsPort(portText)) return std::nullopt;
        }
    } else {
        const std::size_t colon = a.authority.rfind(':');
        a.host = a.authority.substr(0, colon);
        if (colon != std::string::npos) {
            portText = a.authority.substr(colon + 1);
            if (!IsPort(portText)) return std::nullopt;
        }
    }
    if (a.host.empty()) return std::nullopt;
    a.port = portText.empty() ? (a.secure ? "443" : "80") : portText;

    if (end != std::string::npos) {
        const std::size_t fragment = url.find('#', end);
        a.target = url.substr(end, fragment == std::string::npos ? std::string::npos : fragment - end);
    }
    if (a.target.empty() || a.target.front() != '/') a.target.insert(0, "/");
    return a;
}

bool IsAddressLiteral(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// ---- notifications --------------------------------------------------------------------

struct Event {
    enum class Kind { Open, Message, Close, Error };

    static Event Opened() { return Event(Kind::Open); }
    static Event Message(MessageType type, std::vector<std::uint8_t> data) {
        Event e(Kind::Message);
        e.messageType = type;
        e.data = std::move(data);
        return e;
    }
    static Event Closed(std::uint16_t code, std::string reason) {
        Event e(Kind::Close);
        e.code = code;
        e.text = std::move(reason);
        return e;
    }
    static Event Failed(std::string message) {
        Event e(Kind::Error);
        e.text = std::move(message);
        return e;
    }

    Kind kind;
    MessageType messageType = MessageType::Binary;
    std::vector<std::uint8_t> data;
    std::uint16_t code = 0;
    std::string text;

private:
    explicit Event(Kind k) : kind(k) {}
};

/// What the I/O thread and the main thread share.
struct Shared {
    std::atomic<State> state{State::Connecting};

    void Push(Event event) {
        std::lock_guard lock(eventMutex);
        events.push_back(std::move(event));
    }
    std::vector<Event> TakeAll() {
        std::lock_guard lock(eventMutex);
        return std::exchange(events, {});
    }

    /// The connection has ended, or the I/O thread has stopped.
    void MarkEnded() {
        {
            std::lock_guard lock(endMutex);
            ended = true;
        }
        endCv.notify_all();
    }
    /// Waits up to `limit` for MarkEnded; whether it came.
    bool WaitEnded(std::chrono::milliseconds limit) {
        std::unique_lock lock(endMutex);
        return endCv.wait_for(lock, limit, [this] { return ended; });
    }

    std::mutex eventMutex;  // guards events only
    std::vector<Event> events;
    std::mutex endMutex;  // guards ended only
    std::condition_variable endCv;
    bool ended = false;
};

// ---- the connection -----------------------------------------------------------------------

/// The connection as the I/O thread runs it. Every member function runs on the I/O thread.
class SessionBase : public std::enable_shared_from_this<SessionBase> {
public:
    virtual ~SessionBase() = default;
    virtual void Start() = 0;
    virtual void Write(std::vector<std::uint8_t> message) = 0;
    /// The closing handshake when open; otherwise the attempt ends at once.
    virtual void Close() = 0;
    /// Drops the connection without waiting for anything.
    virtual void Abort() = 0;
};

template <bool Secure>
class Session final : public SessionBase {
    using Next = std::conditional_t<Secure, ssl::stream<tcp::socket>, tcp::socket>;

public:
    Session(asio::io_context& ioc, ssl::context* tls, Address address, Shared& shared)
        : address_(std::move(address)),
          shared_(shared),
          resolver_(ioc),
          connectTimer_(ioc),
          ws_(MakeStream(ioc, tls)) {}

    void Start() override {
        // One limit for resolving, connecting and both handshakes.
        connectTimer_.expires_after(kHandshakeTimeout);
        connectTimer_.async_wait([self = Self()](const error_code& ec) {
            if (!ec && !self->open_) self->Fail(beast::error::timeout);
        });
        resolver_.async_resolve(address_.host, address_.port,
                                [self = Self()](const error_code& ec, const tcp::resolver::results_type& results) {
                                    self->OnResolve(ec, results);
                                });
    }

    void Write(std::vector<std::uint8_t> message) override {
        if (ended_ || closeRequested_) return;
        queue_.push_back(std::move(message));
        if (open_ && !writing_) WriteNext();
    }

    void Close() override {
        if (ended_ || closeRequested_) return;
        closeRequested_ = true;
        queue_.clear();
        if (!open_) {
            End(WebSocketClient::kAbnormalCloseCode, {});
            return;
        }
        shared_.state = State::Closing;
        ws_.async_close(websocket::close_code::normal, [self = Self()](const error_code& ec) {
            if (ec) self->Fail(ec);
            else self->EndClosed();
        });
    }

    void Abort() override {
        closeRequested_ = true;
        End(WebSocketClient::kAbnormalCloseCode, {});
    }

private:
    static websocket::stream<Next> MakeStream(asio::io_context& ioc, ssl::context* tls) {
        if constexpr (Secure) return websocket::stream<Next>(ioc, *tls);
        else return websocket::stream<Next>(ioc);
    }

    std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }
    tcp::socket& Tcp() { return beast::get_lowest_layer(ws_); }

    void OnResolve(const error_code& ec, const tcp::resolver::results_type& results) {
        if (ended_) return;
        if (ec) return Fail(ec);
        asio::async_connect(Tcp(), results,
                            [self = Self()](const error_code& e, const tcp::endpoint&) { self->OnConnect(e); });
    }

    void OnConnect(const error_code& ec) {
        if (ended_) return;
        if (ec) return Fail(ec);
        if constexpr (Secure) {
            auto& tls = ws_.next_layer();
            // SNI names hosts only; address literals are not sent (RFC 6066).
            const bool literal = IsAddressLiteral(address_.host);
            if (!literal && !SSL_set_tlsext_host_name(tls.native_handle(), address_.host.c_str()))
                return Fail(error_code(static_cast<int>(::ERR_get_error()), asio::error::get_ssl_category()));
            tls.set_verify_mode(ssl::verify_peer);
            tls.set_verify_callback(ssl::host_name_verification(address_.host));
            tls.async_handshake(ssl::stream_base::client, [self = Self()](const error_code& e) {
                if (self->ended_) return;
                if (e) return self->Fail(e);
                self->StartHandshake();
            });
        } else {
            StartHandshake();
        }
    }

    void StartHandshake() {
        websocket::stream_base::timeout timeouts;
        timeouts.handshake_timeout = kHandshakeTimeout;
        timeouts.idle_timeout = kIdleTimeout;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.async_handshake(address_.authority, address_.target, [self = Self()](const error_code& ec) {
            if (self->ended_) return;
            if (ec) return self->Fail(ec);
            self->OnOpen();
        });
    }

    void OnOpen() {
        // From here on the WebSocket stream keeps its own time limits.
        connectTimer_.cancel();
        open_ = true;
        ws_.binary(true);
        shared_.state = State::Open;
        shared_.Push(Event::Opened());
        Read();
        if (!queue_.empty()) WriteNext();
    }

    void Read() {
        ws_.async_read(buffer_, [self = Self()](const error_code& ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(const error_code& ec) {
        if (ended_) return;
        if (ec == websocket::error::closed) return EndClosed();
        if (ec) return Fail(ec);
        const auto data = buffer_.cdata();
        const auto* bytes = static_cast<const std::uint8_t*>(data.data());
        const MessageType type = ws_.got_text() ? MessageType::Text : MessageType::Binary;
        std::vector<std::uint8_t> message(bytes, bytes + data.size());
        buffer_.consume(buffer_.size());
        shared_.Push(Event::Message(type, std::move(message)));
        Read();
    }

    void WriteNext() {
        writing_ = true;
        inFlight_ = std::move(queue_.front());
        queue_.pop_front();
        ws_.async_write(asio::buffer(inFlight_), [self = Self()](const error_code& ec, std::size_t) {
            self->writing_ = false;
            if (self->ended_) return;
            if (ec) return self->Fail(ec);
            if (!self->queue_.empty() && !self->closeRequested_) self->WriteNext();
        });
    }

    /// The closing handshake completed: the peer's code and reason.
    void EndClosed() {
        const websocket::close_reason& reason = ws_.reason();
        const auto code = static_cast<std::uint16_t>(reason.code);
        End(code == websocket::close_code::none ? WebSocketClient::kNoStatusCode : code,
            std::string(reason.reason.data(), reason.reason.size()));
    }

    /// A failure: reported as an error unless a close was asked for, then the abnormal close.
    void Fail(const error_code& ec) {
        if (ended_) return;
        if (!closeRequested_) shared_.Push(Event::Failed(ec.message()));
        End(WebSocketClient::kAbnormalCloseCode, {});
    }

    /// Reports the end once and releases the socket, which ends every pending operation.
    void End(std::uint16_t code, std::string reason) {
        if (ended_) return;
        ended_ = true;
        open_ = false;
        queue_.clear();
        // The notification is queued before the state says Closed, so that an Update made
        // once the state reads Closed delivers it.
        shared_.Push(Event::Closed(code, std::move(reason)));
        shared_.state = State::Closed;
        resolver_.cancel();
        connectTimer_.cancel();
        error_code ignored;
        Tcp().close(ignored);
        shared_.MarkEnded();
    }

    Address address_;
    Shared& shared_;
    tcp::resolver resolver_;
    asio::steady_timer connectTimer_;
    websocket::stream<Next> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::vector<std::uint8_t>> queue_;  // not yet written
    std::vector<std::uint8_t> inFlight_;           // being written while writing_; kept until then
    bool open_ = false;
    bool writing_ = false;
    bool closeRequested_ = false;
    bool ended_ = false;
};

}  // namespace

struct WebSocketClient::Impl {
    Impl(std::string u, Options o) : url(std::move(u)), options(std::move(o)) {}

    void RunIo() {
        try {
            ioc.run();
        } catch (const std::exception& e) {
            shared.Push(Event::Failed(e.what()));
            shared.Push(Event::Closed(kAbnormalCloseCode, {}));
            shared.state = State::Closed;
        }
        shared.MarkEnded();
    }

    /// The end of the connection, with the I/O thread joined. Operations still pending
    /// once the connection has ended (Beast's timers, a teardown) are abandoned.
    void Shutdown() {
        if (thread.joinable()) {
            asio::post(ioc, [s = session] { s->Close(); });
            if (!shared.WaitEnded(kCloseWait)) {
                asio::post(ioc, [s = session] { s->Abort(); });
                shared.WaitEnded(kCloseWait);
            }
            ioc.stop();
            thread.join();
        }
        shared.state = State::Closed;
    }

    /// A connection that never started: the failure is reported like a network one.
    void FailEarly(std::string message) {
        shared.state = State::Closed;
        shared.Push(Event::Failed(std::move(message)));
        shared.Push(Event::Closed(kAbnormalCloseCode, {}));
    }

    std::string url;
    Options options;
    Shared shared;
    bool started = false;
    // Destroyed in reverse order: the thread is joined before any of these go, and the
    // session (with its sockets) before the io_context it uses; handlers abandoned in
    // the io_context may hold the session until the io_context goes.
    std::optional<ssl::context> tls;
    asio::io_context ioc{1};
    std::shared_ptr<SessionBase> session;
    std::thread thread;
};

WebSocketClient::WebSocketClient(std::string url, Options options)
    : impl_(std::make_unique<Impl>(std::move(url), std::move(options))) {}

WebSocketClient::~WebSocketClient() { impl_->Shutdown(); }

void WebSocketClient::Connect() {
    Impl& m = *impl_;
    if (m.started) return;
    m.started = true;
    std::optional<Address> address = ParseUrl(m.url);
    if (!address) return m.FailEarly("Invalid WebSocket URL: " + m.url);
    if (address->secure) {
        try {
            m.tls.emplace(ssl::context::tls_client);
            m.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
            m.tls->set_default_verify_paths();
            if (!m.options.extraCaFile.empty()) m.tls->load_verify_file(m.options.extraCaFile);
            m.tls->set_verify_mode(ssl::verify_peer);
        } catch (const std::exception& e) {
            return m.FailEarly(e.what());
        }
        m.session = std::make_shared<Session<true>>(m.ioc, &*m.tls, std::move(*address), m.shared);
    } else {
        m.session = std::make_shared<Session<false>>(m.ioc, nullptr, std::move(*address), m.shared);
    }
    asio::post(m.ioc, [s = m.session] { s->Start(); });
    m.thread = std::thread([&m] { m.RunIo(); });
}

void WebSocketClient::Send(std::vector<std::uint8_t> message) {
    if (!impl_->session) return;
    const State s = impl_->shared.state;
    if (s != State::Open && s != State::Connecting) return;
    asio::post(impl_->ioc,
               [session = impl_->session, m = std::move(message)]() mutable { session->Write(std::move(m)); });
}

void WebSocketClient::Close() { impl_->Shutdown(); }

WebSocketClient::State WebSocketClient::state() const noexcept { return impl_->shared.state; }

const std::string& WebSocketClient::url() const noexcept { return impl_->url; }

namespace {

template <class H, class... A>
void CallSocketHandler(const char* where, const H& handler, A&&... args) {
    if (!handler) return;
    H copy = handler;  // the handler may replace itself
    try {
        copy(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Engine::LogEscapedException(where, e);
    } catch (...) {
        Engine::LogEscapedUnknown(where);
    }
}

}  // namespace

void WebSocketClient::Update() {
    for (Event& e : impl_->shared.TakeAll()) {
        switch (e.kind) {
            case Event::Kind::Open: CallSocketHandler("WebSocket open handler", OnOpen); break;
            case Event::Kind::Message:
                CallSocketHandler("WebSocket message handler", OnMessage, e.messageType, std::move(e.data));
                break;
            case Event::Kind::Close: CallSocketHandler("WebSocket close handler", OnClose, e.code, std::move(e.text)); break;
            case Event::Kind::Error: CallSocketHandler("WebSocket error handler", OnError, std::move(e.text)); break;
        }
    }
}

}  // namespace Orvane
