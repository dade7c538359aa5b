#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"

#include <cstring>

uint64_t GetArchiveHeaderSize(const ArchiveStorageHeader& header)
{
    const uint64_t strings = header.playerVersion.size() + header.engineVersion.size();
    return strings + ((header.flags & kArchiveLegacyWebSignature) != 0 ? 36 : 34);
}

int64_t GetArchiveBlocksInfoPosition(const ArchiveStorageHeader& header)
{
    if ((header.flags & kArchiveBlocksInfoAtEnd) == 0)
        return static_cast<int64_t>(GetArchiveHeaderSize(header));
    if (header.totalSize == 0 || header.totalSize < header.compressedBlocksInfoSize ||
        header.totalSize > static_cast<uint64_t>(INT64_MAX))
        return -1;
    return static_cast<int64_t>(header.totalSize - header.compressedBlocksInfoSize);
}

uint64_t GetArchiveDataPosition(const ArchiveStorageHeader& header)
{
    if (header.signature == kArchiveSignatureArchive)
        return header.oldDataOffset;
    if (header.signature == kArchiveSignatureWeb || header.signature == kArchiveSignatureRaw)
        return header.oldHeaderSize;
    uint64_t position = GetArchiveHeaderSize(header);
    if ((header.flags & kArchiveBlocksInfoAtEnd) == 0)
        position += header.compressedBlocksInfoSize;
    return position;
}

uint64_t GetArchiveRequiredHeaderBytes(const ArchiveStorageHeader& header)
{
    if (header.signature == kArchiveSignatureWeb || header.signature == kArchiveSignatureRaw)
        return header.oldHeaderSize;
    if ((header.flags & kArchiveBlocksInfoAtEnd) != 0)
    {
        // The whole archive: the blocks info is its last part.
        return header.totalSize;
    }
    return GetArchiveHeaderSize(header) + header.compressedBlocksInfoSize;
}

uint32_t GetOldArchiveNodeFlags(const core::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == core::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == core::string::npos || dot < nameStart)
        return kArchiveNodeSerializedFile;
    const char* extension = path.c_str() + dot + 1;
    if (strcmp(extension, "assets") == 0 || strcmp(extension, "sharedAssets") == 0)
        return kArchiveNodeSerializedFile;
    return 0;
}

bool IsArchiveBlockSizePlausible(uint32_t compression, uint64_t storedSize, uint64_t uncompressedSize)
{
    // LZMA's cheapest output is a repeat of the last match at the longest length, 273 bytes for 14
    // coded decisions; a decision costs at least log2(2048 / 2017) = 0.022 bits (the most likely
    // an adapted probability gets), so a stored byte gives at most about 7100 bytes.
    constexpr uint64_t kLzmaMaxExpansion = 8192;
    constexpr uint64_t kLzmaSlack = 4096; // the property and range-coder start bytes give nothing
    if (compression == 2 || compression == 3)
        return uncompressedSize <= storedSize * 255 + 255;
    if (compression == 1)
        return uncompressedSize <= storedSize * kLzmaMaxExpansion + kLzmaSlack;
    return true;
}

void ClampLzmaDictionary(uint8_t* properties, uint64_t outputSize)
{
    constexpr uint64_t kMinimumDictionary = 4096;
    const uint64_t wanted = outputSize > kMinimumDictionary ? outputSize : kMinimumDictionary;
    const uint32_t dictionary = uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) |
                                (uint32_t(properties[3]) << 16) | (uint32_t(properties[4]) << 24);
    if (dictionary <= wanted)
        return;
    const uint32_t clamped = static_cast<uint32_t>(wanted); // below the stored 32-bit value, so it fits
    for (int i = 0; i < 4; ++i)
        properties[1 + i] = static_cast<uint8_t>(clamped >> (8 * i));
}
