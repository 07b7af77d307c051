// OrvaneWebSocket and its client against a Beast WebSocket server on 127.0.0.1, driven
// frame by frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "net/NetTypes.h"
#include "net/OrvaneWebSocket.h"
#include "net/WebSocketClient.h"
#include "support/Wait.h"
#include "net/WebSocketTypes.h"
#include "net/WsPacketCutter.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using beast::error_code;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;
using Orvane::OrvaneWebSocket;
using Orvane::WebSocketClient;

/// A close frame's code and reason.
websocket::close_reason Reason(std::uint16_t code, const char* text = "") {
    websocket::close_reason reason(code);
    reason.reason = text;
    return reason;
}

// Takes ints so that tests can mix numbers such as 0x80 with characters such as 'a' without a
// narrowing error.
Bytes Hex(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// ---- the test server --------------------------------------------------------------------

/// What the server got from its clients.
struct ServerLog {
    int handshakes = 0;        // WebSocket handshakes accepted
    // Goes up when a WebSocket handshake is accepted and down when the session's read fails. A
    // connection that fails its TLS handshake is not counted.
    int live = 0;              // connections open now
    int tlsFailures = 0;       // TLS handshakes that failed
    std::vector<Bytes> binary;  // binary messages, in arrival order
    std::vector<std::string> text;
    std::vector<int> closeCodes;  // codes of the clients' close frames
    int drops = 0;               // connections that ended without a close frame
};

// Lets WsServer keep plain and TLS sessions in one list. Its calls run on the server thread, which
// is why the sessions need no lock of their own.
class ServerSessionBase : public std::enable_shared_from_this<ServerSessionBase> {
public:
    virtual ~ServerSessionBase() = default;
    // Calls done once the write has ended, whether it succeeded or failed, so a waiting sender is
    // released in both cases.
    virtual void Send(Bytes data, bool binary, std::function<void()> done) = 0;
    // Without a reason the close frame carries no code.
    virtual void CloseWith(std::optional<websocket::close_reason> reason) = 0;
    virtual void Drop() = 0;
    virtual bool open() const = 0;
};

/// A WebSocket server on an ephemeral port of 127.0.0.1, serving in its own thread (TLS
/// with `tls` when given). Commands act on the newest open connection and return once
/// the server has done them.
class WsServer {
public:
    // Port 0 lets the system choose a free port, which is read back before the thread starts. The
    // socket is already listening by then, so a client may connect as soon as the constructor
    // returns. The first accept has to be pending before run() begins, because run() returns when
    // the context has no work.
    explicit WsServer(ssl::context* tls = nullptr) : tls_(tls), acceptor_(ioc_) {
        tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(asio::socket_base::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        Accept();
        thread_ = std::thread([this] { ioc_.run(); });
    }

    ~WsServer() {
        gate_.Resume();
        Run([this] {
            error_code ec;
            acceptor_.close(ec);
            for (auto& s : sessions_) s->Drop();
        });
        ioc_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path = "/") const {
        return std::string(tls_ ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

    // Returns a copy taken under the lock, so the caller can inspect it freely. Two calls may see
    // different moments; conditions that belong together should use one copy.
    ServerLog log() {
        std::lock_guard lock(mutex_);
        return log_;
    }

    /// Stops the server thread (no connection accepted, no handshake answered) until
    /// Release(), so that a test can act while a client is still connecting.
    void Hold() {
        gate_.Pause();
        asio::post(ioc_, [this] { gate_.Pass(); });
    }
    void Release() { gate_.Resume(); }

    /// Whether the echo of binary messages is on.
    std::atomic<bool> echo{false};

    void SendBinary(Bytes data) { SendRaw(std::move(data), true); }
    void SendText(const std::string& text) { SendRaw(Bytes(text.begin(), text.end()), false); }
    /// Starts the closing handshake with `code` and `reason`, or with no code at all.
    void Close(std::optional<websocket::close_reason> reason) {
        // Returns when the close has been started, not when the client has answered, so tests
        // still wait for the client's event or the server's log.
        Run([this, reason] {
            if (auto s = Newest()) s->CloseWith(reason);
        });
    }
    /// Ends the newest connection's TCP connection without a close frame.
    void Drop() {
        Run([this] {
            if (auto s = Newest()) s->Drop();
        });
    }

    // For the sessions (server thread).
    template <class F>
    void Note(F f) {
        // f runs with the mutex held and must not call log() or Note, because the mutex is not
        // recursive.
        std::lock_guard lock(mutex_);
        f(log_);
    }
    // Drops the list's reference. The session survives until the handler now running releases its
    // own.
    void Forget(const ServerSessionBase* session) {
        std::erase_if(sessions_, [session](const auto& s) { return s.get() == session; });
    }
    // Appends, so the back of the list is the newest session, which Newest relies on.
    void Opened(std::shared_ptr<ServerSessionBase> session) { sessions_.push_back(std::move(session)); }

private:
    // Defined below ServerSession, whose complete type it needs.
    void Accept();

    void SendRaw(Bytes data, bool binary) {
        // Waiting for each write keeps successive messages in call order and leaves no two of
        // these writes in flight at once, which Beast does not allow on one stream.
        std::promise<void> written;
        asio::post(ioc_, [&, data = std::move(data)]() mutable {
            // With no open session the message is dropped and the promise is fulfilled at once.
            // Callers therefore have to make sure that the server has finished the handshake, as
            // ConnectOpen does.
            if (auto s = Newest()) s->Send(std::move(data), binary, [&written] { written.set_value(); });
            else written.set_value();
        });
        written.get_future().get();
    }

    /// Runs `f` on the server thread and waits for it.
    void Run(std::function<void()> f) {
        // Must not be called from the server thread: it would wait for a job that this same thread
        // has to run. The wait is also what makes capturing locals by reference possible.
        std::promise<void> ran;
        asio::post(ioc_, [&] {
            f();
            ran.set_value();
        });
        ran.get_future().get();
    }

    std::shared_ptr<ServerSessionBase> Newest() {
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it)
            if ((*it)->open()) return *it;
        return nullptr;
    }

    ssl::context* tls_;
    TestSupport::AnswerGate gate_;
    // The hint 1 says that one thread runs this context, so its handlers run one after another.
    asio::io_context ioc_{1};
    tcp::acceptor acceptor_;
    int port_ = 0;
    std::vector<std::shared_ptr<ServerSessionBase>> sessions_;  // server thread only
    std::mutex mutex_;                                        // guards log_
    ServerLog log_;
    std::thread thread_;
};

// A session goes from Start through the TLS handshake, if any, to AcceptWs, and then alternates
// between Read and OnRead until a read fails. Each pending operation holds a shared_ptr to the
// session, which keeps it alive without an owner before it is in the server's list and after it
// has left it.
template <bool Secure>
class ServerSession final : public ServerSessionBase {
    using Next = std::conditional_t<Secure, ssl::stream<tcp::socket>, tcp::socket>;

public:
    ServerSession(WsServer& server, tcp::socket socket, ssl::context* tls)
        : server_(server), ws_(Make(std::move(socket), tls)) {}

    // The session must already be owned by a shared_ptr, since Self() relies on
    // shared_from_this().
    void Start() {
        if constexpr (Secure) {
            ws_.next_layer().async_handshake(ssl::stream_base::server, [self = Self()](const error_code& ec) {
                // Returning without starting another operation releases the last reference, so a
                // failed session disappears without having been in the list.
                if (ec) return self->server_.Note([](ServerLog& l) { ++l.tlsFailures; });
                self->AcceptWs();
            });
        } else {
            AcceptWs();
        }
    }

    void Send(Bytes data, bool binary, std::function<void()> done) override {
        // async_write does not copy the data, so the completion handler holds the buffer until the
        // write has ended.
        auto buffer = std::make_shared<Bytes>(std::move(data));
        ws_.binary(binary);
        ws_.async_write(asio::buffer(*buffer),
                        [self = Self(), buffer, done](const error_code&, std::size_t) { done(); });
    }

    void CloseWith(std::optional<websocket::close_reason> reason) override {
        // The bookkeeping is left to the pending read: it fails when the connection ends, and
        // OnRead then updates the log and the list.
        ws_.async_close(reason.value_or(websocket::close_reason()), [self = Self()](const error_code&) {});
    }

    void Drop() override {
        // Cleared at once, so that Newest skips this session even before its read has failed.
        open_ = false;
        error_code ignored;
        // Closes the TCP socket beneath WebSocket and TLS, so the client sees the connection end
        // with no close frame.
        beast::get_lowest_layer(ws_).close(ignored);
    }

    bool open() const override { return open_; }

private:
    // The two stream types have different constructors. if constexpr also keeps the null tls of a
    // plain session from being dereferenced.
    static websocket::stream<Next> Make(tcp::socket socket, ssl::context* tls) {
        if constexpr (Secure) return websocket::stream<Next>(std::move(socket), *tls);
        else return websocket::stream<Next>(std::move(socket));
    }
    std::shared_ptr<ServerSession> Self() { return std::static_pointer_cast<ServerSession>(shared_from_this()); }

    void AcceptWs() {
        ws_.async_accept([self = Self()](const error_code& ec) {
            if (ec) return;
            // All of this happens in one handler. A test that sees the new handshake count may
            // send a command at once: the command is posted behind this handler and so finds the
            // session in the list.
            self->open_ = true;
            self->server_.Note([](ServerLog& l) {
                ++l.handshakes;
                ++l.live;
            });
            self->server_.Opened(self);
            self->Read();
        });
    }

    void Read() {
        ws_.async_read(buffer_, [self = Self()](const error_code& ec, std::size_t) { self->OnRead(ec); });
    }

    // Ends the session on an error; otherwise logs the message and starts the next read, so one
    // read at most is pending.
    void OnRead(const error_code& ec) {
        if (ec) {
            // Beast gives this error after a closing handshake. Any other error means that the
            // connection ended without one and counts as a drop.
            const bool closed = ec == websocket::error::closed;
            const int code = ws_.reason().code;
            open_ = false;
            server_.Note([&](ServerLog& l) {
                --l.live;
                if (closed) l.closeCodes.push_back(code);
                else ++l.drops;
            });
            // this stays valid after the call because the read handler that called OnRead still
            // holds a reference.
            server_.Forget(this);
            return;
        }
        const auto data = buffer_.cdata();
        const auto* p = static_cast<const std::uint8_t*>(data.data());
        // Copied before consume(), which invalidates the view into the buffer. Without the consume
        // the next message would be appended to this one.
        Bytes message(p, p + data.size());
        buffer_.consume(buffer_.size());
        // Describes the message just read, so it is fetched before the next read starts.
        const bool binary = ws_.got_binary();
        server_.Note([&](ServerLog& l) {
            if (binary) l.binary.push_back(message);
            else l.text.emplace_back(message.begin(), message.end());
        });
        if (binary && server_.echo) {
            Send(std::move(message), true, [] {});
        }
        Read();
    }

    WsServer& server_;
    websocket::stream<Next> ws_;
    beast::flat_buffer buffer_;
    bool open_ = false;
};

void WsServer::Accept() {
    // Each accepted connection arms the next accept. Closing the acceptor makes the handler return
    // early, which ends the chain.
    acceptor_.async_accept([this](const error_code& ec, tcp::socket socket) {
        if (ec) return;
        if (tls_) std::make_shared<ServerSession<true>>(*this, std::move(socket), tls_)->Start();
        else std::make_shared<ServerSession<false>>(*this, std::move(socket), nullptr)->Start();
        Accept();
    });
}

/// A port on 127.0.0.1 that nobody listens on (bound, then closed again).
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Stays 0 when a socket call fails, so callers get a port in any case.
    int port = 0;
    // The address has port 0, so bind picks a free port and getsockname tells which. As listen is
    // not called, connects to it are refused.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// ---- a self-signed certificate ------------------------------------------------------------

/// A key and a self-signed certificate for the address 127.0.0.1 (and no host name), as PEM.
struct SelfSigned {
    std::string certPem;
    std::string keyPem;
};

// write gets a memory BIO and returns 1 on success, as OpenSSL's PEM writers do.
std::string ToPem(const std::function<int(BIO*)>& write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (write(bio.get()) != 1) throw std::runtime_error("PEM write failed");
    // BIO_get_mem_data points data into the BIO's own memory, so the text is copied into the
    // string before the BIO is freed.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

SelfSigned MakeSelfSigned() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert) throw std::runtime_error("OpenSSL allocation failed");
    // The version field counts from zero: 2 means X.509 v3, the version that allows the extensions
    // added below.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Valid from now on for 3600 seconds, one hour, which is ample for a test run.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    // The name belongs to the certificate and is not freed here. Using it as the issuer as well
    // makes the certificate self-issued.
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* commonName = reinterpret_cast<const unsigned char*>("Orvane test");
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Issuer and subject are the same certificate, in line with the self-signing below.
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // The alternative name lists just the IP address, so a connection to "localhost" fails the
    // name check even if the certificate is trusted. CA:TRUE lets the same certificate serve as
    // the authority in a CA file.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> ext(
            X509V3_EXT_conf_nid(nullptr, &ctx, nid, value), &X509_EXTENSION_free);
        // X509_add_ext stores a copy, so the unique_ptr still has to free the original.
        if (!ext || X509_add_ext(cert.get(), ext.get(), -1) != 1)
            throw std::runtime_error("certificate extension failed");
    }
    // Signing comes last because the signature covers the fields set above; a later change would
    // invalidate it.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) throw std::runtime_error("certificate signing failed");
    return {ToPem([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); }),
            ToPem([&](BIO* b) {
                return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
            })};
}

