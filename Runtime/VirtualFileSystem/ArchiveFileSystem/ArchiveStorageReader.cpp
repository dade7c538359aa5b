#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveBlockCache.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveByteBuffer.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveHeaderReaders.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStreamIO.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <cfloat>
#include <cmath>

namespace ArchiveStorageReaderDetail
{
// Blocks-info sections smaller than this are read and decoded on the stack.
constexpr uint32_t kStackBufferSize = 2000;
// Floor of the largest-block estimate: the 64 KiB windows of streamed blocks.
constexpr uint32_t kMinimumLargestBlock = 65536;

bool SeekTo(FileAccessor& file, uint64_t position)
{
    return position <= static_cast<uint64_t>(INT64_MAX) &&
           file.Seek(static_cast<int64_t>(position), FileSeekOrigin::Begin);
}
} // namespace ArchiveStorageReaderDetail

ArchiveStorageReader::ArchiveStorageReader(MemLabelId label)
    : ThreadSharedObject<ArchiveStorageReader>(label), m_Cache(label), m_SpareStoredBytes(label), m_Label(label)
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DirectoryCollector != nullptr)
        QUARN_DELETE(m_DirectoryCollector, m_Label);
    FreeCache();
    for (std::atomic<IDecompressor*>& slot : m_Decompressors)
        QUARN_DELETE(slot.exchange(nullptr), m_Label);
    Mutex::AutoLock lock(m_FileMutex);
    if (m_OpenCount > 0)
        CloseFile();
}

int ArchiveStorageReader::ReadHeader(const FileEntry& entry, uint64_t archiveStart, bool closeWhenIdle,
                                     bool reportErrors)
{
    m_Entry = entry;
    m_CloseWhenIdle = closeWhenIdle;
    if (!Open(reportErrors))
        return kArchiveReadNotArchive;
    const int result = ReadHeaderAndDirectory(archiveStart);
    if (result != kArchiveReadDone)
    {
        if (result == kArchiveReadNotArchive && reportErrors)
            ErrorString(Format("Unable to read header from archive file: %s", m_Entry.GetPath()).c_str());
        Close();
        return result;
    }
    BuildCumulativeTables();
    ComputeLargestBlockEstimate();
    return kArchiveReadDone;
}

int ArchiveStorageReader::ReadHeaderAndDirectory(uint64_t archiveStart)
{
    using namespace ArchiveStorageReaderDetail;
    FileAccessor& file = m_File;
    if (!SeekTo(file, archiveStart))
        return kArchiveReadTruncated;
    int result = ReadArchiveSignature(file, m_Header);
    if (result != kArchiveReadDone)
        return result;

    const core::string& signature = m_Header.signature;
    const bool web = signature == kArchiveSignatureWeb;
    if (signature == kArchiveSignatureArchive)
    {
        result = ReadOldArchiveHeader(file, m_Header, m_Blocks, m_Directory);
        m_DirectoryComplete.store(result == kArchiveReadDone, std::memory_order_release);
    }
    else if (signature == kArchiveSignatureRaw)
    {
        result = ReadOldWebArchiveHeader(file, m_Header, m_Blocks);
        // The directory opens the data, which begins header-size bytes from the archive start.
        if (result == kArchiveReadDone)
            result = SeekTo(file, archiveStart + m_Header.oldHeaderSize) ? ReadOldArchiveDirectory(file, m_Directory)
                                                                          : kArchiveReadTruncated;
        m_DirectoryComplete.store(result == kArchiveReadDone, std::memory_order_release);
    }
    else if (web)
    {
        // Its directory arrives with the data (CollectStreamedDirectory).
        result = ReadOldWebArchiveHeader(file, m_Header, m_Blocks);
        m_DirectoryComplete.store(false, std::memory_order_release);
    }
    else
        result = ReadCurrentFormat(archiveStart);
    if (result != kArchiveReadDone)
        return result;

    const uint64_t dataPosition = GetArchiveDataPosition(m_Header);
    if (dataPosition > UINT64_MAX - archiveStart)
        return kArchiveReadTruncated;
    m_DataOffset = archiveStart + dataPosition;
    if (!SeekTo(file, m_DataOffset))
        return kArchiveReadTruncated;
    m_ReadPosition = m_DataOffset;

    if (web && !m_Blocks.empty() && m_Blocks[0].storedSize > 8)
    {
        // The LZMA data carries an 8-byte length after its 5 property bytes, which the decoder
        // must not see: stored reads skip it.
        m_Blocks[0].storedSize -= 8;
        m_SkipLzmaLength = true;
    }
    return kArchiveReadDone;
}

