// The data side of ArchiveStorageReader: reads of the uncompressed data stream, block decoding,
// the shared block cache, the streamed directory of old web archives and direct file locations.
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveBlockCache.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveHeaderReaders.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/IFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include <algorithm>
#include <cstring>

namespace ArchiveStorageReaderDataDetail
{
// Decoding statuses.
constexpr int kDecoded = 0;
constexpr int kNoProgress = 1;   // stored data cut short
constexpr int kDecodeFailed = -1; // corrupt data, wrong size, no decompressor, no memory
constexpr int kAlreadyCached = 2; // another reader attached the shared block first: look it up again
constexpr int kReadFailed = -2;   // the file could not be read

// How long a reader waits between looks at a block another thread is decoding.
constexpr double kBusyPollSeconds = 0.01;
// The LZMA properties in front of every LZMA stream.
constexpr uint32_t kLzmaPropertiesSize = 5;
constexpr uint32_t kLzmaCode = 1;
constexpr uint32_t kLzmaLengthSize = 8;
// The bound IsArchiveBlockSizePlausible takes for LZMA: what one stored byte can decode to at most,
// and what the start of a stream gives besides.
constexpr uint64_t kLzmaMostBytesPerStoredByte = 8192;
constexpr uint64_t kLzmaStartBytes = 4096;
// Buffers kept while the archive is idle (one decoded block and its stored input, and the stored
// input of whole-block reads): blocks of block-based archives are 128 KiB, so these stay small;
// the one block of an archive compressed whole would keep megabytes for nothing.
constexpr size_t kLargestBufferKeptWhenIdle = 1u << 20;
} // namespace ArchiveStorageReaderDataDetail

bool ArchiveStorageReader::FindBlock(uint64_t offset, size_t& blockIndex) const
{
    const size_t count = m_Blocks.size();
    if (count == 0 || m_UncompressedOffsets.size() != count + 1)
        return false;
    // Entries not greater than the offset; with empty blocks several entries are equal and the
    // last of them starts the block that holds the offset.
    const uint64_t* begin = m_UncompressedOffsets.begin();
    const size_t notGreater = static_cast<size_t>(std::upper_bound(begin, begin + count + 1, offset) - begin);
    if (notGreater > count)
        return false; // at or past the end of the data
    blockIndex = notGreater - 1;
    return true;
}

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    size_t block = 0;
    if (m_Blocks.empty() || !FindBlock(offset, block))
        return false;
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    uint64_t start = offset - m_UncompressedOffsets[block];
    bool ok = true;
    for (; total < size && block < m_Blocks.size(); ++block, start = 0)
    {
        const uint64_t blockSize = m_Blocks[block].uncompressedSize;
        if (blockSize == 0)
            continue; // an empty block holds nothing to read; the next one goes on
        const uint64_t wanted = std::min(size - total, blockSize - start);
        uint64_t produced = 0;
        if (start == 0 && wanted == blockSize)
            ok = ReadWholeBlock(block, destination + total, produced);
        else
            ok = ReadBlockRange(block, start, wanted, destination + total, produced);
        total += produced;
        // A short piece ends the read too: bytes after a gap would land at the wrong place.
        if (!ok || produced < wanted)
            break;
    }
    if (total > 0 && !IsDirectoryComplete())
        CollectStreamedDirectory(offset, destination, total);
    bytesRead = total;
    return ok;
}

