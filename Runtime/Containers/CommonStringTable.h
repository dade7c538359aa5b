#pragma once
// Finds a text's copy in the common-string block (CommonStringBuffer.h), so that names equal to a
// common string can point at the built-in copy instead of holding their own. 21 buckets of
// {FNV-1a hash, address}, filled once in block order; read-only afterwards.
//
// One process-wide table lives between the runtime's start-up and shutdown passes (a runtime
// static of order -1, label String). Threads: built and destroyed on the main thread; Find and
// FindCommonString from any thread while it exists.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class CommonStringTable
{
public:
    static constexpr size_t kBucketCount = 21;

    explicit CommonStringTable(MemLabelId label);
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

    // The block's copy of text, or null (also for null text). A pointer into the block is
    // returned as it is.
    const char* Find(const char* text) const;

    // 32-bit FNV-1a over the text's bytes, without the NUL.
    static uint32_t Hash(const char* text);
    MemLabelId GetMemoryLabel() const { return m_Label; }
    size_t GetBucketSize(size_t bucket) const { return m_Buckets[bucket].size(); }

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    MemLabelId m_Label;
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// The process-wide table, or null before the start-up pass and after the shutdown pass.
CommonStringTable* GetCommonStringTable();
// GetCommonStringTable()->Find(text); null while the table does not exist, except for a pointer
// that already lies in the block.
const char* FindCommonString(const char* text);
// Registers the table with the start-up and shut-down registry (order -1, before the order-0
// statics that may name common strings). Call it before the registry's initialisation pass, in
// PlayerStaticInit.
void RegisterCommonStringTable();
