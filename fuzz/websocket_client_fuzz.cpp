// Fuzz target: the WebSocket client reading what a server sends after the opening handshake.
// A small server on 127.0.0.1 answers the client's upgrade request and then writes the input
// as it stands (frames, or anything else) before it closes the connection. Whatever arrives,
// the client must end Closed with exactly one close notification, deliver no more message
// bytes than the server sent, and never crash.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "net/WebSocketClient.h"
#include "script/Base64.h"

namespace {

class NullSink final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

/// The request's header block, or empty when the peer went away first (5 s at most).
std::string ReadRequest(int fd) {
    std::string request;
    char buf[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return {};
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return {};
        request.append(buf, static_cast<std::size_t>(n));
    }
    return request;
}

std::string AcceptKey(const std::string& request) {
    const std::string name = "Sec-WebSocket-Key: ";
    const std::size_t at = request.find(name);
    if (at == std::string::npos) return {};
    const std::size_t end = request.find("\r\n", at);
    const std::string key = request.substr(at + name.size(), end - at - name.size()) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    return Orvane::Base64::Encode(digest);
}

void Serve(int listener, std::string_view frames) {
    // As long as the client waits: on a loaded machine (CI runs this beside other suites) the
    // client's connect thread may start late, and a server gone before it must not read as a
    // client that never closes.
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 60'000) <= 0) return;
    Fd conn(::accept(listener, nullptr, nullptr));
    if (conn.fd < 0) return;
    const std::string request = ReadRequest(conn.fd);
    if (request.empty()) return;
    const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: " + AcceptKey(request) + "\r\n\r\n";
    ::send(conn.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::send(conn.fd, frames.data(), frames.size(), MSG_NOSIGNAL);
    ::shutdown(conn.fd, SHUT_WR);
    // Let the client read it all and answer (a close frame, a pong) before the socket goes.
    char sink[4096];
    for (;;) {
        pollfd q{conn.fd, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0 || ::recv(conn.fd, sink, sizeof sink, 0) <= 0) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Engine::Log::AddSink(std::make_shared<NullSink>());
        return true;
    }();
    (void)quiet;
    Fd listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listener.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener.fd, 1) != 0 ||
        ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
        std::abort();
    const std::string_view frames(reinterpret_cast<const char*>(data), size);
    std::thread server(Serve, listener.fd, frames);

    std::size_t received = 0;
    int closes = 0;
    {
        Orvane::WebSocketClient client("ws://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/fuzz");
        client.OnMessage = [&](Orvane::WebSocketClient::MessageType, std::vector<std::uint8_t> message) {
            received += message.size();
        };
        client.OnClose = [&](std::uint16_t code, std::string reason) {
            ++closes;
            if (std::getenv("FUZZ_VERBOSE")) std::fprintf(stderr, "close %u '%s'\n", code, reason.c_str());
        };
        client.OnError = [&](std::string message) {
            if (std::getenv("FUZZ_VERBOSE")) std::fprintf(stderr, "error %s\n", message.c_str());
        };
        client.Connect();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (client.state() != Orvane::WebSocketClient::State::Closed && std::chrono::steady_clock::now() < deadline) {
            client.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        client.Update();
        if (client.state() != Orvane::WebSocketClient::State::Closed) std::abort();
        if (closes != 1 || received > size) {
            std::fprintf(stderr, "%d close notifications, %zu message bytes of %zu sent\n", closes, received, size);
            std::abort();
        }
    }
    server.join();
    return 0;
}
