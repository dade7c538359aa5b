#pragma once
// Opens an archive and reads it: the header, block table and directory (ReadHeader), then any
// byte range of the uncompressed data stream (Read), decoding compressed blocks on demand into a
// small cache shared by every thread reading the archive. Old web archives deliver their directory
// with the data: it is collected as reads pass over it. Reference counted (count 1 after
// construction): each file opened inside the archive and each loader holds a reference; the last
// Release destroys it. Threads and the lock order: at the class.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveBlockLoan.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveByteBuffer.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <atomic>
#include <cstdint>

class IDecompressor;
class MemoryFile;
struct ArchiveCachedBlock;

// ReadHeader runs once, before the reader is shared. Open, Close, Read, FindBlock and
// GetNodeFileLocation may come from any thread: the file mutex guards the open count and every
// physical read, the cache mutex the cache list and its assignments (never held while decoding or
// sleeping); entries' users and busy flags change only atomically. Lock order: the file mutex
// before the cache mutex.
class ArchiveStorageReader : public ThreadSharedObject<ArchiveStorageReader>
{
public:
    static constexpr int kDecompressorSlots = 5;
    // Window of a streamed block and the largest piece of stored input read for it at once.
    static constexpr uint32_t kStreamWindowSize = 65536;

    // The label serves the reader's cache entries and the streamed-directory collector. Allocate
    // the reader with QUARN_NEW_ARGS under the same label: the last Release frees it with it.
    explicit ArchiveStorageReader(MemLabelId label);

    // Opens the entry's file and reads the archive that begins archiveStart bytes into it.
    // kArchiveReadDone: the file stays open (open count 1) until Close. kArchiveReadTruncated: the
    // file ended early or a read failed (not logged). kArchiveReadNotArchive: not an archive this
    // reader can read, or the file could not be opened; with reportErrors, logged as "Unable to
    // read header from archive file: <path>" (or "Unable to open archive file: <path>").
    int ReadHeader(const FileEntry& entry, uint64_t archiveStart, bool closeWhenIdle, bool reportErrors);

    // The open count. The first Open opens the file; Close does nothing unless close-when-idle is
    // set, and the Close that returns the count to 0 closes the file and frees the cache but for
    // the latest decoded block (TrimCacheWhenIdle).
    bool Open(bool reportErrors);
    void Close();

    // Reads up to size bytes of the uncompressed data stream from offset. False on a decoding or
    // file failure, when the archive has no blocks or the offset is past the data; true with fewer
    // bytes (possibly 0) at the end of the data or where stored data is cut short.
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead);
    // Like Read, but lends the bytes where the block cache holds them instead of copying them: up
    // to size bytes from offset, never past the end of the block that holds the offset (nor of a
    // streamed block's decoded window). Stored blocks go through the cache too, read whole into
    // an entry. The loan is given back first. The bytes stay valid, and their entry is not reused,
    // until ReturnLoan; the reader must stay open until then.
    bool Lend(uint64_t offset, uint64_t size, const uint8_t*& data, uint64_t& lent, ArchiveBlockLoan& loan);
    void ReturnLoan(ArchiveBlockLoan& loan);
    // The block holding the offset of the uncompressed stream.
    bool FindBlock(uint64_t offset, size_t& blockIndex) const;
    // Where a node lies in a physical file, for nodes stored without compression.
    bool GetNodeFileLocation(const ArchiveNode& node, core::string& path, uint64_t& position, uint64_t& size);

    // Some block has a non-zero code and is streamed.
    bool HasStreamedCompressedBlocks() const;
    // How many bytes from the archive start must be present before ReadHeader can succeed.
    static uint64_t GetRequiredHeaderBytes(const ArchiveStorageHeader& header)
    {
        return GetArchiveRequiredHeaderBytes(header);
    }

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlockInfo>& GetBlocks() const { return m_Blocks; }
    // Meaningful once IsDirectoryComplete.
    const dynamic_array<ArchiveNode>& GetDirectory() const { return m_Directory; }
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    uint64_t GetDataOffset() const { return m_DataOffset; }
    // N+1 entries each: entry i is where block i begins.
    const dynamic_array<uint64_t>& GetCumulativeUncompressedOffsets() const { return m_UncompressedOffsets; }
    const dynamic_array<uint64_t>& GetCumulativeStoredOffsets() const { return m_StoredOffsets; }
    uint64_t GetUncompressedDataSize() const
    {
        return m_UncompressedOffsets.empty() ? 0 : m_UncompressedOffsets.back();
    }
    uint32_t GetLargestBlockEstimate() const { return m_LargestBlockEstimate; }
    const FileEntry& GetEntry() const { return m_Entry; }
    // Whether the file may still grow while it is read (the converter's input): set before
    // ReadHeader. A file that does not grow bounds what a streamed block can decode by the stored
    // bytes it holds, which sizes the decoder's dictionary no larger than those bytes can need.
    void SetFileStillArriving(bool arriving) { m_FileStillArriving = arriving; }
    // Bytes the decoders have produced since the reader was made (stored blocks are not counted):
    // more than the data's size only where a block was read again after its entry was reused.
    uint64_t GetDecodedByteCount() const { return m_DecodedBytes.load(std::memory_order_relaxed); }
    int GetOpenCount();
    size_t GetCachedBlockCount();

    // Set by the archive file system when it mounts the reader.
    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const char* prefix) { m_MountPrefix.assign(prefix != nullptr ? prefix : ""); }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    void SetArchiveFolder(const core::string& folder) { m_ArchiveFolder.assign(folder.c_str(), folder.size()); }