// The certificate is loaded before the key, so the key can be matched against it. WsServer keeps a
// plain pointer to the result, so the caller must hold it for as long as the server runs.
std::unique_ptr<ssl::context> ServerTls(const SelfSigned& identity) {
    auto tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    tls->use_certificate_chain(asio::buffer(identity.certPem));
    tls->use_private_key(asio::buffer(identity.keyPem), ssl::context::pem);
    return tls;
}

// ---- fixtures --------------------------------------------------------------------------

/// Runs frames of `runtime` (or only `step`) until `done` holds; false when it never did.
bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& done) {
    return TestSupport::StepUntil(done, step);
}

/// One script-visible call, as the handlers saw it.
struct SocketCall {
    std::string what;  // "open", "packet", "closed", "error"
    int code = 0;
    Bytes body;
    std::string text;
    friend bool operator==(const SocketCall&, const SocketCall&) = default;
    friend std::ostream& operator<<(std::ostream& os, const SocketCall& c) {
        os << "{" << c.what << " " << c.code << " [";
        for (auto b : c.body) os << int(b) << " ";
        return os << "] '" << c.text << "'}";
    }
};

SocketCall Open() { return {"open", 0, {}, {}}; }
SocketCall PacketCall(int code, Bytes body = {}) { return {"packet", code, std::move(body), {}}; }
SocketCall Closed(int code, std::string reason = "") { return {"closed", code, {}, std::move(reason)}; }
SocketCall Error(std::string message) { return {"error", 0, {}, std::move(message)}; }

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws->ReceivePkgHandle = [this](int code, Bytes body) { Record(PacketCall(code, std::move(body))); };
        ws->OnConnect = [this] { Record(Open()); };
        ws->OnClosed = [this](std::uint16_t code, std::string reason) { Record(Closed(code, std::move(reason))); };
        ws->OnError = [this](std::string message) { Record(Error(std::move(message))); };
    }

    void Record(SocketCall call) {
        if (std::this_thread::get_id() != mainThread) offMainThread = true;
        calls.push_back(std::move(call));
    }

    bool PumpUntil(const std::function<bool()>& done) {
        return ::PumpUntil([this] { runtime.Step(0.016f); }, done);
    }
    std::size_t Count(const std::string& what) const {
        return std::count_if(calls.begin(), calls.end(), [&](const SocketCall& c) { return c.what == what; });
    }
    /// Connects to the server and runs frames until the connection is open.
    void ConnectOpen(WsServer& to) {
        const std::size_t opens = Count("open");
        const int handshakes = to.log().handshakes;
        ws->StartConnect(to.Url());
        ASSERT_TRUE(PumpUntil([&] { return Count("open") > opens && to.log().handshakes > handshakes; }));
    }
    /// The calls since the last Take.
    std::vector<SocketCall> Take() { return std::exchange(calls, {}); }

    std::thread::id mainThread = std::this_thread::get_id();
    bool offMainThread = false;
    std::vector<SocketCall> calls;
    Engine::ScopedLogCapture log;
    Engine::Runtime runtime;
    WsServer server;  // stopped before the runtime ends
    OrvaneWebSocket* ws = OrvaneWebSocket::Instance();
};

