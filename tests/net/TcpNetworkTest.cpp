// The TCP client: the frame cutter (in memory and against real servers on 127.0.0.1),
// the receive-buffer limit, the send path and its queue, and the asynchronous connect
// with its wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "net/LoopbackPeer.h"
#include "net/StreamBuffer.h"
#include "net/VbTcpNetwork.h"

namespace {

using namespace NetTest;
using CustomDataStruct::StreamBuffer;
using Networks::ESocketError;
using Networks::SOCKSTAT;
using Networks::VbTcpNetwork;
using testing::ElementsAre;
using testing::IsEmpty;
using Packet = Recorder::Packet;

// A connect that outlasts its wait reports this text alone, while a refused one has the system's
// error text appended directly, with no separator. The tests below compare whole messages, so the
// two cases stay distinguishable.
constexpr const char* kNotStarted = "服务器没有开启";

// ---- the frame cutter in memory ------------------------------------------------------

// Plays the receive loop: appends each chunk after the buffered bytes, cuts, and
// delivers; records after which chunk each packet was delivered.
struct CutterRun {
    std::vector<Packet> packets;
    // Runs parallel to packets: entry i is the zero-based index of the chunk that completed
    // packets[i]. Two frames arriving in chunk 0 give {0, 0}.
    std::vector<std::size_t> deliveredAfter;
    // Bytes still uncut after the last chunk, such as the start of an unfinished frame.
    Bytes leftover;
};

// No socket or thread is involved: DoReceive gets the buffer directly, just as if a read had
// filled it. The bytes waiting uncut plus the next chunk have to fit into bufferSize.
CutterRun Cut(const std::vector<Bytes>& chunks, int bufferSize = 256) {
    VbTcpNetwork net;
    CutterRun run;
    // Declared outside the loop because the handler captures it by reference and reads its current
    // value at delivery.
    std::size_t chunkIndex = 0;
    net.ReceivePkgHandle = [&](int code, std::span<const std::uint8_t> body) {
        run.packets.push_back({code, Bytes(body.begin(), body.end())});
        run.deliveredAfter.push_back(chunkIndex);
    };
    StreamBuffer buffer(bufferSize, true, true);
    int length = 0;
    for (; chunkIndex < chunks.size(); ++chunkIndex) {
        const Bytes& chunk = chunks[chunkIndex];
        // The chunk goes to offset length, right behind what the previous cut left over, so a
        // frame split over several reads becomes contiguous again.
        buffer.CopyFrom(chunk, 0, length, static_cast<int>(chunk.size()));
        length += static_cast<int>(chunk.size());
        // DoReceive changes length: it comes back as the number of uncut bytes, which now start at
        // the front of the buffer. With a 9-byte frame plus 3 more bytes in the buffer, it drops
        // from 12 to 3.
        net.DoReceive(buffer, length);
        // Updating after each chunk keeps a packet from being recorded under the index of a later
        // one.
        net.UpdateNetwork();
    }
    run.leftover.assign(buffer.GetBuffer().begin(), buffer.GetBuffer().begin() + length);
    return run;
}

// The 9-byte example becomes chunks 0 to 8, which is why its packet is expected after chunk 8.
std::vector<Bytes> OneBytePerRead(const Bytes& stream) {
    std::vector<Bytes> chunks;
    for (std::uint8_t b : stream) chunks.push_back({b});
    return chunks;
}

// A frame is a 4-byte big-endian length, a 2-byte code and the body, and the length counts code
// and body but not itself. In the example the length 5 covers 2 code bytes and 3 body bytes, so
// the frame takes 9 bytes. The code 0x8001 is read as a signed 16-bit number: 32769 - 65536 =
// -32767.
TEST(FrameCutterTest, CutsFramesAcrossAnyChunking) {
    const Bytes example{0x00, 0x00, 0x00, 0x05, 0x80, 0x01, 0xAA, 0xBB, 0xCC};
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<Packet> packets;
        std::vector<std::size_t> deliveredAfter;
        Bytes leftover;
    };
    // The split header arrives as 2, 4 and 1 bytes; its length 3 makes a frame of 7 bytes,
    // complete with chunk 2. In the last row, adding the 4 length bytes to 0x7FFFFFFF would
    // overflow an int32, so that frame must count as incomplete and its bytes must stay untouched.
    const Case cases[] = {
        {"L = 2: an empty body", {Frame(7, {})}, {{7, {}}}, {0}, {}},
        {"a code of 0x8000 and above arrives negative", {example}, {{-32767, {0xAA, 0xBB, 0xCC}}}, {0}, {}},
        {"one byte per read: delivered once, with the last byte",
         OneBytePerRead(example),
         {{-32767, {0xAA, 0xBB, 0xCC}}},
         {8},
         {}},
        {"two frames in one read",
         {Concat({Frame(1, {0x01}), Frame(2, {0x02, 0x02})})},
         {{1, {0x01}}, {2, {0x02, 0x02}}},
         {0, 0},
         {}},
        {"a header split across reads", {{0x00, 0x00}, {0x00, 0x03, 0x00, 0x09}, {0xEE}}, {{9, {0xEE}}}, {2}, {}},
        {"a whole frame then the start of the next",
         {Concat({Frame(1, {0x01}), {0x00, 0x00, 0x00}})},
         {{1, {0x01}}},
         {0},
         {0x00, 0x00, 0x00}},
        {"a length near the int32 limit waits for more",
         {{0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x02}},
         {},
         {},
         {0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x02}},
    };
    for (const Case& c : cases) {
        const CutterRun run = Cut(c.chunks);
        EXPECT_EQ(run.packets, c.packets) << c.name;
        EXPECT_EQ(run.deliveredAfter, c.deliveredAfter) << c.name;
        EXPECT_EQ(run.leftover, c.leftover) << c.name;
    }
}

