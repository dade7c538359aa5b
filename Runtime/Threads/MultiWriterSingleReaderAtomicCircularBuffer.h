#pragma once
// A byte ring in which any number of threads write variable-length records and one thread reads
// them, without locks. A record is a 32-bit payload length followed by the payload, the whole
// rounded up to a multiple of 4 bytes; records may wrap past the end of the buffer.
//
// Writers claim space with a compare-and-swap on the reserved position, copy their payload without
// blocking each other, and publish strictly in reservation order (a writer whose predecessor has
// not committed yet waits for it). The reader alone moves the read position. The ring is never
// completely full: a reservation that would reach the read position fails.
#include <atomic>
#include <cstdint>

class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    // size: bytes, a power of two (other sizes are reported and rounded up to one).
    explicit MultiWriterSingleReaderAtomicCircularBuffer(uint32_t size);
    ~MultiWriterSingleReaderAtomicCircularBuffer();
    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

    // Any writer. Claims one record of 'length' payload bytes and stores the length; returns the
    // record's address, or null when the ring has no room for it.
    void* ReserveSpace(uint32_t length);
    // The record's writer. Copies length bytes of payload, starting 'offset' bytes into the record's
    // payload, splitting the copy where the record wraps past the buffer end.
    void WriteRecordData(void* record, const void* source, uint32_t offset, uint32_t length);
    // The record's writer. Writes the payload first when source is not null and length positive,
    // then publishes the record once every record reserved before it is published.
    void CommitRecord(void* record, const void* source = nullptr, uint32_t length = 0);
    // The reader. Copies the oldest committed record's payload (its length rounded up to 4 bytes) to
    // destination and frees its space; false when no committed record is waiting.
    bool ReadRecord(void* destination);

    uint32_t GetSize() const { return m_Size; }
    // Bytes one record of 'length' payload bytes occupies in the ring.
    static uint32_t RecordSize(uint32_t length) { return (length + 4 + 3) & ~3u; }

private:
    uint32_t PositionOf(const void* record) const;
    void CopyIn(uint32_t position, const void* source, uint32_t length);
    void CopyOut(uint32_t position, void* destination, uint32_t length) const;

    char* m_Buffer;
    char* m_BufferEnd;
    uint32_t m_Size;
    alignas(64) std::atomic<uint32_t> m_ReadPosition{0};       // written by the reader only
    alignas(64) std::atomic<uint32_t> m_CommittedPosition{0};  // end of the published records
    alignas(64) std::atomic<uint32_t> m_ReservedPosition{0};   // end of the claimed space
};