// ---- the packet cutter -------------------------------------------------------------------

TEST(WsPacketCutter, CutsOnePacketPerMessage) {
    // A WebSocket message holds one packet, laid out as a 4-byte big-endian length, a signed
    // 2-byte code and the body. The length counts code and body.
    struct Case {
        Bytes message;
        int code;
        Bytes body;
    };
    // In the fifth row the length 3 covers the code and one body byte, so everything after 0xAA is
    // left out, even though it contains another packet. In the last row 0x0102 is 258, which is 2
    // code bytes and 256 body bytes.
    const std::vector<Case> cases = {
        {Hex({0, 0, 0, 2, 0, 7}), 7, {}},
        {Hex({0, 0, 0, 5, 0x80, 0x01, 0xAA, 0xBB, 0xCC}), -32767, Hex({0xAA, 0xBB, 0xCC})},
        {Hex({0, 0, 0, 2, 0x7F, 0xFF}), 32767, {}},
        {Hex({0, 0, 0, 2, 0xFF, 0xFF}), -1, {}},
        {Hex({0, 0, 0, 3, 0, 1, 0xAA, 0xEE, 0xEE, 0, 0, 0, 2, 0, 9}), 1, Hex({0xAA})},  // the rest is ignored
        {Hex({0, 0, 1, 2, 0x12, 0x34}), 0x1234, Bytes(256, 0x5A)},
    };
    // Taken by value because the next line extends the message of the last row, whose 256 body
    // bytes are not written out in the table.
    for (Case c : cases) {
        if (c.body.size() == 256) c.message.insert(c.message.end(), c.body.begin(), c.body.end());
        const Orvane::WsPacket packet = Orvane::WsPacketCutter::Cut(c.message);
        EXPECT_EQ(packet.code, c.code);
        EXPECT_EQ(packet.body, c.body);
    }
}

