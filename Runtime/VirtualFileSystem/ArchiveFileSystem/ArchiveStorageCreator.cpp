/*
 * Writes an archive to disk: compresses the data it is given into blocks, records the blocks and
 * nodes, and adds the header and the blocks-info section. The calls go Open, BeginBlock, AddData,
 * AddNode for the directory, then Finalize, which ends the last block itself. In direct mode the
 * data goes straight behind space reserved for the header and the section follows it. In
 * temporary-file mode the data first goes to a side file and is copied behind the section at the
 * end. m_TotalStored counts the data bytes written, and Finalize checks the result against it.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/ICompressor.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveByteBuffer.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStreamIO.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>

namespace ArchiveStorageCreatorDetail
{
// Output room for one CompressStream call, not a limit on the block: a piece that yields more
// takes several rounds of the loop in WriteStreamPiece.
constexpr uint64_t kStreamOutputSize = 131072;
// Piece size for moving the temporary file's data into the final archive.
constexpr uint64_t kCopyPieceSize = 32768;

// The format must hold exactly one %s, since the path is the only argument passed on.
void Error(const char* format, const char* path)
{
    ErrorString(Format(format, path).c_str());
}
} // namespace ArchiveStorageCreatorDetail

ArchiveStorageCreator::ArchiveStorageCreator() = default;

ArchiveStorageCreator::~ArchiveStorageCreator()
{
    ReleaseCompressor();
    ClearPending();
    // An unfinished temporary file is left in place; the output accessor closes itself.
}

// The stream state belongs to the compressor that created it, so it has to go first. Both pointers
// end up null, which lets BeginBlock create new ones and makes a second call harmless.
void ArchiveStorageCreator::ReleaseCompressor()
{
    if (m_Compressor != nullptr)
    {
        if (m_StreamState != nullptr)
            m_Compressor->ReleaseStreamState(m_StreamState);
        QUARN_DELETE(m_Compressor, kMemFile);
    }
    m_Compressor = nullptr;
    m_StreamState = nullptr;
}

// Empties the block buffer after its bytes are written. Memory the array owns is kept as capacity
// for the next partial block.
void ArchiveStorageCreator::ClearPending()
{
    // An array viewing the caller's memory must forget it, not keep it as capacity.
    if (!m_Pending.owns_data())
        m_Pending.clear_dealloc();
    else
        m_Pending.clear();
}

// For "a/b.bundle" this gives "a/b.bundle.tmp". Open and Finalize both derive the name here, so
// they agree on the file to write, read back and delete.
core::string ArchiveStorageCreator::GetTemporaryPath() const
{
    core::string path(m_Path.c_str(), m_Path.size(), kMemTempAlloc);
    path.append(".tmp");
    return path;
}

// Makes room for a header that can only be filled in once all sizes are known, and leaves the
// position right behind it. The strings in m_Header must not change after this: a longer header
// would overwrite the bytes that follow.
bool ArchiveStorageCreator::ReserveHeader()
{
    return m_Output.SetSize(GetArchiveHeaderSize(m_Header)) && m_Output.Seek(0, FileSeekOrigin::End);
}

// Resets the per-archive state, so the object can be used for another archive. The compressor is
// kept, and BeginBlock reuses it if the type matches.
bool ArchiveStorageCreator::Open(const char* path, bool blocksInfoAtStart)
{
    using namespace ArchiveStorageCreatorDetail;
    m_Path.assign(path != nullptr ? path : "");
    m_NodeNames.clear();
    m_Blocks.clear();
    m_Nodes.clear();
    std::fill(std::begin(m_Hash), std::end(m_Hash), 0);
    m_TotalUncompressed = m_TotalStored = m_HeaderAndBlocksInfoSize = 0;
    ClearPending();
    m_BlockBegun = false;

    m_Header = ArchiveStorageHeader();
    m_Header.signature.assign(kArchiveSignatureFS);
    m_Header.version = kArchiveMaxFSVersion;
    m_Header.playerVersion.assign(kArchivePlayerVersion);
    m_Header.engineVersion.assign(GetEngineVersion());
    m_Header.flags = blocksInfoAtStart ? 0u : static_cast<uint32_t>(kArchiveBlocksInfoAtEnd);
    // The checksum is only kept in temporary-file mode; CRC32End closes it in Finalize. In direct
    // mode it stays 0.
    m_Checksum = IsTemporaryFileMode() ? CRC32Begin() : 0;

    const core::string outputPath = IsTemporaryFileMode() ? GetTemporaryPath() : m_Path;
    QUARN_FAIL_RETURN_IF(!m_Output.Open(outputPath.c_str(), FileOpenMode::Write), false,
                         Format("Unable to open archive file for writing: '%s', error: %d", outputPath.c_str(),
                                static_cast<int>(m_Output.GetEntry().GetLastError()))
                             .c_str());
    // The temporary file gets no header space: it holds nothing but stored block data, so its
    // length must equal m_TotalStored when Finalize copies it.
    if (!IsTemporaryFileMode() && !ReserveHeader())
    {
        Error("Unable to reserve header in the archive file: '%s'", m_Path.c_str());
        return false;
    }
    return true;
}

// Sets how the data that follows is stored; a block still open is finished first with its old
// settings. Compression 0 works without a compressor. blockSize matters only for blocks that are
// not streamed.
bool ArchiveStorageCreator::BeginBlock(bool streamed, uint32_t compression, uint32_t level, uint32_t blockSize)
{
    using namespace ArchiveStorageCreatorDetail;
    if (m_BlockBegun && !EndBlock(true))
        return false;
    if (!streamed && blockSize == 0)
    {
        // Nothing could ever fill a block of no bytes.
        Error("Block size must not be 0 in the archive '%s'!", m_Path.c_str());
        return false;
    }
    // A compressor of another type is replaced below. One of the same type is kept, but a streamed
    // block needs a new stream state, since the old one carries the previous stream and its level.
    if (m_Compressor != nullptr && static_cast<uint32_t>(m_Compressor->GetCompressionType()) != compression)
        ReleaseCompressor();
    else if (m_Compressor != nullptr && streamed)
    {
        if (m_StreamState != nullptr)
            m_Compressor->ReleaseStreamState(m_StreamState);
        m_StreamState = nullptr;
        if (!m_Compressor->CreateStreamState(&m_StreamState, level))
            m_StreamState = nullptr;
    }
    // Kept for later: FlushBlock compresses with this level, and WriteStreamed uses it for the new
    // state when it has to split a streamed block.
    m_Level = level;
    m_BlockSize = blockSize;
    if (compression != 0 && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(static_cast<CompressionType>(compression), kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && m_StreamState == nullptr &&
        !m_Compressor->CreateStreamState(&m_StreamState, level))
    {
        m_StreamState = nullptr;
        return false;
    }
    m_CurrentBlock = ArchiveBlockInfo();
    m_CurrentBlock.flags = static_cast<uint16_t>((compression & kArchiveBlockCompressionMask) |
                                                 (streamed ? kArchiveBlockStreamed : 0));
    m_BlockBegun = true;
    return true;
}

// Streamed data goes to the compressor at once; other data is cut into pieces of m_BlockSize. With
// a block size of 100 and 30 bytes pending, 250 new bytes give 70 to fill the pending block, 100
// written as a block of their own, and 80 left pending until more data or EndBlock comes.
bool ArchiveStorageCreator::AddData(const void* data, uint64_t size)
{
    using namespace ArchiveStorageCreatorDetail;
    if (!m_BlockBegun)
    {
        Error("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (m_CurrentBlock.IsStreamed())
    {
        QUARN_FAIL_RETURN_IF(!m_Pending.empty(), false, "Compression buffer must not be used for the streamed block!");
        return WriteStreamed(bytes, size, false);
    }
    while (size > 0)
    {
        const uint64_t count = std::min<uint64_t>(size, m_BlockSize - m_Pending.size());
        // A whole block lying in the caller's memory is viewed instead of copied. The const_cast
        // is only for the array's interface: FlushBlock just reads the bytes, and then
        // ClearPending drops the view before the caller's memory can go away.
        if (m_Pending.empty() && count == m_BlockSize)
            m_Pending.wrap_external(const_cast<uint8_t*>(bytes), const_cast<uint8_t*>(bytes) + count);
        else
            m_Pending.insert(m_Pending.end(), bytes, bytes + count);
        bytes += count;
        size -= count;
        if (m_Pending.size() == m_BlockSize && !FlushBlock())
            return false;
    }
    return true;
}

// Records a finished block and zeroes the sizes for the next one. m_CurrentBlock keeps its own
// flags, so a block recorded as stored does not switch compression off for the blocks after it.
void ArchiveStorageCreator::AppendCurrentBlock(uint16_t flags)
{
    ArchiveBlockInfo block = m_CurrentBlock;
    block.flags = flags;
    m_Blocks.push_back(block);
    m_CurrentBlock.uncompressedSize = 0;
    m_CurrentBlock.storedSize = 0;
}

// Writes the pending bytes as one block, which is shorter than m_BlockSize when EndBlock calls
// this with a partial one. With nothing pending it adds no record.
bool ArchiveStorageCreator::FlushBlock()
{
    const uint64_t count = m_Pending.size();
    if (count == 0)
        return true;
    const uint8_t* source = m_Pending.data();
    // Taken over the uncompressed bytes, as in WriteStreamPiece, so the checksum does not depend
    // on the compression chosen.
    if (IsTemporaryFileMode())
        m_Checksum = CRC32Update(m_Checksum, source, count);
    uint16_t code = m_CurrentBlock.flags & kArchiveBlockCompressionMask;
    const uint8_t* written = source;
    uint64_t writtenSize = count;
    if (m_Compressor != nullptr)
    {
        // Room for exactly the input: a block that does not shrink fails here and stays stored.
        m_CompressedBuffer.resize_uninitialized(count);
        size_t compressedSize = count;
        // The block is marked compressed only if it got smaller. 1000 bytes that compress to 600
        // are written as 600 with the wanted code; if they would need 1000 or more, the source
        // itself is written with code 0 and both sizes are 1000.
        if (m_Compressor->Compress(source, count, m_CompressedBuffer.data(), &compressedSize, m_Level) &&
            compressedSize < count)
        {
            written = m_CompressedBuffer.data();
            writtenSize = compressedSize;
        }
        else
            code = 0;
    }
    QUARN_FAIL_RETURN_IF(!WriteArchiveBytes(m_Output, written, writtenSize), false,
                         Format("Failed to write compressed chunk to the archive '%s'! Error: %d", m_Path.c_str(),
                                static_cast<int>(m_Output.GetEntry().GetLastError()))
                             .c_str());
    m_TotalUncompressed += count;
    m_TotalStored += writtenSize;
    m_CurrentBlock.uncompressedSize = static_cast<uint32_t>(count);
    m_CurrentBlock.storedSize = static_cast<uint32_t>(writtenSize);
    AppendCurrentBlock(static_cast<uint16_t>((m_CurrentBlock.flags & ~kArchiveBlockCompressionMask) | code));
    ClearPending();
    return true;
}

// Passes data to the open stream, splitting it where the block is full. A block that is exactly
// full stays open until more data comes; then fits is 0 and the first call only closes it.
bool ArchiveStorageCreator::WriteStreamed(const uint8_t* data, uint64_t size, bool final)
{
    // Block sizes are 32-bit: a streamed block that would grow past that closes at the limit and
    // the rest goes on in a new streamed block of the same kind.
    while (size > kMaxBlockSize - m_CurrentBlock.uncompressedSize)
    {
        const uint64_t fits = kMaxBlockSize - m_CurrentBlock.uncompressedSize;
        // Closing with final set records the block and zeroes its size, so the next round has the
        // full limit again.
        if (!WriteStreamPiece(data, fits, true))
            return false;
        if (m_Compressor != nullptr)
        {
            // The finished stream cannot be continued. The next block has to be decodable on its
            // own, so it starts with a new state.
            if (m_StreamState != nullptr)
                m_Compressor->ReleaseStreamState(m_StreamState);
            m_StreamState = nullptr;
            if (!m_Compressor->CreateStreamState(&m_StreamState, m_Level))
                return false;
        }
        data += fits;
        size -= fits;
    }
    return WriteStreamPiece(data, size, final);
}

// Writes one piece that is known to fit in the current block, and records the block if final is
// set. Without a compressor the bytes go out as they are, still as part of a single streamed
// block.
bool ArchiveStorageCreator::WriteStreamPiece(const uint8_t* data, uint64_t size, bool final)
{
    using namespace ArchiveStorageCreatorDetail;
    if (m_Compressor == nullptr)
    {
        if (size > 0)
        {
            if (IsTemporaryFileMode())
                m_Checksum = CRC32Update(m_Checksum, data, size);
            if (!WriteArchiveBytes(m_Output, data, size))
            {
                Error("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            m_TotalUncompressed += size;
            m_TotalStored += size;
            m_CurrentBlock.uncompressedSize += static_cast<uint32_t>(size);
            m_CurrentBlock.storedSize += static_cast<uint32_t>(size);
        }
    }
    else
    {
        m_CompressedBuffer.resize_uninitialized(kStreamOutputSize);
        for (;;)
        {
            // Both sizes are in and out: they go in as the bytes available and the room, and come
            // back as the bytes taken and produced. The counters below must use the returned
            // values.
            size_t consumed = static_cast<size_t>(size);
            size_t produced = kStreamOutputSize;
            const bool finish = final;
            if (!m_Compressor->CompressStream(m_StreamState, data, &consumed, m_CompressedBuffer.data(), &produced,
                                              finish))
            {
                Error("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                return false;
            }
            if (IsTemporaryFileMode())
                m_Checksum = CRC32Update(m_Checksum, data, consumed);
            if (!WriteArchiveBytes(m_Output, m_CompressedBuffer.data(), produced))
            {
                Error("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            m_TotalUncompressed += consumed;
            m_TotalStored += produced;
            m_CurrentBlock.uncompressedSize += static_cast<uint32_t>(consumed);
            m_CurrentBlock.storedSize += static_cast<uint32_t>(produced);
            data += consumed;
            size -= consumed;
            // Without final the loop ends once the input is used up; output the compressor still
            // holds comes with a later call. With final it goes on after the last input byte,
            // until a call takes nothing and produces nothing, so that the end of the stream is
            // written too.
            if ((consumed == 0 && produced == 0) || (size == 0 && !final))
                break;
        }
    }
    // A block that got no data and produced no bytes leaves no record. If an empty stream still
    // produced bytes, they are in the file and need a record, or the positions of later blocks
    // would be off.
    if (final && (m_CurrentBlock.uncompressedSize != 0 || m_CurrentBlock.storedSize != 0))
        AppendCurrentBlock(m_CurrentBlock.flags);
    return true;
}

// For blocks that are not streamed, this writes the partial block and ignores final. A streamed
// block is recorded only with final set; otherwise it stays open.
bool ArchiveStorageCreator::EndBlock(bool final)
{
    using namespace ArchiveStorageCreatorDetail;
    if (!m_BlockBegun)
    {
        Error("BeginBlock must be called before adding any data to the archive '%s'!", m_Path.c_str());
        return false;
    }
    if (!m_CurrentBlock.IsStreamed())
        return FlushBlock();
    // AddData leaves nothing in m_Pending for a streamed block, so this passes no bytes and serves
    // to drive the compressor, to its end if final is set.
    const bool ok = WriteStreamed(m_Pending.data(), m_Pending.size(), final);
    ClearPending();
    return ok;
}

// Adds a directory entry. A name can be used once, whatever the overlap setting; the overlap check
// compares with all earlier nodes and is skipped unless kRefused is given.
bool ArchiveStorageCreator::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size,
                                    NodeOverlap overlap)
{
    const core::string name(path != nullptr ? path : "", kMemFile);
    // -1 reserves the name until the node exists; its index in m_Nodes replaces it at the end.
    auto inserted = m_NodeNames.insert(name, -1);
    QUARN_FAIL_RETURN_IF(!inserted.second, false,
                         Format("Node '%s' already exists in the archive", name.c_str()).c_str());
    // 128-bit ends: offsets near 2^64 must not wrap into an overlap (or out of one).
    const unsigned __int128 end = static_cast<unsigned __int128>(offset) + size;
    for (size_t i = 0; overlap == NodeOverlap::kRefused && i < m_Nodes.size(); ++i)
    {
        const ArchiveNode& node = m_Nodes[i];
        const unsigned __int128 nodeEnd = static_cast<unsigned __int128>(node.offset) + node.size;
        // On an overlap the name stays taken (-1).
        QUARN_FAIL_RETURN_IF(
            size != 0 && node.size != 0 && node.offset < end && offset < nodeEnd, false,
            Format("Node '%s' overlaps with existing node '%s' in the archive", name.c_str(), node.path.c_str())
                .c_str());
    }
    ArchiveNode& node = m_Nodes.emplace_back();
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path.assign(name.c_str(), name.size());
    inserted.first->second = static_cast<int32_t>(m_Nodes.size() - 1);
    return true;
}

// Must match byte for byte what WriteBlocksInfo and WriteDirectory write, such as 4 + 4 + 2 bytes
// for a block. Finalize sizes its buffer by this and fails if the written size differs, so change
// them together.
uint64_t ArchiveStorageCreator::GetBlocksInfoSize() const
{
    uint64_t size = kArchiveHashSize + 4 + uint64_t(kArchiveBlockRecordSize) * m_Blocks.size() + 4;
    for (const ArchiveNode& node : m_Nodes)
        size += kArchiveMinNodeRecordSize + node.path.size();
    return size;
}

bool ArchiveStorageCreator::WriteBlocksInfo(FileAccessor& accessor)
{
    if (!WriteArchiveBytes(accessor, m_Hash, sizeof(m_Hash)) ||
        !WriteArchiveU32(accessor, static_cast<uint32_t>(m_Blocks.size())))
        return false;
    for (const ArchiveBlockInfo& block : m_Blocks)
        if (!WriteArchiveU32(accessor, block.uncompressedSize) || !WriteArchiveU32(accessor, block.storedSize) ||
            !WriteArchiveU16(accessor, block.flags))
            return false;
    return true;
}

bool ArchiveStorageCreator::WriteDirectory(FileAccessor& accessor)
{
    if (!WriteArchiveU32(accessor, static_cast<uint32_t>(m_Nodes.size())))
        return false;
    for (const ArchiveNode& node : m_Nodes)
        if (!WriteArchiveU64(accessor, node.offset) || !WriteArchiveU64(accessor, node.size) ||
            !WriteArchiveU32(accessor, node.flags) || !WriteArchiveString(accessor, node.path))
            return false;
    return true;
}

// The fields must add up to what GetArchiveHeaderSize returns, since that is the space reserved
// for them.
bool ArchiveStorageCreator::WriteHeader(FileAccessor& accessor)
{
    return WriteArchiveString(accessor, m_Header.signature) && WriteArchiveU32(accessor, m_Header.version) &&
           WriteArchiveString(accessor, m_Header.playerVersion) &&
           WriteArchiveString(accessor, m_Header.engineVersion) && WriteArchiveU64(accessor, m_Header.totalSize) &&
           WriteArchiveU32(accessor, m_Header.compressedBlocksInfoSize) &&
           WriteArchiveU32(accessor, m_Header.uncompressedBlocksInfoSize) && WriteArchiveU32(accessor, m_Header.flags);
}

// Ends the data, writes the blocks-info section, adds the data behind it in temporary-file mode,
// and writes the header last. On failure it returns at once with a checksum of 0 and leaves the
// files as they are.
bool ArchiveStorageCreator::Finalize(uint32_t& checksum)
{
    using namespace ArchiveStorageCreatorDetail;
    checksum = 0;
    const char* path = m_Path.c_str();
    // Has to come before anything is measured: it can still write data and add a block record. It
    // fails if BeginBlock was never called, so even an archive without data needs that call.
    if (!EndBlock(true))
    {
        Error("Unable to process final block of to archive file: '%s'", path);
        return false;
    }
    const bool temporaryMode = IsTemporaryFileMode();
    const core::string temporaryPath = GetTemporaryPath();
    if (temporaryMode)
    {
        // From here m_Output is the final file. The temporary one is closed so that its data is
        // complete when it is read back below.
        if (!m_Output.Close())
        {
            Error("Failed to close temporary archive file: '%s'", temporaryPath.c_str());
            return false;
        }
        if (!m_Output.Open(path, FileOpenMode::Write))
        {
            Error("Unable to open final archive file for writing: %s", path);
            return false;
        }
        if (!ReserveHeader())
        {
            Error("Unable to reserve header in the archive file: '%s'", path);
            return false;
        }
        m_Checksum = CRC32End(m_Checksum);
    }

    // The blocks-info section, built in memory and written in one piece.
    const uint64_t sectionSize = GetBlocksInfoSize();
    ArchiveByteBuffer section(kMemTempAlloc);
    // The header stores the section's size in 32 bits, hence the limit.
    bool written = sectionSize <= kMaxBlockSize && section.Resize(static_cast<size_t>(sectionSize));
    if (written)
    {
        FileAccessor sectionWriter;
        // The size is set to 0 first so that GetSize counts what is really written; the last
        // comparison then catches a section that came out shorter than calculated.
        written = sectionWriter.Open(CreateEntryForMemoryBlock(kMemTempAlloc, FileOpenMode::ReadWrite, section.data(),
                                                               sectionSize, false),
                                     FileOpenMode::Write) &&
                  sectionWriter.SetSize(0) && WriteBlocksInfo(sectionWriter) && WriteDirectory(sectionWriter) &&
                  sectionWriter.GetSize() == sectionSize;
        sectionWriter.Close();
    }
    if (!written || !WriteArchiveBytes(m_Output, section.data(), sectionSize))
    {
        Error("Unable to write directory to archive file: '%s'", path);
        return false;
    }
    // The section is stored uncompressed, so its compression code is cleared and both sizes are
    // the same. The directory is part of it, which the added flag tells the reader.
    m_Header.flags = (m_Header.flags & ~kArchiveCompressionMask) | kArchiveDirectoryInBlocksInfo;
    m_Header.compressedBlocksInfoSize = static_cast<uint32_t>(sectionSize);
    m_Header.uncompressedBlocksInfoSize = static_cast<uint32_t>(sectionSize);
    const uint64_t headerSize = GetArchiveHeaderSize(m_Header);
    // With a header of 60 bytes, a section of 200 and 1000 bytes of data the total is 1260. In
    // direct mode the data starts at 60 and the section at 1060; in temporary-file mode the
    // section starts at 60 and the data at 260.
    m_Header.totalSize = headerSize + sectionSize + m_TotalStored;

    if (temporaryMode)
    {
        FileAccessor temporary;
        if (!temporary.Open(temporaryPath.c_str(), FileOpenMode::Read))
        {
            Error("Unable to open temporary archive file for reading: '%s'", temporaryPath.c_str());
            return false;
        }
        dynamic_array<uint8_t> piece(kCopyPieceSize, kMemTempAlloc);
        uint64_t copied = 0;
        bool copyOk = true;
        for (;;)
        {
            uint64_t got = 0;
            // A read error ends the loop just like the end of the file; the comparison of copied
            // with m_TotalStored below tells them apart.
            if (!temporary.Read(kCopyPieceSize, piece.data(), got) || got == 0)
                break;
            if (!WriteArchiveBytes(m_Output, piece.data(), got))
            {
                copyOk = false;
                break;
            }
            copied += got;
        }
        temporary.Close();
        if (!copyOk || copied != m_TotalStored)
        {
            Error("Copying data failed when creating archive file: '%s'", path);
            return false;
        }
        // Deleted only after all its data has been copied. The result is not checked, so a
        // leftover temporary file does not make the archive fail.
        GetFileSystem().Delete(temporaryPath.c_str(), true);
    }

    // The header goes into the space reserved at the start, now that its sizes and flags are
    // final.
    if (!m_Output.Seek(0, FileSeekOrigin::Begin))
    {
        Error("Unable to seek archive file: '%s'", path);
        return false;
    }
    if (!WriteHeader(m_Output))
    {
        Error("Unable to write header to archive file: '%s'", path);
        return false;
    }
    // Compares the real file length with the sum of the parts, which shows bytes lost or written
    // twice in either mode. It has to happen while the file is still open.
    const uint64_t expected = m_TotalStored + headerSize + sectionSize;
    const uint64_t actual = m_Output.GetSize();
    QUARN_FAIL_RETURN_IF(actual != expected, false,
                         Format("Mismatching archive size: '%s'. Expected %llu, got %llu", path,
                                static_cast<unsigned long long>(expected), static_cast<unsigned long long>(actual))
                             .c_str());
    if (!m_Output.Close())
    {
        Error("Failed to close archive file: '%s'", path);
        return false;
    }
    m_HeaderAndBlocksInfoSize = headerSize + sectionSize;
    checksum = m_Checksum;
    return true;
}
