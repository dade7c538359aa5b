#pragma once
// One entry of an archive reader's block cache: a window of decoded bytes of one block, shared by
// every thread reading that archive. A block decoded whole keeps the whole block; a streamed block
// keeps a moving 64 KiB window and the decoder state that produced it. Owned by its reader
// (allocated with the reader's label); see ArchiveStorageReader for the locking rules.
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveByteBuffer.h"

#include <atomic>
#include <cstdint>

struct ArchiveCachedBlock
{
    static constexpr uint32_t kUnassigned = 0xFFFFFFFFu;

    explicit ArchiveCachedBlock(MemLabelId label) : window(label), storedBytes(label) {}

    uint32_t blockIndex = kUnassigned; // guarded by the reader's cache mutex
    uint32_t windowStart = 0;          // position in the block of window[0]
    ArchiveByteBuffer window;          // decoded bytes; may view a caller's destination
    std::atomic<int> users{0};         // readers holding the entry
    std::atomic<int> busy{0};          // 1 while being decoded, or owned by one streamed reader
    int useStamp = 0;                  // guarded by the cache mutex; larger is more recent
    void* decoderState = nullptr;      // owned by the decompressor of the block's code
    ArchiveByteBuffer storedBytes;     // stored input waiting for the decoder
    uint32_t storedBytesValid = 0;     // bytes of storedBytes that hold input
    uint32_t storedConsumed = 0;       // bytes of storedBytes already given to the decoder
    uint32_t storedBytesRead = 0;      // stored bytes of the block read from the file
};
