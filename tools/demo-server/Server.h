#pragma once
// The demo's game server on its sockets: a TCP port speaking the host's frame stream and
// a WebSocket port carrying one frame per binary message, both answered by one
// DemoService. All network work and every request run on one I/O thread, so the service
// needs no locks. Boost.Asio and Boost.Beast stay inside Server.cpp.
//
//   DemoServer::Server server({.seed = 7});   // listens at once (port 0: a free one)
//   server.Start();                           // the I/O thread
//   ... server.TcpPort(), server.WsPort() ...
//   server.Stop();                            // closes every connection, joins the thread
#include <cstdint>
#include <memory>
#include <string>

namespace DemoServer {

class Server {
public:
    struct Options {
        std::string host = "127.0.0.1";
        std::uint16_t tcpPort = 0;  // 0: a free port
        std::uint16_t wsPort = 0;
        std::uint64_t seed = 1;
    };

    /// Binds and listens on both ports; throws std::runtime_error naming the port when
    /// one cannot be opened.
    explicit Server(const Options& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::uint16_t TcpPort() const;
    std::uint16_t WsPort() const;

    /// Serves on a thread of its own until Stop.
    void Start();
    /// Serves on the calling thread until SIGINT or SIGTERM (or Stop from another thread).
    void RunUntilSignal();
    /// Closes the listeners and every connection and ends the serving thread. Idempotent.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace DemoServer
