/*
 * Checks a fixed-capacity byte buffer with stream parts, and the process-wide pool that hands out
 * and takes back byte arrays and such buffers. The pool keeps its contents from one test to the
 * next, so a test that expects reuse first drains the queue of its size, then returns an object it
 * knows and takes one again. Reuse is proved by comparing addresses, and the idle counts show
 * whether the pool gained, lost or refused something. Two tests run this from several threads at
 * once, and the last one reaches the same code through the script registry.
 */
#include "net/StreamBuffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "net/BufferTypes.h"
#include "net/StreamBufferPool.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using CustomDataStruct::StreamBuffer;
using CustomDataStruct::StreamBufferPool;
using testing::ElementsAreArray;
using testing::Each;

// One text covers the buffer's constructor, ToArray with length 0, and the pool's GetBuffer and
// GetStream, so changing it in one of them breaks several tests.
constexpr const char* kBadSize = "expectedSize must > 0!";

/// The message of the exception `f` raises ("" when it raises none).
std::string ErrorOf(const std::function<void()>& f) {
    // Comparing the result with a quoted text fails both when nothing is raised and when the wrong
    // message is. An exception not derived from std::exception passes through to the test.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

/// Takes every idle array of `size` out of the pool, oldest first, so that a test starts
/// from a known queue (the pool is process-wide and never shrinks).
std::vector<Bytes> DrainFreshBuffers(int size) {
    std::vector<Bytes> taken;
    for (;;) {
        // The count tells a pooled array from a new one: taking an idle array lowers it by one,
        // while a new array leaves it alone. With 7 idle, two of them of this size, it goes 7, 6,
        // 5, and the third call leaves 5 and ends the loop. This holds only while no other thread
        // uses the pool.
        const int before = StreamBufferPool::bufferCount();
        Bytes b = StreamBufferPool::GetBuffer(size);
        if (StreamBufferPool::bufferCount() == before) break;  // a new array: the queue is empty
        taken.push_back(std::move(b));
    }
    // Callers that ignore the result free the arrays instead of returning them, so the pool's
    // count really drops.
    return taken;
}

// Works like DrainFreshBuffers, but watches the count of idle streams. The flags passed here don't
// narrow the search, because streams are kept by size and get their flags anew when taken.
std::vector<std::shared_ptr<StreamBuffer>> DrainStreams(int size) {
    std::vector<std::shared_ptr<StreamBuffer>> taken;
    for (;;) {
        const int before = StreamBufferPool::streamCount();
        auto s = StreamBufferPool::GetStream(size, true, true);
        if (StreamBufferPool::streamCount() == before) break;
        taken.push_back(std::move(s));
    }
    return taken;
}

/// Tests that return arrays and expect them back. The pool is process-wide and never
/// shrinks: when earlier tests in this process left it above its limit, returned arrays
/// are dropped and these tests cannot observe reuse (each test also runs in a process
/// of its own under CTest, where this never happens).
class StreamBufferPoolReuseTest : public testing::Test {
protected:
    // With the limit of 500, a count of 493 or more skips the test body. At 492 there is still
    // room for the few arrays these tests hold idle at one time.
    void SetUp() override {
        if (StreamBufferPool::bufferCount() > StreamBufferPool::BUFFER_POOL_SIZE - 8)
            GTEST_SKIP() << "the byte-array pool is already at its limit in this process";
    }
};

// ---- StreamBuffer ---------------------------------------------------------------

TEST(StreamBufferTest, ConstructionAllocatesZeroedBytesAndChecksTheSize) {
    // The flags come in the order write, read, so this buffer can be written but not read.
    StreamBuffer buffer(16, true, false);
    EXPECT_EQ(buffer.size(), 16);
    EXPECT_THAT(buffer.GetBuffer(), Each(0));
    EXPECT_TRUE(buffer.canWrite());
    EXPECT_FALSE(buffer.canRead());
    EXPECT_EQ(ErrorOf([] { StreamBuffer(0, true, true); }), kBadSize);
    EXPECT_EQ(ErrorOf([] { StreamBuffer(-3, true, true); }), kBadSize);
}

// The stream itself needs at least one of the two flags, the reader needs the read flag and the
// writer the write flag. A refusal comes from the accessor, before any byte is moved.
TEST(StreamBufferTest, StreamPartsAreGatedByTheFlagsWithTheQuotedTexts) {
    StreamBuffer none(4, false, false);
    EXPECT_EQ(ErrorOf([&] { none.memStream(); }), "The stream buffer can not read and can not write!");
    StreamBuffer writeOnly(4, true, false);
    EXPECT_EQ(ErrorOf([&] { writeOnly.binaryReader(); }), "The stream buffer can not read!");
    StreamBuffer readOnly(4, false, true);
    EXPECT_EQ(ErrorOf([&] { readOnly.binaryWriter(); }), "The stream buffer can not write!");
    EXPECT_NO_THROW(readOnly.binaryReader());

}

TEST(StreamBufferTest, DisposeFreesTheStorageAndClosesPartsStillHeld) {
    StreamBuffer disposed(4, true, true);
    // The three parts have to be fetched before Dispose, because the accessors raise afterwards.
    // The references stay usable as objects after it, which is what lets the later calls raise an
    // error.
    Orvane::IO::BinaryReader& reader = disposed.binaryReader();
    Orvane::IO::BinaryWriter& writer = disposed.binaryWriter();
    Orvane::IO::MemoryStream& stream = disposed.memStream();
    disposed.Dispose();
    EXPECT_EQ(disposed.size(), 0);
    // Dispose leaves a size of 0, and a buffer of that size can't be switched to read-only, so
    // SetOperate refuses with its own text.
    EXPECT_EQ(ErrorOf([&] { disposed.SetOperate(false, true); }), "bufferSize must > 0 when can not write");
    EXPECT_THROW(disposed.memStream(), Orvane::IO::ObjectDisposedError);
    EXPECT_THROW(disposed.binaryReader(), Orvane::IO::ObjectDisposedError);
    EXPECT_THROW(disposed.Position(), Orvane::IO::ObjectDisposedError);
    // Parts handed out earlier raise instead of touching the freed storage.
    EXPECT_THROW(reader.ReadByte(), Orvane::IO::ObjectDisposedError);
    EXPECT_THROW(writer.Write(std::uint8_t{1}), Orvane::IO::ObjectDisposedError);
    EXPECT_THROW(stream.Length(), Orvane::IO::ObjectDisposedError);
    // ToArray on the closed stream gives an empty array, whereas Length on the same stream raises.
    EXPECT_TRUE(stream.ToArray().empty());
}

TEST(StreamBufferTest, StreamReadsAndWritesTheStorageInPlaceWithFixedCapacity) {
    StreamBuffer buffer(6, true, true);
    // The stream is made when a part is first asked for. Until then there is no position to read
    // or set, and the binaryWriter call below is what creates it.
    EXPECT_THROW(buffer.Position(), Orvane::IO::MissingObjectError) << "no stream before first use";
    EXPECT_THROW(buffer.SetPosition(0), Orvane::IO::MissingObjectError);

    buffer.binaryWriter().Write(std::int32_t{0x01020304});
    EXPECT_EQ(buffer.Position(), 4);
    EXPECT_THAT(buffer.GetBuffer(), ElementsAreArray(Bytes{4, 3, 2, 1, 0, 0})) << "little-endian, in place";
    // The position is 4 and the value needs 4 more bytes, which would end at 8 in a buffer of 6.
    // The write is refused whole, not cut to the 2 bytes that would fit.
    EXPECT_THROW(buffer.binaryWriter().Write(std::int32_t{7}), Engine::InvalidOperationError) << "cannot grow";
    EXPECT_EQ(buffer.Position(), 4) << "a write that does not fit writes nothing";
    buffer.binaryWriter().Write(std::uint16_t{0x0605});  // fills the buffer exactly
    EXPECT_THROW(buffer.binaryWriter().Write(std::uint8_t{7}), Engine::InvalidOperationError);
    EXPECT_THAT(buffer.GetBuffer(), ElementsAreArray(Bytes{4, 3, 2, 1, 5, 6}));

    // Reader and writer share one position, which stands at 6 after the writes. Without this
    // rewind the read below would start at the end of the data.
    buffer.ResetStream();
    EXPECT_EQ(buffer.binaryReader().ReadInt32(), 0x01020304);
    buffer.SetPosition(4);
    EXPECT_EQ(buffer.binaryReader().ReadUInt16(), 0x0605);
    // Reading the two bytes at 4 and 5 has moved the position to 6, the end of the stream, so not
    // even one byte is left.
    EXPECT_THROW(buffer.binaryReader().ReadByte(), Orvane::IO::EndOfStreamError);
    EXPECT_EQ(buffer.memStream().Length(), 6);

    buffer.ClearBuffer();
    EXPECT_THAT(buffer.GetBuffer(), Each(0));
}

TEST(StreamBufferTest, CopyFromMovesOverlappingRangesOfItsOwnStorage) {
    StreamBuffer buffer(8, true, true);
    const Bytes start = {1, 2, 3, 4, 5, 6, 7, 8};
    // The arguments are source, source offset, destination offset and length.
    buffer.CopyFrom(start, 0, 0, 8);

    // Bytes 2 to 6 (3, 4, 5, 6, 7) go to 0 to 4, and the last three bytes keep their old values 6,
    // 7, 8.
    buffer.CopyFrom(buffer.GetBuffer(), 2, 0, 5);  // the receive path's tail-to-front move
    EXPECT_THAT(buffer.GetBuffer(), ElementsAreArray(Bytes{3, 4, 5, 6, 7, 6, 7, 8}));
    // Here the destination starts inside the source. A plain front-to-back byte loop would read
    // bytes it had already overwritten and end in 3, 4 instead of 6, 7, so the copy has to cope
    // with overlap in both directions.
    buffer.CopyFrom(buffer.GetBuffer(), 0, 3, 5);  // overlapping the other way
    EXPECT_THAT(buffer.GetBuffer(), ElementsAreArray(Bytes{3, 4, 5, 3, 4, 5, 6, 7}));

    Bytes out(5, 0xEE);
    // The first number is the offset in the buffer and the second the offset in the target: buffer
    // bytes 6 and 7 land at 1 and 2, and the 0xEE bytes around them must survive.
    buffer.CopyTo(out, 6, 1, 2);
    EXPECT_THAT(out, ElementsAreArray(Bytes{0xEE, 6, 7, 0xEE, 0xEE}));
    buffer.CopyFrom(start, 8, 8, 0);  // an empty range at the very end is fine
}

TEST(StreamBufferTest, CopyArgumentsOutsideEitherArrayRaise) {
    StreamBuffer buffer(8, true, true);
    Bytes other(4);
    // Each case breaks one bound and keeps the others valid, so a missing check can't hide behind
    // another. The buffer has 8 bytes and the other array 4: for example 1 + 4 = 5 passes the
    // source, and 6 + 3 = 9 passes the destination.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"negative source offset", [&] { buffer.CopyFrom(other, -1, 0, 1); }},
        {"negative destination offset", [&] { buffer.CopyFrom(other, 0, -1, 1); }},
        {"negative length", [&] { buffer.CopyFrom(other, 0, 0, -1); }},
        {"past the source", [&] { buffer.CopyFrom(other, 1, 0, 4); }},
        {"past the destination", [&] { buffer.CopyFrom(other, 0, 6, 3); }},
        {"copy-to past the buffer", [&] { buffer.CopyTo(other, 6, 0, 3); }},
        {"copy-to past the target", [&] { buffer.CopyTo(other, 0, 2, 3); }},
        {"copy-to negative", [&] { buffer.CopyTo(other, 0, 0, -2); }},
    };
    for (const auto& [name, call] : cases) EXPECT_THROW(call(), Engine::ArgumentError) << name;
    EXPECT_THAT(buffer.GetBuffer(), Each(0)) << "a refused copy writes nothing";
}

