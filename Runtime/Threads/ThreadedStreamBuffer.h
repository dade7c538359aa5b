#pragma once
// Byte stream with exactly one writer thread and one reader thread. The threaded graphics device
// writes each device call as a command number plus arguments and its worker replays them; the
// same class records command lists into a growing buffer and replays a finished recording.
// Owned by its creator, which creates it before the reader thread starts and destroys it after
// that thread has been joined. Methods marked "writer" run on the writing thread only, "reader"
// on the reading thread only. The common case costs one compare and a plain load or store on each
// side: each side keeps private positions and publishes a running byte count; only when the other
// side is too far behind does it spin, then sleep on its own semaphore.
#include "Runtime/Allocator/MemLabelId.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

class Semaphore;

// Items: every item occupies its size rounded up to 4 bytes; an item whose alignment exceeds 4
// starts at its position rounded up to that alignment. An item never straddles the end of the
// ring: one that does not fit in the rest of the pass starts at position 0 of the next pass. The
// reader must read exactly the sizes and alignments the writer wrote, in the same order, so both
// sides skip the same tails.
class alignas(64) ThreadedStreamBuffer
{
public:
    enum class Mode : int
    {
        // Fixed-size ring between two threads; the writer waits for space, the reader for data.
        Circular = 0,
        // A finished block of outside memory the buffer does not own; all of it is readable at
        // once and nothing ever waits.
        ReadOnly = 1,
        // Single-threaded recording that grows when full; it never wraps and never waits.
        Growable = 2,
    };

    // Where an item goes: byte offsets in the current pass.
    struct Range
    {
        uint32_t start;
        uint32_t end;
    };

    // Called with true before a side sleeps and with false after it wakes.
    typedef void (*WaitNotifyHook)(bool waiting);
    // Called while the reader spins for data; returns true when it did some useful work.
    typedef bool (*IdlePollHook)();
    // Runs on the reader thread while it waits, so another thread can have the reader do work at
    // once; the hook does the work and clears itself.
    typedef void (*ReaderWakeHook)(ThreadedStreamBuffer* buffer);

