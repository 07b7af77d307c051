// The socket client core: the locked queue, the semaphore, the address-family lookup,
// the connection life cycle against real servers on 127.0.0.1, main-thread delivery,
// thread ownership and the script-facing registration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "net/IPv6SupportMidleware.h"
#include "net/LoopbackPeer.h"
#include "net/MessageQueue.h"
#include "net/SocketErrors.h"
#include "net/SocketTypesReflection.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/VbSemaphore.h"
#include "net/VbTcpNetwork.h"

namespace {

using namespace NetTest;
using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;
using Networks::AddressFamily;
using Networks::ESocketError;
using Networks::IPv6SupportMidleware;
using Networks::MessageQueue;
using Networks::SOCKSTAT;
using Networks::VbNetworkBase;
using Networks::VbSemaphore;
using Networks::VbTcpNetwork;
using testing::ElementsAre;
using testing::IsEmpty;

// ---- MessageQueue --------------------------------------------------------------------

TEST(MessageQueueTest, MovesCodesAndMessagesOutInOrderAppendingToWhatTheListsHold) {
    MessageQueue queue(10);
    EXPECT_TRUE(queue.Empty());
    queue.Add(1, Bytes{0xA1});
    // A negative code and an empty body are ordinary entries. The empty body has to keep its slot,
    // or codes and bodies would no longer pair up by index.
    queue.Add(-2, Bytes{});
    queue.Add(3, Bytes{0xC1, 0xC2});
    EXPECT_FALSE(queue.Empty());

    // Each list starts with one entry so that appending can be told from replacing: 99 and {0x99}
    // must still stand in front of the three queued messages.
    std::vector<int> codes{99};
    std::vector<Bytes> bodies{Bytes{0x99}};
    queue.MoveTo(codes, bodies);
    EXPECT_THAT(codes, ElementsAre(99, 1, -2, 3));
    EXPECT_THAT(bodies, ElementsAre(Bytes{0x99}, Bytes{0xA1}, Bytes{}, Bytes{0xC1, 0xC2}));
    EXPECT_TRUE(queue.Empty());

    // Without codes (the send queue); into empty lists the queue hands over its storage.
    queue.Add(Bytes{1});
    queue.Add(Bytes{2});
    std::vector<Bytes> out;
    queue.MoveTo(out);
    EXPECT_THAT(out, ElementsAre(Bytes{1}, Bytes{2}));
    // The queue has to stay usable after handing its storage away. The list is cleared first
    // because MoveTo appends; otherwise the result would be {1}, {2}, {3}.
    queue.Add(Bytes{3});
    out.clear();
    queue.MoveTo(out);
    EXPECT_THAT(out, ElementsAre(Bytes{3}));
}

TEST(MessageQueueTest, TheFirstDisposeReturnsQueuedMessagesToThePoolLaterOnesKeepThem) {
    constexpr int kSize = 4099;  // a size no other test pools
    MessageQueue queue(2);
    Bytes first = StreamBufferPool::GetBuffer(kSize);
    first[0] = 0x55;
    // Moving a vector keeps its heap array, so this address still identifies the array after it
    // has gone through the queue and the pool. It is only compared, not read through.
    const std::uint8_t* firstStorage = first.data();
    queue.Add(7, std::move(first));
    // A second buffer of the same size makes the order visible: the pool has to hand out the array
    // queued with code 7 before this one.
    queue.Add(8, StreamBufferPool::GetBuffer(kSize));

    queue.Dispose();
    EXPECT_TRUE(queue.Empty());
    Bytes reused = StreamBufferPool::GetBuffer(kSize);  // the oldest returned array, zero-filled
    EXPECT_EQ(reused.data(), firstStorage);
    // The array carried 0x55 when it was queued, so a zero here shows that reused storage comes
    // back cleared.
    EXPECT_EQ(reused[0], 0);
    StreamBufferPool::RecycleBuffer(std::move(reused));

    // Disposed, the queue still carries messages, and disposing again discards nothing.
    queue.Add(9, Bytes{9});
    queue.Dispose();
    std::vector<int> codes;
    std::vector<Bytes> bodies;
    queue.MoveTo(codes, bodies);
    EXPECT_THAT(codes, ElementsAre(9));
    EXPECT_THAT(bodies, ElementsAre(Bytes{9}));
}

// ---- VbSemaphore ---------------------------------------------------------------------

TEST(VbSemaphoreTest, CountsUnitsProducedBeforeAndWhileWaiting) {
    VbSemaphore semaphore;
    semaphore.ProduceResrouce(2);
    semaphore.WaitResource();  // units produced before the wait are not lost
    semaphore.WaitResource();

    // A wait for three units returns only after all three single units arrived.
    std::atomic<bool> returned{false};
    // The lambda works on the local semaphore and flag by reference, so the thread has to be
    // joined before the test's scope ends. The flag is atomic because this thread reads it while
    // the waiter may still be running.
    std::thread waiter([&] {
        semaphore.WaitResource(3);
        returned = true;
    });
    semaphore.ProduceResrouce();
    semaphore.ProduceResrouce();
    EXPECT_FALSE(returned.load());  // holds whenever it is read: two units cannot release it
    semaphore.ProduceResrouce();
    // The third unit only allows the waiter to go on; it may not have stored the flag yet. The
    // join puts that store before the read below.
    waiter.join();
    EXPECT_TRUE(returned.load());
}

// Four producers add 20000 single units each and the consumer takes exactly 80000, one at a time.
// A lost unit shows up as a test that hangs, not as a failed expectation.
TEST(VbSemaphoreTest, NoWakeUpIsLostBetweenManyProducersAndOneConsumer) {
    VbSemaphore semaphore;
    constexpr int kProducers = 4;
    constexpr int kEach = 20000;
    std::thread consumer([&] {
        for (int i = 0; i < kProducers * kEach; ++i) semaphore.WaitResource();
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) semaphore.ProduceResrouce();
        });
    for (std::thread& t : producers) t.join();
    consumer.join();  // a lost wake-up would leave the consumer waiting here
    // After the loops, 80000 units were produced and 80000 taken, so the wait below can only be
    // served by this one.
    semaphore.ProduceResrouce();
    semaphore.WaitResource();  // and the count is exactly used up
}