bool ArchiveStorageReader::ReadStoredBytes(uint64_t position, uint64_t size, void* destination, uint64_t& bytesRead)
{
    using namespace ArchiveStorageReaderDataDetail;
    bytesRead = 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    Mutex::AutoLock lock(m_FileMutex);
    // One physical read. Reading at or past the end of the file is a short read whatever the
    // handler answers, so a cut-off archive reads the same from every kind of file.
    auto readAt = [this](uint64_t filePosition, uint64_t count, uint8_t* to, uint64_t& got) {
        got = 0;
        if (count == 0)
            return true;
        // Blocks are mostly read in file order: where the last read ended, the seek is left out.
        const bool read = filePosition == m_ReadPosition ? m_File.Read(count, to, got)
                                                         : m_File.ReadAt(filePosition, count, to, got);
        if (read)
        {
            m_ReadPosition = filePosition + got;
            return true;
        }
        got = 0;
        m_ReadPosition = kUnknownReadPosition;
        return m_File.GetSize() <= filePosition;
    };
    uint64_t filePosition = m_DataOffset + position;
    if (m_SkipLzmaLength)
    {
        if (position < kLzmaPropertiesSize)
        {
            const uint64_t properties = std::min<uint64_t>(size, kLzmaPropertiesSize - position);
            uint64_t got = 0;
            if (!readAt(filePosition, properties, out, got))
                return false;
            bytesRead = got;
            if (got < properties)
                return true;
            out += got;
            size -= got;
            filePosition += got;
        }
        filePosition += kLzmaLengthSize;
    }
    uint64_t got = 0;
    if (!readAt(filePosition, size, out, got))
        return false;
    bytesRead += got;
    return true;
}

bool ArchiveStorageReader::ReadWholeBlock(size_t blockIndex, uint8_t* destination, uint64_t& produced)
{
    using namespace ArchiveStorageReaderDataDetail;
    const ArchiveBlockInfo& block = m_Blocks[blockIndex];
    produced = 0;
    if (block.GetCompression() == 0)
        return ReadStoredBytes(m_StoredOffsets[blockIndex], block.uncompressedSize, destination, produced);
    // A streamed block whose stored bytes are still arriving goes through a cache entry that keeps
    // its decoder state and its unread input: read again whole each time, it would be decoded from
    // its first byte on every call, and the converter frees input the reader has passed.
    if (block.IsStreamed() && !AreStoredBytesInFile(m_StoredOffsets[blockIndex], block.storedSize))
        return ReadBlockRange(blockIndex, 0, block.uncompressedSize, destination, produced);

    // Decoded straight into the destination: the window of a cache entry that is never shared. Its
    // stored bytes go to the reader's spare buffer when no other reader holds it: a buffer made
    // for each block would be faulted in afresh every time.
    ArchiveCachedBlock entry(m_Label);
    entry.window.WrapExternal(destination, block.uncompressedSize);
    {
        Mutex::AutoLock lock(m_CacheMutex);
        entry.storedBytes.Swap(m_SpareStoredBytes);
    }
    int status = kDecodeFailed;
    if (AttachCachedBlock(entry, static_cast<uint32_t>(blockIndex)))
        status = block.IsStreamed() ? DecompressNextChunk(entry, block.uncompressedSize) : DecompressWholeBlock(entry);
    ReleaseDecoderState(entry);
    {
        Mutex::AutoLock lock(m_CacheMutex);
        if (m_SpareStoredBytes.GetCapacity() < entry.storedBytes.GetCapacity())
            entry.storedBytes.Swap(m_SpareStoredBytes);
    }
    if (status < 0)
        return false;
    // Cut short: nothing is given, so the caller can come back for the whole block once the rest
    // of its stored bytes is there (the converter reads a stream that is still arriving).
    produced = status == kDecoded ? block.uncompressedSize : 0;
    return true;
}

bool ArchiveStorageReader::ReadBlockRange(size_t blockIndex, uint64_t start, uint64_t size, uint8_t* destination,
                                          uint64_t& produced)
{
    using namespace ArchiveStorageReaderDataDetail;
    const ArchiveBlockInfo& block = m_Blocks[blockIndex];
    produced = 0;
    if (block.GetCompression() == 0)
        return ReadStoredBytes(m_StoredOffsets[blockIndex] + start, size, destination, produced);

    bool ok = true;
    ArchiveCachedBlock* entry = HoldCachedBlock(static_cast<uint32_t>(blockIndex), start, ok);
    if (entry == nullptr)
        return ok; // cut-off stored data is a short read, not a failure
    uint64_t copied = 0;
    while (copied < size && MoveWindowTo(*entry, start + copied, ok))
    {
        const uint64_t position = start + copied;
        const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->window.size();
        const uint64_t count = std::min(size - copied, windowEnd - position);
        memcpy(destination + copied, entry->window.data() + (position - entry->windowStart), static_cast<size_t>(count));
        copied += count;
    }
    ReleaseCachedBlock(*entry);
    produced = copied;
    return ok;
}