TEST(WsPacketCutter, RefusesMessagesWithoutAWholePacket) {
    // As an int32, 0xFFFFFFFE is -2 and 0x80000000 is the smallest value, so both fall below 2.
    // The length 4 asks for two body bytes where one is present, and 0x7FFFFFFF must be rejected
    // without overflowing when the header size is added.
    const std::vector<Bytes> bad = {
        {},
        Hex({0, 0, 0, 2, 0}),                    // shorter than the header
        Hex({0, 0, 0, 1, 0, 7}),                 // length below 2
        Hex({0, 0, 0, 0, 0, 7}),
        Hex({0xFF, 0xFF, 0xFF, 0xFE, 0, 7, 1}),  // negative length
        Hex({0x80, 0, 0, 0, 0, 7}),
        Hex({0, 0, 0, 4, 0, 7, 1}),  // body cut short
        Hex({0x7F, 0xFF, 0xFF, 0xFF, 0, 7, 1, 2, 3}),
    };
    for (const Bytes& message : bad)
        EXPECT_THROW(Orvane::WsPacketCutter::Cut(message), Orvane::WsPacketError) << ::testing::PrintToString(message);
}

TEST(OrvaneWebSocketCloseCode, ScriptsGetKnownCodesAndOtherwise65534) {
    // Known codes pass unchanged. The gaps between them, the application range from 3000 and the
    // extremes 0 and 65535 all become 65534.
    const std::vector<std::pair<int, int>> table = {
        {1000, 1000}, {1001, 1001}, {1005, 1005}, {1006, 1006}, {1011, 1011}, {1015, 1015}, {999, 65534},
        {1012, 65534}, {1014, 65534}, {1016, 65534}, {3000, 65534}, {4999, 65534}, {0, 65534}, {65535, 65534},
    };
    for (const auto& [in, out] : table)
        EXPECT_EQ(OrvaneWebSocket::ScriptCloseCode(static_cast<std::uint16_t>(in)), out) << in;
}

// ---- the component against a server ------------------------------------------------------