TEST_F(StreamBufferPoolReuseTest, ToArrayCopiesIntoPooledArraysOfTheExactLength) {
    StreamBuffer buffer(5, true, true);
    buffer.CopyFrom(Bytes{9, 8, 7, 6, 5}, 0, 0, 5);
    EXPECT_THAT(buffer.ToArray(), ElementsAreArray(Bytes{9, 8, 7, 6, 5}));

    // With the queue for size 3 empty, the array returned below is the next one handed out for
    // that size. Moving a vector keeps its storage, so the data address identifies it.
    DrainFreshBuffers(3);
    Bytes pooled(3, 0x55);
    const std::uint8_t* storage = pooled.data();
    StreamBufferPool::RecycleBuffer(std::move(pooled));
    Bytes body = buffer.ToArray(1, 3);
    EXPECT_EQ(body.data(), storage) << "taken from the pool";
    EXPECT_THAT(body, ElementsAreArray(Bytes{8, 7, 6}));

    // Putting a 3-byte array back makes the count sensitive: if ToArray(3, 3) took its array
    // before checking 3 + 3 against the size of 5, the count would fall.
    StreamBufferPool::RecycleBuffer(std::move(body));
    const int idle = StreamBufferPool::bufferCount();
    // A length of 0 is reported with the pool's size text, while a range outside the buffer raises
    // ArgumentError.
    EXPECT_EQ(ErrorOf([&] { buffer.ToArray(0, 0); }), kBadSize);
    EXPECT_THROW(buffer.ToArray(3, 3), Engine::ArgumentError);
    EXPECT_THROW(buffer.ToArray(-1, 2), Engine::ArgumentError);
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle) << "a bad range takes no array";
}