protected:
    ~ArchiveStorageReader();
    friend struct SharedObjectFactory<ArchiveStorageReader>;

private:
    // --- header side ---
    int ReadHeaderAndDirectory(uint64_t archiveStart);
    int ReadCurrentFormat(uint64_t archiveStart);
    int ParseBlocksInfo(FileAccessor& accessor);
    void BuildCumulativeTables();
    void ComputeLargestBlockEstimate();

    // --- data side (ArchiveStorageReaderData.cpp) ---
    bool ReadStoredBytes(uint64_t position, uint64_t size, void* destination, uint64_t& bytesRead);
    bool ReadWholeBlock(size_t blockIndex, uint8_t* destination, uint64_t& produced);
    bool ReadBlockRange(size_t blockIndex, uint64_t start, uint64_t size, uint8_t* destination, uint64_t& produced);
    // Whether the file holds size stored bytes from position (in the data stream's stored bytes).
    bool AreStoredBytesInFile(uint64_t position, uint64_t size);
    // Holds an entry of the block that can serve position: found in the cache, or decoded into a
    // free one. Null with ok still true when the block's stored data is cut short.
    ArchiveCachedBlock* HoldCachedBlock(uint32_t blockIndex, uint64_t position, bool& ok);
    // Moves a held entry's window forward until it holds position (streamed blocks). False when
    // the block ends first, or with ok false when decoding fails (the entry is then unassigned).
    bool MoveWindowTo(ArchiveCachedBlock& entry, uint64_t position, bool& ok);
    // Whether the block's claimed size is one its stored bytes can decode to (the sizes are the
    // block table's word, up to 4 GiB each); an error naming the archive when not.
    bool IsBlockSizePlausible(uint32_t blockIndex) const;
    // Whether the archive's size can hold the stored bytes of blocks 0 to blockIndex (they follow
    // one another inside it); an error naming the archive when not. True while the size is not
    // known (0).
    bool IsBlockInsideArchive(uint32_t blockIndex) const;
    // The most a streamed block can decode to: its claimed size, and, in a file that does not grow,
    // what the stored bytes the file holds of it can give.
    uint64_t GetStreamedOutputBound(uint32_t blockIndex);
    int DecompressWholeBlock(ArchiveCachedBlock& entry);
    int DecompressNextChunk(ArchiveCachedBlock& entry, uint32_t maximum);
    ArchiveCachedBlock* FindCachedBlock(uint32_t blockIndex, uint64_t start);
    // Decodes the start of the block into a free (least recently used) entry; null on failure or
    // when its stored data is cut short (status says which).
    ArchiveCachedBlock* AcquireCachedBlock(uint32_t blockIndex, int& status);
    void ReleaseCachedBlock(ArchiveCachedBlock& entry);
    bool AttachCachedBlock(ArchiveCachedBlock& entry, uint32_t blockIndex);
    void ReleaseDecoderState(ArchiveCachedBlock& entry);
    void FreeCache();
    // With the file closed: frees every cache entry but the latest decoded whole block (and the
    // spare stored buffer) when they are small, so that a block shared by two files opened one
    // after the other is decoded once.
    void TrimCacheWhenIdle();
    IDecompressor* GetDecompressor(uint32_t code);
    void CollectStreamedDirectory(uint64_t offset, const uint8_t* bytes, uint64_t size);
    void CloseFile();

    // Header.
    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[kArchiveHashSize] = {};
    dynamic_array<ArchiveBlockInfo> m_Blocks{kMemFile};
    dynamic_array<ArchiveNode> m_Directory{kMemFile}; // written once, under m_DirectoryMutex
    dynamic_array<uint64_t> m_UncompressedOffsets{kMemDynamicArray};
    dynamic_array<uint64_t> m_StoredOffsets{kMemDynamicArray};
    uint32_t m_LargestBlockEstimate = 0;
    MemoryFile* m_DirectoryCollector = nullptr; // guarded by m_DirectoryMutex
    std::atomic<bool> m_DirectoryComplete{false};
    Mutex m_DirectoryMutex;

    // The file.
    FileEntry m_Entry;
    FileAccessor m_File; // guarded by m_FileMutex
    bool m_CloseWhenIdle = true;
    uint64_t m_DataOffset = 0;
    // Where the file's own position stands after the last physical read; kUnknownReadPosition when
    // not known (the file was just opened or a read failed). Guarded by m_FileMutex.
    static constexpr uint64_t kUnknownReadPosition = UINT64_MAX;
    uint64_t m_ReadPosition = kUnknownReadPosition;
    uint64_t m_KnownFileSize = 0; // guarded by m_FileMutex; the file's size when last asked
    int m_OpenCount = 0;         // guarded by m_FileMutex
    Mutex m_FileMutex;

    core::string m_MountPrefix{kMemFile};
    core::string m_ArchiveFolder{kMemFile};
    bool m_SkipLzmaLength = false; // old web archives: 8 length bytes follow the 5 property bytes
    bool m_FileStillArriving = false;

    // Block cache.
    dynamic_array<ArchiveCachedBlock*> m_Cache; // guarded by m_CacheMutex
    Mutex m_CacheMutex;
    int m_UseStamp = 0; // guarded by m_CacheMutex
    ArchiveByteBuffer m_SpareStoredBytes; // guarded by m_CacheMutex; stored input of whole-block reads

    std::atomic<IDecompressor*> m_Decompressors[kDecompressorSlots] = {};
    std::atomic<uint64_t> m_DecodedBytes{0};
    MemLabelId m_Label;
};