TEST_F(WebSocketTest, BinaryMessagesArriveAsPacketsInOrderAndTextIsIgnored) {
    ConnectOpen(server);
    server.SendBinary(Hex({0, 0, 0, 2, 0, 7}));
    server.SendText("hello");
    server.SendBinary(Hex({0, 0, 0, 5, 0x80, 0x01, 0xAA, 0xBB, 0xCC}));
    server.SendBinary(Hex({0, 0, 0, 2, 0}));           // shorter than a header
    server.SendBinary(Hex({0, 0, 0, 1, 0, 9}));        // length below 2
    server.SendBinary(Hex({0, 0, 0, 9, 0, 2, 0xAA}));  // body cut short
    server.SendText(std::string("\0\0\0\2\0\5", 6));   // a packet, but as text
    server.SendBinary(Hex({0, 0, 0, 3, 0, 1, 0xAA, 0xFF, 0xFF}));
    server.SendBinary(Hex({0, 0, 0, 2, 0, 99}));
    ASSERT_TRUE(PumpUntil([&] { return !calls.empty() && calls.back() == PacketCall(99); }));

    EXPECT_THAT(calls, ElementsAre(Open(), PacketCall(7), PacketCall(-32767, Hex({0xAA, 0xBB, 0xCC})), PacketCall(1, Hex({0xAA})),
                                   PacketCall(99)));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "WsPacketError"), 3u) << "each bad message is logged and dropped";
    EXPECT_FALSE(offMainThread);
    EXPECT_TRUE(ws->IsConnect());
}

TEST_F(WebSocketTest, SendMessageHandsBytesOverUnchangedAlsoWhileConnecting) {
    ws->SendMessage(Hex({1, 2, 3}));  // no connection: nothing happens
    server.Hold();  // the handshake waits, however fast the client's thread is
    ws->StartConnect(server.Url());
    ASSERT_EQ(ws->socket->state(), WebSocketClient::State::Connecting);
    const Bytes early = Hex({0, 0, 0, 3, 0, 5, 0x42});
    ws->SendMessage(early);
    server.Release();
    ASSERT_TRUE(PumpUntil([&] { return Count("open") == 1; }));
    const Bytes late = Hex({0, 0, 0, 2, 0x80, 0x00});
    const Bytes empty;
    ws->SendMessage(late);
    ws->SendMessage(empty);
    ASSERT_TRUE(PumpUntil([&] { return server.log().binary.size() == 3; }));

    ws->CloseConnect();
    ws->SendMessage(Hex({9, 9, 9}));  // closed: dropped
    ConnectOpen(server);
    const Bytes after = Hex({0, 0, 0, 2, 0, 1});
    ws->SendMessage(after);
    ASSERT_TRUE(PumpUntil([&] { return server.log().binary.size() == 4; }));

    EXPECT_THAT(server.log().binary, ElementsAre(early, late, empty, after));
    EXPECT_THAT(server.log().text, IsEmpty());
}

TEST_F(WebSocketTest, CloseConnectDuringALargeSendEndsCleanly) {
    ConnectOpen(server);
    // 8 MiB, so large that the write may be unfinished when the close follows on the next line,
    // yet below the 16 MiB that Beast accepts per message by default.
    const Bytes large(8 << 20, 0x33);
    ws->SendMessage(large);
    ws->CloseConnect();  // the message may still be on its way
    EXPECT_EQ(ws->socket->state(), WebSocketClient::State::Closed);
    ASSERT_TRUE(PumpUntil([&] { return server.log().live == 0; }));

    ConnectOpen(server);
    ws->SendMessage(Hex({0, 0, 0, 2, 0, 1}));
    // The six-byte message ends the wait. Whether the large one came before it depends on timing,
    // so both outcomes are accepted below.
    ASSERT_TRUE(PumpUntil([&] { return !server.log().binary.empty() && server.log().binary.back().size() == 6; }));
    const std::vector<Bytes> got = server.log().binary;
    EXPECT_TRUE(got.size() == 1 || (got.size() == 2 && got[0] == large)) << "a message arrives whole or not at all";
    EXPECT_THAT(Take(), ElementsAre(Open(), Open()));
}

TEST_F(WebSocketTest, CloseConnectIsSilentWhileAServerCloseIsReported) {
    ConnectOpen(server);
    ws->CloseConnect();
    EXPECT_EQ(ws->socket->state(), WebSocketClient::State::Closed);
    EXPECT_FALSE(ws->IsConnect());
    // The server receives 1000 although CloseConnect was given no code.
    ASSERT_TRUE(PumpUntil([&] { return server.log().closeCodes.size() == 1; }));
    // A few extra frames give an unwanted late callback the chance to be recorded.
    runtime.StepFrames(3, 0.016f);
    EXPECT_THAT(server.log().closeCodes, ElementsAre(1000));
    EXPECT_THAT(Take(), ElementsAre(Open())) << "no close or error for a close the scripts asked for";

    // The connection is already closed here, so this call logs "false" and does nothing the
    // scripts can see.
    ws->CloseConnect();
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "CloseConnect  false"), 1u);

    ConnectOpen(server);
    server.Close(Reason(1001, "bye"));
    ASSERT_TRUE(PumpUntil([&] { return Count("closed") == 1; }));
    runtime.StepFrames(3, 0.016f);
    EXPECT_THAT(Take(), ElementsAre(Open(), Closed(1001, "bye")));
    EXPECT_FALSE(ws->IsConnect());
    EXPECT_FALSE(offMainThread);
}

TEST_F(WebSocketTest, ServerCloseCodesReachScriptsMapped) {
    struct Case {
        std::optional<websocket::close_reason> sent;
        SocketCall reported;
    };
    const std::vector<Case> cases = {
        {Reason(1000, "done"), Closed(1000, "done")},
        {Reason(1008), Closed(1008)},
        {Reason(1011, "oops"), Closed(1011, "oops")},
        {Reason(1012, "restart"), Closed(65534, "restart")},
        {Reason(3000), Closed(65534)},
        {Reason(4999, "app"), Closed(65534, "app")},
        {std::nullopt, Closed(1005)},  // a close frame without a code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reported));
        ConnectOpen(server);
        server.Close(c.sent);
        ASSERT_TRUE(PumpUntil([&] { return Count("closed") == 1; }));
        EXPECT_THAT(Take(), ElementsAre(Open(), c.reported));
    }
}