int ArchiveStorageReader::ReadCurrentFormat(uint64_t archiveStart)
{
    using namespace ArchiveStorageReaderDetail;
    FileAccessor& file = m_File;
    int result = ReadArchiveFSHeader(file, m_Header);
    if (result != kArchiveReadDone)
        return result;
    const int64_t blocksInfoPosition = GetArchiveBlocksInfoPosition(m_Header);
    if (blocksInfoPosition < 0 || !SeekTo(file, archiveStart + static_cast<uint64_t>(blocksInfoPosition)))
        return kArchiveReadTruncated;

    const uint32_t code = m_Header.GetBlocksInfoCompression();
    IDecompressor* decompressor = code != 0 ? GetDecompressor(code) : nullptr;
    if (code != 0 && decompressor == nullptr)
        return kArchiveReadNotArchive;
    const uint32_t storedSize = m_Header.compressedBlocksInfoSize;
    const uint32_t size = m_Header.uncompressedBlocksInfoSize;
    // The whole stored section must be in the file: before memory is set aside for it, and so that
    // a section cut short is not parsed as if its last string simply ended there.
    if (storedSize > GetArchiveBytesLeft(file) || !IsArchiveBlockSizePlausible(code, storedSize, size))
        return kArchiveReadTruncated;
    if (code == 0)
        return ParseBlocksInfo(file);

    // Larger sections come from the File label, not TempAlloc: their sizes are the file's word,
    // and only a request that may fail softly can be refused (the temporary allocator's overflow
    // cannot), so a corrupt 4 GiB claim fails the read instead of ending the process.
    uint8_t stackBuffer[2 * kStackBufferSize];
    ArchiveByteBuffer storedHeap(kMemFile);
    ArchiveByteBuffer decodedHeap(kMemFile);
    uint8_t* stored = stackBuffer;
    uint8_t* decoded = stackBuffer + kStackBufferSize;
    if (storedSize >= kStackBufferSize)
    {
        if (!storedHeap.Resize(storedSize))
            return kArchiveReadTruncated;
        stored = storedHeap.data();
    }
    if (size >= kStackBufferSize)
    {
        if (!decodedHeap.Resize(size))
            return kArchiveReadTruncated;
        decoded = decodedHeap.data();
    }
    if (!ReadArchiveBytes(file, stored, storedSize))
        return kArchiveReadTruncated;
    if (code == static_cast<uint32_t>(CompressionType::Lzma) && storedSize >= 5)
        ClampLzmaDictionary(stored, size);
    size_t consumed = storedSize;
    size_t produced = size;
    if (!decompressor->Decompress(stored, &consumed, decoded, &produced) || produced != size)
        return kArchiveReadTruncated;

    FileAccessor section;
    if (!section.Open(CreateEntryForMemoryBlock(kMemTempAlloc, FileOpenMode::Read, decoded, size, false),
                      FileOpenMode::Read))
        return kArchiveReadTruncated;
    result = ParseBlocksInfo(section);
    section.Close();
    return result;
}

int ArchiveStorageReader::ParseBlocksInfo(FileAccessor& accessor)
{
    int result = ReadArchiveBlocksInfo(accessor, m_Hash, m_Blocks);
    if (result == kArchiveReadDone && (m_Header.flags & kArchiveDirectoryInBlocksInfo) != 0)
        result = ReadArchiveDirectory(accessor, m_Directory);
    m_DirectoryComplete.store(result == kArchiveReadDone, std::memory_order_release);
    return result;
}