    // Passes the writer spins for room before it sleeps.
    static constexpr uint32_t kSpinCount = 10000;
    // Passes the reader spins for data before it sleeps: a few microseconds. A reader that shares its
    // core with the writer (the scheduler often puts them together on a busy machine) takes the
    // writer's time for every pass it spins, and a writer that hands its commands over in large
    // blocks wakes a sleeping reader once a block, so a long spin saves little and can cost the
    // writer a multiple of its own work.
    static constexpr uint32_t kReaderSpinCount = 256;
    // Largest in-place item of the read-only and growable modes.
    static constexpr int kUnlimitedInPlaceSize = 2147483647;
    // Smallest size a growable buffer grows to.
    static constexpr uint32_t kMinimumGrowSize = 4096;
    // Chunk size the threaded device streams large blocks with.
    static constexpr uint32_t kDefaultChunkSize = 4096;

    ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label);
    // Empty until the owner calls Create.
    explicit ThreadedStreamBuffer(MemLabelId label);
    // Read-only over outside memory that must outlive the buffer; no semaphores, no ownership.
    ThreadedStreamBuffer(const void* data, uint32_t size);
    virtual ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Owner, while neither side streams. Size 0 keeps the current memory (a growable buffer then
    // starts empty); otherwise the owned buffer becomes size bytes.
    void Create(Mode mode, uint32_t size);
    // Writer: restarts a growable recording at its beginning.
    void ResetWriter();

    // Growable: the bytes recorded; other modes: the buffer size.
    uint32_t GetDataSize() const;
    const void* GetReadBuffer() const { return m_ReadBuffer; }
    uint32_t GetBufferSize() const { return m_ReadBufferSize; }
    // Items larger than this must go through WriteChunked / ReadChunked: half the ring in
    // circular mode (so an item that wraps always fits behind the reader), else unlimited.
    int GetMaxInPlaceSize() const { return m_MaxInPlaceSize; }
    Mode GetMode() const { return m_Mode; }
    // Any thread: the positions each side last published (its wrap offset plus its position), as the
    // other side sees them.
    uint32_t GetPublishedWriteCount() const { return m_WriteCount.load(std::memory_order_acquire); }
    uint32_t GetPublishedReadCount() const { return m_ReadCount.load(std::memory_order_acquire); }

    // Owner, before streaming starts (or on the side that owns the hook).
    void SetReaderWaitNotifyHook(WaitNotifyHook hook) { m_ReaderWaitNotifyHook = hook; }
    void SetReaderIdlePollHook(IdlePollHook hook) { m_ReaderIdlePollHook = hook; }
    void SetWriterWaitNotifyHook(WaitNotifyHook hook) { m_WriterWaitNotifyHook = hook; }
    // Any thread: install, then call WakeReader so a sleeping reader runs it at once.
    void SetReaderWakeHook(ReaderWakeHook hook) { m_ReaderWakeHook.store(hook, std::memory_order_release); }
    // Any thread: clears the hook only if it is still 'hook' (a hook clears itself this way
    // without dropping one installed meanwhile). True when it was cleared.
    bool ClearReaderWakeHook(ReaderWakeHook hook)
    {
        return m_ReaderWakeHook.compare_exchange_strong(hook, nullptr, std::memory_order_acq_rel);
    }

    // ---- Writer ----

    // Reserves size bytes (occupying size rounded up to 4) at the given power-of-two alignment
    // and returns where to store them. Growable mode: valid only until the next write.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t start = AlignPosition(m_WritePosition, alignment);
        uint32_t end = start + RoundUpTo4(size);
        if (end > m_WritableEnd)
        {
            const Range range = WaitForWritableSpace(start, end);
            start = range.start;
            end = range.end;
        }
        m_WritePosition = end;
        return m_WriteBuffer + start;
    }

    // A writer that places several items itself: the next item's position, and how far from it
    // writing needs no check. It stores each item at its alignment, none past GetWritableEnd, then
    // moves the position past them, so that one check serves a whole command.
    char* GetWriteBuffer() const { return m_WriteBuffer; }
    uint32_t GetWritePosition() const { return m_WritePosition; }
    uint32_t GetWritableEnd() const { return m_WritableEnd; }
    void SetWritePosition(uint32_t position) { m_WritePosition = position; }
    // Bytes written since the last submission, known without reading the count the reader watches.
    uint32_t GetUnsubmittedBytes() const { return m_WriteWrapOffset + m_WritePosition - m_SubmittedCount; }

    template <class T> void WriteValueType(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "stream items are copied as bytes");
        std::memcpy(GetWriteDataPointer(sizeof(T), alignof(T)), &value, sizeof(T));
    }

    // A raw block of at most GetMaxInPlaceSize bytes, 4-aligned. What came before is submitted
    // first, so the reader can free the room the block may need.
    void WriteData(const void* data, uint32_t size);

    // Publishes everything written (after a complete command) and wakes a sleeping reader.
    void SubmitWrite()
    {
        m_SubmittedCount = m_WriteWrapOffset + m_WritePosition;
        m_WriteCount.store(m_SubmittedCount, std::memory_order_seq_cst);
        // Sequentially consistent with the reader's flag store and count re-read: one of the two
        // sides always sees the other, so a reader never sleeps through this submission.
        if (m_ReaderSleeping.load(std::memory_order_seq_cst) != 0)
            WakeReader();
    }

    // A block of any size: a 32-bit length, then the bytes in chunks of at most chunkSize, each
    // at the alignment and padded to max(4, alignment), each published at once so a block larger
    // than the ring passes through it while both threads run.
    void WriteChunked(const void* source, uint32_t size, uint32_t alignment = 4,
                      uint32_t chunkSize = kDefaultChunkSize);

    // ---- Reader ----

    // The next size bytes at the given alignment, in place. Valid until the next ReleaseRead. Always
    // inlined: read once a command item, it is a compare and an add, less than a call.
    [[gnu::always_inline]] const void* GetReadDataPointer(uint32_t size, uint32_t alignment)
    {
        uint32_t start = AlignPosition(m_ReadPosition, alignment);
        uint32_t end = start + RoundUpTo4(size);
        if (end > m_ReadableEnd)
        {
            const Range range = WaitForReadableData(start, end);
            start = range.start;
            end = range.end;
        }
        m_ReadPosition = end;
        return m_ReadBuffer + start;
    }

    template <class T> T ReadValueType()
    {
        static_assert(std::is_trivially_copyable_v<T>, "stream items are copied as bytes");
        T value;
        std::memcpy(&value, GetReadDataPointer(sizeof(T), alignof(T)), sizeof(T));
        return value;
    }

    // The raw block WriteData wrote, in place. What was read before is released first (the
    // writer may be waiting for that room), so earlier pointers into the buffer become invalid.
    const void* ReadData(uint32_t size);

    // Marks that the bytes before the read position are no longer in use (a reader that releases
    // only now and then calls it between commands). Before it waits for data the reader publishes up to the
    // mark: the writer may be waiting for that room, and would otherwise wait for a reader that
    // waits for it.
    void MarkReadBoundary() { m_BoundaryPosition = m_ReadPosition; }

    // Publishes how far the reader has consumed and wakes a waiting writer. Pointers taken
    // before become invalid.
    void ReleaseRead()
    {
        // The mark goes with the published count: a reader that never marks never publishes more.
        m_BoundaryPosition = m_ReadPosition;
        m_ReadCount.store(m_ReadWrapOffset + m_ReadPosition, std::memory_order_seq_cst);
        if (m_WriterWaiting.load(std::memory_order_seq_cst) != 0)
            WakeWriter();
    }

    // Mirrors WriteChunked with the same size, alignment and chunk size; a null destination
    // skips the bytes.
    void ReadChunked(void* destination, uint32_t size, uint32_t alignment = 4, uint32_t chunkSize = kDefaultChunkSize);

    // ---- Wake-ups; any thread ----

    // Signals the reader's semaphore when the reader announced that it sleeps.
    virtual void WakeReader();
    void WakeWriter();

    // Slow paths of the inline reads and writes: given the wanted range, return the range to use
    // once it is available (the start moves to 0 when the item wraps).
    virtual Range WaitForReadableData(uint32_t start, uint32_t end);  // reader
    virtual Range WaitForWritableSpace(uint32_t start, uint32_t end); // writer