// ---- IPv6SupportMidleware ------------------------------------------------------------

TEST(IPv6SupportMidlewareTest, TakesTheFamilyOfTheFirstResolvedAddress) {
    struct Case {
        const char* host;
        AddressFamily expected;
    };
    // The expected family for "localhost" is looked up at run time, because the machine's own name
    // configuration decides whether its IPv4 or its IPv6 address comes first.
    for (const Case& c : {Case{"127.0.0.1", AddressFamily::InterNetwork}, Case{"::1", AddressFamily::InterNetworkV6},
                          Case{"localhost", IPv6SupportMidleware::Resolve("localhost", 0).front().family}}) {
        // Starting from InterNetworkV6 means an IPv4 result can only come from getIPType writing
        // its output. The next test starts from InterNetwork for the opposite direction.
        AddressFamily family = AddressFamily::InterNetworkV6;
        IPv6SupportMidleware::getIPType(c.host, "80", family);
        EXPECT_EQ(family, c.expected) << c.host;
    }
    // The top-level domain "invalid" is reserved and never assigned, so the lookup is expected to
    // fail on any normally configured machine.
    AddressFamily family = AddressFamily::InterNetworkV6;
    EXPECT_THROW(IPv6SupportMidleware::getIPType("no-such-host.invalid", "80", family), Networks::SocketError);
}

// Which names lead to an IPv6 address depends on the machine, so several are tried. A name that
// does not resolve, or whose first address is of another family, is passed over; the first one
// that fits is checked and ends the test. If none fits, the test is skipped instead of failing.
TEST(IPv6SupportMidlewareTest, ANameWhoseFirstAddressIsIPv6GivesIPv6) {
    for (const char* name : {"::1", "ip6-localhost", "ip6-loopback", "localhost6"}) {
        try {
            if (IPv6SupportMidleware::Resolve(name, 0).front().family != AddressFamily::InterNetworkV6) continue;
        } catch (const Networks::SocketError&) {
            continue;
        }
        // Set to the opposite of the expected family, so the check fails if getIPType leaves the
        // variable untouched.
        AddressFamily family = AddressFamily::InterNetwork;
        IPv6SupportMidleware::getIPType(name, "", family);
        EXPECT_EQ(family, AddressFamily::InterNetworkV6) << name;
        return;
    }
    GTEST_SKIP() << "this machine has no host name whose first address is IPv6";
}

// ---- life cycle against real servers -------------------------------------------------