void ArchiveStorageReader::BuildCumulativeTables()
{
    const size_t count = m_Blocks.size();
    m_UncompressedOffsets.resize_uninitialized(count + 1);
    m_StoredOffsets.resize_uninitialized(count + 1);
    m_UncompressedOffsets[0] = 0;
    m_StoredOffsets[0] = 0;
    for (size_t i = 0; i < count; ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + m_Blocks[i].uncompressedSize;
        m_StoredOffsets[i + 1] = m_StoredOffsets[i] + m_Blocks[i].storedSize;
    }
}

void ArchiveStorageReader::ComputeLargestBlockEstimate()
{
    using namespace ArchiveStorageReaderDetail;
    if (m_Blocks.empty())
    {
        m_LargestBlockEstimate = 0;
        return;
    }
    uint32_t largest = kMinimumLargestBlock;
    float smallestRatio = FLT_MAX;
    for (const ArchiveBlockInfo& block : m_Blocks)
    {
        if (!block.IsStreamed() && block.storedSize > largest)
            largest = block.storedSize;
        // 0/0 is not a number and x/0 is infinite: neither says how far a block shrinks.
        const float ratio = static_cast<float>(block.storedSize) / static_cast<float>(block.uncompressedSize);
        if (std::isfinite(ratio) && ratio < smallestRatio)
            smallestRatio = ratio;
    }
    const float estimate = static_cast<float>(largest) / smallestRatio;
    m_LargestBlockEstimate = !(estimate < 4294967295.0f) ? 0xFFFFFFFFu : static_cast<uint32_t>(estimate);
}

bool ArchiveStorageReader::Open(bool reportErrors)
{
    Mutex::AutoLock lock(m_FileMutex);
    if (m_OpenCount > 0)
    {
        ++m_OpenCount;
        return true;
    }
    if (!m_File.Open(m_Entry, FileOpenMode::Read))
    {
        // A failed open leaves the count as it was: nothing is open to close later.
        QUARN_FAIL_RETURN_IF(reportErrors, false, Format("Unable to open archive file: %s", m_Entry.GetPath()).c_str());
        return false;
    }
    m_OpenCount = 1;
    // The size known from before is kept: a file grown since is asked again when a block reaches
    // past it, and one cut short since gives a short read, which is how a missing block ends too.
    m_ReadPosition = kUnknownReadPosition;
    return true;
}

void ArchiveStorageReader::Close()
{
    Mutex::AutoLock lock(m_FileMutex);
    if (!m_CloseWhenIdle || m_OpenCount == 0)
        return;
    if (--m_OpenCount == 0)
    {
        CloseFile();
        // Still under the file mutex: an Open racing with this close must not start reading into
        // entries that are being freed.
        TrimCacheWhenIdle();
    }
}

void ArchiveStorageReader::CloseFile()
{
    m_File.Close();
    // A file object behind an adapter (a memory block, a stream) is destroyed with its one open:
    // forget it, so a later Open fails instead of reaching a freed adapter.
    if (m_Entry.GetHandler() == nullptr)
        m_Entry = FileEntry();
}

int ArchiveStorageReader::GetOpenCount()
{
    Mutex::AutoLock lock(m_FileMutex);
    return m_OpenCount;
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const ArchiveBlockInfo& block : m_Blocks)
        if (block.GetCompression() != 0 && block.IsStreamed())
            return true;
    return false;
}

IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t code)
{
    if (code == 0)
        return nullptr;
    if (code >= kDecompressorSlots)
    {
        // Never kept: there is no slot past the five codes (the factory reports the code).
        IDecompressor* unexpected = CreateDecompressor(static_cast<CompressionType>(code), m_Label);
        QUARN_DELETE(unexpected, m_Label);
        return nullptr;
    }
    std::atomic<IDecompressor*>& slot = m_Decompressors[code];
    if (IDecompressor* existing = slot.load(std::memory_order_acquire))
        return existing;
    IDecompressor* made = CreateDecompressor(static_cast<CompressionType>(code), m_Label);
    if (made == nullptr)
        return nullptr;
    IDecompressor* expected = nullptr;
    if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
    {
        // Another thread made one first: use it.
        QUARN_DELETE(made, m_Label);
        return expected;
    }
    return made;
}
