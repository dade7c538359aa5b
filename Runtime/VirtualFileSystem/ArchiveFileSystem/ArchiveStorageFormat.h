#pragma once
// The archive file format's records and numbers, shared by the reader, the writer and the
// converter. An archive holds named files (nodes) packed into one data stream cut into blocks that
// are stored plain or compressed. Every integer on disk is big-endian; strings are NUL-terminated
// without padding. Signatures: "QuarnFS" (current), and the older "QuarnWeb", "QuarnRaw" and
// "QuarnArchive" which are only read.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

constexpr const char* kArchiveSignatureFS = "QuarnFS";
constexpr const char* kArchiveSignatureWeb = "QuarnWeb";
constexpr const char* kArchiveSignatureRaw = "QuarnRaw";
constexpr const char* kArchiveSignatureArchive = "QuarnArchive";

// Versions of the current format the reader accepts (all read alike); the writer writes the last.
constexpr uint32_t kArchiveMaxFSVersion = 6;
// A "QuarnWeb" file of this version is a current-format archive written for old readers.
constexpr uint32_t kArchiveWebAsFSVersion = 6;
constexpr uint32_t kArchiveArchiveVersion = 5;
constexpr const char* kArchivePlayerVersion = "5.x.x";

// Header flags.
enum ArchiveHeaderFlags : uint32_t
{
    kArchiveCompressionMask = 0x3F,         // compression code of the blocks-info section
    kArchiveDirectoryInBlocksInfo = 0x40,   // the directory follows the block table
    kArchiveBlocksInfoAtEnd = 0x80,         // the blocks info occupies the archive's last bytes
    kArchiveLegacyWebSignature = 0x100,     // the file begins with "QuarnWeb" instead of "QuarnFS"
};

// Block flags (16 bits on disk).
enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    kArchiveBlockStreamed = 0x40, // one continuous stream, decoded front to back with a kept state
};

// Node flags.
enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4, // the node holds a serialized asset file
};

// Results of the header readers: done, the file ended early (or a read or seek failed), not an
// archive this reader can read.
enum ArchiveReadResult : int
{
    kArchiveReadDone = 0,
    kArchiveReadTruncated = 1,
    kArchiveReadNotArchive = -1,
};

// Fixed sizes on disk.
constexpr uint32_t kArchiveHashSize = 16;
constexpr uint32_t kArchiveBlockRecordSize = 10;   // u32 uncompressed, u32 stored, u16 flags
constexpr uint32_t kArchiveMinNodeRecordSize = 21; // u64 offset, u64 size, u32 flags, at least the NUL
// Longest string the readers accept. Nothing longer can name a file (entry paths hold 1039
// characters), and it keeps a corrupt file without a NUL from growing one string without bound.
constexpr uint32_t kArchiveMaxStringLength = 65535;

struct ArchiveStorageHeader
{
    core::string signature{kMemFile};
    uint32_t version = 0;
    core::string playerVersion{kMemFile};
    core::string engineVersion{kMemFile};
    uint64_t totalSize = 0;
    uint32_t compressedBlocksInfoSize = 0;
    uint32_t uncompressedBlocksInfoSize = 0;
    uint32_t flags = 0;

    uint32_t GetBlocksInfoCompression() const { return flags & kArchiveCompressionMask; }
    bool IsCurrentFormat() const { return signature == kArchiveSignatureFS; }

    // Old "QuarnWeb" and "QuarnRaw" headers: the data begins this many bytes from the archive start.
    uint32_t oldHeaderSize = 0;
    // "QuarnArchive": the data offset from the archive start.
    uint32_t oldDataOffset = 0;
};

struct ArchiveBlockInfo
{
    uint32_t uncompressedSize = 0;
    uint32_t storedSize = 0;
    uint16_t flags = 0;

    uint32_t GetCompression() const { return flags & kArchiveBlockCompressionMask; }
    bool IsStreamed() const { return (flags & kArchiveBlockStreamed) != 0; }
};

struct ArchiveNode
{
    uint64_t offset = 0; // in the uncompressed data stream
    uint64_t size = 0;
    uint32_t flags = 0;
    core::string path{kMemFile}; // relative to the archive
};

// Size of a current-format header: the two strings' lengths plus 34, or plus 36 when the file
// begins with the legacy web signature (whose header keeps one reserved byte after the flags).
uint64_t GetArchiveHeaderSize(const ArchiveStorageHeader& header);
// From the archive start; -1 when the blocks info is at the end and the total size is not known
// (or is smaller than the section).
int64_t GetArchiveBlocksInfoPosition(const ArchiveStorageHeader& header);
// From the archive start: where block 0's stored bytes begin.
uint64_t GetArchiveDataPosition(const ArchiveStorageHeader& header);
// Bytes from the archive start that must be present before the header can be read: 0 while
// unknown (blocks info at the end and total size 0), the header size field of the old web and raw
// formats, else the blocks-info position plus its stored size.
uint64_t GetArchiveRequiredHeaderBytes(const ArchiveStorageHeader& header);
// Whether a block of the code could decode to its stated size at all: LZ4 never expands more than
// 255 times (plus a token) and LZMA never more than about 7100 times (bounded here at 8192 times
// plus 4 KiB), so a larger claim is corrupt and is refused before memory is set aside for it.
// Other codes are not bounded here.
bool IsArchiveBlockSizePlausible(uint32_t compression, uint64_t storedSize, uint64_t uncompressedSize);
// LZMA streams name their dictionary size in their properties, and a decoder sets that much memory
// aside. No stream needs a dictionary larger than what it decodes to, so a larger one (which corrupt
// properties can ask for, up to 4 GiB) is lowered to the output size (at least LZMA's 4 KiB
// minimum) in the 5 property bytes before decoding.
void ClampLzmaDictionary(uint8_t* properties, uint64_t outputSize);
// Old formats store no node flags: a path without extension, or ending in .assets or
// .sharedAssets, holds a serialized file.
uint32_t GetOldArchiveNodeFlags(const core::string& path);