TEST_F(WebSocketTest, FailuresReportAnErrorThenAnAbnormalClose) {
    // A connection that drops without a close frame.
    ConnectOpen(server);
    server.Drop();
    ASSERT_TRUE(PumpUntil([&] { return Count("closed") == 1; }));
    std::vector<SocketCall> seen = Take();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Open());
    EXPECT_EQ(seen[1].what, "error");
    EXPECT_FALSE(seen[1].text.empty());
    EXPECT_EQ(seen[2], Closed(1006));
    EXPECT_FALSE(ws->IsConnect());

    // Connections that never open.
    struct Case {
        std::string address;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"ws://127.0.0.1:" + std::to_string(ClosedPort()) + "/", "refused"},
        {"http://127.0.0.1/", "Invalid WebSocket URL"},
        {"ws://", "Invalid WebSocket URL"},
        {"ws://127.0.0.1:99999/", "Invalid WebSocket URL"},
        {"ws://user@127.0.0.1/", "Invalid WebSocket URL"},
        {"ws://127.0.0.1:" + std::to_string(server.port()) + "/", nullptr},  // opens: keeps the list honest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ws->StartConnect(c.address);
        EXPECT_EQ(ws->address, c.address);
        if (!c.error) {
            ASSERT_TRUE(PumpUntil([&] { return Count("open") == 1; }));
            EXPECT_THAT(Take(), ElementsAre(Open()));
            continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return Count("closed") == 1; }));
        seen = Take();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].what, "error");
        EXPECT_THAT(seen[0].text, HasSubstr(c.error));
        EXPECT_EQ(seen[1], Closed(1006));
        EXPECT_FALSE(ws->IsConnect());
    }
}

TEST_F(WebSocketTest, ASecondStartConnectLeavesOneLiveConnection) {
    // Right after one another: the first attempt is abandoned before it opens.
    ws->StartConnect(server.Url());
    ws->StartConnect(server.Url());
    ASSERT_TRUE(PumpUntil([&] { return Count("open") == 1 && server.log().live == 1; }));

    // Replacing an open connection whose packet and close frame are already on the wire.
    server.SendBinary(Hex({0, 0, 0, 2, 0, 1}));
    server.Close(Reason(4000, "first"));
    ws->StartConnect(server.Url());
    ASSERT_TRUE(PumpUntil([&] { return Count("open") == 2 && server.log().live == 1; }));
    server.SendBinary(Hex({0, 0, 0, 2, 0, 2}));
    ASSERT_TRUE(PumpUntil([&] { return Count("packet") == 1; }));
    runtime.StepFrames(3, 0.016f);

    EXPECT_THAT(Take(), ElementsAre(Open(), Open(), PacketCall(2)))
        << "nothing of a replaced connection reaches the scripts";
    EXPECT_EQ(server.log().live, 1);
    EXPECT_TRUE(ws->IsConnect());
}

TEST_F(WebSocketTest, HandlersMayReplaceTheConnectionTheyAreCalledFor) {
    ws->OnClosed = [this](std::uint16_t code, std::string) {
        Record(Closed(code));
        ws->StartConnect(server.Url());  // reconnect from inside the close notification
    };
    ws->ReceivePkgHandle = [this](int code, Bytes body) {
        Record(PacketCall(code, std::move(body)));
        if (code == 1) ws->StartConnect(server.Url());  // the rest of this batch is dropped
    };
    // Open on both sides, and the only connection the server serves.
    auto openOnly = [&](std::size_t opens) {
        const ServerLog seen = server.log();
        return Count("open") == opens && seen.handshakes == static_cast<int>(opens) && seen.live == 1;
    };
    ConnectOpen(server);
    server.Close(Reason(1000));
    ASSERT_TRUE(PumpUntil([&] { return openOnly(2); }));

    server.SendBinary(Hex({0, 0, 0, 2, 0, 1}));
    ASSERT_TRUE(PumpUntil([&] { return openOnly(3); }));
    server.SendBinary(Hex({0, 0, 0, 2, 0, 3}));
    ASSERT_TRUE(PumpUntil([&] { return Count("packet") == 2; }));
    EXPECT_THAT(Take(), ElementsAre(Open(), Closed(1000), Open(), PacketCall(1), Open(), PacketCall(3)));
}

TEST_F(WebSocketTest, AThrowingPacketHandlerLosesOnlyItsPacket) {
    ws->ReceivePkgHandle = [this](int code, Bytes body) {
        if (code == 1) throw std::runtime_error("handler boom");
        Record(PacketCall(code, std::move(body)));
    };
    ConnectOpen(server);
    server.SendBinary(Hex({0, 0, 0, 2, 0, 1}));
    ASSERT_TRUE(PumpUntil([&] { return log.Count(Engine::LogLevel::Error, "handler boom") == 1; }));
    server.SendBinary(Hex({0, 0, 0, 2, 0, 2}));
    ASSERT_TRUE(PumpUntil([&] { return Count("packet") == 1; }));
    runtime.StepFrames(3, 0.016f);
    EXPECT_THAT(Take(), ElementsAre(Open(), PacketCall(2)));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "handler boom"), 1u) << "a failed packet is not delivered again";
}