// ---- StreamBufferPool: byte arrays ------------------------------------------------

TEST(StreamBufferPoolTest, SizesBelowOneRaiseTheQuotedText) {
    EXPECT_EQ(ErrorOf([] { StreamBufferPool::GetBuffer(0); }), kBadSize);
    EXPECT_EQ(ErrorOf([] { StreamBufferPool::GetBuffer(-1); }), kBadSize);
    EXPECT_EQ(ErrorOf([] { StreamBufferPool::GetStream(0, true, true); }), kBadSize);
}

TEST_F(StreamBufferPoolReuseTest, ArraysComeBackZeroFilledByExactSizeInFifoOrder) {
    // Both sizes are drained, so the 10-byte array returned next is the sole candidate that could
    // wrongly serve the request for 11.
    DrainFreshBuffers(10);
    DrainFreshBuffers(11);
    Bytes a(10, 0xAA);
    const std::uint8_t* aStorage = a.data();
    StreamBufferPool::RecycleBuffer(std::move(a));
    EXPECT_TRUE(a.empty()) << "the array is consumed";

    Bytes other = StreamBufferPool::GetBuffer(11);
    EXPECT_NE(other.data(), aStorage) << "a 10-byte array never serves 11 bytes";
    EXPECT_EQ(other.size(), 11u);
    EXPECT_THAT(other, Each(0));

    Bytes again = StreamBufferPool::GetBuffer(10);
    EXPECT_EQ(again.data(), aStorage) << "the same array";
    EXPECT_EQ(again.size(), 10u);
    EXPECT_THAT(again, Each(0)) << "zero-filled on return";

    std::vector<const std::uint8_t*> order;
    for (std::uint8_t fill : {1, 2, 3}) {
        Bytes b(10, fill);
        order.push_back(b.data());
        StreamBufferPool::RecycleBuffer(std::move(b));
    }
    // Each array taken here is a temporary that is freed, not returned, so the queue shrinks by
    // one per step and must give the three in the order they went in. A stack would give the third
    // first.
    for (const std::uint8_t* expected : order) EXPECT_EQ(StreamBufferPool::GetBuffer(10).data(), expected);

    const int idle = StreamBufferPool::bufferCount();
    Bytes empty;
    StreamBufferPool::RecycleBuffer(std::move(empty));
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle) << "an empty array is not pooled";
}

