#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"

#include "Runtime/Logging/ErrorMacros.h"

namespace BlobWriterDetail
{
constexpr size_t kReservedSections = 15;

uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace BlobWriterDetail

BlobWriter::BlobWriter(dynamic_array<uint8_t>& blob, uint32_t flags, int32_t targetPlatform)
    : m_Flags(flags), m_Blob(blob),
      m_Use64BitPointers(targetPlatform == kBlobRunningPlatform || targetPlatform == 19 || targetPlatform == 24),
      m_Sections(kMemSerialization), m_Pointers(kMemSerialization)
{
    m_Sections.reserve(BlobWriterDetail::kReservedSections);
}

void BlobWriter::PushSection(size_t size, const void* structure, size_t alignment)
{
    const uint64_t start = BlobWriterDetail::RoundUp(m_Blob.size(), alignment);
    m_Sections.push_back(Section{start, 0});
    m_Blob.resize(start + size, 0);
    m_PushNext = false;
}

void BlobWriter::PopSection()
{
    QUARN_ASSERT(!m_Sections.empty());
    if (!m_Sections.empty())
        m_Sections.pop_back();
}

void BlobWriter::Align(size_t alignment)
{
    Section& section = m_Sections.back();
    section.written = BlobWriterDetail::RoundUp(section.start + section.written, alignment) - section.start;
}

void BlobWriter::WriteBytes(const void* data, size_t size)
{
    Section& section = m_Sections.back();
    const uint64_t at = section.start + section.written;
    // A structure whose transfer writes more than its size pass counted would write past its
    // section into the next one; growing keeps the bytes in the block, and the assert names it.
    QUARN_ASSERT(at + size <= m_Blob.size());
    if (at + size > m_Blob.size())
        m_Blob.resize(at + size, 0);
    memcpy(m_Blob.data() + at, data, size);
    section.written += size;
}

void BlobWriter::WriteOffsetPointer(bool nonNull, OffsetPointerRecord* record, size_t alignment)
{
    m_PushNext = nonNull;
    const uint64_t target = BlobWriterDetail::RoundUp(m_Blob.size(), alignment);
    const Section& section = m_Sections.back();
    const uint64_t pointerAt = section.start + section.written;
    const int64_t offset = nonNull ? static_cast<int64_t>(target - pointerAt) : 0;
    if (m_Use64BitPointers)
        WriteBytes(&offset, 8);
    else
    {
        const int32_t narrow = static_cast<int32_t>(offset);
        WriteBytes(&narrow, 4);
    }
    const OffsetPointerRecord written =
        nonNull ? OffsetPointerRecord{pointerAt, target, m_Blob.size()}
                : OffsetPointerRecord{kNullOffsetPointer, kNullOffsetPointer, kNullOffsetPointer};
    if (nonNull)
        m_Pointers.push_back(written);
    if (record != nullptr)
        *record = written;
}

bool BlobWriter::HasPointerLeaving(uint64_t begin, uint64_t end) const
{
    for (const OffsetPointerRecord& pointer : m_Pointers)
    {
        if (pointer.pointerAt >= begin && pointer.pointerAt < end && (pointer.target < begin || pointer.target >= end))
            return true;
    }
    return false;
}

void BlobWriter::FoldDuplicate(const OffsetPointerRecord& record, size_t alignment)
{
    if (!m_ReduceCopy || record.target == kNullOffsetPointer || record.target == 0)
        return;
    const uint64_t end = m_Blob.size();
    if (record.target >= end)
        return; // nothing was written for the pointee
    const uint64_t length = end - record.target;
    if (HasPointerLeaving(record.target, end))
        return;
    const uint64_t pointerSize = GetPointerSize();
    // The earlier run must lie wholly in what stays (below sizeBefore, not in the dropped padding
    // or the copy itself) and must not hold the pointer that is about to be rewritten.
    for (uint64_t candidate = 0; candidate + length <= record.sizeBefore; candidate += alignment)
    {
        const bool holdsPointer = record.pointerAt + pointerSize > candidate && record.pointerAt < candidate + length;
        if (holdsPointer)
            continue;
        if (memcmp(m_Blob.data() + candidate, m_Blob.data() + record.target, length) != 0)
            continue;
        const int64_t offset = static_cast<int64_t>(candidate) - static_cast<int64_t>(record.pointerAt);
        if (m_Use64BitPointers)
            memcpy(m_Blob.data() + record.pointerAt, &offset, 8);
        else
        {
            const int32_t narrow = static_cast<int32_t>(offset);
            memcpy(m_Blob.data() + record.pointerAt, &narrow, 4);
        }
        m_Blob.resize(record.sizeBefore);
        // Pointers inside the dropped copy are gone; this one now leads to the earlier run.
        for (size_t i = m_Pointers.size(); i-- > 0;)
        {
            if (m_Pointers[i].pointerAt >= record.sizeBefore)
                m_Pointers.erase(m_Pointers.begin() + i);
            else if (m_Pointers[i].pointerAt == record.pointerAt)
                m_Pointers[i].target = candidate;
        }
        return;
    }
}
