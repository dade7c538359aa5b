/*
 * Pumps data from reader to writer through one buffer until the size measured at the start has
 * been written. Both accessors work from their current positions, so the caller passes them
 * freshly opened.
 */
#include "Runtime/VirtualFileSystem/FileAccessorCopy.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <algorithm>

namespace FileAccessorCopyDetail
{
constexpr uint64_t kCopyChunkSize = 65536;
}

bool CopyAccessorContents(FileAccessor& reader, FileAccessor& writer, FileEntry& source, FileEntry& destination)
{
    const uint64_t size = reader.GetSize();
    if (size == 0)
        return true;
    // A small file gets a buffer of its own size. For 150000 bytes the reads ask for at most
    // 65536, 65536 and 18928.
    const uint64_t chunk = std::min(size, FileAccessorCopyDetail::kCopyChunkSize);
    uint8_t* buffer =
        static_cast<uint8_t*>(AllocateWithLabel(static_cast<size_t>(chunk), kMemTempAlloc, 16, __FILE__, __LINE__));
    bool ok = true;
    uint64_t total = 0;
    while (ok && total < size)
    {
        uint64_t bytesRead = 0;
        // A source that ends early (it shrank, or the handler reads nothing) must not spin.
        if (!reader.Read(std::min(chunk, size - total), buffer, bytesRead) || bytesRead == 0)
        {
            source.SetLastError(reader.GetEntry().GetLastError());
            ok = false;
            break;
        }
        // Every byte read is written: a short write must not drop bytes from the middle.
        uint64_t written = 0;
        // If 65536 bytes were read and the writer takes 40000, the next pass offers the remaining
        // 25536 from buffer + 40000.
        while (written < bytesRead)
        {
            uint64_t bytesWritten = 0;
            if (!writer.Write(bytesRead - written, buffer + written, bytesWritten) || bytesWritten == 0)
            {
                destination.SetLastError(writer.GetEntry().GetLastError());
                ok = false;
                break;
            }
            written += bytesWritten;
        }
        total += written;
    }
    // Failures leave the loops by break and not by return, so the buffer is freed here on each
    // path.
    FreeWithLabel(buffer, kMemTempAlloc);
    return ok;
}