TEST_F(StreamBufferPoolReuseTest, DeepCopyUsesThePoolExceptForEmptyArrays) {
    const int idle = StreamBufferPool::bufferCount();
    // An empty source has to be handled before the pool is asked, since GetBuffer raises for size
    // 0.
    EXPECT_TRUE(StreamBufferPool::DeepCopy({}).empty());
    EXPECT_EQ(StreamBufferPool::bufferCount(), idle);

    DrainFreshBuffers(4);
    Bytes pooled(4, 0x77);
    const std::uint8_t* storage = pooled.data();
    StreamBufferPool::RecycleBuffer(std::move(pooled));
    const Bytes source = {1, 2, 3, 4};
    const Bytes copy = StreamBufferPool::DeepCopy(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.data(), storage);
}

// The limit test reads bufferCount before it takes the lock: with more than 500 idle
// arrays a returned one is dropped; at exactly 500 it is still taken (501 idle).
TEST(StreamBufferPoolTest, MoreThanFiveHundredIdleArraysDropTheReturnedOne) {
    // No other test in this file uses this size, so draining it removes just the arrays this test
    // added.
    constexpr int kSize = 1237;
    DrainFreshBuffers(kSize);
    // Earlier tests may have left the pool above its limit with arrays of other sizes. The exact
    // step from 500 to 501 can't be seen then, and only the drop below is checked.
    if (StreamBufferPool::bufferCount() <= StreamBufferPool::BUFFER_POOL_SIZE) {
        while (StreamBufferPool::bufferCount() < StreamBufferPool::BUFFER_POOL_SIZE)
            StreamBufferPool::RecycleBuffer(Bytes(kSize, 1));
        ASSERT_EQ(StreamBufferPool::bufferCount(), 500);
        StreamBufferPool::RecycleBuffer(Bytes(kSize, 2));
        EXPECT_EQ(StreamBufferPool::bufferCount(), 501) << "at 500 the array is still pooled";
    }
    // This is 501 when the block above ran. The array returned next is emptied all the same, so
    // the caller loses it whether it is pooled or dropped.
    const int full = StreamBufferPool::bufferCount();
    Bytes dropped(kSize, 3);
    const std::uint8_t* droppedStorage = dropped.data();
    StreamBufferPool::RecycleBuffer(std::move(dropped));
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(StreamBufferPool::bufferCount(), full) << "above 500 the array is dropped";

    // The drain looks for the dropped storage among the idle arrays, and also takes the filler out
    // so that later tests in this process find room in the pool.
    const std::vector<Bytes> idle = DrainFreshBuffers(kSize);
    EXPECT_TRUE(std::none_of(idle.begin(), idle.end(), [&](const Bytes& b) { return b.data() == droppedStorage; }));
}

