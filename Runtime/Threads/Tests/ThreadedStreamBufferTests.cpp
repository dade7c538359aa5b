/*
 * Exercises a byte stream with one writer and one reader in its circular, growable and read-only
 * modes. Placement tests drive both sides from a single thread, where an unexpected wait would
 * hang the test, while the streaming and waiting tests put the reader or the writer on its own
 * Thread. Helpers derive lengths, tags and bytes from a sequence number or seed, so the reading
 * side can check data without a second copy. Hooks are plain functions that report through global
 * atomics, so tests that read those counters call ResetHookRecords before a thread starts. Death
 * tests cover misuse that ends in a fatal error.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Threads/Tests/ThreadTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

using ThreadTestSupport::WaitUntil;
typedef ThreadedStreamBuffer::Mode StreamMode;

namespace ThreadedStreamBufferTestsImpl
{
// ---- Records streamed between two threads ----
// A record: uint32 sequence number, uint32 block length, uint64 tag (8-aligned), a 1-byte value,
// then the block, in place when small enough, else chunked. Both sides derive every size from
// the sequence number, as a real command stream derives them from its payload.

constexpr uint32_t kEndOfStream = 0xFFFFFFFFu;
// Must stay below kEndOfStream, since sequence numbers and the end marker are read from the same
// uint32 field.
constexpr uint32_t kRecordCount = 4000;
constexpr uint32_t kInPlaceLimit = 2048; // also chunks blocks of the growable and read-only modes

// Scrambles a counter into a repeatable pseudo-random value with no stored state, so writer and
// reader compute the same result independently. Xor-shifts and odd multipliers are both
// invertible, hence distinct inputs give distinct outputs. Zero maps to zero, which is why
// BlockLength passes sequence + 1.
uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Adding 1 keeps the tag of record 0 from being zero, so a header read from zeroed memory does not
// match. Neighbouring records get tags that differ in many bytes.
uint64_t Tag(uint32_t sequence)
{
    return 0x9E3779B97F4A7C15ull * (sequence + 1);
}

// The index term alone repeats every 256 bytes, because 7 * 256 is a multiple of 256. Adding index
// >> 8 breaks that: for sequence 0, index 0 gives 0 while index 256 gives 1792 + 1, which is 1 as
// a byte. Data displaced by exactly one 256-byte ring is therefore still noticed.
uint8_t PatternByte(uint32_t sequence, uint32_t index)
{
    return static_cast<uint8_t>(sequence * 131u + index * 7u + (index >> 8));
}

// Mostly tiny blocks (0 included), some medium, some exactly half the span, some up to three
// spans (larger than the whole ring).
uint32_t BlockLength(uint32_t sequence, uint32_t span)
{
    // The low three bits choose the class and the bits from 8 up choose the size, so the two do
    // not depend on each other. With a span of 256 the classes give 0 to 16, 0 to 199, exactly
    // 128, and 0 to 767 bytes. The span must not be zero, as the last class takes a remainder by 3
    // * span.
    const uint32_t r = Mix(sequence + 1);
    switch (r % 8)
    {
    case 0:
    case 1:
    case 2:
        return (r >> 8) % 17;
    case 3:
    case 4:
        return (r >> 8) % 200;
    case 5:
        return span / 2;
    default:
        return (r >> 8) % (3 * span);
    }
}

// Sequences 0, 3, 6 and so on use 16, the others 4. Alignment decides where a chunk lands in the
// ring, so WriteRecords and ReadRecords both have to ask here with the same sequence number, or
// the reader would look at the wrong offsets.
uint32_t ChunkAlignment(uint32_t sequence)
{
    return sequence % 3 == 0 ? 16 : 4;
}

// Running hash over a byte sequence, kept once by each side and compared at the end. It depends on
// byte order but not on how the bytes are split into calls: adding 8 bytes at once equals adding 4
// and then 4. Both sides must therefore add the same fields in the same order.
struct Checksum
{
    uint64_t value = 1469598103934665603ull; // FNV-1a 64

    void Add(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    // Hashes the object's memory as it lies, so the type should have no padding bytes; the callers
    // pass plain unsigned integers. T must also be the same on both sides, since a uint8_t adds
    // one byte and a uint32_t four.
    template <class T> void AddValue(const T& v) { Add(&v, sizeof(v)); }
};

// Settings both threads work from without exchanging them through the stream. If the two sides
// used different values, they would disagree on whether a block is chunked or where its chunks
// start, and everything after it would be misread.
struct StreamPlan
{
    uint32_t span;         // size the block lengths are scaled to
    uint32_t inPlaceLimit; // blocks above this are chunked
    // In the ring cases this is at most half the ring, the largest in-place size: 64 of 256, 4096
    // of 8192 and 256 of 1024.
    uint32_t chunkSize;
    // Used as a divisor, so it must be at least 1.
    int submitEvery; // 1: after every record; more leaves records unsubmitted
};

// Shared by both threads without locks because the fields are divided between them: the writer
// updates only `written`, the reader the other results, and both just read the plan and pointers.
// The test looks at the results after WaitForExit on both threads.
struct StreamContext
{
    ThreadedStreamBuffer* writeStream = nullptr;
    ThreadedStreamBuffer* readStream = nullptr; // read-only replay: made by the reader itself
    StreamPlan plan{};
    bool replayRecording = false; // the reader replays writeStream's recording read-only

    Checksum written;
    Checksum read;
    uint32_t recordsRead = 0;
    int outOfOrder = 0;
    int badHeaders = 0;
    int badBytes = 0;
};

// Produces the whole record sequence and then the end marker. Each field goes into the stream and
// into the `written` checksum in the same order, which ReadRecords mirrors exactly. In a ring
// these calls can block until the reader releases room, so a reader has to be running by then.
void WriteRecords(ThreadedStreamBuffer& stream, StreamContext& context)
{
    dynamic_array<uint8_t> block(kMemTest);
    const StreamPlan& plan = context.plan;
    for (uint32_t sequence = 0; sequence < kRecordCount; ++sequence)
    {
        const uint32_t length = BlockLength(sequence, plan.span);
        const uint64_t tag = Tag(sequence);
        const uint8_t small = static_cast<uint8_t>(sequence);
        block.resize_uninitialized(length);
        for (uint32_t i = 0; i < length; ++i)
            block[i] = PatternByte(sequence, i);

        stream.WriteValueType<uint32_t>(sequence);
        stream.WriteValueType<uint32_t>(length);
        stream.WriteValueType<uint64_t>(tag);
        stream.WriteValueType<uint8_t>(small);
        if (length <= plan.inPlaceLimit)
            stream.WriteData(block.data(), length);
        else
            stream.WriteChunked(block.data(), length, ChunkAlignment(sequence), plan.chunkSize);
        // With submitEvery 1 the remainder is always 0 and every record is submitted. With 5,
        // records 0, 5, 10 up to 3995 are, so 3996 to 3999 have no submit of their own here and
        // rely on the one after the end marker.
        if (static_cast<int>(sequence % plan.submitEvery) == 0)
            stream.SubmitWrite();

        context.written.AddValue(sequence);
        context.written.AddValue(length);
        context.written.AddValue(tag);
        context.written.AddValue(small);
        context.written.Add(block.data(), length);

        if (sequence % 512 == 511)
            Thread::Sleep(0.002); // lets the reader run dry and sleep
    }
    // Without this marker the reader would wait for a next sequence number that never comes. The
    // submit that follows publishes it together with whatever records are still pending.
    stream.WriteValueType<uint32_t>(kEndOfStream);
    stream.SubmitWrite();
}

// Consumes records until the end marker or the first header that does not fit. Nothing is asserted
// on this thread: problems are counted in the context and the test checks the counts after
// joining. Fields must be read with the same types and order as WriteRecords used, since the
// stream carries no type information.
void ReadRecords(ThreadedStreamBuffer& stream, StreamContext& context)
{
    dynamic_array<uint8_t> block(kMemTest);
    const StreamPlan& plan = context.plan;
    for (uint32_t expected = 0;; ++expected)
    {
        const uint32_t sequence = stream.ReadValueType<uint32_t>();
        if (sequence == kEndOfStream)
            break;
        if (sequence != expected)
        {
            ++context.outOfOrder;
            break; // the sizes that follow are unknown now
        }
        const uint32_t length = stream.ReadValueType<uint32_t>();
        const uint64_t tag = stream.ReadValueType<uint64_t>();
        const uint8_t small = stream.ReadValueType<uint8_t>();
        // The length is compared with the expected one before it is used to size the buffer or to
        // advance the stream, so a corrupt header cannot cause a huge allocation or a read of the
        // wrong extent.
        if (length != BlockLength(sequence, plan.span) || tag != Tag(sequence) ||
            small != static_cast<uint8_t>(sequence))
        {
            ++context.badHeaders;
            break;
        }
        context.read.AddValue(sequence);
        context.read.AddValue(length);
        context.read.AddValue(tag);
        context.read.AddValue(small);

        const uint8_t* bytes;
        if (length <= plan.inPlaceLimit)
        {
            // Points straight into the stream's memory. In a ring the writer may reuse that memory
            // once it is released, so the pattern check and the checksum both come before
            // ReleaseRead.
            bytes = static_cast<const uint8_t*>(stream.ReadData(length));
        }
        else
        {
            block.resize_uninitialized(length);
            // The block may be larger than the ring and so never lies there in one piece; it is
            // gathered into separate memory instead, which stays valid whatever the writer does
            // next.
            stream.ReadChunked(block.data(), length, ChunkAlignment(sequence), plan.chunkSize);
            bytes = block.data();
        }
        // Each comparison yields 0 or 1, so this counts wrong bytes and does not stop at the first
        // one.
        for (uint32_t i = 0; i < length; ++i)
            context.badBytes += bytes[i] != PatternByte(sequence, i);
        context.read.Add(bytes, length);
        stream.ReleaseRead();
        ++context.recordsRead;

        if (sequence % 700 == 350)
            Thread::Sleep(0.002); // lets the writer fill the ring and sleep
    }
}

void* WriterThread(void* userData)
{
    StreamContext* context = static_cast<StreamContext*>(userData);
    WriteRecords(*context->writeStream, *context);
    return nullptr;
}

// For a replay the reader makes its own read-only stream over the writer's memory. That memory is
// borrowed, not copied, so the recording must be finished and its stream must outlive this thread.
// Otherwise it reads the shared ring directly.
void* ReaderThread(void* userData)
{
    StreamContext* context = static_cast<StreamContext*>(userData);
    if (context->replayRecording)
    {
        ThreadedStreamBuffer replay(context->writeStream->GetReadBuffer(), context->writeStream->GetDataSize());
        ReadRecords(replay, *context);
    }
    else
    {
        ReadRecords(*context->readStream, *context);
    }
    return nullptr;
}

// ---- Hooks: plain functions, so they report through these ----
std::atomic<int> g_ReaderSleeps{0};
// These records are atomic because a hook may change them on one thread while the test polls them
// from another through WaitUntil.
std::atomic<int> g_ReaderWakes{0};
std::atomic<int> g_WriterSleeps{0};
std::atomic<int> g_WriterWakes{0};
// Together with the next two flags this scripts one interleaving: the test asks for the hold, the
// reader reports that it has reached the window, and the test reports that its data is published.
std::atomic<bool> g_HoldReaderInWindow{false};
std::atomic<bool> g_ReaderInWindow{false};
std::atomic<bool> g_WriterPublished{false};
std::atomic<int> g_WakeHookCalls{0};
std::atomic<ThreadId> g_WakeHookThread{};
std::atomic<int> g_IdlePolls{0};
std::atomic<ThreadId> g_IdlePollThread{};

// The records are globals and keep their values from one test to the next. Call this before the
// thread under test starts, and before setting g_HoldReaderInWindow, since it clears that request
// too.
void ResetHookRecords()
{
    g_ReaderSleeps = 0;
    g_ReaderWakes = 0;
    g_WriterSleeps = 0;
    g_WriterWakes = 0;
    g_HoldReaderInWindow = false;
    g_ReaderInWindow = false;
    g_WriterPublished = false;
    g_WakeHookCalls = 0;
    g_WakeHookThread = ThreadId{};
    g_IdlePolls = 0;
    g_IdlePollThread = ThreadId{};
}

// Receives true when the reader is about to sleep and false when it has woken. The sleep is
// counted before the optional hold, so a test can see it while the reader is still stopped in
// here.
void ReaderWaitNotify(bool waiting)
{
    if (!waiting)
    {
        ++g_ReaderWakes;
        return;
    }
    ++g_ReaderSleeps;
    if (g_HoldReaderInWindow)
    {
        // The reader has announced its sleep but is still to wait: hold it here until the writer
        // has published, the race the protocol must survive.
        g_ReaderInWindow = true;
        WaitUntil([] { return g_WriterPublished.load(); });
    }
}

// Both operands are atomics of the same type, so the conditional yields the chosen counter itself
// and the increment applies to it, not to a copy.
void WriterWaitNotify(bool waiting)
{
    ++(waiting ? g_WriterSleeps : g_WriterWakes);
}

// Stores the thread id before raising the count, so a test that has seen the count reach 1 can
// rely on the id. It then removes itself by passing its own address, which makes it a one-shot
// hook.
void RecordingWakeHook(ThreadedStreamBuffer* buffer)
{
    g_WakeHookThread = Thread::GetCurrentThreadID();
    ++g_WakeHookCalls;
    buffer->ClearReaderWakeHook(&RecordingWakeHook);
}

// Calls 1 to 50 return true and call 51 is the first to return false. A test that sees the count
// above 50 therefore knows the reader has been told there is no more idle work. The id is stored
// before the count for the same reason as in RecordingWakeHook.
bool CountingIdlePoll()
{
    g_IdlePollThread = Thread::GetCurrentThreadID();
    return ++g_IdlePolls <= 50; // "did work" for a while, then idle
}

// What the reader had published each time it waited for data, seen from the idle poll, which then
// plays the writer: it writes the next item the reader waits for (one thread plays both sides).
struct MarkProbe
{
    ThreadedStreamBuffer* stream = nullptr;
    std::vector<uint32_t> pendingSizes; // one item a poll, each filled with its size
    size_t next = 0;
    std::vector<uint32_t> published;
};
MarkProbe g_MarkProbe;

// Records the published read count before writing anything, so the entry shows what the reader
// made visible on its own before waiting. Once the pending items are used up it writes nothing and
// returns false, but it still adds an entry, so an unexpected extra wait makes the `published`
// list too long.
bool WriteNextItemWhenPolled()
{
    MarkProbe& probe = g_MarkProbe;
    probe.published.push_back(probe.stream->GetPublishedReadCount());
    if (probe.next == probe.pendingSizes.size())
        return false;
    const uint32_t size = probe.pendingSizes[probe.next++];
    // Filling every byte with the item's size lets the test tell items apart: the 16-byte item
    // holds 16s and the 4-byte item 4s. Sizes have to stay below 256 to fit in a byte.
    std::memset(probe.stream->GetWriteDataPointer(size, 4), static_cast<int>(size), size);
    probe.stream->SubmitWrite();
    return true;
}

// One value read on its own thread, for the waiting tests.
struct ValueReader
{
    ThreadedStreamBuffer* stream = nullptr;
    std::atomic<ThreadId> threadId{};
    std::atomic<bool> done{false};
    uint64_t value = 0;
};

// The thread id is stored before the read because tests compare it while this thread is still
// blocked in the read. `done` comes last, after the release, so seeing it true means the value has
// been stored and its room given back.
void* ReadOneValue(void* userData)
{
    ValueReader* reader = static_cast<ValueReader*>(userData);
    reader->threadId = Thread::GetCurrentThreadID();
    reader->value = reader->stream->ReadValueType<uint64_t>();
    reader->stream->ReleaseRead();
    reader->done = true;
    return nullptr;
}

void FillPattern(void* destination, uint32_t size, uint32_t seed)
{
    for (uint32_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(destination)[i] = PatternByte(seed, i);
}

// Returns true for size 0, which the growth test relies on in the cases where its first write is
// empty.
bool HasPattern(const void* source, uint32_t size, uint32_t seed)
{
    for (uint32_t i = 0; i < size; ++i)
    {
        if (static_cast<const uint8_t*>(source)[i] != PatternByte(seed, i))
            return false;
    }
    return true;
}

// The pointer must lie within this stream's memory. The base is fetched on every call and not kept
// by callers, because a growable stream may move its memory as it grows.
uint32_t OffsetIn(const ThreadedStreamBuffer& stream, const void* pointer)
{
    return static_cast<uint32_t>(static_cast<const char*>(pointer) - static_cast<const char*>(stream.GetReadBuffer()));
}

// Death-test children print the fatal entry to stdout; the death assertion reads stderr.
void SendConsoleToStderr()
{
    // Text still buffered for stdout has to leave through the old descriptor first; after dup2 it
    // would end up in stderr, amid the output the death assertion matches.
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}
} // namespace ThreadedStreamBufferTestsImpl

using namespace ThreadedStreamBufferTestsImpl;

TEST(ThreadedStreamBuffer, KeepsOrderAndChecksumWhenStreamingBetweenTwoThreads)
{
    struct Case
    {
        const char* name;
        StreamMode mode;
        uint32_t ringSize;
        uint32_t chunkSize;
        int submitEvery;
    };
    const Case cases[] = {
        {"tiny ring: wraps, sleeps and chunks all the time", StreamMode::Circular, 256, 64, 1},
        {"ring of one chunk", StreamMode::Circular, 8192, 4096, 1},
        {"ring with records left unsubmitted", StreamMode::Circular, 1024, 256, 5},
        {"growable recording replayed read-only", StreamMode::Growable, 0, 4096, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer stream(c.mode, c.ringSize, kMemTest);
        StreamContext context;
        const uint32_t maxInPlace = static_cast<uint32_t>(stream.GetMaxInPlaceSize());
        // The growable case has ring size 0, which cannot serve as a span, so it uses 3000 and
        // gets blocks of up to 8999 bytes. The in-place limit is the smaller of the stream's own
        // and 2048: 128 for the 256-byte ring, 512 for 1024, and 2048 for both the 8192-byte ring
        // and the growable stream, whose own limit is practically unbounded.
        context.plan = {c.ringSize != 0 ? c.ringSize : 3000, std::min(maxInPlace, kInPlaceLimit), c.chunkSize,
                        c.submitEvery};
        context.writeStream = &stream;
        context.readStream = &stream;
        context.replayRecording = c.mode == StreamMode::Growable;

        Thread writer;
        Thread reader;
        if (context.replayRecording)
        {
            // Recorded on one thread, handed over as (pointer, size), replayed on another.
            writer.Run(&WriterThread, &context);
            // The replay takes the recording's address and size when it is created, so the writer
            // must have finished by then. Joining it first also makes everything it wrote visible
            // to the reader.
            writer.WaitForExit();
            reader.Run(&ReaderThread, &context);
            reader.WaitForExit();
        }
        else
        {
            // Unlike the recording, a ring needs both threads alive at once: the data is many
            // times its size, so joining the writer before starting the reader would never end.
            reader.Run(&ReaderThread, &context);
            writer.Run(&WriterThread, &context);
            writer.WaitForExit();
            reader.WaitForExit();
        }

        EXPECT_EQ(context.outOfOrder, 0);
        EXPECT_EQ(context.badHeaders, 0);
        EXPECT_EQ(context.badBytes, 0);
        // A reader that broke off early could show few errors, or equal checksums over nothing;
        // the record count rules that out.
        EXPECT_EQ(context.recordsRead, kRecordCount);
        EXPECT_EQ(context.read.value, context.written.value);
    }
}

TEST(ThreadedStreamBuffer, PlacesItemsAtRoundedSizesAndAlignmentsWhenWriting)
{
    ThreadedStreamBuffer stream(StreamMode::Growable, 0, kMemTest);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    stream.WriteValueType<uint8_t>(7);                      // 0..4: a 1-byte value takes 4 bytes
    stream.WriteValueType<uint64_t>(0x1122334455667788ull); // 8..16: 8-aligned, 4..8 skipped
    stream.WriteValueType<uint32_t>(9);                     // 16..20
    stream.WriteData(bytes, sizeof(bytes));                 // 20..28: padded to 4
    stream.WriteValueType<uint16_t>(3);                     // 28..32
    EXPECT_EQ(stream.GetDataSize(), 32u);

    ThreadedStreamBuffer replay(stream.GetReadBuffer(), stream.GetDataSize());
    struct Expected
    {
        uint32_t offset;
        uint32_t size;
        uint32_t alignment;
    };
    // The reader asks with the unrounded sizes and must round as the writer did. The 5-byte item
    // at 20 ends at 25, and the next one is found at 28 only if the read position is padded to 4
    // as well.
    const Expected items[] = {{0, 1, 1}, {8, 8, 8}, {16, 4, 4}, {20, 5, 4}, {28, 2, 2}};
    for (const Expected& item : items)
    {
        SCOPED_TRACE(testing::Message() << "offset " << item.offset);
        EXPECT_EQ(OffsetIn(replay, replay.GetReadDataPointer(item.size, item.alignment)), item.offset);
    }
    const char* base = static_cast<const char*>(replay.GetReadBuffer());
    uint64_t wide;
    memcpy(&wide, base + 8, sizeof(wide));
    EXPECT_EQ(wide, 0x1122334455667788ull);
    EXPECT_EQ(memcmp(base + 20, bytes, sizeof(bytes)), 0);
}

TEST(ThreadedStreamBuffer, StartsItemAtRingStartOnBothSidesOnlyWhenItWouldPassTheEnd)
{
    struct Case
    {
        const char* name;
        uint32_t prefix[3]; // items written and read first, 4-aligned
        uint32_t itemSize;
        uint32_t itemAlignment;
        uint32_t expectedOffset;
    };
    // Prefixes set the position the item starts from. 192 + 64 is 256 and stays; 192 + 68 is 260
    // and moves to 0. 244 aligned to 8 is 248, and 8 more bytes end at 256; 252 aligned is already
    // 256, so the item moves to 0. In the last case 132 + 128 passes the end, and the item takes
    // the first half of the ring.
    const Case cases[] = {
        {"ends exactly at the end", {96, 96, 0}, 64, 4, 192},
        {"ends 4 bytes beyond", {96, 96, 0}, 68, 4, 0},
        {"aligned start still fits exactly", {96, 96, 52}, 8, 8, 248},
        {"aligned start pushes it beyond", {96, 96, 60}, 8, 8, 0},
        {"half the ring wraps in place", {64, 68, 0}, 128, 4, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
        for (uint32_t size : c.prefix)
        {
            if (size != 0)
                FillPattern(stream.GetWriteDataPointer(size, 4), size, size);
        }
        stream.SubmitWrite();
        for (uint32_t size : c.prefix)
        {
            if (size != 0)
            {
                EXPECT_TRUE(HasPattern(stream.GetReadDataPointer(size, 4), size, size));
            }
        }
        stream.ReleaseRead();

        // Single-threaded: the reader released everything, so none of this may wait.
        void* written = stream.GetWriteDataPointer(c.itemSize, c.itemAlignment);
        EXPECT_EQ(OffsetIn(stream, written), c.expectedOffset);
        FillPattern(written, c.itemSize, 77);
        stream.WriteValueType<uint32_t>(0xC0FFEE); // both sides agree on what follows too
        stream.SubmitWrite();

        const void* read = stream.GetReadDataPointer(c.itemSize, c.itemAlignment);
        EXPECT_EQ(OffsetIn(stream, read), c.expectedOffset);
        EXPECT_TRUE(HasPattern(read, c.itemSize, 77));
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xC0FFEEu);
        stream.ReleaseRead();
    }
}

// Two blocks of 128 use all 256 bytes, so full and empty must be told apart without keeping a
// spare byte. If the ring held one back, the second write would wait for a reader that is this
// same thread. Three passes show that a position exactly at the end continues at offset 0.
TEST(ThreadedStreamBuffer, FillsWholeRingWithoutWaitingWhenItemsFitExactly)
{
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    uint8_t block[128];
    for (uint32_t pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        for (uint32_t i = 0; i < 2; ++i)
        {
            FillPattern(block, sizeof(block), pass * 2 + i);
            stream.WriteData(block, sizeof(block)); // two halves: exactly the ring
        }
        stream.SubmitWrite();
        for (uint32_t i = 0; i < 2; ++i)
        {
            const void* read = stream.ReadData(sizeof(block));
            EXPECT_EQ(OffsetIn(stream, read), i * 128);
            EXPECT_TRUE(HasPattern(read, sizeof(block), pass * 2 + i));
        }
        stream.ReleaseRead();
    }
}

TEST(ThreadedStreamBuffer, PublishesTheReadersMarkBeforeItWaitsAndNothingWithoutOne)
{
    struct Case
    {
        const char* name;
        uint32_t released; // bytes read and released first
        bool mark;         // after the next 4-byte item
        std::vector<uint32_t> published;
    };
    // In the first case 4 bytes are read and marked, so the wait for the 16-byte item publishes 4;
    // that item is not marked, so the second wait still shows 4. With 48 bytes released, the
    // marked value ends at 52. The 16-byte item would end at 68 in a 64-byte ring and starts over
    // at 0, yet the published count stays 52.
    const Case cases[] = {
        {"a mark is published at both waits", 0, true, {4, 4}},
        {"without a mark nothing more is published", 0, false, {0, 0}},
        // The 16-byte item wraps: the mark, in the pass before, must not move with the reader.
        {"a mark before a wrap stays where it was", 48, true, {52, 52}},
        {"without a mark a wrap publishes nothing", 48, false, {48, 48}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer stream(StreamMode::Circular, 64, kMemTest);
        for (uint32_t i = 0; i < c.released / 4; ++i)
            stream.WriteValueType<uint32_t>(i);
        stream.WriteValueType<uint32_t>(7);
        stream.SubmitWrite();
        for (uint32_t i = 0; i < c.released / 4; ++i)
            EXPECT_EQ(stream.ReadValueType<uint32_t>(), i);
        stream.ReleaseRead();
        // The probe is global and holds a pointer to this iteration's stream, so it is replaced
        // before the hook that uses it is installed. The earlier reads need no poll, as their data
        // was already submitted.
        g_MarkProbe = MarkProbe{&stream, {16, 4}, 0, {}};
        stream.SetReaderIdlePollHook(&WriteNextItemWhenPolled);
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), 7u);
        if (c.mark)
            stream.MarkReadBoundary();
        const uint8_t* wrapped = static_cast<const uint8_t*>(stream.GetReadDataPointer(16, 4));
        EXPECT_EQ(wrapped[15], 16);
        EXPECT_EQ(*static_cast<const uint8_t*>(stream.GetReadDataPointer(4, 4)), 4);
        EXPECT_EQ(g_MarkProbe.published, c.published);
        stream.SetReaderIdlePollHook(nullptr);
    }
}

TEST(ThreadedStreamBuffer, MovesNothingWhenDataIsZeroBytes)
{
    const StreamMode modes[] = {StreamMode::Circular, StreamMode::Growable};
    for (StreamMode mode : modes)
    {
        SCOPED_TRACE(static_cast<int>(mode));
        ThreadedStreamBuffer stream(mode, mode == StreamMode::Circular ? 256 : 0, kMemTest);
        stream.WriteData(nullptr, 0);
        if (mode == StreamMode::Growable)
        {
            EXPECT_EQ(stream.GetDataSize(), 0u);
            EXPECT_EQ(stream.GetBufferSize(), 0u); // nothing to hold, nothing allocated
        }
        stream.WriteValueType<uint32_t>(11);
        stream.WriteData(nullptr, 0);
        stream.WriteChunked(nullptr, 0, 4, 64); // just its length
        stream.WriteValueType<uint32_t>(22);
        stream.SubmitWrite();

        // Built in both modes because the conditional below needs two existing objects to refer
        // to; for a ring it is never read from. The growable recording has to be complete here, as
        // the size is taken now.
        ThreadedStreamBuffer replay(stream.GetReadBuffer(), stream.GetDataSize());
        ThreadedStreamBuffer& reader = mode == StreamMode::Circular ? stream : replay;
        EXPECT_EQ(reader.ReadValueType<uint32_t>(), 11u);
        const void* empty = reader.ReadData(0);
        // The value 11 takes bytes 0 to 4. An empty read gives the current position and leaves it
        // there, so the chunked block's length is read next from the same place.
        EXPECT_EQ(OffsetIn(reader, empty), 4u);
        reader.ReadChunked(nullptr, 0, 4, 64);
        EXPECT_EQ(reader.ReadValueType<uint32_t>(), 22u);
        reader.ReleaseRead();
    }
}

TEST(ThreadedStreamBuffer, LimitsInPlaceItemsToHalfTheRingOnlyWhenCircular)
{
    struct Case
    {
        StreamMode mode;
        uint32_t size;
        int expected;
    };
    // The limit of a growable stream does not depend on its initial size. One case expects the
    // named constant and the other the number, which pins the constant's value, as code comparing
    // against it might rely on the largest int.
    const Case cases[] = {{StreamMode::Circular, 256, 128},
                          {StreamMode::Circular, 1000, 500},
                          {StreamMode::Growable, 0, ThreadedStreamBuffer::kUnlimitedInPlaceSize},
                          {StreamMode::Growable, 4096, 2147483647}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.size);
        ThreadedStreamBuffer stream(c.mode, c.size, kMemTest);
        EXPECT_EQ(stream.GetMaxInPlaceSize(), c.expected);
        // For a ring this is the size of the ring, not the amount written; for a growable stream
        // it is the bytes recorded so far, still 0 here.
        EXPECT_EQ(stream.GetDataSize(), c.mode == StreamMode::Growable ? 0u : c.size);
    }
    const uint8_t bytes[4] = {};
    ThreadedStreamBuffer readOnly(bytes, sizeof(bytes));
    EXPECT_EQ(readOnly.GetMaxInPlaceSize(), 2147483647);
}

TEST(ThreadedStreamBuffer, GrowsToNeededSizeOrDoubleWhenGrowableRunsOutOfSpace)
{
    struct Case
    {
        const char* name;
        uint32_t createSize;
        uint32_t firstWrite; // fills from position 0
        uint32_t secondWrite;
        uint32_t expectedSize;
    };
    // The new size is the largest of what is needed, twice the old size, and 4096. Needing 5000 of
    // 4096 gives 8192, while needing 20000 gives 20000 because doubling is not enough. In the last
    // case 4096 + 4100 is 8196, just above the doubled 8192.
    const Case cases[] = {
        {"10 bytes into an empty buffer", 0, 0, 10, 4096},
        {"exactly the buffer: no growth", 4096, 0, 4096, 4096},
        {"needing 5000 of 4096: doubles", 4096, 0, 5000, 8192},
        {"needing 20000 of 4096: takes what is needed", 4096, 0, 20000, 20000},
        {"needing 8196 after a first growth", 0, 4096, 4100, 8196},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer stream(StreamMode::Growable, c.createSize, kMemTest);
        if (c.firstWrite != 0)
            FillPattern(stream.GetWriteDataPointer(c.firstWrite, 4), c.firstWrite, 1);
        FillPattern(stream.GetWriteDataPointer(c.secondWrite, 4), c.secondWrite, 2);
        EXPECT_EQ(stream.GetBufferSize(), c.expectedSize);
        // Rounds the second write up to a multiple of 4: 10 bytes count as 12, while sizes such as
        // 5000 are unchanged.
        EXPECT_EQ(stream.GetDataSize(), c.firstWrite + ((c.secondWrite + 3) & ~3u));
        // Growth keeps what was recorded, and the read side follows the new memory.
        const char* base = static_cast<const char*>(stream.GetReadBuffer());
        EXPECT_TRUE(HasPattern(base, c.firstWrite, 1));
        EXPECT_TRUE(HasPattern(base + c.firstWrite, c.secondWrite, 2));
    }
}

// Writes 12000 bytes, well past the first 4096-byte allocation, so the size kept after the reset
// is a grown one and not the initial one.
TEST(ThreadedStreamBuffer, RecordsFromTheStartWhenWriterIsReset)
{
    ThreadedStreamBuffer stream(StreamMode::Growable, 0, kMemTest);
    for (uint32_t i = 0; i < 3000; ++i)
        stream.WriteValueType<uint32_t>(i);
    stream.SubmitWrite();
    const uint32_t grownSize = stream.GetBufferSize();

    stream.ResetWriter();
    EXPECT_EQ(stream.GetDataSize(), 0u);
    EXPECT_EQ(stream.GetWriteDataPointer(4, 4), stream.GetReadBuffer());
    EXPECT_EQ(stream.GetBufferSize(), grownSize); // the memory is reused
}

TEST(ThreadedStreamBuffer, ReadsEverythingAtOnceWhenReadOnly)
{
    // Recorded by hand: values at the offsets the placement rules give.
    alignas(64) uint8_t data[64] = {};
    const uint32_t first = 5;
    const uint64_t second = 0xAABBCCDDEEFF0011ull;
    memcpy(data + 0, &first, 4);
    memcpy(data + 8, &second, 8);
    memcpy(data + 16, "streamed", 8);

    // The stream reads the caller's array in place, as the pointer check below shows, so the array
    // must outlive it. Its alignment also covers the 8-byte value at offset 8.
    ThreadedStreamBuffer stream(data, sizeof(data));
    EXPECT_EQ(stream.GetMode(), StreamMode::ReadOnly);
    EXPECT_EQ(stream.GetReadBuffer(), data);
    EXPECT_EQ(stream.GetDataSize(), sizeof(data));
    EXPECT_EQ(stream.ReadValueType<uint32_t>(), first);
    EXPECT_EQ(stream.ReadValueType<uint64_t>(), second);
    EXPECT_EQ(memcmp(stream.GetReadDataPointer(8, 4), "streamed", 8), 0);
    stream.ReleaseRead();
    // Right up to the last byte without waiting (there is nothing to wait on).
    EXPECT_EQ(OffsetIn(stream, stream.GetReadDataPointer(40, 4)), 24u);
}

TEST(ThreadedStreamBuffer, ReaderSleepsAndWakesWhenDataArrivesLater)
{
    ResetHookRecords();
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    stream.SetReaderWaitNotifyHook(&ReaderWaitNotify);
    ValueReader reader;
    reader.stream = &stream;
    Thread thread;
    thread.Run(&ReadOneValue, &reader);

    // Writing only after the reader has announced its sleep makes the counts exact: one sleep and
    // one wake. An earlier write could be found while the reader was still looking for data, and
    // it might never sleep.
    ASSERT_TRUE(WaitUntil([] { return g_ReaderSleeps.load() == 1; }));
    EXPECT_FALSE(reader.done);
    stream.WriteValueType<uint64_t>(0x1234567890ull);
    stream.SubmitWrite();
    thread.WaitForExit();

    EXPECT_EQ(reader.value, 0x1234567890ull);
    EXPECT_EQ(g_ReaderSleeps, 1);
    EXPECT_EQ(g_ReaderWakes, 1);
}

TEST(ThreadedStreamBuffer, ReaderWakesWhenWriterPublishesBetweenItsFlagAndItsWait)
{
    ResetHookRecords();
    // Set after the reset, which would clear it, and before the thread starts, so the reader's
    // first sleep is already held.
    g_HoldReaderInWindow = true;
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    stream.SetReaderWaitNotifyHook(&ReaderWaitNotify);
    ValueReader reader;
    reader.stream = &stream;
    Thread thread;
    thread.Run(&ReadOneValue, &reader);

    ASSERT_TRUE(WaitUntil([] { return g_ReaderInWindow.load(); }));
    stream.WriteValueType<uint64_t>(42);
    stream.SubmitWrite(); // sees the reader's flag: its signal meets the wait that follows
    // Raised only after SubmitWrite has returned. Raised earlier, it could let the reader go on to
    // its wait before the data was published, and the intended interleaving would not be tested.
    g_WriterPublished = true;
    EXPECT_TRUE(WaitUntil([&reader] { return reader.done.load(); }));
    thread.WaitForExit();
    EXPECT_EQ(reader.value, 42u);
}

namespace ThreadedStreamBufferTestsImpl
{
struct BlockWriter
{
    ThreadedStreamBuffer* stream = nullptr;
    uint32_t blockCount = 0;
    std::atomic<bool> done{false};
};

// Submits only after the last block. When the third of three blocks finds the ring full, the first
// two are still unsubmitted, so the writer has to publish them itself before it sleeps, or the
// test's first read would find nothing.
void* WriteHalfRingBlocks(void* userData)
{
    BlockWriter* writer = static_cast<BlockWriter*>(userData);
    uint8_t block[128];
    for (uint32_t i = 0; i < writer->blockCount; ++i)
    {
        FillPattern(block, sizeof(block), i);
        writer->stream->WriteData(block, sizeof(block));
    }
    writer->stream->SubmitWrite();
    writer->done = true;
    return nullptr;
}
} // namespace ThreadedStreamBufferTestsImpl

TEST(ThreadedStreamBuffer, WriterSleepsWhenRingIsFullAndWakesWhenReaderReleases)
{
    ResetHookRecords();
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    stream.SetWriterWaitNotifyHook(&WriterWaitNotify);
    BlockWriter writer;
    writer.stream = &stream;
    writer.blockCount = 3; // the third needs the room of the first
    Thread thread;
    thread.Run(&WriteHalfRingBlocks, &writer);

    ASSERT_TRUE(WaitUntil([] { return g_WriterSleeps.load() >= 1; }));
    // Only the reader wakes the writer, and it has left the stream untouched.
    EXPECT_FALSE(writer.done);
    // ReadData releases what was read before (nothing), which may wake the writer early: it finds
    // no room and sleeps again, so the block it would overwrite is still intact.
    const void* first = stream.ReadData(128);
    EXPECT_TRUE(HasPattern(first, 128, 0));
    stream.ReleaseRead(); // frees the first block's room and wakes the writer
    EXPECT_TRUE(WaitUntil([&writer] { return writer.done.load(); }));
    thread.WaitForExit();

    // How often the writer slept depends on scheduling; that it never stayed asleep does not.
    EXPECT_GE(g_WriterSleeps.load(), 1);
    // Compared after the thread has exited, when every announced sleep must have been matched by a
    // wake.
    EXPECT_EQ(g_WriterWakes.load(), g_WriterSleeps.load());
    for (uint32_t i = 1; i < 3; ++i)
    {
        const void* block = stream.ReadData(128);
        // Block 1 lies in the second half at 128, and block 2 took the first half again at offset
        // 0 once block 0 was released.
        EXPECT_EQ(OffsetIn(stream, block), (i % 2) * 128);
        EXPECT_TRUE(HasPattern(block, 128, i));
    }
    stream.ReleaseRead();
}

namespace ThreadedStreamBufferTestsImpl
{
struct CountingReader
{
    ThreadedStreamBuffer* stream = nullptr;
    uint32_t count = 0;
    uint32_t mismatches = 0;
};

// Releases after every value, so room comes back to the writer 4 bytes at a time. Mismatches are
// only counted here; the field needs no atomic because the test reads it after joining the thread.
void* ReadCountedValues(void* userData)
{
    CountingReader* reader = static_cast<CountingReader*>(userData);
    for (uint32_t i = 0; i < reader->count; ++i)
    {
        reader->mismatches += reader->stream->ReadValueType<uint32_t>() != i;
        reader->stream->ReleaseRead();
    }
    return nullptr;
}
} // namespace ThreadedStreamBufferTestsImpl

TEST(ThreadedStreamBuffer, WriterPublishesPendingItemsWhenRingFillsBeforeAnySubmit)
{
    // The reader sleeps on an empty ring while the writer fills it without submitting. Waiting
    // for room without publishing would leave each side waiting for the other; the writer must
    // publish, which also wakes the sleeping reader.
    ResetHookRecords();
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    stream.SetReaderWaitNotifyHook(&ReaderWaitNotify);
    CountingReader reader;
    reader.stream = &stream;
    reader.count = 1000; // about 16 rings
    Thread thread;
    thread.Run(&ReadCountedValues, &reader);
    ASSERT_TRUE(WaitUntil([] { return g_ReaderSleeps.load() >= 1; }));

    // 64 values fill the ring, so without a submit the writer must publish by itself at the latest
    // when value 65 finds no room.
    for (uint32_t i = 0; i < reader.count; ++i)
        stream.WriteValueType<uint32_t>(i);
    stream.SubmitWrite();
    thread.WaitForExit();
    EXPECT_EQ(reader.mismatches, 0u);
}

TEST(ThreadedStreamBuffer, RunsWakeHookOnReaderThreadWhenWokenWhileWaitingForData)
{
    ResetHookRecords();
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    stream.SetReaderWaitNotifyHook(&ReaderWaitNotify);
    ValueReader reader;
    reader.stream = &stream;
    Thread thread;
    thread.Run(&ReadOneValue, &reader);
    ASSERT_TRUE(WaitUntil([] { return g_ReaderSleeps.load() == 1; }));

    // Installed before WakeReader, so the woken reader finds a hook to run. The reader is known to
    // be asleep at this point, so the call cannot come from anything but this wake.
    stream.SetReaderWakeHook(&RecordingWakeHook);
    stream.WakeReader();
    ASSERT_TRUE(WaitUntil([] { return g_WakeHookCalls.load() == 1; }));
    EXPECT_EQ(g_WakeHookThread.load(), reader.threadId.load());
    // No data came, so the reader goes back to sleep; the hook cleared itself and stays gone.
    ASSERT_TRUE(WaitUntil([] { return g_ReaderSleeps.load() == 2; }));
    EXPECT_FALSE(reader.done);

    stream.WriteValueType<uint64_t>(7);
    stream.SubmitWrite();
    thread.WaitForExit();
    EXPECT_EQ(reader.value, 7u);
    EXPECT_EQ(g_WakeHookCalls, 1);
}

// Clearing works only when the given function is the one installed, and the result tells whether
// it did. Code removing its own hook thus cannot drop one that someone else has installed since.
TEST(ThreadedStreamBuffer, KeepsClearingOnlyItsOwnWakeHook)
{
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    stream.SetReaderWakeHook(&RecordingWakeHook);
    EXPECT_FALSE(stream.ClearReaderWakeHook(nullptr)); // another hook is installed
    EXPECT_TRUE(stream.ClearReaderWakeHook(&RecordingWakeHook));
    EXPECT_FALSE(stream.ClearReaderWakeHook(&RecordingWakeHook));
}

TEST(ThreadedStreamBuffer, PollsIdleHookOnReaderThreadWhileSpinningForData)
{
    ResetHookRecords();
    ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
    stream.SetReaderIdlePollHook(&CountingIdlePoll);
    ValueReader reader;
    reader.stream = &stream;
    Thread thread;
    thread.Run(&ReadOneValue, &reader);

    // Going above 50 takes the call that returned false, so the value is written after the reader
    // was told to stop expecting idle work. It must arrive whether the reader is still spinning or
    // already asleep.
    ASSERT_TRUE(WaitUntil([] { return g_IdlePolls.load() > 50; }));
    EXPECT_EQ(g_IdlePollThread.load(), reader.threadId.load());
    stream.WriteValueType<uint64_t>(99);
    stream.SubmitWrite();
    thread.WaitForExit();
    EXPECT_EQ(reader.value, 99u);
}

namespace ThreadedStreamBufferTestsImpl
{
struct ChunkedTransfer
{
    ThreadedStreamBuffer* stream = nullptr;
    dynamic_array<uint8_t> source{kMemTest};
    uint32_t alignment = 4;
    uint32_t chunkSize = 64;
    // At most 128: the writer copies it from a 128-byte array, and that is also the largest
    // in-place item of a 256-byte ring.
    uint32_t prefixSize = 0; // an earlier command, released before this one is read
};

// The prefix is submitted on its own so the reader can consume and release it first. The two
// arguments are left unsubmitted on purpose: the chunked write has to publish them, or with
// half-ring chunks it would wait for room that the reader could not yet free.
void* WriteChunkedBlock(void* userData)
{
    ChunkedTransfer* transfer = static_cast<ChunkedTransfer*>(userData);
    uint8_t prefix[128] = {};
    transfer->stream->WriteData(prefix, transfer->prefixSize);
    transfer->stream->SubmitWrite();
    transfer->stream->WriteValueType<uint32_t>(0xABCD);
    transfer->stream->WriteValueType<uint32_t>(0xBCDE);
    transfer->stream->WriteChunked(transfer->source.data(), static_cast<uint32_t>(transfer->source.size()),
                                   transfer->alignment, transfer->chunkSize);
    transfer->stream->WriteValueType<uint32_t>(0xDCBA);
    transfer->stream->SubmitWrite();
    return nullptr;
}
} // namespace ThreadedStreamBufferTestsImpl

TEST(ThreadedStreamBuffer, PassesBlockLargerThanRingWhenChunked)
{
    struct Case
    {
        const char* name;
        uint32_t alignment;
        uint32_t chunkSize;
        uint32_t prefixSize;
        bool skip;
    };
    const Case cases[] = {
        {"4-aligned chunks", 4, 64, 0, false},
        {"8-aligned chunks", 8, 64, 0, false},
        {"16-aligned chunks", 16, 64, 0, false},
        {"skipped", 4, 64, 0, true},
        // The command's arguments end past the middle of the ring, so the first chunk wraps and
        // needs their room: the reader must release them before waiting for that chunk.
        {"half-ring chunks behind the command's arguments", 4, 128, 120, false},
        {"16-aligned half-ring chunks behind the command's arguments", 16, 128, 120, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
        ChunkedTransfer transfer;
        transfer.stream = &stream;
        transfer.alignment = c.alignment;
        transfer.chunkSize = c.chunkSize;
        transfer.prefixSize = c.prefixSize;
        // 1283 is 5 * 256 + 3, so 64-byte chunks make 20 full ones and 128-byte chunks 10, each
        // followed by a 3-byte tail.
        transfer.source.resize_uninitialized(1283); // five rings and an odd tail
        FillPattern(transfer.source.data(), 1283, 5);
        Thread writer;
        writer.Run(&WriteChunkedBlock, &transfer);

        stream.ReadData(c.prefixSize);
        stream.ReleaseRead();
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xABCDu);
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xBCDEu);
        dynamic_array<uint8_t> destination(1283, kMemTest);
        // A null destination drops the data but still has to consume every chunk, both to free
        // room for the writer and to leave the position at the 0xDCBA value read next.
        stream.ReadChunked(c.skip ? nullptr : destination.data(), 1283, c.alignment, c.chunkSize);
        EXPECT_EQ(stream.ReadValueType<uint32_t>(), 0xDCBAu);
        stream.ReleaseRead();
        // The writer uses `stream` and `transfer`, both local to this iteration, so it must have
        // exited before they are destroyed.
        writer.WaitForExit();
        if (!c.skip)
        {
            EXPECT_TRUE(HasPattern(destination.data(), 1283, 5));
        }
    }
}

TEST(ThreadedStreamBufferDeathTest, StopsWithFatalErrorWhenReadingPastReadOnlyData)
{
    // The block runs in a child process, whose death is the expected result. The first read takes
    // bytes 0 to 8, all there is, and the second would need 8 to 12. Read-only data has no writer
    // to wait for, so this has to be fatal. The message is a regular expression, hence the escaped
    // parentheses.
    EXPECT_DEATH(
        {
            SendConsoleToStderr();
            const uint8_t data[8] = {};
            ThreadedStreamBuffer stream(data, sizeof(data));
            stream.ReadValueType<uint64_t>();
            stream.ReadValueType<uint32_t>();
        },
        "ThreadedStreamBuffer: reading bytes 8 to 12 passes the end of the data \\(8 bytes\\)");
}

TEST(ThreadedStreamBufferDeathTest, StopsWithFatalErrorWhenWritingReadOnlyBuffer)
{
    EXPECT_DEATH(
        {
            SendConsoleToStderr();
            const uint8_t data[8] = {};
            ThreadedStreamBuffer stream(data, sizeof(data));
            stream.WriteValueType<uint32_t>(1);
        },
        "ThreadedStreamBuffer: a read-only buffer cannot be written");
}

TEST(ThreadedStreamBufferDeathTest, StopsWithFatalErrorWhenInPlaceItemExceedsHalfTheRing)
{
    // Rather than two threads waiting for each other for good.
    EXPECT_DEATH(
        {
            SendConsoleToStderr();
            ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
            uint8_t block[132] = {};
            stream.WriteData(block, sizeof(block));
        },
        "a block of 132 bytes exceeds the largest in-place write of 128 bytes");
    // Two items of 128 fill the ring and nobody reads, so a third would wait forever. The size
    // check has to come before the wait for room; otherwise this child would hang and never reach
    // its fatal error.
    EXPECT_DEATH(
        {
            SendConsoleToStderr();
            ThreadedStreamBuffer stream(StreamMode::Circular, 256, kMemTest);
            stream.GetWriteDataPointer(128, 4);
            stream.GetWriteDataPointer(128, 4);
            stream.GetWriteDataPointer(132, 4); // the ring is full: this one would wait
        },
        "an item of 132 bytes exceeds the largest in-place write of 128 bytes \\(half the 256-byte ring\\)");
}