TEST_F(WebSocketTest, IsConnectFollowsTheConnectionAndTheDevicesReachability) {
    EXPECT_FALSE(ws->IsConnect()) << "no connection yet";
    ws->StartConnect(server.Url());
    // An attempt in progress already counts as connected.
    EXPECT_TRUE(ws->IsConnect()) << "connecting";
    ASSERT_TRUE(PumpUntil([&] { return Count("open") == 1; }));
    EXPECT_TRUE(ws->IsConnect());

    runtime.device().internetReachability = Engine::NetworkReachability::NotReachable;
    EXPECT_FALSE(ws->IsConnect());
    // Losing reachability changes the answer of IsConnect but leaves the socket open, so the
    // answer turns true again without a reconnect.
    EXPECT_EQ(ws->socket->state(), WebSocketClient::State::Open);
    runtime.device().internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_TRUE(ws->IsConnect());

    ws->CloseConnect();
    EXPECT_FALSE(ws->IsConnect());
}

TEST_F(WebSocketTest, DisposeClosesAndKeepsTheHandlers) {
    ConnectOpen(server);
    ws->Dispose();
    EXPECT_FALSE(ws->IsConnect());
    // Unlike CloseConnect, Dispose still reports the close to the handlers, with code 1000.
    ASSERT_TRUE(PumpUntil([&] { return Count("closed") == 1 && server.log().live == 0; }));
    EXPECT_THAT(Take(), ElementsAre(Open(), Closed(1000)));
    EXPECT_THAT(server.log().closeCodes, ElementsAre(1000));
}

TEST_F(WebSocketTest, WssRefusesACertificateNobodyVouchesFor) {
    const SelfSigned identity = MakeSelfSigned();
    const auto tls = ServerTls(identity);
    WsServer secure(tls.get());
    ws->StartConnect(secure.Url());
    ASSERT_TRUE(PumpUntil([&] { return Count("closed") == 1; }));
    const std::vector<SocketCall> seen = Take();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, "error");
    EXPECT_THAT(seen[0].text, HasSubstr("certificate verify failed"));
    EXPECT_EQ(seen[1], Closed(1006));
    EXPECT_EQ(secure.log().handshakes, 0);
}

TEST_F(WebSocketTest, ScriptsReachTheSocketThroughTheRegistry) {
    RegisterNetTypes();
    Engine::Registry& registry = Engine::Registry::Instance();
    // The registry is shared by the whole process, so the types are registered only if the lookup
    // finds nothing.
    if (!registry.FindByScriptPath("Host.Orvane.OrvaneWebSocket")) RegisterWebSocketTypes(registry);
    const Engine::TypeInfo* type = registry.FindByScriptPath("Host.Orvane.OrvaneWebSocket");
    ASSERT_NE(type, nullptr);
    const Engine::Value self(static_cast<Engine::Object*>(ws));

    // Script functions in the handler fields: byte arrays arrive as strings.
    std::vector<std::string> received;
    type->FindField("ReceivePkgHandle")
        ->Set(self, Engine::Value::Function([&](std::span<const Engine::Value> args) {
                  // The first argument is the packet code and the second the body as a string, so
                  // code 42 with body "ab" is recorded as "42:ab".
                  received.push_back(std::to_string(args[0].AsInt()) + ":" + args[1].AsString());
                  return Engine::Value();
              }));
    type->FindField("OnClosed")->Set(self, Engine::Value::Function([&](std::span<const Engine::Value> args) {
        received.push_back("closed " + std::to_string(args[0].AsInt()) + " " + args[1].AsString());
        return Engine::Value();
    }));
    // An empty value takes the place of the two remaining C++ handlers from SetUp, so no handler
    // of the fixture is left in use.
    for (const char* field : {"OnConnect", "OnError"}) type->FindField(field)->Set(self, Engine::Value());
    ASSERT_TRUE(type->FindField("address")->readOnly);

    const Engine::Value url(server.Url());
    type->FindMethod("StartConnect")->Call(self, std::span<const Engine::Value>(&url, 1));
    EXPECT_EQ(type->FindField("address")->Get(self).AsString(), server.Url());
    // The literal is split because a hex escape takes in all hex digits that follow, and "ab"
    // would become part of \x2A. The length 4 covers the 2-byte code, 0x2A or 42, and the two
    // characters; the size 8 is explicit because of the zero bytes.
    const Engine::Value frame(std::string("\0\0\0\4\0\x2A" "ab", 8));
    // Sent before the connection is open; the client holds it back until then.
    type->FindMethod("SendMessage")->Call(self, std::span<const Engine::Value>(&frame, 1));
    ASSERT_TRUE(PumpUntil([&] { return server.log().binary.size() == 1; }));
    EXPECT_TRUE(type->FindMethod("IsConnect")->Call(self, {}).AsBool());
    // Returns the very bytes the server received, so one frame exercises both directions.
    server.SendBinary(server.log().binary[0]);
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    server.Close(Reason(1000, "end"));
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }));
    EXPECT_THAT(received, ElementsAre("42:ab", "closed 1000 end"));
    EXPECT_EQ(server.log().binary[0], Hex({0, 0, 0, 4, 0, 0x2A, 'a', 'b'}));

    // The server has closed the connection by now, which is why the log says "false".
    type->FindMethod("CloseConnect")->Call(self, {});
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "CloseConnect  false"), 1u);
    ASSERT_NE(type->FindMethod("Dispose"), nullptr);
    EXPECT_EQ(type->FindStaticProperty("Instance")->Get().AsObject(), ws);
}