// ---- StreamBufferPool: stream buffers ---------------------------------------------

TEST(StreamBufferPoolTest, StreamsComeBackClearedRewoundAndWithTheNewFlags) {
    constexpr int kSize = 97;
    DrainStreams(kSize);
    auto stream = StreamBufferPool::GetStream(kSize, true, true);
    EXPECT_EQ(stream->size(), kSize);
    // Writing -1 sets eight bytes to 0xFF and moves the position to 8, so a missing clear or a
    // missing rewind would show after reuse.
    stream->binaryWriter().Write(std::int64_t{-1});
    // The reader is created before the stream goes back, so its address can show that recycling
    // keeps the parts instead of building new ones.
    Orvane::IO::BinaryReader* reader = &stream->binaryReader();
    StreamBuffer* identity = stream.get();

    const int idle = StreamBufferPool::streamCount();
    StreamBufferPool::RecycleStream(std::move(stream));
    EXPECT_EQ(StreamBufferPool::streamCount(), idle + 1);
    EXPECT_NE(StreamBufferPool::GetStream(kSize + 1, true, true).get(), identity) << "keyed by exact size";

    auto reused = StreamBufferPool::GetStream(kSize, false, true);
    EXPECT_EQ(StreamBufferPool::streamCount(), idle);
    ASSERT_EQ(reused.get(), identity);
    EXPECT_THAT(reused->GetBuffer(), Each(0));
    EXPECT_EQ(reused->Position(), 0);
    EXPECT_FALSE(reused->canWrite());
    EXPECT_EQ(ErrorOf([&] { reused->binaryWriter(); }), "The stream buffer can not write!");
    EXPECT_EQ(&reused->binaryReader(), reader) << "the reader made earlier stays attached";

    const int before = StreamBufferPool::streamCount();
    StreamBufferPool::RecycleStream(nullptr);
    // Dispose brings the size to 0, and such a buffer could serve no request, as GetStream refuses
    // size 0.
    reused->Dispose();
    StreamBufferPool::RecycleStream(reused);
    EXPECT_EQ(StreamBufferPool::streamCount(), before) << "null and disposed buffers are not pooled";

    std::vector<StreamBuffer*> order;
    for (int i = 0; i < 3; ++i) {
        auto s = std::make_shared<StreamBuffer>(kSize, true, true);
        order.push_back(s.get());
        StreamBufferPool::RecycleStream(std::move(s));
    }
    for (StreamBuffer* expected : order) EXPECT_EQ(StreamBufferPool::GetStream(kSize, true, false).get(), expected);
}

