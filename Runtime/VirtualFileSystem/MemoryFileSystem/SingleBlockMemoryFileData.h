#pragma once
// Memory file bytes in one contiguous block, which may be the caller's own buffer. Over a caller's
// buffer that it does not own, writes are cut at the buffer's end: the buffer is never outgrown by
// a write. With ownership taken, the buffer is the object's own and is freed with its label. Any
// thread: every operation runs under the object's mutex.
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <cstdint>

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer and a non-zero length the contents are that buffer's length bytes, in place.
    // takesOwnership: the buffer was allocated under label and is freed with it. Without a buffer,
    // length bytes of storage are reserved and the contents start empty. Allocate the object itself
    // with QUARN_NEW_ARGS under the same label.
    SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length, bool takesOwnership);

    bool LockData(void*& data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* buffer) override;
    // Grows the contents to position + size (storage exactly that), except over a caller's buffer,
    // where nothing is written at or beyond its capacity.
    uint64_t Write(uint64_t position, uint64_t size, const void* data) override;
    void SetSize(uint64_t size) override;
    uint64_t GetSize() override;
    // Under the File label, holding its own copy of the contents.
    MemoryFileData* Clone() override;

protected:
    ~SingleBlockMemoryFileData() override;

private:
    // Whether the contents are a caller's buffer that must not be outgrown.
    bool IsBoundToCallerBuffer() const { return !m_Data.owns_data() && m_OwnedBuffer == nullptr; }
    void FreeOwnedBufferOnceLeft();

    MemLabelId m_Label;
    dynamic_array<uint8_t> m_Data; // guarded by m_Mutex
    // A buffer handed over with takesOwnership: the array wraps it without owning it, so it is
    // freed here once the array has moved to storage of its own, or at destruction.
    uint8_t* m_OwnedBuffer = nullptr;
    Mutex m_Mutex;
};