class SocketCoreTest : public testing::Test {
protected:
    // Runs after the members are built and before the test body, so the threads of the peer and
    // the client started in the body count as extra against this baseline.
    void SetUp() override { threadsBefore_ = BaselineThreadCount(); }

    // Needs a handler that records the connect event into `rec`, so attach the recorder first;
    // otherwise the pump runs until kCap. The count is taken before Connect and compared with
    // "greater than", so an earlier connect event in the same recorder does not end the wait: with
    // one already recorded, it goes on until there are two.
    void ConnectTo(int port) {
        net->SetHostPort("127.0.0.1", port);
        const std::size_t connects = rec.Count(ESocketError::NORMAL);
        net->Connect();
        ASSERT_TRUE(PumpUntil(*net, [&] { return rec.Count(ESocketError::NORMAL) > connects; }));
    }
    // Counts the threads of the whole process, not just the client's. Join the peer thread before
    // calling this, or it is counted as left over.
    void ExpectNoThreadLeft() {
        EXPECT_EQ(SettledThreadCount(threadsBefore_), threadsBefore_) << "a thread outlived the client's close";
    }

    std::shared_ptr<VbTcpNetwork> net = std::make_shared<VbTcpNetwork>();
    Recorder rec;
    Engine::ScopedLogCapture log;

private:
    std::size_t threadsBefore_ = 0;
};