bool ArchiveStorageReader::Lend(uint64_t offset, uint64_t size, const uint8_t*& data, uint64_t& lent,
                                ArchiveBlockLoan& loan)
{
    ReturnLoan(loan);
    data = nullptr;
    lent = 0;
    size_t block = 0;
    if (m_Blocks.empty() || !FindBlock(offset, block))
        return false;
    if (size == 0)
        return true;
    const uint64_t start = offset - m_UncompressedOffsets[block];
    bool ok = true;
    ArchiveCachedBlock* entry = HoldCachedBlock(static_cast<uint32_t>(block), start, ok);
    if (entry == nullptr)
        return ok;
    if (!MoveWindowTo(*entry, start, ok))
    {
        ReleaseCachedBlock(*entry);
        return ok;
    }
    const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->window.size();
    data = entry->window.data() + (start - entry->windowStart);
    lent = std::min(size, windowEnd - start);
    loan.entry = entry;
    if (!IsDirectoryComplete())
        CollectStreamedDirectory(offset, data, lent);
    return true;
}

void ArchiveStorageReader::ReturnLoan(ArchiveBlockLoan& loan)
{
    if (loan.entry == nullptr)
        return;
    ReleaseCachedBlock(*loan.entry);
    loan.entry = nullptr;
}

ArchiveCachedBlock* ArchiveStorageReader::HoldCachedBlock(uint32_t blockIndex, uint64_t position, bool& ok)
{
    using namespace ArchiveStorageReaderDataDetail;
    for (;;)
    {
        if (ArchiveCachedBlock* entry = FindCachedBlock(blockIndex, position))
            return entry;
        int status = kDecoded;
        if (ArchiveCachedBlock* entry = AcquireCachedBlock(blockIndex, status))
            return entry;
        if (status != kAlreadyCached)
        {
            ok = status >= 0;
            return nullptr;
        }
    }
}

bool ArchiveStorageReader::MoveWindowTo(ArchiveCachedBlock& entry, uint64_t position, bool& ok)
{
    using namespace ArchiveStorageReaderDataDetail;
    for (;;)
    {
        if (position >= entry.windowStart && position < uint64_t(entry.windowStart) + entry.window.size())
            return true;
        if (!m_Blocks[entry.blockIndex].IsStreamed())
            return false; // a whole-block window that does not reach the position: the block was short
        if (DecompressNextChunk(entry, kStreamWindowSize) < 0)
        {
            // The decoder state is broken: the next reader must start the block again.
            ok = false;
            Mutex::AutoLock lock(m_CacheMutex);
            ReleaseDecoderState(entry);
            entry.blockIndex = ArchiveCachedBlock::kUnassigned;
            return false;
        }
        if (entry.window.size() == 0)
            return false;
    }
}

bool ArchiveStorageReader::AreStoredBytesInFile(uint64_t position, uint64_t size)
{
    using namespace ArchiveStorageReaderDataDetail;
    const uint64_t skipped = m_SkipLzmaLength ? kLzmaLengthSize : 0;
    const unsigned __int128 end = static_cast<unsigned __int128>(m_DataOffset) + position + size + skipped;
    Mutex::AutoLock lock(m_FileMutex);
    // Asked of the file only when the size known falls short: a file that is still arriving
    // grows, and one query per block would cost as much as a small read.
    if (end > m_KnownFileSize)
        m_KnownFileSize = m_File.GetSize();
    return end <= m_KnownFileSize;
}

bool ArchiveStorageReader::IsBlockSizePlausible(uint32_t blockIndex) const
{
    const ArchiveBlockInfo& block = m_Blocks[blockIndex];
    QUARN_FAIL_RETURN_IF(
        !IsArchiveBlockSizePlausible(block.GetCompression(), block.storedSize, block.uncompressedSize), false,
        Format("Archive block %u of '%s' claims %u bytes from %u stored bytes, more than its compression "
               "can give: the archive is corrupt",
               blockIndex, m_Entry.GetPath(), block.uncompressedSize, block.storedSize)
            .c_str());
    return true;
}