private:
    static uint32_t AlignPosition(uint32_t position, uint32_t alignment)
    {
        return alignment > 4 ? (position + alignment - 1) & ~(alignment - 1) : position;
    }
    static uint32_t RoundUpTo4(uint32_t size) { return (size + 3u) & ~3u; }

    void Clear();
    Range Grow(uint32_t start, uint32_t end);
    Range ReadWithoutWaiting(uint32_t start, uint32_t end);
    void PublishReadBoundary();
    void CallReaderWakeHook()
    {
        if (ReaderWakeHook hook = m_ReaderWakeHook.load(std::memory_order_acquire))
            hook(this);
    }

    // Common; written only by Create and the constructors.
    Mode m_Mode;
    int m_MaxInPlaceSize;
    void* m_OwnedBuffer; // null when the memory is outside memory
    MemLabelId m_Label;
    Semaphore* m_WriterSemaphore; // circular mode only, allocated under kMemThread
    Semaphore* m_ReaderSemaphore; // circular mode only, allocated under kMemThread

    // Published by the reader: read position + read wrap offset.
    alignas(64) std::atomic<uint32_t> m_ReadCount;
    std::atomic<uint32_t> m_WriterWaiting; // set by the writer, taken by exchange

    // Published by the writer: write position + write wrap offset.
    alignas(64) std::atomic<uint32_t> m_WriteCount;
    std::atomic<uint32_t> m_ReaderSleeping; // set by the reader, taken by exchange

    // Reader thread only.
    alignas(64) const char* m_ReadBuffer;
    uint32_t m_ReadPosition; // offset in the current pass
    uint32_t m_ReadableEnd;  // reading up to here needs no check
    uint32_t m_ReadBufferSize;
    uint32_t m_ReadWrapOffset; // sum of the sizes of all completed passes
    // The last mark (MarkReadBoundary or ReleaseRead) as an offset from m_ReadWrapOffset, which a
    // wrap after it makes negative (modulo 2^32), published before a wait.
    uint32_t m_BoundaryPosition;
    WaitNotifyHook m_ReaderWaitNotifyHook;
    IdlePollHook m_ReaderIdlePollHook;

    // Writer thread only.
    alignas(64) char* m_WriteBuffer;
    uint32_t m_WritePosition;
    uint32_t m_WritableEnd;
    uint32_t m_WriteBufferSize;
    uint32_t m_WriteWrapOffset;
    uint32_t m_SubmittedCount; // the count SubmitWrite last published, the writer's own copy
    WaitNotifyHook m_WriterWaitNotifyHook;

    // Any thread installs it; the reader calls it.
    alignas(64) std::atomic<ReaderWakeHook> m_ReaderWakeHook;
};