TEST_F(SocketCoreTest, CloseOnAClientThatNeverConnectedRecordsAndChangesNothing) {
    rec.Attach(*net);
    net->Close("never");
    net->Close();
    // Events reach the handlers only through this call, so without it the empty list below would
    // prove nothing about the two Close calls.
    net->UpdateNetwork();
    EXPECT_THAT(rec.events, IsEmpty());
    EXPECT_EQ(net->Status(), SOCKSTAT::CLOSED);
    EXPECT_EQ(net->ClientSocket(), nullptr);
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, DisposeOnAConnectedClientClosesTheSocketAndRecordsNothing) {
    LoopbackListener server;
    // Written by the peer thread and read here after the join. It becomes true only if the peer's
    // read ended because of the connection; a time-out in ReceiveUntilClosed leaves it false.
    std::atomic<bool> peerSawClose{false};
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        bool closed = false;
        c.ReceiveUntilClosed(&closed);
        peerSawClose = closed;
    });
    rec.Attach(*net);
    ConnectTo(server.port());

    net->Dispose();
    EXPECT_FALSE(net->IsConnect());
    EXPECT_EQ(net->ClientSocket(), nullptr);
    // Extra frames give an event queued by Dispose the chance to show up before the list is
    // compared.
    for (int i = 0; i < 3; ++i) net->UpdateNetwork();
    EXPECT_THAT(rec.events, ElementsAre(Connected()));
    peer.join();
    EXPECT_TRUE(peerSawClose.load());
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, APeerThatClosesLeavesTheClientClosedWithoutAnEvent) {
    LoopbackListener server;
    // Holds the peer back until the client has been seen connected. If the peer closed right after
    // accepting, the IsConnect check below would race with the close.
    std::promise<void> go;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        go.get_future().wait();
        c.Close();
    });
    rec.Attach(*net);
    ConnectTo(server.port());
    EXPECT_TRUE(net->IsConnect());
    go.set_value();
    ASSERT_TRUE(PumpUntil(*net, [&] { return !net->IsConnect(); }));
    peer.join();
    for (int i = 0; i < 3; ++i) net->UpdateNetwork();
    EXPECT_THAT(rec.events, ElementsAre(Connected()));
    EXPECT_EQ(net->Status(), SOCKSTAT::CLOSED);

    // The socket stays until Close, which reports as usual and ends the threads.
    net->Close("done");
    net->UpdateNetwork();
    EXPECT_THAT(rec.events, ElementsAre(Connected(), Closed(ESocketError::ERROR_5, "done")));
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, AReceiveFailureClosesWithMinusFourAndTheSystemText) {
    LoopbackListener server;
    std::promise<void> go;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        go.get_future().wait();
        // The reset makes the client's pending receive fail with a connection error instead of
        // reporting an orderly end of stream, which the previous test covers. The text expected
        // below is the system's message for that error.
        c.Reset();
    });
    rec.Attach(*net);
    ConnectTo(server.port());
    go.set_value();
    // Waits for the second event and not for IsConnect to turn false, because the close event
    // itself is what the test compares.
    ASSERT_TRUE(PumpUntil(*net, [&] { return rec.events.size() == 2; }));
    peer.join();
    EXPECT_THAT(rec.events, ElementsAre(Connected(), Closed(ESocketError::ERROR_4, "Connection reset by peer")));
    EXPECT_FALSE(net->IsConnect());
    net->Dispose();
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, APacketHandlerThatClosesStillGetsTheRestOfItsBatchThenTheCloseEventInTheSameFrame) {
    LoopbackListener server;
    std::promise<void> go;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        go.get_future().wait();
        // Each frame is 7 bytes: the first is 00 00 00 03 00 01 01, where the length 3 counts the
        // two code bytes and one body byte. The three are sent together as 21 bytes.
        c.Send(Concat({Frame(1, {0x01}), Frame(2, {0x02}), Frame(3, {0x03})}));
        c.Close();
    });
    rec.Attach(*net);
    VbTcpNetwork* raw = net.get();
    // Replaces the packet handler that Attach installed, so it has to come after Attach. The raw
    // pointer does not own the client; a captured shared_ptr would let the client's own handler
    // keep it alive.
    net->ReceivePkgHandle = [&, raw](int code, std::span<const std::uint8_t> body) {
        rec.packets.push_back({code, Bytes(body.begin(), body.end())});
        if (code == 1) raw->Close("mid");
    };
    ConnectTo(server.port());
    go.set_value();
    // The peer's close comes after its frames, so once the client sees it all three are queued.
    ASSERT_TRUE(Until([&] { return !net->IsConnect(); }));
    peer.join();

    // The wait above does not pump, so all three packets are still queued here. The handler's
    // Close runs while the batch is being delivered, and this single call has to bring both the
    // remaining packets and the close event.
    net->UpdateNetwork();  // one frame
    EXPECT_THAT(rec.packets,
                ElementsAre(Recorder::Packet{1, {0x01}}, Recorder::Packet{2, {0x02}}, Recorder::Packet{3, {0x03}}));
    EXPECT_THAT(rec.events, ElementsAre(Connected(), Closed(ESocketError::ERROR_5, "mid")));
    // There is no Dispose before this check: the Close made inside the handler has to be enough to
    // end the client's threads.
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, ACloseHandlerThatCallsConnectGetsTheNewConnectionsEventLater) {
    LoopbackListener server;
    std::atomic<int> accepted{0};
    std::thread peer([&] {
        // This connection stays open on the peer's side until the thread function ends, so it is
        // the client's Close alone that ends it.
        PeerConnection first = server.Accept();
        ++accepted;
        PeerConnection second = server.Accept();
        ++accepted;
        second.ReceiveUntilClosed();
    });
    rec.Attach(*net);
    VbTcpNetwork* raw = net.get();
    net->OnClosed = [&, raw](std::shared_ptr<VbNetworkBase>, int result, const std::string& msg) {
        rec.events.push_back({false, result, msg});
        // Only the close with this text reconnects. Without the condition, any later close event
        // would start yet another connection, which the peer does not accept.
        if (msg == "again") raw->Connect();
    };
    ConnectTo(server.port());

    net->Close("again");
    net->UpdateNetwork();  // the close handler reconnects from inside the delivery
    ASSERT_TRUE(PumpUntil(*net, [&] { return rec.events.size() == 3; }));
    EXPECT_THAT(rec.events, ElementsAre(Connected(), Closed(ESocketError::ERROR_5, "again"), Connected()));
    EXPECT_TRUE(net->IsConnect());
    // Has to come before the join: the peer reads the second connection until it closes, and would
    // otherwise sit there until kCap.
    net->Dispose();
    peer.join();
    EXPECT_EQ(accepted.load(), 2);
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, AFailingPacketHandlerIsLoggedEndsTheBatchAndLeavesTheConnectionUp) {
    // The batch: two packets queued before one delivery.
    {
        // This client has no socket and no threads. The frames are handed straight to DoReceive,
        // which makes it certain that both packets lie in the same batch.
        VbTcpNetwork local;
        int delivered = 0;
        local.ReceivePkgHandle = [&](int code, std::span<const std::uint8_t>) {
            ++delivered;
            if (code == 1) throw std::runtime_error("boom");
        };
        StreamBuffer buffer(64, true, true);
        // Two frames without a body are 6 bytes each with the length field 2, so 12 bytes go into
        // the 64-byte buffer.
        const Bytes two = Concat({Frame(1, {}), Frame(2, {})});
        buffer.CopyFrom(two, 0, 0, static_cast<int>(two.size()));
        int length = static_cast<int>(two.size());
        local.DoReceive(buffer, length);
        local.UpdateNetwork();
        // One delivery, not two: the exception for code 1 left the loop before code 2 was reached.
        EXPECT_EQ(delivered, 1);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error, "Got the an exception :boom"), 1u);
        // A second update separates "discarded" from "postponed": a packet kept for later would
        // raise the count to 2 here.
        local.UpdateNetwork();
        EXPECT_EQ(delivered, 1) << "the rest of the batch is discarded";
    }
    // On a live connection: the next packet still arrives.
    LoopbackListener server;
    // The second frame is held back until the failure has been logged. If both frames fell into
    // one batch, the exception would discard the second and the wait for it would time out.
    std::promise<void> go;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        c.Send(Frame(1, {}));
        go.get_future().wait();
        c.Send(Frame(2, {0x22}));
        c.ReceiveUntilClosed();
    });
    rec.Attach(*net);
    net->ReceivePkgHandle = [&](int code, std::span<const std::uint8_t> body) {
        if (code == 1) throw std::runtime_error("boom");
        rec.packets.push_back({code, Bytes(body.begin(), body.end())});
    };
    ConnectTo(server.port());
    // The count is 2 because the fixture's log capture spans the whole test and already holds the
    // entry from the block above.
    ASSERT_TRUE(PumpUntil(*net, [&] { return log.Count(Engine::LogLevel::Error, "Got the an exception :boom") == 2; }));
    go.set_value();
    ASSERT_TRUE(PumpUntil(*net, [&] { return !rec.packets.empty(); }));
    EXPECT_THAT(rec.packets, ElementsAre(Recorder::Packet{2, {0x22}}));
    EXPECT_TRUE(net->IsConnect());
    net->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, ConnectFailuresRaisedInsideConnectNeedBothHandlers) {
    // A name that does not resolve fails inside Connect itself: (-4, the resolver's text),
    // recorded only when OnConnect is set as well as OnClosed.
    struct Case {
        bool withOnConnect;
        std::size_t events;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        // A new client and recorder for each case, so the second case cannot pick up an event or
        // state from the first.
        auto client = std::make_shared<VbTcpNetwork>();
        Recorder r;
        r.Attach(*client);
        // Attach set all three handlers; taking away only OnConnect leaves OnClosed in place, and
        // still no event may be recorded.
        if (!c.withOnConnect) client->OnConnect = nullptr;
        client->SetHostPort("no-such-host.invalid", 80);
        client->Connect();
        // One update is enough, without a pump loop, because the failure is raised inside Connect
        // and its event is already queued when Connect returns.
        client->UpdateNetwork();
        ASSERT_EQ(r.events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(r.events[0].result, ESocketError::ERROR_4);
            // The resolver's wording differs between systems, so only the presence of a text is
            // checked.
            EXPECT_FALSE(r.events[0].msg.empty());
        }
        EXPECT_EQ(client->Status(), SOCKSTAT::CLOSED);
        EXPECT_EQ(client->ClientSocket(), nullptr);
    }
}

TEST_F(SocketCoreTest, UpdateNetStateClosesAConnectedClientOnlyWhenTheInternetIsUnreachable) {
    Engine::Runtime runtime;
    LoopbackListener server;
    // The accepted connection is a temporary that lives until the end of the full expression, so
    // it stays open for the whole read and is closed as soon as the read ends.
    std::thread peer([&] { server.Accept().ReceiveUntilClosed(); });
    rec.Attach(*net);
    ConnectTo(server.port());

    net->UpdateNetState();  // reachable: nothing
    net->UpdateNetwork();
    EXPECT_TRUE(net->IsConnect());

    // Changes the reachability in the runtime's device profile. Nothing happens to the connection
    // itself; the next UpdateNetState call has to notice the change and close it.
    runtime.device().internetReachability = Engine::NetworkReachability::NotReachable;
    net->UpdateNetState();
    net->UpdateNetwork();
    EXPECT_FALSE(net->IsConnect());
    EXPECT_THAT(rec.events,
                ElementsAre(Connected(), Closed(ESocketError::ERROR_5, "Application.internetReachability")));
    net->UpdateNetState();  // closed: nothing more
    net->UpdateNetwork();
    EXPECT_EQ(rec.events.size(), 2u);
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, ThreadsStartedByHandWaitForAConnectionAndStopWithDispose) {
    rec.Attach(*net);
    net->StartAllThread();
    EXPECT_EQ(net->Status(), SOCKSTAT::CLOSED);
    net->Dispose();  // no socket, so Close does nothing; Dispose still joins the threads
    ExpectNoThreadLeft();

    // Started early, they serve the connection that comes.
    auto early = std::make_shared<VbTcpNetwork>();
    Recorder r;
    r.Attach(*early);
    early->StartAllThread();
    LoopbackListener server;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        // The peer sends at once, without waiting for the client to be pumped, so this covers a
        // packet that may arrive before the connect event has been delivered.
        c.Send(Frame(5, {0x05}));
        c.ReceiveUntilClosed();
    });
    early->SetHostPort("127.0.0.1", server.port());
    early->Connect();
    ASSERT_TRUE(PumpUntil(*early, [&] { return !r.packets.empty(); }));
    EXPECT_THAT(r.packets, ElementsAre(Recorder::Packet{5, {0x05}}));
    EXPECT_THAT(r.events, ElementsAre(Connected()));
    early->Dispose();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, StopAllThreadByHandOnALiveConnectionReturnsAndEndsThatConnection) {
    LoopbackListener server;
    std::thread peer([&] { server.Accept().ReceiveUntilClosed(); });
    rec.Attach(*net);
    ConnectTo(server.port());
    net->StopAllThread();  // would wait forever for a receive blocked in the socket
    EXPECT_FALSE(net->IsConnect());
    // Joined before Close is called, so it is StopAllThread that ends the connection for the peer.
    peer.join();
    // Close still records its event although the connection is already down, as it does after a
    // peer has closed.
    net->Close("after");
    net->UpdateNetwork();
    EXPECT_THAT(rec.events, ElementsAre(Connected(), Closed(ESocketError::ERROR_5, "after")));
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, DestroyingAConnectedClientJoinsItsThreads) {
    LoopbackListener server;
    std::thread peer([&] { server.Accept().ReceiveUntilClosed(); });
    rec.Attach(*net);
    ConnectTo(server.port());
    // The fixture holds the only owning pointer and the recorder's handlers capture just the
    // recorder, so this runs the destructor on a client that is still connected.
    net.reset();
    peer.join();
    ExpectNoThreadLeft();
}