bool ArchiveStorageReader::IsBlockInsideArchive(uint32_t blockIndex) const
{
    const uint64_t storedEnd = m_StoredOffsets[blockIndex + 1];
    QUARN_FAIL_RETURN_IF(m_Header.totalSize != 0 && storedEnd > m_Header.totalSize, false,
                         Format("Archive block %u of '%s' ends %llu stored bytes into the data, past the archive's "
                                "size of %llu bytes: the archive is corrupt",
                                blockIndex, m_Entry.GetPath(), static_cast<unsigned long long>(storedEnd),
                                static_cast<unsigned long long>(m_Header.totalSize))
                             .c_str());
    return true;
}

uint64_t ArchiveStorageReader::GetStreamedOutputBound(uint32_t blockIndex)
{
    using namespace ArchiveStorageReaderDataDetail;
    const ArchiveBlockInfo& block = m_Blocks[blockIndex];
    if (m_FileStillArriving)
        return block.uncompressedSize;
    uint64_t fileSize = 0;
    {
        Mutex::AutoLock lock(m_FileMutex);
        fileSize = m_File.GetSize();
    }
    const uint64_t skipped = m_SkipLzmaLength ? kLzmaLengthSize : 0;
    const uint64_t start = m_DataOffset + m_StoredOffsets[blockIndex] + skipped;
    const uint64_t present = fileSize > start ? std::min<uint64_t>(fileSize - start, block.storedSize) : 0;
    const uint64_t reachable = present * kLzmaMostBytesPerStoredByte + kLzmaStartBytes;
    return std::min<uint64_t>(block.uncompressedSize, reachable);
}

int ArchiveStorageReader::DecompressWholeBlock(ArchiveCachedBlock& entry)
{
    using namespace ArchiveStorageReaderDataDetail;
    const ArchiveBlockInfo& block = m_Blocks[entry.blockIndex];
    const uint64_t storedOffset = m_StoredOffsets[entry.blockIndex];
    const uint32_t code = block.GetCompression();
    // Stored as is, whatever the code says: nothing to decode.
    const bool storedAsIs = code == 0 || block.storedSize == block.uncompressedSize;
    entry.windowStart = 0;
    // Before a buffer is sized from the claim: it must be one the stored bytes can decode to, and
    // they must be in the file.
    if (!IsBlockSizePlausible(entry.blockIndex))
        return kDecodeFailed;
    IDecompressor* decompressor = storedAsIs ? nullptr : GetDecompressor(code);
    if (!storedAsIs && decompressor == nullptr)
        return kDecodeFailed;
    // Not all there: cut short, as a read of the missing bytes would find (the file may still
    // be arriving).
    if (!AreStoredBytesInFile(storedOffset, storedAsIs ? block.uncompressedSize : block.storedSize))
        return kNoProgress;
    if (!entry.window.Resize(block.uncompressedSize))
        return kDecodeFailed;
    uint64_t got = 0;
    if (storedAsIs)
    {
        if (!ReadStoredBytes(storedOffset, block.uncompressedSize, entry.window.data(), got))
            return kReadFailed;
        return got == block.uncompressedSize ? kDecoded : kNoProgress;
    }
    if (!entry.storedBytes.Resize(block.storedSize))
        return kDecodeFailed;
    if (!ReadStoredBytes(storedOffset, block.storedSize, entry.storedBytes.data(), got))
        return kReadFailed;
    if (got < block.storedSize)
        return kNoProgress;
    if (code == kLzmaCode && got >= kLzmaPropertiesSize)
        ClampLzmaDictionary(entry.storedBytes.data(), block.uncompressedSize);
    size_t consumed = block.storedSize;
    size_t produced = block.uncompressedSize;
    const bool decoded = decompressor->Decompress(entry.storedBytes.data(), &consumed, entry.window.data(), &produced);
    m_DecodedBytes.fetch_add(produced, std::memory_order_relaxed);
    if (!decoded || produced != block.uncompressedSize)
        return kDecodeFailed;
    return kDecoded;
}

