#pragma once
// The bytes of a file that lives only in memory, shared by reference count between everyone who
// reads or writes them: memory files (MemoryFile), the memory file system's nodes, the archive
// converter. Made with one reference held by its maker; AddRef takes another, and the Release that
// drops the count to 0 destroys the object and frees it with the label it was made with.
//
// The block and single-block kinds serialise their own operations with a mutex, so any thread may
// call them; the ring buffer allows one writer and one reader thread at a time. The reference count
// is atomic: references may be taken and dropped on any thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/SharedObject.h"

#include <cstdint>

class MemoryFileData : public ThreadSharedObject<MemoryFileData, SharedObjectFactory<MemoryFileData>>
{
public:
    explicit MemoryFileData(MemLabelId label);

    // Gives the whole contents as one contiguous block (null when empty) and keeps the data locked
    // until UnlockData. False when the kind cannot give its contents at once.
    virtual bool LockData(void*& data) = 0;
    // Takes the pointer LockData gave: frees a temporary block if one was made, then unlocks.
    virtual void UnlockData(void* data) = 0;
    // Bytes copied into buffer; 0 at or beyond the end.
    virtual uint64_t Read(uint64_t position, uint64_t size, void* buffer) = 0;
    // Bytes taken from data.
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* data) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    // An independent copy of the contents with one reference held by the caller, or null when the
    // kind cannot be copied.
    virtual MemoryFileData* Clone() = 0;

protected:
    // Only the last Release destroys a data object: others may still hold references.
    virtual ~MemoryFileData();
    friend struct SharedObjectFactory<MemoryFileData>;
};
