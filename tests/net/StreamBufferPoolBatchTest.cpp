// The pool's batch forms, and the receive path that takes all bodies of a read at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/VbTcpNetwork.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;
using testing::Each;

// Every idle array of `size`, oldest first (the pool is process-wide and never shrinks).
std::vector<Bytes> DrainBuffers(int size) {
    std::vector<Bytes> taken;
    for (;;) {
        const int before = StreamBufferPool::bufferCount();
        Bytes b = StreamBufferPool::GetBuffer(size);
        // The count drops only when an idle array was handed out, so an unchanged count means
        // GetBuffer made a new one; that one is discarded and not listed.
        if (StreamBufferPool::bufferCount() == before) break;
        taken.push_back(std::move(b));
    }
    return taken;
}

class StreamBufferPoolBatchTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests compare storage addresses and exact counts, which works only while returned
        // arrays are really kept, so a test needs 16 free places before it runs.
        if (StreamBufferPool::bufferCount() > StreamBufferPool::BUFFER_POOL_SIZE - 16)
            GTEST_SKIP() << "the byte-array pool is already at its limit in this process";
    }
};

TEST_F(StreamBufferPoolBatchTest, BatchesTakeAndReturnArraysAsTheSingleFormsDo) {
    // Older idle arrays of these sizes would come out before the ones returned below and break the
    // address checks.
    DrainBuffers(37);
    DrainBuffers(41);
    std::vector<Bytes> back{Bytes(37, 0xA1), Bytes(41, 0xC1), Bytes(), Bytes(37, 0xB1)};
    // Moving a vector keeps its storage, so the data address identifies an array on its way
    // through the pool.
    const std::uint8_t* a = back[0].data();
    const std::uint8_t* c = back[1].data();
    const std::uint8_t* b = back[3].data();
    const int idle = StreamBufferPool::bufferCount();
    StreamBufferPool::RecycleBuffers(back);
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle + 3) << "the empty array is not pooled";
    for (const Bytes& left : back) EXPECT_TRUE(left.empty());

    std::vector<Bytes> out(1, Bytes{9});  // appended after what is there
    // Three arrays are idle, so 37, 41, 37 are served by a, c and b, and the last 37 finds an
    // empty queue and gets a new array; the count therefore falls by three, back to idle.
    const std::vector<int> sizes{37, 41, 37, 37};
    StreamBufferPool::GetBuffers(sizes, out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], Bytes{9});
    EXPECT_EQ(out[1].data(), a) << "oldest of its size first";
    EXPECT_EQ(out[2].data(), c);
    EXPECT_EQ(out[3].data(), b);
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].size(), static_cast<std::size_t>(sizes[i - 1]));
        EXPECT_THAT(out[i], Each(0));
    }
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle);

    // The valid 5 comes first, so out would grow if sizes were checked one at a time while taking.
    const std::vector<int> bad{5, 0};
    EXPECT_THROW(StreamBufferPool::GetBuffers(bad, out), Engine::ArgumentError);
    EXPECT_EQ(out.size(), 5u) << "nothing is taken when a size is bad";
}

TEST_F(StreamBufferPoolBatchTest, ABatchReturnStopsAtTheLimitAndFreesTheRest) {
    constexpr int kSize = 23;
    DrainBuffers(kSize);
    std::vector<Bytes> filler;
    // The filler is not in the pool yet, so its size is added to the count: with 200 arrays idle,
    // the loop builds 300.
    while (StreamBufferPool::bufferCount() + static_cast<int>(filler.size()) < StreamBufferPool::BUFFER_POOL_SIZE)
        filler.emplace_back(kSize, 1);
    StreamBufferPool::RecycleBuffers(filler);
    ASSERT_EQ(StreamBufferPool::bufferCount(), StreamBufferPool::BUFFER_POOL_SIZE);

    // The first return sees 500, which is not above the limit, and is pooled; the other two see
    // 501 and are freed.
    std::vector<Bytes> over(3, Bytes(kSize, 2));
    StreamBufferPool::RecycleBuffers(over);
    EXPECT_EQ(StreamBufferPool::bufferCount(), StreamBufferPool::BUFFER_POOL_SIZE + 1)
        << "at 500 one is still pooled, then the count is exact under the lock";
    for (const Bytes& left : over) EXPECT_TRUE(left.empty());
    DrainBuffers(kSize);  // leave the pool below its limit for later tests in this process
}

TEST_F(StreamBufferPoolBatchTest, AReadWithEmptyAndPooledBodiesIsDeliveredInFrameOrder) {
    DrainBuffers(1);
    DrainBuffers(3);
    StreamBufferPool::RecycleBuffer(Bytes(3, 0xFF));
    StreamBufferPool::RecycleBuffer(Bytes(3, 0xFF));
    const int idle = StreamBufferPool::bufferCount();

    const std::vector<std::pair<int, Bytes>> packets = {
        {1, {}}, {2, {1, 2, 3}}, {3, {}}, {4, {}}, {5, {9}}, {6, {4, 5, 6}}, {7, {}},
    };
    Bytes stream;
    for (const auto& [code, body] : packets) {
        // The length counts the two code bytes and the body, high byte first: packet 2 becomes 0 0
        // 0 5, 0 2, 1 2 3.
        const auto length = static_cast<std::uint32_t>(body.size() + 2);
        for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(length >> shift));
        stream.push_back(static_cast<std::uint8_t>(code >> 8));
        stream.push_back(static_cast<std::uint8_t>(code));
        for (std::uint8_t byte : body) stream.push_back(byte);
    }

    Networks::VbTcpNetwork net;
    std::vector<std::pair<int, Bytes>> got;
    net.ReceivePkgHandle = [&](int code, std::span<const std::uint8_t> body) {
        got.emplace_back(code, Bytes(body.begin(), body.end()));
    };
    StreamBuffer buffer(256, true, true);
    buffer.CopyFrom(stream, 0, 0, static_cast<int>(stream.size()));
    int length = static_cast<int>(stream.size());
    net.DoReceive(buffer, length);
    EXPECT_EQ(length, 0);
    // The one-byte body does not lower the count, because the queue for size 1 was drained.
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle - 2) << "both 3-byte bodies came from the pool";
    net.UpdateNetwork();
    EXPECT_EQ(got, packets);
}

}  // namespace