TEST(FrameCutterTest, ALengthBelowTwoIsLoggedAndStaysAtTheFrontAfterTheFramesBeforeIt) {
    Engine::ScopedLogCapture log;
    // A length of 1 cannot even cover the 2-byte code, so there is no way to tell where the next
    // frame starts.
    const Bytes invalid{0x00, 0x00, 0x00, 0x01, 0x00, 0x02};
    // The first read cuts the valid 7-byte frame and stops at the 6 invalid bytes. The second read
    // adds 0x33 behind them and meets the same bad length again, hence two log entries and 7 bytes
    // left over.
    const CutterRun run = Cut({Concat({Frame(1, {0x11}), invalid}), {0x33}});
    EXPECT_THAT(run.packets, ElementsAre(Packet{1, {0x11}}));
    EXPECT_EQ(run.leftover, Concat({invalid, {0x33}}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Tcp receive package err : "), 2u);  // once per read
}

// ---- against real servers ------------------------------------------------------------

class TcpNetworkTest : public testing::Test {
protected:
    void SetUp() override {
        // Taken before a test connects or starts its peer thread, so threads that appear later
        // stand out against it.
        threadsBefore_ = BaselineThreadCount();
        rec.Attach(*net);
    }
    // Waits for a success event beyond those already recorded, so it also works for the second and
    // third connection of one test and passes over failure events that come first. A failed ASSERT
    // here leaves this helper but not the calling test.
    void ConnectTo(int port, const char* host = "127.0.0.1") {
        net->SetHostPort(host, port);
        const std::size_t connects = rec.Count(ESocketError::NORMAL);
        net->Connect();
        ASSERT_TRUE(PumpUntil(*net, [&] { return rec.Count(ESocketError::NORMAL) > connects; }));
    }
    // Call it after Dispose and after joining the peer, because the peer thread belongs to the
    // same process and would be counted too.
    void ExpectNoThreadLeft() {
        EXPECT_EQ(SettledThreadCount(threadsBefore_), threadsBefore_) << "a thread outlived the client's close";
    }

    std::shared_ptr<VbTcpNetwork> net = std::make_shared<VbTcpNetwork>();
    Recorder rec;
    Engine::ScopedLogCapture log;

private:
    std::size_t threadsBefore_ = 0;
};

// A connected network that nothing pumps (never handed to LuaManager.SetNetWork) says so
// once instead of leaving OnConnect silently undelivered; a pumped one never does.
TEST_F(TcpNetworkTest, ANetworkThatNobodyPumpsIsWarnedAboutOnce) {
    constexpr const char* kWarning = "nothing delivers them";
    Engine::Runtime runtime;
    LoopbackListener server;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        c.ReceiveUntilClosed();
    });
    net->SetHostPort("127.0.0.1", server.port());
    const auto start = std::chrono::steady_clock::now();
    net->Connect();
    // Frames run, but nothing calls UpdateNetwork.
    ASSERT_TRUE(Until([&] { return log.Count(Engine::LogLevel::Warning, kWarning) > 0; }, [&] { runtime.Step(0.016f); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, VbTcpNetwork::kUndeliveredWarning);
    runtime.StepFrames(10, 0.016f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, kWarning), 1u);
    EXPECT_TRUE(rec.events.empty());
    ASSERT_TRUE(PumpUntil(*net, [&] { return !rec.events.empty(); }));  // still there to deliver
    net->Dispose();
    peer.join();

    auto pumped = std::make_shared<VbTcpNetwork>();
    Recorder pumpedRec;
    pumpedRec.Attach(*pumped);
    LoopbackListener second;
    std::thread secondPeer([&] {
        PeerConnection c = second.Accept();
        c.ReceiveUntilClosed();
    });
    pumped->SetHostPort("127.0.0.1", second.port());
    pumped->Connect();
    ASSERT_TRUE(PumpUntil(*pumped, [&] { return !pumpedRec.events.empty(); }));
    runtime.StepFrames(5, 0.016f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning, kWarning), 1u);
    pumped->Dispose();
    secondPeer.join();
}