int ArchiveStorageReader::DecompressNextChunk(ArchiveCachedBlock& entry, uint32_t maximum)
{
    using namespace ArchiveStorageReaderDataDetail;
    const ArchiveBlockInfo& block = m_Blocks[entry.blockIndex];
    const uint64_t storedOffset = m_StoredOffsets[entry.blockIndex];
    const uint32_t code = block.GetCompression();
    // Checked before the first window: the decoder's dictionary is sized from the claim, and a
    // streamed block starts before its stored bytes are all in the file (they may still be
    // arriving), so its stored size is held against the archive's own size instead.
    if (entry.windowStart == 0 && entry.window.size() == 0 &&
        (!IsBlockSizePlausible(entry.blockIndex) || !IsBlockInsideArchive(entry.blockIndex)))
        return kDecodeFailed;
    entry.windowStart += static_cast<uint32_t>(entry.window.size());
    const uint32_t windowSize = std::min(maximum, block.uncompressedSize - entry.windowStart);
    if (!entry.window.Resize(windowSize))
        return kDecodeFailed;
    IDecompressor* decompressor = code != 0 ? GetDecompressor(code) : nullptr;
    if (code != 0 && (decompressor == nullptr || entry.decoderState == nullptr))
    {
        entry.window.Resize(0);
        return kDecodeFailed;
    }
    const bool lastWindow = entry.windowStart + windowSize == block.uncompressedSize;
    uint8_t* out = entry.window.data();
    size_t produced = 0;
    int status = kDecoded;
    while (produced < windowSize)
    {
        if (entry.storedConsumed >= entry.storedBytesValid)
        {
            const uint32_t wanted = std::min(kStreamWindowSize, block.storedSize - entry.storedBytesRead);
            entry.storedBytesValid = 0;
            entry.storedConsumed = 0;
            if (wanted > 0)
            {
                uint64_t got = 0;
                if (!entry.storedBytes.Resize(std::max<size_t>(wanted, entry.storedBytes.size())) ||
                    !ReadStoredBytes(storedOffset + entry.storedBytesRead, wanted, entry.storedBytes.data(), got))
                {
                    status = kReadFailed;
                    break;
                }
                if (code == kLzmaCode && entry.storedBytesRead == 0 && got >= kLzmaPropertiesSize)
                    ClampLzmaDictionary(entry.storedBytes.data(), GetStreamedOutputBound(entry.blockIndex));
                entry.storedBytesValid = static_cast<uint32_t>(got);
                entry.storedBytesRead += static_cast<uint32_t>(got);
            }
        }
        const uint32_t available = entry.storedBytesValid - entry.storedConsumed;
        // The last window, with every stored byte in hand: what is left is the end of the stream.
        const bool finish = lastWindow && entry.storedBytesRead == block.storedSize;
        if (available == 0 && !finish)
        {
            status = kNoProgress;
            break;
        }
        const uint8_t* input = entry.storedBytes.data() + entry.storedConsumed;
        if (code == 0)
        {
            const size_t count = std::min<size_t>(available, windowSize - produced);
            if (count == 0)
            {
                status = kNoProgress;
                break;
            }
            memcpy(out + produced, input, count);
            entry.storedConsumed += static_cast<uint32_t>(count);
            produced += count;
            continue;
        }
        // An LZMA stream cannot start before its 5 property bytes are all there; while more stored
        // bytes are still to come, wait for them rather than fail.
        if (entry.windowStart == 0 && produced == 0 && entry.storedConsumed == 0 &&
            available < kLzmaPropertiesSize && entry.storedBytesRead < block.storedSize &&
            entry.storedBytesRead == entry.storedBytesValid)
        {
            status = kNoProgress;
            break;
        }
        size_t consumed = available;
        size_t room = windowSize - produced;
        if (!decompressor->DecompressStream(entry.decoderState, input, &consumed, out + produced, &room, finish))
        {
            status = kDecodeFailed;
            break;
        }
        entry.storedConsumed += static_cast<uint32_t>(consumed);
        produced += room;
        m_DecodedBytes.fetch_add(room, std::memory_order_relaxed);
        if (consumed == 0 && room == 0)
        {
            status = kNoProgress;
            break;
        }
    }
    entry.window.Resize(produced); // shrinking keeps the storage
    return status;
}

ArchiveCachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t blockIndex, uint64_t start)
{
    using namespace ArchiveStorageReaderDataDetail;
    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    m_CacheMutex.Lock();
    for (size_t i = 0; i < m_Cache.size(); ++i)
    {
        ArchiveCachedBlock* entry = m_Cache[i];
        if (entry->blockIndex != blockIndex)
            continue;
        if (!streamed)
        {
            // Shared: wait while another thread decodes it, without holding the cache mutex.
            entry->users.fetch_add(1, std::memory_order_seq_cst);
            while (entry->busy.load(std::memory_order_seq_cst) != 0)
            {
                m_CacheMutex.Unlock();
                Thread::Sleep(kBusyPollSeconds);
                m_CacheMutex.Lock();
            }
            if (entry->blockIndex != blockIndex)
            {
                // Its decoding failed meanwhile.
                entry->users.fetch_sub(1, std::memory_order_seq_cst);
                m_CacheMutex.Unlock();
                return nullptr;
            }
            entry->useStamp = ++m_UseStamp;
            m_CacheMutex.Unlock();
            return entry;
        }
        // A streamed entry serves one reader at a time, and only forwards from its window.
        int idle = 0;
        if (!entry->busy.compare_exchange_strong(idle, 1, std::memory_order_seq_cst))
            continue;
        const uint64_t windowEnd = uint64_t(entry->windowStart) + entry->window.size();
        if (entry->windowStart <= start && start <= windowEnd)
        {
            entry->users.fetch_add(1, std::memory_order_seq_cst);
            entry->useStamp = ++m_UseStamp;
            m_CacheMutex.Unlock();
            return entry;
        }
        entry->busy.store(0, std::memory_order_seq_cst);
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

ArchiveCachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t blockIndex, int& status)
{
    using namespace ArchiveStorageReaderDataDetail;
    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    ArchiveCachedBlock* chosen = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        // A whole block is decoded once and shared: another reader may have attached it since this
        // one looked (the look-up and this choice take the mutex separately).
        if (!streamed)
        {
            for (const ArchiveCachedBlock* entry : m_Cache)
            {
                if (entry->blockIndex == blockIndex)
                {
                    status = kAlreadyCached;
                    return nullptr;
                }
            }
        }
        // The least recently used entry that nobody holds.
        for (ArchiveCachedBlock* entry : m_Cache)
        {
            int idle = 0;
            if (entry->users.load(std::memory_order_seq_cst) != 0 ||
                !entry->busy.compare_exchange_strong(idle, 1, std::memory_order_seq_cst))
                continue;
            if (chosen == nullptr || entry->useStamp < chosen->useStamp)
            {
                if (chosen != nullptr)
                    chosen->busy.store(0, std::memory_order_seq_cst);
                chosen = entry;
            }
            else
                entry->busy.store(0, std::memory_order_seq_cst);
        }
        if (chosen == nullptr)
        {
            chosen = QUARN_NEW_ARGS(ArchiveCachedBlock, m_Label, m_Label);
            chosen->busy.store(1, std::memory_order_seq_cst);
            m_Cache.push_back(chosen);
        }
        if (!AttachCachedBlock(*chosen, blockIndex))
        {
            chosen->blockIndex = ArchiveCachedBlock::kUnassigned;
            chosen->busy.store(0, std::memory_order_seq_cst);
            status = kDecodeFailed;
            return nullptr;
        }
        chosen->useStamp = ++m_UseStamp;
        chosen->users.store(1, std::memory_order_seq_cst);
    }
    status = streamed ? DecompressNextChunk(*chosen, kStreamWindowSize) : DecompressWholeBlock(*chosen);
    if (status < 0 || (status == kNoProgress && !streamed))
    {
        Mutex::AutoLock lock(m_CacheMutex);
        ReleaseDecoderState(*chosen);
        chosen->blockIndex = ArchiveCachedBlock::kUnassigned;
        chosen->users.fetch_sub(1, std::memory_order_seq_cst);
        chosen->busy.store(0, std::memory_order_seq_cst);
        return nullptr;
    }
    // A whole block is shared from now on; a streamed one stays with this reader until released.
    if (!streamed)
        chosen->busy.store(0, std::memory_order_seq_cst);
    return chosen;
}