// ---- Threads ----------------------------------------------------------------------

// The receive thread and the main thread take and return arrays and stream buffers at
// the same time. Every array taken must be the right size and all zeros.
TEST_F(StreamBufferPoolReuseTest, ConcurrentTakersAndReturnersKeepArraysCleanAndCountsExact) {
    constexpr int kSize = 61;
    constexpr int kRounds = 3000;
    DrainFreshBuffers(kSize);
    DrainStreams(kSize);
    const int idleBefore = StreamBufferPool::bufferCount();
    // The latch holds each thread until both are ready, so that their rounds overlap.
    std::latch start(2);
    // Workers only count bad arrays here, and the main thread checks the total after the joins.
    std::atomic<int> dirty{0};
    auto worker = [&](std::uint8_t mark) {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            Bytes b = StreamBufferPool::GetBuffer(kSize);
            if (b.size() != kSize || std::any_of(b.begin(), b.end(), [](std::uint8_t x) { return x != 0; }))
                dirty.fetch_add(1);
            // The nonzero mark is written before the array goes back, so an array that returned
            // uncleared would be caught by the next taker.
            std::fill(b.begin(), b.end(), mark);
            // Rounds 0, 3, 6 and so on also use a stream, 1000 times per thread. It is filled with
            // the marked bytes before its return, so it is tested for clearing just like the
            // arrays.
            if (i % 3 == 0) {
                auto s = StreamBufferPool::GetStream(kSize, true, true);
                if (std::any_of(s->GetBuffer().begin(), s->GetBuffer().end(), [](std::uint8_t x) { return x != 0; }))
                    dirty.fetch_add(1);
                s->CopyFrom(b, 0, 0, kSize);
                StreamBufferPool::RecycleStream(std::move(s));
            }
            StreamBufferPool::RecycleBuffer(std::move(b));
        }
    };
    std::thread a(worker, std::uint8_t{0xA1});
    std::thread b(worker, std::uint8_t{0xB2});
    a.join();
    b.join();
    EXPECT_EQ(dirty.load(), 0);
    // Each thread holds at most one array at a time, so at most two arrays of this size
    // were ever idle; the counter matches the queues exactly.
    const std::vector<Bytes> idle = DrainFreshBuffers(kSize);
    EXPECT_GE(idle.size(), 1u);
    EXPECT_LE(idle.size(), 2u);
    // After the drain no array of this size is left, so the count must be back at its starting
    // value. An update lost or made twice in the 6000 rounds would leave it off.
    EXPECT_EQ(StreamBufferPool::bufferCount(), idleBefore);
    for (const Bytes& x : idle) EXPECT_THAT(x, Each(0));
}