TEST_F(SocketCoreTest, AHandlerMayDropTheLastOwnerOfTheClient) {
    // A script that lets its client go from inside a handler: the delivery still ends
    // normally (the sanitizer builds would report a use after free otherwise).
    auto owner = std::make_shared<VbTcpNetwork>();
    // Used for the calls below because the handler empties `owner` in the middle of the delivery.
    // The pointer must not be used once UpdateNetwork has returned, as the client is gone by then.
    VbTcpNetwork* client = owner.get();
    std::vector<int> results;
    client->OnClosed = [&](std::shared_ptr<VbNetworkBase>, int result, const std::string&) {
        results.push_back(result);
        // The first event drops the owner while the second is still waiting; the second then
        // resets an already empty pointer, which does nothing.
        owner.reset();
    };
    // The client was never connected, so each send queues a failure event. Two are needed so that
    // one is still undelivered when the owner goes.
    client->SendMessage(Text("x"));  // (-1, "net disconnect")
    client->SendMessage(Text("y"));
    client->UpdateNetwork();  // both events are delivered; the client goes afterwards
    EXPECT_THAT(results, ElementsAre(ESocketError::ERROR_1, ESocketError::ERROR_1));
    EXPECT_EQ(owner, nullptr);
}

// ---- script-facing registration ------------------------------------------------------