TEST_F(TcpNetworkTest, FramesFromAServerArriveAsPacketsAlsoOneBytePerRead) {
    LoopbackListener server;
    // With 300 bytes the length field is 302, or 0x012E, so it needs more than its lowest byte.
    const Bytes body(300, 0x5A);
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        c.Send(Concat({Frame(7, {}), {0x00, 0x00, 0x00, 0x05, 0x80, 0x01, 0xAA, 0xBB, 0xCC}}));
        c.SendSlowly(Frame(3, {1, 2, 3, 4}), std::chrono::milliseconds(2));
        c.Send(Frame(32767, body));
        // Holds the server's side open until the client closes; otherwise the IsConnect check
        // below would race with the peer's close.
        c.ReceiveUntilClosed();
    });
    ConnectTo(server.port());
    ASSERT_TRUE(PumpUntil(*net, [&] { return rec.packets.size() == 4; }));
    EXPECT_THAT(rec.packets, ElementsAre(Packet{7, {}}, Packet{-32767, {0xAA, 0xBB, 0xCC}}, Packet{3, {1, 2, 3, 4}},
                                         Packet{32767, body}));
    EXPECT_TRUE(net->IsConnect());
    // Dispose has to come before the join, since the peer is blocked until the client closes its
    // connection.
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(TcpNetworkTest, TwoFramesInOneReadAreDeliveredInTheSameMainLoopFrame) {
    LoopbackListener server;
    std::promise<void> go;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        // Holds the frames back until ConnectTo has stopped updating the client; otherwise its
        // loop could already deliver the first one.
        go.get_future().wait();
        c.Send(Concat({Frame(1, {0x01}), Frame(2, {0x02})}));
        c.Close();
    });
    ConnectTo(server.port());
    go.set_value();
    // This wait doesn't update the client, so both packets are still undelivered when it ends and
    // the single UpdateNetwork below has to hand over the two together.
    ASSERT_TRUE(Until([&] { return !net->IsConnect(); }));  // the peer's close follows its frames
    peer.join();
    net->UpdateNetwork();
    EXPECT_THAT(rec.packets, ElementsAre(Packet{1, {0x01}}, Packet{2, {0x02}}));
    net->Dispose();
    ExpectNoThreadLeft();
}