// Concurrent returns may pass the unlocked limit test together, so the pool can exceed
// 501 by at most one array per returning thread, never more.
TEST(StreamBufferPoolTest, ConcurrentReturnsAtTheLimitOvershootByAtMostOnePerThread) {
    constexpr int kSize = 1249;
    constexpr int kThreads = 2;
    DrainFreshBuffers(kSize);
    // Brings the pool to 500, the highest count at which a return is still accepted. If it is
    // already above that, nothing is added.
    while (StreamBufferPool::bufferCount() < StreamBufferPool::BUFFER_POOL_SIZE)
        StreamBufferPool::RecycleBuffer(Bytes(kSize, 1));
    const int atStart = StreamBufferPool::bufferCount();
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < 50; ++i) StreamBufferPool::RecycleBuffer(Bytes(kSize, 2));
        });
    for (std::thread& t : threads) t.join();
    EXPECT_GE(StreamBufferPool::bufferCount(), 501);
    // From 500, both threads may read 500 before either adds its array, which gives 502. From then
    // on each return sees more than 500 and is dropped. A pool that started higher must not grow
    // at all, hence the maximum with the starting count.
    EXPECT_LE(StreamBufferPool::bufferCount(), std::max(atStart, 500 + kThreads));
    DrainFreshBuffers(kSize);
}

// ---- Script surface ---------------------------------------------------------------

TEST(StreamBufferPoolTest, ScriptSurfaceReachesPoolAndStreamParts) {
    using Engine::Value;
    Engine::Registry& registry = Engine::Registry::Instance();
    // The types have to be registered before the lookups by script path below can find them.
    RegisterByteBufferTypes(registry);
    const Engine::TypeInfo* pool = registry.FindByScriptPath("Host.CustomDataStruct.StreamBufferPool");
    const Engine::TypeInfo* streamType = registry.FindByScriptPath("Host.CustomDataStruct.StreamBuffer");
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(streamType, nullptr);

    EXPECT_EQ(pool->FindStaticField("BUFFER_POOL_SIZE")->getter().AsInt(), 500);
    // Byte arrays reach scripts as strings. The expected value is built with a length because a
    // plain literal would end at its first zero byte.
    EXPECT_EQ(pool->FindStaticMethod("GetBuffer")->Call(Value(), std::vector<Value>{Value(3)}).AsString(),
              std::string(3, '\0'));
    // Nil in gives nil out, unlike the C++ call, where an empty source gives an empty array.
    EXPECT_TRUE(pool->FindStaticMethod("DeepCopy")->Call(Value(), std::vector<Value>{Value()}).IsNil());
    EXPECT_THAT(ErrorOf([&] { pool->FindStaticMethod("GetBuffer")->Call(Value(), std::vector<Value>{Value(0)}); }),
                testing::HasSubstr(kBadSize));

    const Value stream = streamType->Construct(std::vector<Value>{Value(4), Value(true), Value(true)});
    streamType->FindMethod("CopyFrom")->Call(stream, std::vector<Value>{Value("wxyz"), Value(0), Value(0), Value(4)});
    const Value reader = streamType->FindProperty("binaryReader")->Get(stream);
    const Engine::TypeInfo* readerType = registry.FindByScriptPath("Host.Orvane.IO.BinaryReader");
    ASSERT_NE(readerType, nullptr);
    EXPECT_EQ(readerType->FindMethod("ReadByte")->Call(reader, {}).AsInt(), 'w');
    EXPECT_EQ(streamType->FindMethod("Position")->Call(stream, {}).AsInt(), 1);
    // ToArray counts its offset from the start of the storage, not from the stream position, which
    // is 1 after the read: offset 1 and length 2 of "wxyz" give "xy".
    EXPECT_EQ(
        streamType->FindMethod("ToArray")->Call(stream, std::vector<Value>{Value(1), Value(2)}).AsString(), "xy");
    // The script form hands back the filled target as its result: the two bytes from offset 2,
    // "yz", are placed at offset 1 of the four dots.
    EXPECT_EQ(streamType->FindMethod("CopyTo")
                  ->Call(stream, std::vector<Value>{Value("...."), Value(2), Value(1), Value(2)})
                  .AsString(),
              ".yz.");

    // A handle that outlives Dispose raises a script error instead of reading freed bytes.
    streamType->FindMethod("Dispose")->Call(stream, {});
    EXPECT_THROW(readerType->FindMethod("ReadByte")->Call(reader, {}), std::exception);
}

}  // namespace