TEST_F(SocketCoreTest, ScriptsDriveTheClientThroughTheRegistry) {
    Engine::Registry& registry = Engine::Registry::Instance();
    RegisterSocketTypes(registry);
    RegisterSocketTypes(registry);  // idempotent
    const Engine::TypeInfo* type = registry.FindByScriptPath("Host.Networks.VbTcpNetwork");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind(), Engine::TypeKind::HostClass);
    for (const char* method : {"Dispose", "StartAllThread", "StopAllThread", "SendMessage", "SetHostPort", "Connect",
                               "Close", "IsConnect", "UpdateNetState", "UpdateNetwork"})
        EXPECT_NE(type->FindMethod(method), nullptr) << method;

    const Engine::TypeInfo* errors = registry.FindByScriptPath("Host.Networks.ESocketError");
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(errors->FindStaticField("ERROR_5")->Get().AsInt(), -5);
    const Engine::TypeInfo* states = registry.FindByScriptPath("Host.Networks.SOCKSTAT");
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->FindEnumValue("CONNECTED")->value, 2);

    using Engine::Value;
    // The second constructor argument becomes the receive limit, here 64. The check after the next
    // one leaves it out and expects the default of 5120.
    const Value sized = type->Construct(std::vector<Value>{Value(1000), Value(64)});
    EXPECT_EQ(sized.Unbox<VbTcpNetwork>()->MaxReceiveBuffer(), 64);
    EXPECT_EQ(type->Construct(std::vector<Value>{Value(1000)}).Unbox<VbTcpNetwork>()->MaxReceiveBuffer(), 5120);

    LoopbackListener server;
    // Carries the received bytes from the peer thread to the test, whose get() also waits until
    // they have arrived.
    std::promise<Bytes> received;
    std::thread peer([&] {
        PeerConnection c = server.Accept();
        // Five bytes are exactly "hello". Comparing them with the plain text below shows that
        // SendMessage puts no length or code in front, unlike the incoming frames.
        received.set_value(c.Receive(5));
        // Goes out as 00 00 00 04 FF FE 68 69. The code has to reach the script sign-extended as
        // -2 and not as 65534.
        c.Send(Frame(-2, Text("hi")));
        c.ReceiveUntilClosed();
    });

    const Value client = type->Construct({});
    // Looks the method up by name and calls it without testing the result for null. The names used
    // below are all in the list checked at the start of the test; add a new one there as well.
    auto call = [&](const char* name, std::vector<Value> args = {}) {
        return type->FindMethod(name)->Call(client, args);
    };
    std::vector<std::string> seen;
    // Connect and close handlers get three arguments: sender, result and text. The packet handler
    // further down gets only two, the code and the body, and its body arrives as a string.
    type->FindProperty("OnConnect")->Set(client, Value::Function([&](std::span<const Value> args) {
                                             EXPECT_EQ(args[0].Unbox<VbTcpNetwork>(),
                                                       client.Unbox<VbTcpNetwork>());  // the sender
                                             seen.push_back("connect " + std::to_string(args[1].AsInt()) + " " +
                                                            args[2].AsString());
                                             return Value();
                                         }));
    type->FindProperty("OnClosed")->Set(client, Value::Function([&](std::span<const Value> args) {
                                            seen.push_back("closed " + std::to_string(args[1].AsInt()) + " " +
                                                           args[2].AsString());
                                            return Value();
                                        }));
    type->FindProperty("ReceivePkgHandle")->Set(client, Value::Function([&](std::span<const Value> args) {
                                                    seen.push_back("packet " + std::to_string(args[0].AsInt()) + " " +
                                                                   args[1].AsString());
                                                    return Value();
                                                }));
    call("SetHostPort", {Value("127.0.0.1"), Value(server.port())});
    call("Connect");
    // Pumps through the registered UpdateNetwork method instead of PumpUntil, so delivery is also
    // driven the way a script would do it.
    ASSERT_TRUE(Until([&] { return seen.size() == 1; }, [&] { call("UpdateNetwork"); }));
    EXPECT_TRUE(call("IsConnect").AsBool());
    call("SendMessage", {Value(std::string("hello"))});
    EXPECT_EQ(received.get_future().get(), Text("hello"));
    ASSERT_TRUE(Until([&] { return seen.size() == 2; }, [&] { call("UpdateNetwork"); }));
    // Called without a text, so the recorded entry is "closed -5 " with nothing after the last
    // space. The update has to come before Dispose, because it is what delivers this event to the
    // handler.
    call("Close");
    call("UpdateNetwork");
    call("Dispose");
    EXPECT_THAT(seen, ElementsAre("connect 0 Connect successfully", "packet -2 hi", "closed -5 "));
    peer.join();
}

}  // namespace