void ArchiveStorageReader::ReleaseCachedBlock(ArchiveCachedBlock& entry)
{
    // Read before the entry is let go: once unassigned its index says nothing.
    const bool streamed =
        entry.blockIndex == ArchiveCachedBlock::kUnassigned || m_Blocks[entry.blockIndex].IsStreamed();
    entry.users.fetch_sub(1, std::memory_order_seq_cst);
    if (streamed)
        entry.busy.store(0, std::memory_order_seq_cst);
}

bool ArchiveStorageReader::AttachCachedBlock(ArchiveCachedBlock& entry, uint32_t blockIndex)
{
    const ArchiveBlockInfo& block = m_Blocks[blockIndex];
    if (entry.decoderState != nullptr && entry.blockIndex != ArchiveCachedBlock::kUnassigned)
    {
        const ArchiveBlockInfo& previous = m_Blocks[entry.blockIndex];
        // A state of the same code is reset below instead of being freed and made again.
        if (!block.IsStreamed() || previous.GetCompression() != block.GetCompression())
            ReleaseDecoderState(entry);
    }
    else if (entry.decoderState != nullptr)
        ReleaseDecoderState(entry);
    entry.blockIndex = blockIndex;
    entry.windowStart = 0;
    entry.window.Resize(0);
    entry.storedBytesValid = 0;
    entry.storedConsumed = 0;
    entry.storedBytesRead = 0;
    if (block.IsStreamed() && block.GetCompression() != 0)
    {
        IDecompressor* decompressor = GetDecompressor(block.GetCompression());
        if (decompressor == nullptr || !decompressor->CreateStreamState(&entry.decoderState))
        {
            if (decompressor != nullptr)
                decompressor->ReleaseStreamState(entry.decoderState);
            entry.decoderState = nullptr;
            return false;
        }
    }
    return true;
}

void ArchiveStorageReader::ReleaseDecoderState(ArchiveCachedBlock& entry)
{
    if (entry.decoderState == nullptr)
        return;
    // The state belongs to the decompressor of the code it was made for.
    const uint32_t code = entry.blockIndex != ArchiveCachedBlock::kUnassigned
                              ? m_Blocks[entry.blockIndex].GetCompression()
                              : static_cast<uint32_t>(kDecompressorSlots);
    IDecompressor* decompressor = code < kDecompressorSlots ? m_Decompressors[code].load() : nullptr;
    if (decompressor != nullptr)
        decompressor->ReleaseStreamState(entry.decoderState);
    entry.decoderState = nullptr;
}

void ArchiveStorageReader::FreeCache()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (ArchiveCachedBlock* entry : m_Cache)
    {
        ReleaseDecoderState(*entry);
        QUARN_DELETE(entry, m_Label);
    }
    m_Cache.clear_dealloc();
    m_SpareStoredBytes.Free();
}

void ArchiveStorageReader::TrimCacheWhenIdle()
{
    using namespace ArchiveStorageReaderDataDetail;
    Mutex::AutoLock lock(m_CacheMutex);
    // The most recently used whole decoded block: the next file opened in the archive most likely
    // begins in the block where the last one ended.
    ArchiveCachedBlock* kept = nullptr;
    for (ArchiveCachedBlock* entry : m_Cache)
    {
        if (entry->blockIndex == ArchiveCachedBlock::kUnassigned || m_Blocks[entry->blockIndex].IsStreamed() ||
            entry->window.size() != m_Blocks[entry->blockIndex].uncompressedSize ||
            entry->window.GetCapacity() + entry->storedBytes.GetCapacity() > kLargestBufferKeptWhenIdle)
            continue;
        if (kept == nullptr || entry->useStamp > kept->useStamp)
            kept = entry;
    }
    for (ArchiveCachedBlock* entry : m_Cache)
    {
        if (entry == kept)
            continue;
        ReleaseDecoderState(*entry);
        QUARN_DELETE(entry, m_Label);
    }
    m_Cache.clear_dealloc();
    if (kept != nullptr)
        m_Cache.push_back(kept);
    if (m_SpareStoredBytes.GetCapacity() > kLargestBufferKeptWhenIdle)
        m_SpareStoredBytes.Free();
}

