#pragma once
// Writes an archive in the current format ("QuarnFS") from data added block by block, with its
// directory of nodes. The archive converter recompresses downloaded archives with it. Two modes,
// chosen at Open (both described there). Every failure is logged with the archive path and returned
// as false. Belongs to one thread at a time.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstdint>

class ICompressor;

class ArchiveStorageCreator
{
public:
    // The largest size a block record can hold.
    static constexpr uint32_t kMaxBlockSize = 0xFFFFFFFFu;

    ArchiveStorageCreator();
    ~ArchiveStorageCreator();
    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

    // Direct (blocks info at the end: data goes straight to the final file after room for the header,
    // the blocks info follows the data; no checksum), or temporary-file (blocks info at the start: data
    // goes to "<path>.tmp", and Finalize writes header, blocks info, then the data copied from the
    // temporary file, which is deleted; the CRC-32 of the uncompressed data is kept). Blocks are
    // block-based (cut at the block size, each compressed on its own, kept stored when it does not
    // shrink) or streamed (one stored stream; LZ4 has no streaming).
    bool Open(const char* path, bool blocksInfoAtStart);
    // Ends an open block and starts a new one. Only codes 0 and 2 can be written, and a streamed
    // block only stored. A block-based block needs a non-zero block size.
    bool BeginBlock(bool streamed, uint32_t compression, uint32_t level, uint32_t blockSize);
    // Data that fills a whole block in one call is compressed from the caller's memory, uncopied.
    bool AddData(const void* data, uint64_t size);
    // Writes what is pending; final also closes a streamed block.
    bool EndBlock(bool final);
    // Whether a node may share bytes with another: refused when building an archive, kept when
    // writing again the nodes of an archive that has them.
    enum class NodeOverlap
    {
        kRefused,
        kKept,
    };
    // A name used already, or (unless kept) a byte range overlapping another node's, is refused
    // (the name stays taken); zero-size nodes overlap nothing.
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size,
                 NodeOverlap overlap = NodeOverlap::kRefused);
    // Ends the last block and writes blocks info, directory and header; closes the file. The
    // checksum is the CRC-32 of all uncompressed data in temporary-file mode, 0 in direct mode.
    bool Finalize(uint32_t& checksum);

    // The serialisers of the format, used by Finalize.
    bool WriteBlocksInfo(FileAccessor& accessor);
    bool WriteDirectory(FileAccessor& accessor);
    bool WriteHeader(FileAccessor& accessor);

    const ArchiveStorageHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveBlockInfo>& GetBlocks() const { return m_Blocks; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    uint64_t GetTotalUncompressedBytes() const { return m_TotalUncompressed; }
    uint64_t GetTotalStoredBytes() const { return m_TotalStored; }
    // Known after Finalize.
    uint64_t GetHeaderAndBlocksInfoSize() const { return m_HeaderAndBlocksInfoSize; }

private:
    bool IsTemporaryFileMode() const { return (m_Header.flags & kArchiveBlocksInfoAtEnd) == 0; }
    core::string GetTemporaryPath() const;
    bool ReserveHeader();
    bool FlushBlock();
    // Streamed data, closing the block at kMaxBlockSize and going on in a new one when it grows
    // past that.
    bool WriteStreamed(const uint8_t* data, uint64_t size, bool final);
    bool WriteStreamPiece(const uint8_t* data, uint64_t size, bool final);
    void AppendCurrentBlock(uint16_t flags);
    void ReleaseCompressor();
    void ClearPending();
    uint64_t GetBlocksInfoSize() const;

    core::string m_Path{kMemFile};
    FileAccessor m_Output;
    core::hash_map<core::string, int32_t> m_NodeNames{kMemFile}; // -1: refused as overlapping
    ArchiveStorageHeader m_Header;
    uint8_t m_Hash[kArchiveHashSize] = {};
    dynamic_array<ArchiveBlockInfo> m_Blocks{kMemFile};
    dynamic_array<ArchiveNode> m_Nodes{kMemFile};
    uint64_t m_TotalUncompressed = 0;
    uint64_t m_TotalStored = 0;
    uint64_t m_HeaderAndBlocksInfoSize = 0;
    uint32_t m_Checksum = 0;
    uint32_t m_Level = 0;
    uint32_t m_BlockSize = 0;
    ICompressor* m_Compressor = nullptr;
    void* m_StreamState = nullptr;
    // Data still to write; may view the caller's memory (wrap_external) without owning it.
    dynamic_array<uint8_t> m_Pending{kMemFile};
    dynamic_array<uint8_t> m_CompressedBuffer{kMemFile};
    ArchiveBlockInfo m_CurrentBlock;
    bool m_BlockBegun = false;
};