// ---- the client on its own -----------------------------------------------------------------

/// A client with recording handlers, updated until a condition holds.
struct ClientRun {
    // The handlers capture this, so a ClientRun has to stay where it was built and must not be
    // copied or moved.
    explicit ClientRun(std::string url, WebSocketClient::Options options = {})
        : client(std::move(url), std::move(options)) {
        client.OnOpen = [this] { seen.push_back("open"); };
        client.OnMessage = [this](WebSocketClient::MessageType type, Bytes data) {
            // Kept apart from seen, so the order between messages and the other events is not
            // recorded.
            messages.emplace_back(type, std::move(data));
        };
        client.OnClose = [this](std::uint16_t code, std::string reason) {
            // An empty reason leaves a trailing space, as in "close 1000 ".
            seen.push_back("close " + std::to_string(code) + " " + reason);
        };
        client.OnError = [this](std::string message) { seen.push_back("error " + message); };
    }
    bool Until(const std::function<bool()>& done) {
        // Calls the client's own Update; no runtime or component takes part.
        return PumpUntil([this] { client.Update(); }, done);
    }

    WebSocketClient client;
    std::vector<std::string> seen;
    std::vector<std::pair<WebSocketClient::MessageType, Bytes>> messages;
};

TEST(WebSocketClient, ReportsTextAndBinaryMessagesAndClosesWithinClose) {
    Engine::ScopedLogCapture log;
    WsServer server;
    ClientRun run(server.Url("/path?x=1"));
    run.client.Connect();
    // Waits for both sides, so that the server's sends below find an open session.
    ASSERT_TRUE(run.Until([&] { return run.seen.size() == 1 && server.log().handshakes == 1; }));
    EXPECT_EQ(run.client.state(), WebSocketClient::State::Open);
    server.SendText("hi");
    server.SendBinary(Hex({1, 2}));
    ASSERT_TRUE(run.Until([&] { return run.messages.size() == 2; }));
    EXPECT_EQ(run.messages[0], std::pair(WebSocketClient::MessageType::Text, Bytes{'h', 'i'}));
    EXPECT_EQ(run.messages[1], std::pair(WebSocketClient::MessageType::Binary, Hex({1, 2})));

    run.client.Close();
    // The state changes within Close, without waiting for the server's answer.
    EXPECT_EQ(run.client.state(), WebSocketClient::State::Closed);
    // Another update must not report the close a second time.
    run.client.Update();
    EXPECT_THAT(run.seen, ElementsAre("open", "close 1000 "));
    run.client.Send(Hex({3}));  // closed: dropped
    // The client has to be updated further after Close so that the test can follow the closing
    // handshake to its end on the server's side.
    ASSERT_TRUE(run.Until([&] { return server.log().live == 0; }));
    EXPECT_THAT(server.log().closeCodes, ElementsAre(1000));
    EXPECT_THAT(server.log().binary, IsEmpty());
}

TEST(WebSocketClient, WssChecksTheCertificateAndTheServerName) {
    Engine::ScopedLogCapture log;
    TestSupport::TempDir tmp("orvane-wss");
    const SelfSigned identity = MakeSelfSigned();
    // The server's own certificate is the CA file, which makes a client with these options trust
    // it.
    TestSupport::Put(tmp.path() / "ca.pem", identity.certPem);
    const auto tls = ServerTls(identity);
    WsServer server(tls.get());
    const WebSocketClient::Options trusting{tmp("ca.pem")};

    // Trusted and issued for 127.0.0.1: messages flow.
    server.echo = true;
    ClientRun ok(server.Url(), trusting);
    ok.client.Connect();
    ASSERT_TRUE(ok.Until([&] { return !ok.seen.empty(); }));
    ASSERT_THAT(ok.seen, ElementsAre("open"));
    ok.client.Send(Hex({0, 0, 0, 2, 0, 7}));
    ASSERT_TRUE(ok.Until([&] { return !ok.messages.empty(); }));
    EXPECT_EQ(ok.messages[0].second, Hex({0, 0, 0, 2, 0, 7}));
    ok.client.Close();

    // Trusted, but not issued for the name connected to; untrusted; no such CA file.
    struct Case {
        std::string url;
        WebSocketClient::Options options;
        const char* error;
    };
    // "localhost" leads to the same server, but the certificate names just the IP address. The
    // second row has no CA file and so no reason to trust the certificate. For the missing file
    // the empty text matches any error message, since its wording is not fixed here.
    const std::vector<Case> cases = {
        {"wss://localhost:" + std::to_string(server.port()) + "/", trusting, "certificate verify failed"},
        {server.Url(), {}, "certificate verify failed"},
        {server.Url(), {tmp("missing.pem")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ClientRun refused(c.url, c.options);
        refused.client.Connect();
        // Each refusal gives exactly an error followed by a close, and neither an "open" nor a
        // message.
        ASSERT_TRUE(refused.Until([&] { return refused.seen.size() == 2; }));
        EXPECT_THAT(refused.seen[0], HasSubstr(std::string("error ") + c.error));
        EXPECT_EQ(refused.seen[1], "close 1006 ");
    }
    // The one handshake is that of the first, trusted client; the refused ones did not get past
    // TLS.
    EXPECT_EQ(server.log().handshakes, 1);
}

}  // namespace
