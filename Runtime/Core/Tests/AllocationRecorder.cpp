/*
 * Forwards the four labelled allocation entry points to the real functions and then reports each
 * outermost call to the recorder active on the calling thread. A call passes through its wrapper,
 * which opens a DepthScope, runs the real function and hands the result to OnAllocate,
 * OnReallocate or OnFree; these append to a log and update the list of live blocks. Two
 * thread-local variables join both halves: the active recorder, set by the constructor and cleared
 * by the destructor, and the nesting depth. The real functions come from the linker's --wrap, or
 * from dlsym when QUARN_SHARED_LIBRARIES is defined.
 */
#include "Runtime/Core/Tests/AllocationRecorder.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstdint>
#include <cstdlib>

namespace AllocationRecorderLocal
{
// Room reserved up front: recording must not allocate through the entry points it records.
constexpr size_t kMaxRecords = 8192;

// Null while this thread has no recorder, in which case the wrappers only forward. Being
// thread-local, it also keeps the calls of other threads out of the records.
thread_local AllocationRecorder* t_Active = nullptr;
// Entry points may call each other inside the manager; only the outermost call is recorded.
thread_local int t_Depth = 0;

// Lives for the whole wrapper call, the report to the recorder included. If one wrapped entry
// point reaches another, the outer scope reads depth 0 and records, while the inner one reads 1
// and gets a null Recorder().
struct DepthScope
{
    const bool outermost;
    // outermost has to be read before the increment; the member initializer runs ahead of the
    // constructor body.
    DepthScope() : outermost(t_Depth == 0) { ++t_Depth; }
    ~DepthScope() { --t_Depth; }
    AllocationRecorder* Recorder() const { return outermost ? t_Active : nullptr; }
};
} // namespace AllocationRecorderLocal

AllocationRecorder::AllocationRecorder()
{
    // Both reservations are made before t_Active is set, so the recorder's own storage cannot show
    // up in its records.
    m_Records.reserve(AllocationRecorderLocal::kMaxRecords);
    m_Live.reserve(AllocationRecorderLocal::kMaxRecords);
    if (AllocationRecorderLocal::t_Active != nullptr)
        std::abort(); // one recorder at a time
    AllocationRecorderLocal::t_Active = this;
}

AllocationRecorder::~AllocationRecorder()
{
    // Runs before the member vectors are destroyed, so releasing their storage is not reported to
    // a recorder that is going away.
    AllocationRecorderLocal::t_Active = nullptr;
}

size_t AllocationRecorder::CountOf(RecordedAllocation::Kind kind) const
{
    size_t count = 0;
    for (const RecordedAllocation& record : m_Records)
        count += record.kind == kind ? 1 : 0;
    return count;
}

bool AllocationRecorder::IsLive(const void* block) const
{
    for (const LiveBlock& live : m_Live)
    {
        if (live.block == block)
            return true;
    }
    return false;
}

// At capacity the record is dropped, because push_back would have to allocate. Counts then stand
// still until ClearRecords, which empties the vector but keeps its capacity.
void AllocationRecorder::Append(const RecordedAllocation& record)
{
    if (m_Records.size() < m_Records.capacity())
        m_Records.push_back(record);
}

// Ends the tracking of a block and counts a mismatch when the label differs from the one it was
// recorded with. A block that is not in the list, such as one allocated before the recorder
// existed, changes nothing.
void AllocationRecorder::Release(void* block, MemLabelId label)
{
    for (size_t i = 0; i < m_Live.size(); ++i)
    {
        if (m_Live[i].block != block)
            continue;
        if (!(m_Live[i].label == label))
            ++m_LabelMismatches;
        // The last entry fills the hole, so order is not kept: removing a from {a, b, c} leaves
        // {c, b}.
        m_Live[i] = m_Live.back();
        m_Live.pop_back();
        return;
    }
}

void AllocationRecorder::OnAllocate(void* block, size_t size, size_t alignment, MemLabelId label, const char* file,
                                    int line)
{
    Append({RecordedAllocation::Kind::Allocate, block, nullptr, size, alignment, label, file, line});
    // A null result stays in the log but never counts as a live block.
    if (block != nullptr && m_Live.size() < m_Live.capacity())
        m_Live.push_back({block, label});
}

void AllocationRecorder::OnReallocate(void* block, void* previous, size_t size, size_t alignment, MemLabelId label,
                                      const char* file, int line)
{
    Append({RecordedAllocation::Kind::Reallocate, block, previous, size, alignment, label, file, line});
    // Releasing first gives the result a slot even when the list is full, and a block resized in
    // place ends up with one entry. A null previous adds a block without ending another.
    if (previous != nullptr)
        Release(previous, label);
    if (block != nullptr && m_Live.size() < m_Live.capacity())
        m_Live.push_back({block, label});
}

void AllocationRecorder::OnFree(void* block, MemLabelId label)
{
    if (block == nullptr)
        return; // releasing null does nothing, so it is not recorded
    Append({RecordedAllocation::Kind::Free, block, nullptr, 0, 0, label, "", 0});
    Release(block, label);
}

