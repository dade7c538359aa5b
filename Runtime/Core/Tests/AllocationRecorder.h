#pragma once
// Test-only: records every allocation, reallocation and release that the calling thread makes
// through AllocateWithLabel, AllocateWithLabelAndOptions, ReallocateWithLabel and FreeWithLabel
// while a recorder is alive. The test binaries link those entry points with --wrap (see
// Runtime/CMakeLists.txt), so this sees what the containers ask of the memory manager without
// depending on how the manager serves it. Releases of null are not recorded. One recorder at a
// time, on the test's thread.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <vector>

struct RecordedAllocation
{
    enum class Kind
    {
        Allocate,
        Reallocate,
        Free,
    };
    Kind kind;
    void* block;    // the result (Allocate, Reallocate) or the released block (Free)
    void* previous; // Reallocate: the block passed in
    size_t size;
    size_t alignment;
    MemLabelId label;
    const char* file;
    int line;
};

class AllocationRecorder
{
public:
    AllocationRecorder();
    ~AllocationRecorder();
    AllocationRecorder(const AllocationRecorder&) = delete;
    AllocationRecorder& operator=(const AllocationRecorder&) = delete;

    const std::vector<RecordedAllocation>& Records() const { return m_Records; }
    size_t CountOf(RecordedAllocation::Kind kind) const;
    size_t Allocations() const { return CountOf(RecordedAllocation::Kind::Allocate); }
    size_t Reallocations() const { return CountOf(RecordedAllocation::Kind::Reallocate); }
    size_t Frees() const { return CountOf(RecordedAllocation::Kind::Free); }
    // Blocks allocated while recording and still unreleased.
    size_t LiveBlocks() const { return m_Live.size(); }
    // Reallocations and releases of recorded blocks under a label other than their own.
    size_t LabelMismatches() const { return m_LabelMismatches; }
    // True when the block was allocated while recording and is still live.
    bool IsLive(const void* block) const;
    // Forgets what was recorded (live blocks stay tracked).
    void ClearRecords() { m_Records.clear(); }

    // Called by the wrapped entry points.
    void OnAllocate(void* block, size_t size, size_t alignment, MemLabelId label, const char* file, int line);
    void OnReallocate(void* block, void* previous, size_t size, size_t alignment, MemLabelId label, const char* file,
                      int line);
    void OnFree(void* block, MemLabelId label);

private:
    struct LiveBlock
    {
        void* block;
        MemLabelId label;
    };
    void Append(const RecordedAllocation& record);
    void Release(void* block, MemLabelId label);

    std::vector<RecordedAllocation> m_Records;
    std::vector<LiveBlock> m_Live;
    size_t m_LabelMismatches = 0;
};
