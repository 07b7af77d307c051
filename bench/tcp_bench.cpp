// The TCP client's paths on loopback and in memory:
//   - receive: a server streams frames with 64-byte bodies; the client cuts them and
//     UpdateNetwork hands each to a handler. Packets per second, and heap allocations
//     per packet once the pools are warm (counted by the global operator new below,
//     over every thread of the process). The largest batch one UpdateNetwork delivered
//     and the share of packets in batches above the pool's limit of idle arrays are
//     shown beside them: those batches cannot all go back to the pool, so their excess is
//     allocated again (a busy machine that keeps the main loop off the CPU causes them);
//   - send: SendMessage of 70-byte frames, counted when they have arrived at the server;
//     "idle arrays" is the pool's count at the start: when earlier runs left it above the
//     limit with arrays of other sizes, no returned frame is kept and every send allocates;
//   - DoReceive alone cutting the same stream from memory, beside a plain memcpy of the
//     same bytes in the same chunks (the limit).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bench/AllocationCount.h"
#include "engine/core/Log.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/VbTcpNetwork.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kBody = 64;

Bytes Frames(int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t header[6] = {
            0, 0, 0, kBody + 2, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        out.insert(out.end(), header, header + 6);
        out.insert(out.end(), kBody, static_cast<std::uint8_t>(i));
    }
    return out;
}

class Listener {
public:
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("listen failed");
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    int Accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int fd_;
    int port_ = 0;
};

// A connected client with a server peer thread running `serve(fd, stop)`.
struct Session {
    explicit Session(std::function<void(int fd, const std::atomic<bool>& stop)> serve) {
        Engine::Log::SetMinLevel(Engine::LogLevel::Warning);  // SendMessage's debug line
        net = std::make_shared<Networks::VbTcpNetwork>();
        peer = std::thread([this, serve = std::move(serve)] {
            const int fd = listener.Accept();
            serve(fd, stop);
            ::close(fd);
        });
        bool connected = false;
        net->OnConnect = [&](auto, int result, const std::string&) { connected = result == 0; };
        net->SetHostPort("127.0.0.1", listener.port());
        net->Connect();
        while (!connected) net->UpdateNetwork();
    }
    ~Session() {
        stop = true;
        net->Dispose();
        peer.join();
        Engine::Log::SetMinLevel(Engine::LogLevel::Info);
    }

    Listener listener;
    std::atomic<bool> stop{false};
    std::shared_ptr<Networks::VbTcpNetwork> net;
    std::thread peer;
};

