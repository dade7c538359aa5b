/*
 * Parses the parts of an archive file from a stream into a header, a block table and a directory.
 * ReadArchiveSignature runs first and settles header.signature, by which the caller picks the
 * header reader that goes on from the same position. What one step learns reaches the next through
 * the ArchiveStorageHeader, so both must be given the same object. kTruncated covers failed reads
 * as well as counts and positions that cannot be followed; kNotArchive means that more bytes would
 * not help, and the converter gives up on it instead of waiting.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveHeaderReaders.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStreamIO.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace ArchiveHeaderReadersDetail
{
constexpr int kDone = kArchiveReadDone;
constexpr int kTruncated = kArchiveReadTruncated;
constexpr int kNotArchive = kArchiveReadNotArchive;

// Whether count records of at least recordSize bytes each can still follow in the stream.
bool CountFits(FileAccessor& accessor, uint64_t count, uint64_t recordSize)
{
    const uint64_t left = GetArchiveBytesLeft(accessor);
    // Dividing avoids the overflow that count * recordSize could have. With 100 bytes left and
    // 24-byte records, 100 / 24 gives 4, so a count of 4 passes and 5 does not. recordSize must
    // not be 0. Records that hold a string may be longer, so later reads can still run out.
    return count <= left / recordSize;
}

int ReadNodeRecord(FileAccessor& accessor, ArchiveNode& node)
{
    // The operands run left to right and stop at the first failure, so their order is the order of
    // the fields in the file.
    if (!ReadArchiveU64(accessor, node.offset) || !ReadArchiveU64(accessor, node.size) ||
        !ReadArchiveU32(accessor, node.flags) || !ReadArchiveString(accessor, node.path))
        return kTruncated;
    return kDone;
}
} // namespace ArchiveHeaderReadersDetail

int ReadArchiveSignature(FileAccessor& accessor, ArchiveStorageHeader& header)
{
    using namespace ArchiveHeaderReadersDetail;
    if (!ReadArchiveString(accessor, header.signature))
        return kTruncated;
    if (header.signature == kArchiveSignatureFS || header.signature == kArchiveSignatureRaw ||
        header.signature == kArchiveSignatureArchive)
        return kDone;
    if (header.signature != kArchiveSignatureWeb)
        return kNotArchive;
    // Peek at the version: version 6 is a current-format archive behind the old signature.
    uint32_t version = 0;
    if (!ReadArchiveU32(accessor, version) || !accessor.Seek(-4, FileSeekOrigin::Current))
        return kTruncated;
    if (version == kArchiveWebAsFSVersion)
    {
        header.signature.assign(kArchiveSignatureFS);
        // With the signature replaced, this bit is the only trace of the old one; the converter's
        // GetUncompressedArchiveSize chooses its header length by it.
        header.flags |= kArchiveLegacyWebSignature;
    }
    // A web file of any other version keeps its signature, and ReadOldWebArchiveHeader reads the
    // version again from where the seek left it.
    return kDone;
}

int ReadArchiveFSHeader(FileAccessor& accessor, ArchiveStorageHeader& header)
{
    using namespace ArchiveHeaderReadersDetail;
    uint32_t flags = 0;
    if (!ReadArchiveU32(accessor, header.version))
        return kTruncated;
    // Checked before the remaining fields, so an unsupported version is refused at once and not
    // reported as truncated while the strings are still arriving.
    if (header.version > kArchiveMaxFSVersion)
        return kNotArchive;
    if (!ReadArchiveString(accessor, header.playerVersion) || !ReadArchiveString(accessor, header.engineVersion) ||
        !ReadArchiveU64(accessor, header.totalSize) || !ReadArchiveU32(accessor, header.compressedBlocksInfoSize) ||
        !ReadArchiveU32(accessor, header.uncompressedBlocksInfoSize) || !ReadArchiveU32(accessor, flags))
        return kTruncated;
    // The legacy bit records which signature the file really begins with, whatever the flags say.
    header.flags = flags | (header.flags & kArchiveLegacyWebSignature);
    if (header.compressedBlocksInfoSize > header.uncompressedBlocksInfoSize)
        return kNotArchive;
    return kDone;
}

int ReadOldWebArchiveHeader(FileAccessor& accessor, ArchiveStorageHeader& header,
                            dynamic_array<ArchiveBlockInfo>& blocks)
{
    using namespace ArchiveHeaderReadersDetail;
    uint32_t unused = 0, levelsToDownload = 0, levelCount = 0;
    if (!ReadArchiveU32(accessor, header.version) || !ReadArchiveString(accessor, header.playerVersion) ||
        !ReadArchiveString(accessor, header.engineVersion))
        return kTruncated;
    // These two fields exist from version 4 on. They are read only to reach the next field;
    // neither value is kept.
    if (header.version >= 4)
    {
        uint8_t hash[kArchiveHashSize];
        uint32_t checksum = 0;
        if (!ReadArchiveBytes(accessor, hash, sizeof(hash)) || !ReadArchiveU32(accessor, checksum))
            return kTruncated;
    }
    if (!ReadArchiveU32(accessor, unused) || !ReadArchiveU32(accessor, header.oldHeaderSize) ||
        !ReadArchiveU32(accessor, levelsToDownload) || !ReadArchiveU32(accessor, levelCount))
        return kTruncated;
    // A level table that says nothing about the data, or asks for levels it does not have, cannot
    // be read.
    if (levelsToDownload > levelCount || levelCount == 0 || !CountFits(accessor, levelCount, 8))
        return kTruncated;
    // Declared outside the loop because each pair overwrites the one before and the last level's
    // pair describes the single block. Levels of (100 stored, 300 uncompressed) and (250, 700)
    // give a block of 250 stored and 700 uncompressed bytes.
    uint32_t storedSize = 0, uncompressedSize = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
        if (!ReadArchiveU32(accessor, storedSize) || !ReadArchiveU32(accessor, uncompressedSize))
            return kTruncated;
    uint32_t completeSize = 0;
    if (header.version >= 2 && !ReadArchiveU32(accessor, completeSize))
        return kTruncated;
    if (header.version >= 3 && !ReadArchiveU32(accessor, unused))
        return kTruncated;
    // Stays 0 below version 2, which has no such field; the converter then takes the end of the
    // last stored block as the archive's size.
    header.totalSize = completeSize;

    const bool web = header.signature == kArchiveSignatureWeb;
    ArchiveBlockInfo block;
    block.uncompressedSize = uncompressedSize;
    block.storedSize = storedSize;
    block.flags = static_cast<uint16_t>(kArchiveBlockStreamed | (web ? 1 : 0));
    blocks.clear();
    blocks.push_back(block);
    return kDone;
}

int ReadOldArchiveHeader(FileAccessor& accessor, ArchiveStorageHeader& header, dynamic_array<ArchiveBlockInfo>& blocks,
                         dynamic_array<ArchiveNode>& directory)
{
    using namespace ArchiveHeaderReadersDetail;
    uint64_t headerPosition = 0;
    // Seek takes a signed offset, so a position above INT64_MAX has to be refused before the cast.
    if (!ReadArchiveU64(accessor, headerPosition) || headerPosition > static_cast<uint64_t>(INT64_MAX) ||
        !accessor.Seek(static_cast<int64_t>(headerPosition), FileSeekOrigin::Begin))
        return kTruncated;
    if (!ReadArchiveU32(accessor, header.version))
        return kTruncated;
    if (header.version != kArchiveArchiveVersion)
        return kNotArchive;
    uint8_t hash[kArchiveHashSize];
    uint32_t ignored = 0, directoryOffset = 0;
    if (!ReadArchiveString(accessor, header.playerVersion) || !ReadArchiveString(accessor, header.engineVersion) ||
        !ReadArchiveBytes(accessor, hash, sizeof(hash)) || !ReadArchiveU32(accessor, ignored) ||
        !ReadArchiveU32(accessor, ignored) || !ReadArchiveU32(accessor, directoryOffset))
        return kTruncated;
    // headerPosition is at most INT64_MAX here and directoryOffset has 32 bits, so the unsigned
    // sum cannot wrap and the check below sees the true position.
    const uint64_t directoryPosition = headerPosition + directoryOffset;
    if (directoryPosition > static_cast<uint64_t>(INT64_MAX) ||
        !accessor.Seek(static_cast<int64_t>(directoryPosition), FileSeekOrigin::Begin))
        return kTruncated;

    uint32_t nodeCount = 0;
    if (!ReadArchiveU32(accessor, header.oldDataOffset) || !ReadArchiveU32(accessor, nodeCount) ||
        !CountFits(accessor, nodeCount, kArchiveMinNodeRecordSize))
        return kTruncated;
    directory.clear();
    directory.resize(nodeCount);
    for (ArchiveNode& node : directory)
        if (ReadNodeRecord(accessor, node) != kDone)
            return kTruncated;

    uint32_t blockCount = 0;
    if (!ReadArchiveU32(accessor, blockCount))
        return kTruncated;
    blocks.clear();
    if (blockCount == 0)
        return kDone;
    // N+1 uncompressed positions (8 bytes) and N+1 stored records (16 bytes).
    const uint64_t positions = uint64_t(blockCount) + 1;
    // Both tables are checked together, 8 + 16 bytes for each position. As positions has 64 bits,
    // a blockCount of 0xFFFFFFFF gives 4294967296 and does not wrap to 0.
    if (!CountFits(accessor, positions, 24))
        return kTruncated;
    dynamic_array<uint64_t> uncompressed(static_cast<size_t>(positions), kMemTempAlloc);
    for (uint64_t& position : uncompressed)
        if (!ReadArchiveU64(accessor, position))
            return kTruncated;
    blocks.resize(blockCount);
    uint64_t previousStored = 0;
    // Record i opens block i and closes block i - 1, which is why there is one record more than
    // blocks. Uncompressed positions 0, 100, 250 with stored positions 0, 60, 130 make one block
    // of 100 bytes stored in 60 and one of 150 stored in 70. The last record only ends the last
    // block; its code and streamed values go unused.
    for (uint64_t i = 0; i < positions; ++i)
    {
        uint64_t stored = 0;
        uint32_t code = 0, streamed = 0;
        if (!ReadArchiveU64(accessor, stored) || !ReadArchiveU32(accessor, code) || !ReadArchiveU32(accessor, streamed))
            return kTruncated;
        if (i > 0)
            blocks[i - 1].storedSize = static_cast<uint32_t>(stored - previousStored);
        if (i < blockCount)
        {
            ArchiveBlockInfo& block = blocks[i];
            block.uncompressedSize = static_cast<uint32_t>(uncompressed[i + 1] - uncompressed[i]);
            block.flags = static_cast<uint16_t>((code & kArchiveBlockCompressionMask) |
                                                ((streamed & 1) != 0 ? kArchiveBlockStreamed : 0));
        }
        previousStored = stored;
    }
    return kDone;
}

// hash must have room for kArchiveHashSize bytes. It is only handed out; nothing here compares it
// with the data.
int ReadArchiveBlocksInfo(FileAccessor& accessor, uint8_t* hash, dynamic_array<ArchiveBlockInfo>& blocks)
{
    using namespace ArchiveHeaderReadersDetail;
    uint32_t blockCount = 0;
    if (!ReadArchiveBytes(accessor, hash, kArchiveHashSize) || !ReadArchiveU32(accessor, blockCount) ||
        !CountFits(accessor, blockCount, kArchiveBlockRecordSize))
        return kTruncated;
    blocks.clear();
    blocks.resize(blockCount);
    for (ArchiveBlockInfo& block : blocks)
        if (!ReadArchiveU32(accessor, block.uncompressedSize) || !ReadArchiveU32(accessor, block.storedSize) ||
            !ReadArchiveU16(accessor, block.flags))
            return kTruncated;
    return kDone;
}

// Paths vary in length, so the records can run out after the count has passed its check. The
// directory is then only partly filled: use it only after kArchiveReadDone.
int ReadArchiveDirectory(FileAccessor& accessor, dynamic_array<ArchiveNode>& directory)
{
    using namespace ArchiveHeaderReadersDetail;
    uint32_t nodeCount = 0;
    if (!ReadArchiveU32(accessor, nodeCount) || !CountFits(accessor, nodeCount, kArchiveMinNodeRecordSize))
        return kTruncated;
    directory.clear();
    directory.resize(nodeCount);
    for (ArchiveNode& node : directory)
        if (ReadNodeRecord(accessor, node) != kDone)
            return kTruncated;
    return kDone;
}

int ReadOldArchiveDirectory(FileAccessor& accessor, dynamic_array<ArchiveNode>& directory)
{
    using namespace ArchiveHeaderReadersDetail;
    // A path of at least its NUL, then two u32.
    constexpr uint64_t kMinOldNodeSize = 9;
    uint32_t nodeCount = 0;
    if (!ReadArchiveU32(accessor, nodeCount) || !CountFits(accessor, nodeCount, kMinOldNodeSize))
        return kTruncated;
    dynamic_array<ArchiveNode> nodes(kMemFile);
    nodes.resize(nodeCount);
    for (ArchiveNode& node : nodes)
    {
        uint32_t offset = 0, size = 0;
        if (!ReadArchiveString(accessor, node.path) || !ReadArchiveU32(accessor, offset) ||
            !ReadArchiveU32(accessor, size))
            return kTruncated;
        node.offset = offset;
        node.size = size;
        // Old records carry no flags field, so the flags are derived from the path, which must
        // have been read by now.
        node.flags = GetOldArchiveNodeFlags(node.path);
    }
    // Only a complete parse replaces the caller's directory: the streamed directory reparses a
    // growing prefix and must not see half a table.
    directory.swap(nodes);
    return kDone;
}
