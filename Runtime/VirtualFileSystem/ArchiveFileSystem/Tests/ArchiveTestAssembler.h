#pragma once
// Test-side archive assembler, written apart from the engine's writer so that a fault shared by
// writer and reader cannot hide: it lays out every variant the reader must accept byte by byte
// (current format with any block codes, LZ4 HC and raw LZMA blocks, streamed LZMA, compressed
// blocks-info sections, blocks info at the end, no directory, the legacy web signature) and the
// three older formats. Header-only, std containers; used by tests, the benchmark and the fuzz
// corpus generator.
#include <lz4.h>
#include <lz4hc.h>
#include <lzma.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ArchiveTestAssembler
{
using Bytes = std::vector<uint8_t>;

inline void PutU8(Bytes& out, uint8_t v)
{
    out.push_back(v);
}
inline void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
inline void PutU32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}
inline void PutU64(Bytes& out, uint64_t v)
{
    PutU32(out, uint32_t(v >> 32));
    PutU32(out, uint32_t(v));
}
inline void PutString(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
inline void PutBytes(Bytes& out, const Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void PatchU32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Bytes that compress well but are not trivial: a repeating sentence with a counter.
inline Bytes MakeText(size_t size, uint32_t seed = 1)
{
    Bytes out;
    out.reserve(size);
    uint32_t n = seed;
    while (out.size() < size)
    {
        const std::string line = "archive line " + std::to_string(n++) + " the quick brown fox\n";
        for (char c : line)
            if (out.size() < size)
                out.push_back(uint8_t(c));
    }
    return out;
}

// Bytes that do not compress (xorshift).
inline Bytes MakeNoise(size_t size, uint32_t seed = 0x12345678)
{
    Bytes out(size);
    uint32_t x = seed ? seed : 1;
    for (uint8_t& b : out)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x);
    }
    return out;
}

