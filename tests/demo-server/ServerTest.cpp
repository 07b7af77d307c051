// The demo server on real sockets on 127.0.0.1, spoken to by the host's own clients: the
// TCP client (VbTcpNetwork) and the WebSocket client. In process, and as the
// orvane-demo-server program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "demo.pb.h"
#include "net/VbTcpNetwork.h"
#include "net/WebSocketClient.h"
#include "net/WsPacketCutter.h"
#include "support/DemoServerProcess.h"
#include "support/Wait.h"
#include "tools/demo-server/DemoService.h"
#include "tools/demo-server/Frames.h"
#include "tools/demo-server/Server.h"

namespace {

using namespace DemoServer;
using testing::HasSubstr;

// Runs the server on real loopback sockets and checks what a client sees on both transports.
// TcpPlayer and WsPlayer wrap the host's clients behind the same Ask call: it sends an encoded
// request, pumps the client on the test's thread until a packet is queued, and returns that
// packet. Since both offer Ask, one template can play the same rounds over either. Replies are
// matched to requests by order alone, so a test takes each reply before it asks again. The last
// tests start the server as a child process and check its printed ports, its exit codes and its
// stop on a signal.
struct Packet {
    int code = 0;
    Bytes body;
};

Bytes RequestFrame(int code, const google::protobuf::MessageLite& m) {
    const std::string s = m.SerializeAsString();
    return EncodeFrame(code, std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

// Looks at the body alone. The code is neither needed nor checked, so callers compare it
// themselves where it matters.
template <class Message>
Message Parse(const Packet& p) {
    Message m;
    EXPECT_TRUE(m.ParseFromArray(p.body.data(), static_cast<int>(p.body.size())));
    return m;
}

// The scripts' way to the server: the host's TCP client, pumped on the test's thread.
class TcpPlayer {
public:
    TcpPlayer() {
        // The handlers hold this, so a player must stay where it was built. The body arrives as a
        // span and is copied, because the packet waits in the queue after the handler has
        // returned.
        net_->ReceivePkgHandle = [this](int code, std::span<const std::uint8_t> body) {
            packets_.push_back({code, Bytes(body.begin(), body.end())});
        };
        net_->OnConnect = [this](auto, int, const std::string&) { connected_ = true; };
        net_->OnClosed = [this](auto, int result, const std::string&) {
            if (result != Networks::ESocketError::ERROR_3) connected_ = false;  // -3 may precede a late connect
        };
    }
    // Disposes of the client while the queue and the flag its handlers write to still exist.
    ~TcpPlayer() { net_->Dispose(); }

    bool Connect(std::uint16_t port) {
        // Cleared first because a player may connect again: a flag left over from the earlier
        // connection would end the wait at once.
        connected_ = false;
        net_->SetHostPort("127.0.0.1", port);
        net_->Connect();
        return Pump([&] { return connected_; });
    }
    void Send(const Bytes& frame) { net_->SendMessage(frame); }
    /// The next packet from the server, or none when none comes.
    std::optional<Packet> Next() {
        // When the wait runs out the caller gets no value rather than an endless block, so a
        // silent server shows as a failed check.
        if (!Pump([&] { return !packets_.empty(); })) return std::nullopt;
        Packet p = std::move(packets_.front());
        packets_.pop_front();
        return p;
    }
    /// Sends a request and takes its reply.
    std::optional<Packet> Ask(int code, const google::protobuf::MessageLite& m) {
        // Next takes the oldest queued packet, so a reply left unread from an earlier Send would
        // be returned here as the answer to this request.
        Send(RequestFrame(code, m));
        return Next();
    }
    // Asks the client itself and not connected_, which stays set when the close is reported with
    // ERROR_3.
    bool WaitClosed() { return Pump([&] { return !net_->IsConnect(); }); }

private:
    // The client makes progress through UpdateNetwork, so any wait has to go through here; a plain
    // sleep would leave the queue empty.
    bool Pump(const std::function<bool()>& done) {
        return TestSupport::StepUntil(done, [&] { net_->UpdateNetwork(); });
    }
    std::shared_ptr<Networks::VbTcpNetwork> net_ = std::make_shared<Networks::VbTcpNetwork>();
    std::deque<Packet> packets_;
    bool connected_ = false;
};

// The same over the host's WebSocket client: one frame per binary message.
class WsPlayer {
public:
    explicit WsPlayer(std::uint16_t port) : client_("ws://127.0.0.1:" + std::to_string(port) + "/") {
        // The handlers are set before Connect, so neither the opening nor a first message can be
        // missed.
        client_.OnOpen = [this] { open_ = true; };
        client_.OnMessage = [this](Orvane::WebSocketClient::MessageType, std::vector<std::uint8_t> data) {
            Orvane::WsPacket p = Orvane::WsPacketCutter::Cut(data);
            packets_.push_back({p.code, std::move(p.body)});
        };
        client_.Connect();
    }
    // The flag is set once and not cleared again, so it tells that the connection has opened, not
    // that it is still open.
    bool WaitOpen() { return Pump([&] { return open_; }); }
    // Sends the bytes as they are, so a test can pass a message that is no valid frame. Ask goes
    // through here with a properly encoded one.
    std::optional<Packet> SendRaw(const Bytes& message) {
        client_.Send(message);
        if (!Pump([&] { return !packets_.empty(); })) return std::nullopt;
        Packet p = std::move(packets_.front());
        packets_.pop_front();
        return p;
    }
    std::optional<Packet> Ask(int code, const google::protobuf::MessageLite& m) { return SendRaw(RequestFrame(code, m)); }

private:
    bool Pump(const std::function<bool()>& done) {
        return TestSupport::StepUntil(done, [&] { client_.Update(); });
    }
    Orvane::WebSocketClient client_;
    std::deque<Packet> packets_;
    bool open_ = false;
};

// One round of every game as the scripts play it; the replies' bodies, in order.
template <class Player>
std::vector<Bytes> PlayEveryGame(Player& player) {
    // The order is fixed and callers index it: 0 login, 1 spin, 2 plinko, 3 keno, 4 wheel.
    std::vector<Bytes> bodies;
    const auto keep = [&](std::optional<Packet> p, int requestCode) {
        // ASSERT leaves only this lambda, and the next game is still asked for. A missing reply
        // makes the list shorter than five, which the caller checks before it indexes.
        ASSERT_TRUE(p.has_value()) << "no reply to " << requestCode;
        EXPECT_EQ(p->code, requestCode + kReplyOffset);
        bodies.push_back(p->body);
    };
    demo::LoginRequest login;
    login.set_player_id("alice");
    keep(player.Ask(kLoginRequest, login), kLoginRequest);
    demo::SpinRequest spin;
    spin.set_bet(100);
    keep(player.Ask(kSpinRequest, spin), kSpinRequest);
    demo::PlinkoRequest drop;
    drop.set_bet(100);
    drop.set_lines(12);
    keep(player.Ask(kPlinkoRequest, drop), kPlinkoRequest);
    demo::KenoRequest keno;
    keno.set_bet(100);
    for (int n : {7, 21, 33, 48, 60}) keno.add_picks(n);
    keep(player.Ask(kKenoRequest, keno), kKenoRequest);
    demo::WheelRequest wheel;
    wheel.set_bet(100);
    keep(player.Ask(kWheelRequest, wheel), kWheelRequest);
    return bodies;
}

TEST(DemoServerTest, PlaysEveryGameOverTcpAndWebSocketWithTheSeedsResults) {
    std::vector<Bytes> tcpRounds;
    std::vector<Bytes> wsRounds;
    {
        // Each transport gets a new server in its own scope, so both start from the same seed and
        // an untouched balance. The player is declared after the server and so goes first.
        Server server({.seed = 42});
        server.Start();
        TcpPlayer player;
        ASSERT_TRUE(player.Connect(server.TcpPort()));
        tcpRounds = PlayEveryGame(player);
    }
    {
        Server server({.seed = 42});
        server.Start();
        WsPlayer player(server.WsPort());
        ASSERT_TRUE(player.WaitOpen());
        wsRounds = PlayEveryGame(player);
    }
    ASSERT_EQ(tcpRounds.size(), 5u);
    EXPECT_EQ(tcpRounds, wsRounds) << "a seed gives the same rounds on both transports";

    // The results of seed 42 for "alice" (the demo's screenshots and scripted player rely on
    // them staying put).
    const auto spin = Parse<demo::SpinReply>({0, tcpRounds[1]});
    const auto drop = Parse<demo::PlinkoReply>({0, tcpRounds[2]});
    const auto keno = Parse<demo::KenoReply>({0, tcpRounds[3]});
    const auto wheel = Parse<demo::WheelReply>({0, tcpRounds[4]});
    std::string symbols;
    // Symbols are joined without a gap, reel by reel in threes: 703 330 100 217 166. The drawn
    // numbers get a space each, since they can have one or two digits.
    for (int s : spin.symbols()) symbols += std::to_string(s);
    std::string drawn;
    for (int n : keno.drawn()) drawn += std::to_string(n) + " ";
    EXPECT_EQ(symbols, "703330100217166");  // line 8 holds three 0s: 10 coins
    EXPECT_EQ(spin.win(), 10);
    EXPECT_EQ(drop.slot(), 6);
    EXPECT_EQ(drawn, "39 73 41 14 68 15 12 25 9 74 67 29 75 24 59 72 53 66 27 7 ");
    EXPECT_EQ(wheel.segment(), 10);
    EXPECT_EQ(wheel.win(), 50);
    // The four bets of 100 make the 400. The login costs nothing, and each win is added back once.
    EXPECT_EQ(wheel.balance(), kStartBalance - 400 + spin.win() + drop.win() + keno.win() + wheel.win());
}

TEST(DemoServerTest, RefusesOverTheWireWithAnErrorAndDropsOnlyAnUncuttableStream) {
    Server server({.seed = 3});
    server.Start();
    TcpPlayer player;
    ASSERT_TRUE(player.Connect(server.TcpPort()));
    demo::LoginRequest login;
    login.set_player_id("bob");
    ASSERT_TRUE(player.Ask(kLoginRequest, login));

    demo::SpinRequest tooMuch;
    tooMuch.set_bet(kStartBalance + 1);
    const auto refused = player.Ask(kSpinRequest, tooMuch);
    ASSERT_TRUE(refused);
    ASSERT_EQ(refused->code, kErrorReply);
    const auto error = Parse<demo::ErrorReply>(*refused);
    EXPECT_EQ(error.kind(), demo::INSUFFICIENT_BALANCE);
    EXPECT_EQ(error.message(), "bet 10001 above the balance 10000");

    // Garbage in a well-formed frame: an error, and the connection serves on.
    player.Send(EncodeFrame(kWheelRequest, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The header is intact and gives the right length, so the server knows where the next frame
    // starts and can refuse this one without losing its place.
    const auto garbage = player.Next();
    ASSERT_TRUE(garbage);
    EXPECT_EQ(Parse<demo::ErrorReply>(*garbage).kind(), demo::BAD_MESSAGE);
    demo::WheelRequest wheel;
    wheel.set_bet(10);
    const auto served = player.Ask(kWheelRequest, wheel);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->code, kWheelRequest + kReplyOffset);

    // A length field no frame can have: the error, then the server ends the connection.
    player.Send(Bytes{0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x01});
    // With a length beyond the limit there is no telling where the next frame begins, so the
    // stream cannot go on. The error still has to arrive before the close.
    const auto bad = player.Next();
    ASSERT_TRUE(bad);
    EXPECT_EQ(Parse<demo::ErrorReply>(*bad).kind(), demo::MALFORMED_FRAME);
    EXPECT_TRUE(player.WaitClosed());

    // The server itself is unharmed, and kept bob's balance.
    TcpPlayer again;
    ASSERT_TRUE(again.Connect(server.TcpPort()));
    again.Send(Bytes{0x00, 0x00});  // a header cut short, then the real request after it
    // Lengths up to 4096 have two zero high bytes. Behind the two stray zeros the length field
    // therefore reads 00 00 00 00, a length of 0, which is below the minimum of 2.
    const auto relogin = again.Ask(kLoginRequest, login);
    ASSERT_TRUE(relogin);
    // The two stray bytes joined the login's header: the length field is now garbage.
    EXPECT_EQ(relogin->code, kErrorReply);
    TcpPlayer third;
    ASSERT_TRUE(third.Connect(server.TcpPort()));
    const auto back = third.Ask(kLoginRequest, login);
    ASSERT_TRUE(back);
    // Bob's last played round was the wheel, so the balance in its reply must come back. A new
    // login on another connection neither resets it nor is it touched by the refused frames.
    EXPECT_EQ(Parse<demo::LoginReply>(*back).balance(), Parse<demo::WheelReply>(*served).balance());

    // Over WebSocket a bad message is answered and the connection stays.
    WsPlayer ws(server.WsPort());
    ASSERT_TRUE(ws.WaitOpen());
    // The length of 9 promises the code and seven body bytes, but one body byte follows. The
    // message's own end shows the cut, so the server can answer at once and read the next message
    // afresh.
    const auto cut = ws.SendRaw(Bytes{0x00, 0x00, 0x00, 0x09, 0x00, 0x01, 0xAA});
    ASSERT_TRUE(cut);
    EXPECT_EQ(Parse<demo::ErrorReply>(*cut).kind(), demo::MALFORMED_FRAME);
    const auto wsLogin = ws.Ask(kLoginRequest, login);
    ASSERT_TRUE(wsLogin);
    EXPECT_EQ(wsLogin->code, kLoginRequest + kReplyOffset);
}

TEST(DemoServerTest, AnswersEveryRequestOfAClientThatHasFinishedSending) {
    Server server({.seed = 4});
    server.Start();
    // A plain socket is used here because the test has to close its sending side alone and go on
    // reading.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.TcpPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const timeval patience{std::chrono::seconds(TestSupport::kPatience).count(), 0};  // a silent server fails the test
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    demo::LoginRequest login;
    login.set_player_id("erin");
    Bytes requests;
    constexpr int kRequests = 50;
    for (int i = 0; i < kRequests; ++i) {
        const Bytes frame = RequestFrame(kLoginRequest, login);
        requests.insert(requests.end(), frame.begin(), frame.end());
    }
    // All 50 requests go out before a single reply is read, and then the sending side is shut. The
    // server must not take that end of input as a reason to drop replies it still owes.
    ASSERT_EQ(::send(fd, requests.data(), requests.size(), 0), static_cast<ssize_t>(requests.size()));
    ::shutdown(fd, SHUT_WR);
    // One recv may return part of a reply or several at once, so the bytes are gathered here and
    // cut by their length fields.
    FrameStream replies;
    int answered = 0;
    std::uint8_t buffer[4096];
    // recv gives 0 when the server has closed and -1 when the timeout strikes. Both end the loop,
    // and in the second case the count falls short.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {  // until the server closes
        replies.Append(std::span(buffer, static_cast<std::size_t>(n)));
        Frame frame;
        std::string problem;
        // Takes all complete frames out before reading on; an unfinished one stays in the stream
        // until the next chunk completes it.
        while (replies.Next(frame, problem) == FrameStream::Cut::Frame) {
            EXPECT_EQ(frame.code, kLoginRequest + kReplyOffset);
            ++answered;
        }
    }
    ::close(fd);
    EXPECT_EQ(answered, kRequests);
}

TEST(DemoServerTest, TheSameClientReconnectsAfterTheServerRestarts) {
    TcpPlayer player;
    demo::LoginRequest login;
    login.set_player_id("carol");
    std::uint16_t port = 0;
    {
        Server server({.seed = 9});
        // The port is already known before Start. It is kept outside the block because the second
        // server has to listen on the same one.
        port = server.TcpPort();
        server.Start();
        ASSERT_TRUE(player.Connect(port));
        ASSERT_TRUE(player.Ask(kLoginRequest, login));
        server.Stop();
        EXPECT_TRUE(player.WaitClosed());
    }
    Server restarted({.tcpPort = port, .seed = 9});
    restarted.Start();
    // The same player object connects again, so this also covers the client's own recovery after
    // the server closed on it.
    ASSERT_TRUE(player.Connect(port));
    const auto reply = player.Ask(kLoginRequest, login);
    ASSERT_TRUE(reply);
    // Carol has placed no bet, so the start balance is due whether or not a balance outlives the
    // server.
    EXPECT_EQ(Parse<demo::LoginReply>(*reply).balance(), kStartBalance);
}

// ---- the program -------------------------------------------------------------------------

// orvane-demo-server as a child process.
class ServerProcess : public TestSupport::DemoServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args) : DemoServerProcess(ORVANE_DEMO_SERVER_BIN, std::move(args)) {}
};

TEST(DemoServerProgramTest, PrintsItsFreePortsServesAndStopsCleanlyOnEitherSignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        // Port 0 lets the system choose free ports, so parallel runs do not collide; the printed
        // line is how the test learns them.
        ServerProcess process({"--port", "0", "--seed", "11"});
        const std::string line = process.Line();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex("listening tcp (\\d+) ws (\\d+)\n"))) << line;
        TcpPlayer player;
        ASSERT_TRUE(player.Connect(static_cast<std::uint16_t>(std::stoi(m[1]))));
        demo::LoginRequest login;
        login.set_player_id("dave");
        const auto reply = player.Ask(kLoginRequest, login);
        ASSERT_TRUE(reply);
        EXPECT_EQ(Parse<demo::LoginReply>(*reply).balance(), kStartBalance);
        WsPlayer ws(static_cast<std::uint16_t>(std::stoi(m[2])));
        ASSERT_TRUE(ws.WaitOpen());
        // Both clients are still connected when the signal goes out, so the program has to end
        // with open connections and still return 0.
        EXPECT_EQ(process.Stop(signal), 0) << "signal " << signal;
        // The next line after the ports must be this one, so the program may print nothing to this
        // output in between.
        EXPECT_EQ(process.Line(), "stopped\n");
    }
}

TEST(DemoServerProgramTest, RefusesBadOptions) {
    // One row for each kind of mistake: a port above 65535, a seed that is no number, an unknown
    // option, and an option without its value.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--port", "70000"}, {"--seed", "x"}, {"--bogus"}, {"--port"}}) {
        ServerProcess process(args);
        // No signal number is passed: the program is expected to end by itself with 2, which sets
        // a refused command line apart from the 0 of a normal stop.
        EXPECT_EQ(process.Stop(0), 2) << args[0];
    }
}

}  // namespace