TEST_F(TcpNetworkTest, WithTheDefaultSizesAFrameMustFitTheReceiveBuffer) {
    const Bytes invalidHeader{0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
    struct Case {
        const char* name;
        Bytes stream;
        bool delivered;
    };
    // A frame has 6 bytes of header, so a body of 5114 gives exactly 5120 bytes and one of 5115
    // gives 5121. In the last row the length 1 can never be cut, and the bytes behind it use up
    // the remaining space.
    const Case cases[] = {
        {"exactly 5120 bytes", Frame(1, Bytes(5120 - 6, 0x42)), true},
        {"5121 bytes", Frame(1, Bytes(5121 - 6, 0x42)), false},
        {"an invalid length fills the buffer", Concat({invalidHeader, Bytes(5120, 0x00)}), false},
    };
    for (const Case& c : cases) {
        // Each case needs its own client and recorder, since the failing ones end with a closed
        // connection.
        auto client = std::make_shared<VbTcpNetwork>();
        Recorder r;
        r.Attach(*client);
        LoopbackListener server;
        std::thread peer([&] {
            PeerConnection p = server.Accept();
            p.Send(c.stream);
            p.ReceiveUntilClosed();
        });
        client->SetHostPort("127.0.0.1", server.port());
        client->Connect();
        // Stops at the first packet or at the second event, the close after the connect, so a
        // wrong outcome fails in the checks below instead of running into the time limit.
        ASSERT_TRUE(PumpUntil(*client, [&] { return !r.packets.empty() || r.events.size() == 2; })) << c.name;
        if (c.delivered) {
            ASSERT_EQ(r.packets.size(), 1u) << c.name;
            EXPECT_EQ(r.packets[0].body.size(), c.stream.size() - 6) << c.name;
            EXPECT_TRUE(client->IsConnect()) << c.name;
            EXPECT_THAT(r.events, ElementsAre(Connected())) << c.name;
        } else {
            EXPECT_THAT(r.packets, IsEmpty()) << c.name;
            EXPECT_THAT(r.events, ElementsAre(Connected(), Closed(ESocketError::ERROR_4,
                                                                  "Receive from sever no enough buff size:5120")))
                << c.name;
            EXPECT_FALSE(client->IsConnect()) << c.name;
        }
        client->Dispose();
        peer.join();
    }
    ExpectNoThreadLeft();
}

TEST_F(TcpNetworkTest, FiveSendsReachTheWireInCallOrderEachUnchanged) {
    LoopbackListener server;
    std::vector<Bytes> messages;
    for (std::size_t size : {1u, 6u, 64u, 5000u, 70000u}) {
        Bytes m(size);
        // The size shifts the pattern, so the messages start differently: 1, 6, 64, 136 (5000 mod
        // 256) and 112 (70000 mod 256). Swapped, repeated or missing pieces therefore show up in
        // the comparison.
        for (std::size_t i = 0; i < size; ++i) m[i] = static_cast<std::uint8_t>(size + i * 7);
        messages.push_back(std::move(m));
    }
    Bytes expected;
    // The expected stream is the plain concatenation: the send path adds no header of its own.
    for (const Bytes& m : messages) expected.insert(expected.end(), m.begin(), m.end());
    std::promise<Bytes> received;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        received.set_value(c.Receive(expected.size()));
        c.ReceiveUntilClosed();
    });
    ConnectTo(server.port(), "localhost");
    for (Bytes& m : messages) {
        net->SendMessage(m);
        std::fill(m.begin(), m.end(), std::uint8_t{0});  // the client sends its own copy
    }
    // Checked before the bytes are awaited, so each line has to be logged by the time its
    // SendMessage returns.
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "VbTcpNetwork send msg"), 5u);
    // Blocks until the peer has every byte. Disposing earlier could cut off messages that are
    // still queued.
    EXPECT_EQ(received.get_future().get(), expected);
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(TcpNetworkTest, SendBeforeAnyConnectRecordsNetDisconnectAndSendsNothing) {
    net->SendMessage(Text("early"));
    // The failed send shows up as an event during the update, not as a return value or exception.
    net->UpdateNetwork();
    EXPECT_THAT(rec.events, ElementsAre(Closed(ESocketError::ERROR_1, "net disconnect")));
    EXPECT_EQ(net->Status(), SOCKSTAT::CLOSED);

    LoopbackListener server;
    std::promise<Bytes> received;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        // Six bytes is the length of "marker". Had "early" been kept for this connection, the peer
        // would read "earlym" instead.
        Bytes got = c.Receive(6);
        received.set_value(std::move(got));
        c.ReceiveUntilClosed();
    });
    ConnectTo(server.port());
    net->SendMessage(Text("marker"));
    EXPECT_EQ(received.get_future().get(), Text("marker"));
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(TcpNetworkTest, AnIPv6AddressConnectsOverIPv6) {
    // Optional, because creating the listener throws where IPv6 loopback is unavailable. The skip
    // happens before the peer thread exists, so no joinable thread is left behind.
    std::optional<LoopbackListener> server;
    try {
        server.emplace(LoopbackListener::OnIPv6Loopback());
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    }
    std::thread peer([&] {
        PeerConnection c = server->Accept();
        c.Send(Frame(6, {0x06}));
        c.ReceiveUntilClosed();
    });
    ConnectTo(server->port(), "::1");
    ASSERT_TRUE(PumpUntil(*net, [&] { return !rec.packets.empty(); }));
    EXPECT_THAT(rec.packets, ElementsAre(Packet{6, {0x06}}));
    EXPECT_EQ(net->ClientSocket()->family(), Networks::AddressFamily::InterNetworkV6);
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(TcpNetworkTest, ConnectToAPortWithoutServerGivesMinusThreeWithTheSystemText) {
    int port = 0;
    { port = LoopbackListener().port(); }  // listened on, then closed: connects are refused
    // ConnectTo is no use here: it waits for a success event, and this attempt ends in a failure
    // event.
    net->SetHostPort("127.0.0.1", port);
    net->Connect();
    ASSERT_TRUE(PumpUntil(*net, [&] { return !rec.events.empty(); }));
    EXPECT_THAT(rec.events,
                ElementsAre(Closed(ESocketError::ERROR_3, std::string(kNotStarted) + "Connection refused")));
    EXPECT_EQ(net->Status(), SOCKSTAT::CLOSED);
    net->Dispose();
    ExpectNoThreadLeft();
}

// A connect that cannot finish within the wait on loopback: the kernel completes
// handshakes before accept(), so the listener's accept queue is filled instead (backlog
// 0 holds one connection). The client's SYN is then dropped, and its retransmission
// (about a second later) succeeds once the server has accepted the filler.
TEST_F(TcpNetworkTest, AServerThatAcceptsLateGivesMinusThreeThenZero) {
    LoopbackListener server(0);
    // Takes the one place in the accept queue. It has to stay in scope until the server has
    // accepted it, or the queue would no longer be blocked by a live connection.
    Fd filler = server.ConnectFiller();
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the slow server
        // Connections leave the queue in order, so the first accept returns the filler and the
        // second blocks until the client's retransmitted SYN gets through.
        PeerConnection first = server.Accept();
        PeerConnection client = server.Accept();
        client.ReceiveUntilClosed();
    });
    // Passes over the failure event of the expired wait and returns at the later success, so both
    // are recorded by then.
    ConnectTo(server.port());
    EXPECT_THAT(rec.events, ElementsAre(Closed(ESocketError::ERROR_3, kNotStarted), Connected()));
    EXPECT_TRUE(net->IsConnect());
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(TcpNetworkTest, APendingConnectEndedByANewConnectOnlyLogs) {
    LoopbackListener full(0);
    // Nobody accepts on this listener, so the first attempt stays pending until the second Connect
    // ends it.
    Fd filler = full.ConnectFiller();
    net->SetHostPort("127.0.0.1", full.port());
    net->Connect();  // waits its 300 ms, then goes on in the background

    LoopbackListener good;
    std::thread peer([&] { good.Accept().ReceiveUntilClosed(); });
    net->SetHostPort("127.0.0.1", good.port());
    net->Connect();  // closes the pending attempt's socket first
    // Three events in all: the expired wait, the close made by the second Connect, and the
    // success. The end of the pending attempt itself adds a log line but no fourth event.
    ASSERT_TRUE(PumpUntil(*net, [&] { return rec.events.size() == 3; }));
    EXPECT_THAT(rec.events, ElementsAre(Closed(ESocketError::ERROR_3, kNotStarted),
                                        Closed(ESocketError::ERROR_5, "Connect"), Connected()));
    EXPECT_EQ(log.Count(Engine::LogLevel::Info, "Cannot access a released socket."), 1u);
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

// A send failure ends the send thread; later messages wait in the queue. The first stop
// of the client's life discards them, later stops keep them for the next connection.
TEST_F(TcpNetworkTest, SendFailuresAndTheQueueAcrossStops) {
    LoopbackListener server;
    std::promise<void> reset1, reset2;
    std::promise<Bytes> secondGot, thirdGot;
    // Serves three connections one after another. The promises let the main thread decide when the
    // first two are reset, so that each connect is seen before its connection dies.
    std::thread peer([&] {
        {
            PeerConnection c = server.Accept();
            reset1.get_future().wait();
            c.Reset();
        }
        {
            PeerConnection c = server.Accept();
            // Reads as many bytes as "marker" has; a surviving "lost" would make it "lostma".
            secondGot.set_value(c.Receive(6));
            reset2.get_future().wait();
            c.Reset();
        }
        PeerConnection c = server.Accept();
        thirdGot.set_value(c.Receive(4));
        c.ReceiveUntilClosed();
    });
    // Brings the client into a state with a dead send thread and one queued message: the reset
    // ends the receiving side with ERROR_4, sending "x" then ends the sending side with ERROR_2,
    // and the next message stays in the queue.
    auto failAndQueue = [&](std::promise<void>& reset, const char* queued) {
        // Events pile up over both rounds, so the expected counts are relative to this one.
        const std::size_t before = rec.events.size();
        reset.set_value();
        ASSERT_TRUE(PumpUntil(*net, [&] { return rec.events.size() == before + 1; }));
        EXPECT_EQ(rec.events.back().result, ESocketError::ERROR_4);
        // This message is used up by the failure: the third connection later receives "kept" with
        // no "x" in front of it.
        net->SendMessage(Text("x"));  // the send thread fails on the dead connection
        ASSERT_TRUE(PumpUntil(*net, [&] { return rec.events.size() == before + 2; }));
        EXPECT_EQ(rec.events.back().result, ESocketError::ERROR_2);
        EXPECT_FALSE(rec.events.back().msg.empty());
        net->SendMessage(Text(queued));  // queued, not sent: no event
        net->UpdateNetwork();
        EXPECT_EQ(rec.events.size(), before + 2);
    };

    ConnectTo(server.port());
    failAndQueue(reset1, "lost");
    net->Close("one");  // the first stop: "lost" is discarded
    ConnectTo(server.port());
    net->SendMessage(Text("marker"));
    EXPECT_EQ(secondGot.get_future().get(), Text("marker"));
    failAndQueue(reset2, "kept");
    net->Close("two");  // a later stop keeps "kept"
    ConnectTo(server.port());
    EXPECT_EQ(thirdGot.get_future().get(), Text("kept"));
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

}  // namespace