// The wrapped entry points, under their mangled names (the linker's --wrap works on symbols).
extern "C"
{
    // C linkage keeps these names exactly as spelled. They encode the parameter types, so changing
    // the signature of an entry point means changing its names here as well. Mind the argument
    // order: AllocateWithLabel takes the label before the alignment, the next two take it after.
    void* __real__Z17AllocateWithLabelm10MemLabelIdmPKci(size_t, MemLabelId, size_t, const char*, int);
    void* __real__Z27AllocateWithLabelAndOptionsmm10MemLabelIdjPKci(size_t, size_t, MemLabelId, uint32_t, const char*,
                                                                    int);
    void* __real__Z19ReallocateWithLabelPvmm10MemLabelIdjPKci(void*, size_t, size_t, MemLabelId, uint32_t, const char*,
                                                              int);
    void __real__Z13FreeWithLabelPv10MemLabelId(void*, MemLabelId);

    void* __wrap__Z17AllocateWithLabelm10MemLabelIdmPKci(size_t size, MemLabelId label, size_t alignment,
                                                         const char* file, int line)
    {
        AllocationRecorderLocal::DepthScope scope;
        void* block = __real__Z17AllocateWithLabelm10MemLabelIdmPKci(size, label, alignment, file, line);
        if (AllocationRecorder* recorder = scope.Recorder())
            recorder->OnAllocate(block, size, alignment, label, file, line);
        return block;
    }

    void* __wrap__Z27AllocateWithLabelAndOptionsmm10MemLabelIdjPKci(size_t size, size_t alignment, MemLabelId label,
                                                                    uint32_t options, const char* file, int line)
    {
        AllocationRecorderLocal::DepthScope scope;
        void* block =
            __real__Z27AllocateWithLabelAndOptionsmm10MemLabelIdjPKci(size, alignment, label, options, file, line);
        if (AllocationRecorder* recorder = scope.Recorder())
            recorder->OnAllocate(block, size, alignment, label, file, line);
        return block;
    }

    void* __wrap__Z19ReallocateWithLabelPvmm10MemLabelIdjPKci(void* previous, size_t size, size_t alignment,
                                                              MemLabelId label, uint32_t options, const char* file,
                                                              int line)
    {
        AllocationRecorderLocal::DepthScope scope;
        void* block =
            __real__Z19ReallocateWithLabelPvmm10MemLabelIdjPKci(previous, size, alignment, label, options, file, line);
        if (AllocationRecorder* recorder = scope.Recorder())
            recorder->OnReallocate(block, previous, size, alignment, label, file, line);
        return block;
    }

    void __wrap__Z13FreeWithLabelPv10MemLabelId(void* block, MemLabelId label)
    {
        AllocationRecorderLocal::DepthScope scope;
        __real__Z13FreeWithLabelPv10MemLabelId(block, label);
        // The block is already released here; the recorder only compares its address and does not
        // read through it.
        if (AllocationRecorder* recorder = scope.Recorder())
            recorder->OnFree(block, label);
    }
}

#if defined(QUARN_SHARED_LIBRARIES)
// With shared libraries the executable defines the entry points as the wrappers above (the build's
// --defsym), so the real ones are the next definitions in the lookup order, in the allocator's library.
#include <dlfcn.h>

namespace AllocationRecorderLocal
{
// RTLD_NEXT searches the objects loaded after the one holding this code. A default search could
// find the executable's own definition, which is the wrapper, and the call would recurse without
// end. Function is a function type, taken by decltype from the matching __real_ declaration.
template <typename Function>
Function* NextDefinition(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (found == nullptr)
        std::abort(); // the allocator's library always defines the entry points
    return reinterpret_cast<Function*>(found);
}
} // namespace AllocationRecorderLocal

extern "C"
{
    void* __real__Z17AllocateWithLabelm10MemLabelIdmPKci(size_t size, MemLabelId label, size_t alignment,
                                                         const char* file, int line)
    {
        // The function-local static makes the look-up happen on the first call only; later calls
        // reuse the pointer.
        static auto* const next = AllocationRecorderLocal::NextDefinition<decltype(
            __real__Z17AllocateWithLabelm10MemLabelIdmPKci)>("_Z17AllocateWithLabelm10MemLabelIdmPKci");
        return next(size, label, alignment, file, line);
    }

    void* __real__Z27AllocateWithLabelAndOptionsmm10MemLabelIdjPKci(size_t size, size_t alignment, MemLabelId label,
                                                                    uint32_t options, const char* file, int line)
    {
        static auto* const next = AllocationRecorderLocal::NextDefinition<decltype(
            __real__Z27AllocateWithLabelAndOptionsmm10MemLabelIdjPKci)>(
            "_Z27AllocateWithLabelAndOptionsmm10MemLabelIdjPKci");
        return next(size, alignment, label, options, file, line);
    }

    void* __real__Z19ReallocateWithLabelPvmm10MemLabelIdjPKci(void* previous, size_t size, size_t alignment,
                                                              MemLabelId label, uint32_t options, const char* file,
                                                              int line)
    {
        static auto* const next = AllocationRecorderLocal::NextDefinition<decltype(
            __real__Z19ReallocateWithLabelPvmm10MemLabelIdjPKci)>("_Z19ReallocateWithLabelPvmm10MemLabelIdjPKci");
        return next(previous, size, alignment, label, options, file, line);
    }

    void __real__Z13FreeWithLabelPv10MemLabelId(void* block, MemLabelId label)
    {
        static auto* const next = AllocationRecorderLocal::NextDefinition<decltype(
            __real__Z13FreeWithLabelPv10MemLabelId)>("_Z13FreeWithLabelPv10MemLabelId");
        next(block, label);
    }
}
#endif