void BM_ReceivePath(benchmark::State& state) {
    const Bytes stream = Frames(1024);  // ~70 KiB sent again and again
    Session session([&](int fd, const std::atomic<bool>& stop) {
        while (!stop.load(std::memory_order_relaxed))
            if (::send(fd, stream.data(), stream.size(), MSG_NOSIGNAL) < 0) return;
    });
    std::uint64_t packets = 0;
    std::uint64_t checksum = 0;
    session.net->ReceivePkgHandle = [&](int code, std::span<const std::uint8_t> body) {
        ++packets;
        checksum += static_cast<std::uint64_t>(code) + body[kBody - 1];
    };
    while (packets < 200000) session.net->UpdateNetwork();  // warm the pools

    const std::uint64_t startPackets = packets;
    const std::uint64_t startAllocations = Bench::allocationCount.load();
    // Packets per UpdateNetwork: a batch beyond the pool's limit of idle arrays cannot all
    // be kept when it is returned, so the receive thread allocates again for the excess.
    std::uint64_t maxBatch = 0;
    std::uint64_t inLargeBatches = 0;
    for (auto _ : state) {
        const std::uint64_t until = packets + 10000;
        while (packets < until) {
            const std::uint64_t before = packets;
            session.net->UpdateNetwork();
            const std::uint64_t batch = packets - before;
            maxBatch = std::max(maxBatch, batch);
            if (batch > CustomDataStruct::StreamBufferPool::BUFFER_POOL_SIZE) inLargeBatches += batch;
        }
    }
    const std::uint64_t delivered = packets - startPackets;
    state.SetItemsProcessed(static_cast<std::int64_t>(delivered));
    state.counters["allocs/packet"] =
        static_cast<double>(Bench::allocationCount.load() - startAllocations) / static_cast<double>(delivered);
    state.counters["max batch"] = static_cast<double>(maxBatch);
    state.counters["in batches>500"] = static_cast<double>(inLargeBatches) / static_cast<double>(delivered);
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(BM_ReceivePath)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SendPath(benchmark::State& state) {
    const Bytes frame = Frames(1);
    std::atomic<std::uint64_t> received{0};
    Session session([&](int fd, const std::atomic<bool>& stop) {
        std::vector<std::uint8_t> chunk(1 << 16);
        while (!stop.load(std::memory_order_relaxed)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
            if (n <= 0) return;
            received.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
        }
    });
    const int kBatch = static_cast<int>(state.range(0));
    state.counters["idle arrays"] = CustomDataStruct::StreamBufferPool::bufferCount();
    std::uint64_t sent = 0;
    const std::uint64_t startAllocations = Bench::allocationCount.load();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) session.net->SendMessage(frame);
        sent += static_cast<std::uint64_t>(kBatch) * frame.size();
        while (received.load(std::memory_order_relaxed) < sent) std::this_thread::yield();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch);
    state.counters["allocs/frame"] = static_cast<double>(Bench::allocationCount.load() - startAllocations) /
                                     static_cast<double>(state.iterations() * static_cast<std::uint64_t>(kBatch));
}
// 100 frames at a time (many per game frame), and bursts of 10,000, which outrun the
// byte-array pool's limit of idle arrays.
BENCHMARK(BM_SendPath)->Arg(100)->Arg(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The client's receive queue, drained the way UpdateNetwork drains it but without a
// handler, so DoReceive is measured on its own.
class CutterOnly : public Networks::VbTcpNetwork {
public:
    void Drain(std::vector<int>& codes, std::vector<Bytes>& bodies) {
        mReceiveMsgQueue->MoveTo(codes, bodies);
        CustomDataStruct::StreamBufferPool::RecycleBuffers(bodies);
        codes.clear();
        bodies.clear();
    }
};

// The stream in the chunks a 5120-byte receive buffer takes: each read fills the room
// left after the previous read's unconsumed tail.
template <class Consume>
void FeedStream(const Bytes& stream, CustomDataStruct::StreamBuffer& buffer, Consume consume) {
    int length = 0;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t n = std::min(static_cast<std::size_t>(buffer.size() - length), stream.size() - at);
        std::memcpy(buffer.GetBuffer().data() + length, stream.data() + at, n);
        at += n;
        length += static_cast<int>(n);
        consume(length);
    }
}

void BM_DoReceiveFromMemory(benchmark::State& state) {
    const Bytes stream = Frames(16384);
    CutterOnly net;
    CustomDataStruct::StreamBuffer buffer(Networks::VbTcpNetwork::kDefaultMaxReceiveBuffer, true, true);
    std::vector<int> codes;
    std::vector<Bytes> bodies;
    for (auto _ : state)
        FeedStream(stream, buffer, [&](int& length) {
            net.DoReceive(buffer, length);
            net.Drain(codes, bodies);
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 16384);
}
BENCHMARK(BM_DoReceiveFromMemory);

void BM_MemcpyOfTheSameStream(benchmark::State& state) {
    const Bytes stream = Frames(16384);
    CustomDataStruct::StreamBuffer buffer(Networks::VbTcpNetwork::kDefaultMaxReceiveBuffer, true, true);
    for (auto _ : state)
        FeedStream(stream, buffer, [&](int& length) {
            benchmark::DoNotOptimize(buffer.GetBuffer().data());
            benchmark::ClobberMemory();
            length = 0;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 16384);
}
BENCHMARK(BM_MemcpyOfTheSameStream);

}  // namespace

BENCHMARK_MAIN();