size_t ArchiveStorageReader::GetCachedBlockCount()
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_Cache.size();
}

void ArchiveStorageReader::CollectStreamedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (IsDirectoryComplete())
        return;
    dynamic_array<ArchiveNode> nodes(kMemFile);
    if (offset == 0 && m_DirectoryCollector == nullptr)
    {
        // Most reads from the start hold the whole directory: try them alone first.
        FileAccessor prefix;
        if (prefix.Open(CreateEntryForMemoryBlock(kMemTempAlloc, FileOpenMode::Read, const_cast<uint8_t*>(bytes), size,
                                                  false),
                        FileOpenMode::Read) &&
            ReadOldArchiveDirectory(prefix, nodes) == kArchiveReadDone)
        {
            m_Directory.swap(nodes);
            m_DirectoryComplete.store(true, std::memory_order_release);
            return;
        }
    }
    if (m_DirectoryCollector == nullptr)
    {
        MultiBlocksMemoryFileData* data = QUARN_NEW_ARGS(MultiBlocksMemoryFileData, m_Label, m_Label,
                                                         MultiBlocksMemoryFileData::kDefaultBlockSize);
        m_DirectoryCollector = QUARN_NEW_ARGS(MemoryFile, m_Label, m_Label, data, FileOpenMode::ReadWrite);
        data->Release(); // the collector holds the only reference
    }
    // Only bytes that continue the collected prefix can be placed: earlier ones are there already,
    // and bytes after a gap would be parsed at the wrong place.
    const uint64_t collected = m_DirectoryCollector->GetSize();
    if (offset > collected || offset + size <= collected)
        return;
    const uint64_t skip = collected - offset;
    uint64_t written = 0;
    if (!m_DirectoryCollector->Seek(static_cast<int64_t>(collected), FileSeekOrigin::Begin) ||
        !m_DirectoryCollector->Write(size - skip, bytes + skip, written))
        return;
    FileAccessor whole;
    if (!whole.Open(CreateEntryForFile(kMemTempAlloc, m_DirectoryCollector, false), FileOpenMode::Read) ||
        !whole.Seek(0, FileSeekOrigin::Begin) || ReadOldArchiveDirectory(whole, nodes) != kArchiveReadDone)
        return;
    whole.Close();
    m_Directory.swap(nodes);
    m_DirectoryComplete.store(true, std::memory_order_release);
    QUARN_DELETE(m_DirectoryCollector, m_Label);
    m_DirectoryCollector = nullptr;
}

bool ArchiveStorageReader::GetNodeFileLocation(const ArchiveNode& node, core::string& path, uint64_t& position,
                                               uint64_t& size)
{
    FileSystemHandler* handler = m_Entry.GetHandler();
    if (handler == nullptr)
        return false;
    FileEntry archiveEntry(m_Entry);
    core::string archivePath(kMemTempAlloc);
    uint64_t archiveStart = 0, archiveSize = 0;
    if (!handler->GetFileLocation(archiveEntry, archivePath, archiveStart, archiveSize))
        return false;
    size_t first = 0, last = 0;
    const uint64_t lastByte = node.size > 0 ? node.offset + node.size - 1 : node.offset;
    if (lastByte < node.offset || !FindBlock(node.offset, first) || !FindBlock(lastByte, last))
        return false;
    for (size_t block = first; block <= last; ++block)
        if (m_Blocks[block].GetCompression() != 0)
            return false;
    // Stored blocks keep their bytes in order: the node lies as far from its first block's stored
    // start as from its uncompressed start.
    path.assign(archivePath.c_str(), archivePath.size());
    position = archiveStart + m_DataOffset + node.offset + m_StoredOffsets[first] - m_UncompressedOffsets[first];
    size = node.size;
    return true;
}