inline Bytes Lz4(const Bytes& data)
{
    Bytes out(size_t(LZ4_compressBound(int(data.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                       int(data.size()), int(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

inline Bytes Lz4HC(const Bytes& data)
{
    Bytes out(size_t(LZ4_compressBound(int(data.size()))));
    const int n = LZ4_compress_HC(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
                                  int(data.size()), int(out.size()), LZ4HC_CLEVEL_DEFAULT);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// Raw LZMA1: 5 property bytes, then the stream (liblzma's raw encoder writes an end mark).
inline Bytes Lzma(const Bytes& data, uint32_t dictionarySize = 1u << 16)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    options.dict_size = dictionarySize;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes out(5);
    if (lzma_properties_encode(&filters[0], out.data()) != LZMA_OK)
        return {};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        return {};
    Bytes body(data.size() + data.size() / 2 + 4096);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = body.data();
    stream.avail_out = body.size();
    lzma_ret result;
    do
        result = lzma_code(&stream, LZMA_FINISH);
    while (result == LZMA_OK);
    body.resize(body.size() - stream.avail_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        return {};
    PutBytes(out, body);
    return out;
}

inline Bytes Encode(uint32_t code, const Bytes& data)
{
    switch (code)
    {
    case 1:
        return Lzma(data);
    case 2:
        return Lz4(data);
    case 3:
        return Lz4HC(data);
    default:
        return data;
    }
}

struct Block
{
    uint32_t code = 0;
    bool streamed = false;
    Bytes data;       // uncompressed
    Bytes stored;     // filled by the assembler unless storedGiven (then written as is)
    bool storedGiven = false;
    uint32_t flagsExtra = 0;
};

struct Node
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};

struct FSOptions
{
    uint32_t version = 6;
    std::string playerVersion = "5.x.x";
    std::string engineVersion = "1.0.0f1";
    uint32_t blocksInfoCode = 0;
    bool blocksInfoAtEnd = false;
    bool directoryInBlocksInfo = true;
    bool legacyWebSignature = false;
    bool writeTotalSize = true; // false: total size 0 (an archive still arriving)
};

// Where each part of an assembled archive begins.
struct Layout
{
    size_t headerSize = 0;
    size_t blocksInfoOffset = 0;
    size_t blocksInfoStoredSize = 0;
    size_t dataOffset = 0;
    std::vector<size_t> blockOffsets; // stored start of each block
};

inline Bytes BlocksInfoSection(const std::vector<Block>& blocks, const std::vector<Node>& nodes, bool withDirectory)
{
    Bytes section(16, 0);
    PutU32(section, uint32_t(blocks.size()));
    for (const Block& block : blocks)
    {
        PutU32(section, uint32_t(block.data.size()));
        PutU32(section, uint32_t(block.stored.size()));
        PutU16(section, uint16_t(block.code | (block.streamed ? 0x40 : 0) | block.flagsExtra));
    }
    if (withDirectory)
    {
        PutU32(section, uint32_t(nodes.size()));
        for (const Node& node : nodes)
        {
            PutU64(section, node.offset);
            PutU64(section, node.size);
            PutU32(section, node.flags);
            PutString(section, node.path);
        }
    }
    return section;
}

inline Bytes AssembleFS(std::vector<Block> blocks, const std::vector<Node>& nodes, const FSOptions& options = {},
                        Layout* layout = nullptr)
{
    for (Block& block : blocks)
        if (!block.storedGiven)
            block.stored = Encode(block.code, block.data);
    const Bytes section = BlocksInfoSection(blocks, nodes, options.directoryInBlocksInfo);
    const Bytes storedSection = Encode(options.blocksInfoCode, section);

    Bytes header;
    PutString(header, options.legacyWebSignature ? "QuarnWeb" : "QuarnFS");
    PutU32(header, options.version);
    PutString(header, options.playerVersion);
    PutString(header, options.engineVersion);
    const size_t totalSizeAt = header.size();
    PutU64(header, 0);
    PutU32(header, uint32_t(storedSection.size()));
    PutU32(header, uint32_t(section.size()));
    uint32_t flags = options.blocksInfoCode | (options.directoryInBlocksInfo ? 0x40 : 0) |
                     (options.blocksInfoAtEnd ? 0x80 : 0) | (options.legacyWebSignature ? 0x100 : 0);
    PutU32(header, flags);
    if (options.legacyWebSignature)
        PutU8(header, 0); // the legacy header keeps one reserved byte after its flags

    Bytes out = header;
    Layout where;
    where.headerSize = header.size();
    if (!options.blocksInfoAtEnd)
    {
        where.blocksInfoOffset = out.size();
        PutBytes(out, storedSection);
    }
    where.dataOffset = out.size();
    for (const Block& block : blocks)
    {
        where.blockOffsets.push_back(out.size());
        PutBytes(out, block.stored);
    }
    if (options.blocksInfoAtEnd)
    {
        where.blocksInfoOffset = out.size();
        PutBytes(out, storedSection);
    }
    where.blocksInfoStoredSize = storedSection.size();
    if (options.writeTotalSize)
    {
        const uint64_t total = out.size();
        for (int i = 0; i < 8; ++i)
            out[totalSizeAt + i] = uint8_t(total >> (56 - 8 * i));
    }
    if (layout != nullptr)
        *layout = where;
    return out;
}

// Cuts data into blocks of blockSize, each with the code.
inline std::vector<Block> SplitIntoBlocks(const Bytes& data, size_t blockSize, uint32_t code, bool streamed = false)
{
    std::vector<Block> blocks;
    for (size_t at = 0; at < data.size(); at += blockSize)
    {
        Block block;
        block.code = code;
        block.streamed = streamed;
        block.data.assign(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + blockSize)));
        blocks.push_back(block);
    }
    return blocks;
}

// A file inside an old archive.
struct OldFile
{
    std::string path;
    Bytes contents;
};

// The data of "QuarnWeb" and "QuarnRaw": the old directory (u32 count, then path, u32 offset,
// u32 size per file) followed by the files; offsets count from the start of the data.
inline Bytes OldData(const std::vector<OldFile>& files, std::vector<Node>* nodes = nullptr)
{
    size_t directorySize = 4;
    for (const OldFile& file : files)
        directorySize += file.path.size() + 1 + 8;
    Bytes data;
    PutU32(data, uint32_t(files.size()));
    size_t offset = directorySize;
    for (const OldFile& file : files)
    {
        PutString(data, file.path);
        PutU32(data, uint32_t(offset));
        PutU32(data, uint32_t(file.contents.size()));
        if (nodes != nullptr)
            nodes->push_back(Node{offset, file.contents.size(), 0, file.path});
        offset += file.contents.size();
    }
    for (const OldFile& file : files)
        PutBytes(data, file.contents);
    return data;
}

// "QuarnWeb" (LZMA, with the 8-byte length after the properties) or "QuarnRaw" (stored).
inline Bytes AssembleOldWeb(bool web, const Bytes& data, uint32_t version = 3, uint32_t levelCount = 1)
{
    Bytes stored;
    if (web)
    {
        const Bytes lzma = Lzma(data);
        stored.assign(lzma.begin(), lzma.begin() + 5);
        for (int i = 0; i < 8; ++i)
            stored.push_back(uint8_t(uint64_t(data.size()) >> (8 * i))); // little-endian, never read
        stored.insert(stored.end(), lzma.begin() + 5, lzma.end());
    }
    else
        stored = data;

    Bytes header;
    PutString(header, web ? "QuarnWeb" : "QuarnRaw");
    PutU32(header, version);
    PutString(header, "5.x.x");
    PutString(header, "1.0.0f1");
    if (version >= 4)
    {
        header.insert(header.end(), 16, 0xAB); // hash, ignored
        PutU32(header, 0xDEADBEEF);            // checksum, ignored
    }
    PutU32(header, 0); // unused
    const size_t headerSizeAt = header.size();
    PutU32(header, 0);
    PutU32(header, levelCount); // levels to download
    PutU32(header, levelCount);
    for (uint32_t level = 1; level <= levelCount; ++level)
    {
        // Earlier levels are partial; only the last record describes the whole data.
        PutU32(header, uint32_t(stored.size() * level / levelCount));
        PutU32(header, uint32_t(data.size() * level / levelCount));
    }
    const size_t completeSizeAt = header.size();
    if (version >= 2)
        PutU32(header, 0);
    if (version >= 3)
        PutU32(header, 0); // unused
    PatchU32(header, headerSizeAt, uint32_t(header.size()));
    if (version >= 2)
        PatchU32(header, completeSizeAt, uint32_t(header.size() + stored.size()));
    Bytes out = header;
    PutBytes(out, stored);
    return out;
}

// "QuarnArchive": signature, the header's position, padding, header, directory and block table,
// then the data at its stored offset. Positions count from the beginning of the file.
inline Bytes AssembleOldArchive(std::vector<Block> blocks, const std::vector<Node>& nodes, uint32_t version = 5,
                                size_t padding = 7)
{
    for (Block& block : blocks)
        if (!block.storedGiven)
            block.stored = Encode(block.code, block.data);
    Bytes out;
    PutString(out, "QuarnArchive");
    const size_t headerPosition = out.size() + 8 + padding;
    PutU64(out, headerPosition);
    out.insert(out.end(), padding, 0xEE);
    PutU32(out, version);
    PutString(out, "5.x.x");
    PutString(out, "1.0.0f1");
    out.insert(out.end(), 16, 0xCD);
    PutU32(out, 11);
    PutU32(out, 12);
    const size_t directoryOffsetAt = out.size();
    PutU32(out, 0);
    out.insert(out.end(), 3, 0x55); // a gap before the directory
    PatchU32(out, directoryOffsetAt, uint32_t(out.size() - headerPosition));
    const size_t dataOffsetAt = out.size();
    PutU32(out, 0);
    PutU32(out, uint32_t(nodes.size()));
    for (const Node& node : nodes)
    {
        PutU64(out, node.offset);
        PutU64(out, node.size);
        PutU32(out, node.flags);
        PutString(out, node.path);
    }
    PutU32(out, uint32_t(blocks.size()));
    if (!blocks.empty())
    {
        uint64_t position = 1000; // positions only matter as differences
        for (size_t i = 0; i <= blocks.size(); ++i)
        {
            PutU64(out, position);
            if (i < blocks.size())
                position += blocks[i].data.size();
        }
        position = 5000;
        for (size_t i = 0; i <= blocks.size(); ++i)
        {
            PutU64(out, position);
            PutU32(out, i < blocks.size() ? blocks[i].code : 63);
            PutU32(out, i < blocks.size() && blocks[i].streamed ? 1 : 0);
            if (i < blocks.size())
                position += blocks[i].stored.size();
        }
    }
    PatchU32(out, dataOffsetAt, uint32_t(out.size()));
    for (const Block& block : blocks)
        PutBytes(out, block.stored);
    return out;
}
} // namespace ArchiveTestAssembler
