#pragma once
// A record and everything it points to as one block from a kinetra allocator: written into a
// temporary buffer, then copied into a 16-aligned block of exactly that size. Its offset pointers are
// self-relative, so the copy needs no fixing; the block is freed with the same allocator.
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <cstring>

namespace kinetra
{
template <class T> T* CopyAsBlob(const T& source, RuntimeBaseAllocator& allocator)
{
    dynamic_array<uint8_t> blob(kMemDynamicArray);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    // Writing a blob only reads the record; the transfer functions are not const.
    writer.TransferRoot(const_cast<T&>(source));
    void* copy = allocator.Allocate(blob.size(), 16);
    if (copy == nullptr)
        return nullptr;
    CopyBytes(copy, blob.data(), blob.size());
    return static_cast<T*>(copy);
}
} // namespace kinetra
