/*
 * Lays out vertex channels in up to four interleaved streams of one block and moves vertex bytes
 * between such layouts. RebuildLayout or TransferChannelsSafe fills the channel table, and
 * UpdateStreams derives strides, stream offsets, masks and the byte size from it; a buffer can
 * only be allocated after that, because allocation reads m_DataSize. Resize then picks the
 * cheapest way to carry the old vertices over: in place, by reallocation, or by conversion into a
 * second buffer that is kept as a spare. ConvertVertexChannels is the route by which values change
 * format. Buffers are allocated with a 16-byte pad that neither m_BufferSize nor m_Capacity
 * counts.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace VertexDataCpp
{
// The format codes as raw bytes, the type ChannelInfo::format is compared in.
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);
constexpr uint8_t kFloat16 = static_cast<uint8_t>(VertexFormat::Float16);
constexpr uint8_t kUNorm8 = static_cast<uint8_t>(VertexFormat::UNorm8);
constexpr uint8_t kSNorm8 = static_cast<uint8_t>(VertexFormat::SNorm8);
constexpr uint8_t kUInt32 = static_cast<uint8_t>(VertexFormat::UInt32);

// Indexed by channel number, so the order is fixed: tangents are 2 and colors 3, as in the channel
// format tables.
constexpr const char* kMessageNames[kVertexChannelCount] = {
    "vertices", "normals", "tangents", "colors", "uv",  "uv2",           "uv3",
    "uv4",      "uv5",     "uv6",      "uv7",    "uv8", "blend weights", "blend indices"};

// Adding 15 carries past the next multiple of 16 unless the value already is one: 36 gives 48, and
// 48 stays 48.
uint64_t AlignTo16(uint64_t value)
{
    return (value + 15) & ~uint64_t(15);
}

// Relies on the integer codes being contiguous, from UInt8 up to the code just after UInt32.
bool IsIntegerFormat(uint8_t format)
{
    return format >= static_cast<uint8_t>(VertexFormat::UInt8) && format <= kUInt32 + 1;
}
bool IsSignedInteger(uint8_t format)
{
    return format == static_cast<uint8_t>(VertexFormat::SInt8) ||
           format == static_cast<uint8_t>(VertexFormat::SInt16) || format == static_cast<uint8_t>(VertexFormat::SInt32);
}

// Tables of the halves of b / 255 and (signed b) / 127, built once.
struct ByteToHalfTables
{
    uint16_t unorm[256];
    uint16_t snorm[256];
    ByteToHalfTables()
    {
        for (int b = 0; b < 256; ++b)
        {
            unorm[b] = FloatToHalf(static_cast<float>(b) / 255.0f);
            // The byte is reinterpreted as signed before the division, so index 255 holds the half
            // of -1 / 127 and index 128 that of -128 / 127, a little below -1.
            snorm[b] = FloatToHalf(static_cast<float>(static_cast<int8_t>(b)) / 127.0f);
        }
    }
};
const ByteToHalfTables& GetByteToHalfTables()
{
    // A function-local static is built on the first call, and the language makes other threads
    // that arrive meanwhile wait until it is complete.
    static const ByteToHalfTables s_Tables;
    return s_Tables;
}

// Every format but Float32 is read as a half, so only the two float formats may be passed;
// ConvertChannel deals with byte and integer sources before it gets here. The memcpy is needed
// because a component's address need not be aligned.
float ReadFloat(const uint8_t* p, uint8_t format, int32_t component)
{
    if (format == kFloat32)
    {
        float v;
        std::memcpy(&v, p + component * 4, 4);
        return v;
    }
    uint16_t h;
    std::memcpy(&h, p + component * 2, 2);
    return HalfToFloat(h);
}

// Clamping first keeps the result within a signed byte. 1 gives floor(127.5) = 127, -1 gives
// floor(-126.5) = -127, and -0.5 gives floor(-63.0) = -63.
uint8_t FloatToSNorm8(float v)
{
    // A floor: adding -0.99999994 before truncating, in single precision, rounds -63.0 down to -64.
    v = std::floor(std::clamp(v, -1.0f, 1.0f) * 127.0f + 0.5f);
    return static_cast<uint8_t>(static_cast<int8_t>(static_cast<int32_t>(v)));
}
// Adding a half before truncating rounds to the nearest step, which works because the clamp rules
// out negative values: 0.5 gives 127.5 + 0.5 = 128.
uint8_t FloatToUNorm8(float v)
{
    return static_cast<uint8_t>(static_cast<int32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// Takes converted values as well as defaults: ConvertChannel sends its float results through here.
// p is the start of the channel within the vertex, and the component index is scaled by the
// format's size. A format outside the four cases leaves the bytes untouched.
void WriteDefaultComponent(uint8_t* p, uint8_t format, int32_t component, float value)
{
    switch (format)
    {
    case kFloat32:
        std::memcpy(p + component * 4, &value, 4);
        break;
    case kFloat16:
    {
        const uint16_t h = FloatToHalf(value);
        std::memcpy(p + component * 2, &h, 2);
        break;
    }
    case kUNorm8:
        p[component] = FloatToUNorm8(value);
        break;
    case kSNorm8:
        p[component] = FloatToSNorm8(value);
        break;
    default:
        break;
    }
}

// True when the pair is converted arithmetically; integer pairs are handled apart.
bool IsFloatPairSupported(uint8_t from, uint8_t to)
{
    // The byte formats convert only to the float formats, not to each other. Equal formats do not
    // get this far, since ConvertChannel copies those as bytes.
    if (from == kFloat32 || from == kFloat16)
        return to == kFloat32 || to == kFloat16 || to == kUNorm8 || to == kSNorm8;
    if (from == kUNorm8 || from == kSNorm8)
        return to == kFloat32 || to == kFloat16;
    return false;
}

// A 64-bit result holds every signed and unsigned 32-bit value, so one return type serves all
// integer formats. The casts extend the sign: byte 0xFF is -1 in SInt8 and 255 in UInt8.
int64_t ReadInteger(const uint8_t* p, uint8_t format, int32_t component)
{
    const uint8_t size = GetVertexFormatSize(format);
    const uint8_t* c = p + component * size;
    const bool isSigned = IsSignedInteger(format);
    if (size == 1)
        return isSigned ? int64_t(static_cast<int8_t>(c[0])) : int64_t(c[0]);
    if (size == 2)
    {
        uint16_t v;
        std::memcpy(&v, c, 2);
        return isSigned ? int64_t(static_cast<int16_t>(v)) : int64_t(v);
    }
    uint32_t v;
    std::memcpy(&v, c, 4);
    return isSigned ? int64_t(static_cast<int32_t>(v)) : int64_t(v);
}

void WriteInteger(uint8_t* p, uint8_t format, int32_t component, int64_t value)
{
    const uint8_t size = GetVertexFormatSize(format);
    // Nothing saturates: 300 written to an 8-bit component leaves 300 - 256 = 44. Copying the
    // first bytes of the word yields the low ones on a little-endian machine.
    const uint32_t bits = static_cast<uint32_t>(value); // narrowing keeps the low bits
    std::memcpy(p + component * size, &bits, size);
}

void CopyUnits(uint8_t* d, const uint8_t* s, size_t bytes)
{
    // The widest unit both sizes allow; memcpy keeps it free of alignment assumptions.
    std::memcpy(d, s, bytes);
}

// A channel's values of one size copied vertex by vertex with a copy of a known size, which the compiler
// makes a few moves rather than a call for every vertex.
template <size_t Bytes>
void CopyStrided(uint32_t vertexCount, const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride)
{
    for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
        std::memcpy(dst, src, Bytes);
}

// The copy by the first of the sizes that is the channel's, if one is.
template <size_t... Sizes>
bool CopiedByOneOf(uint32_t vertexCount, size_t copy, const uint8_t* src, uint32_t srcStride, uint8_t* dst,
                   uint32_t dstStride)
{
    // The fold stops at the first size that matches; the comma operator runs the copy and then
    // makes the operand true. False means that nothing was copied, so the caller can still run its
    // general loop.
    return ((copy == Sizes && (CopyStrided<Sizes>(vertexCount, src, srcStride, dst, dstStride), true)) || ...);
}

// Whether the copy of a channel in one format took one of the known sizes.
bool CopiedBySize(uint32_t vertexCount, size_t copy, const uint8_t* src, uint32_t srcStride, uint8_t* dst,
                  uint32_t dstStride)
{
    if (vertexCount == 0)
        return true;
    // Both strides must equal the copied size, not merely each other: with 12 bytes copied at a
    // stride of 24, one block copy would also overwrite the neighbouring channels.
    if (srcStride == copy && dstStride == copy)
    {
        std::memcpy(dst, src, copy * vertexCount);
        return true;
    }
    return CopiedByOneOf<4, 8, 12, 16>(vertexCount, copy, src, srcStride, dst, dstStride);
}

// src and dst point at the channel's first value, not at the stream's start. Equal formats are
// copied as bytes, two integer formats go through 64-bit integers, and the rest go through float
// or the byte-to-half tables. The smaller dimension decides how many components carry over:
// surplus source components are dropped and missing ones filled in.
void ConvertChannel(uint32_t vertexCount, int32_t channel, const uint8_t* src, uint32_t srcStride,
                    const ChannelInfo& sc, uint8_t* dst, uint32_t dstStride, const ChannelInfo& dc)
{
    const int32_t sd = sc.GetDimension();
    const int32_t dd = dc.GetDimension();
    const int32_t m = std::min(sd, dd);
    const uint8_t sf = sc.format;
    const uint8_t df = dc.format;
    if (sf == df)
    {
        const size_t size = GetVertexFormatSize(sf);
        const size_t copy = static_cast<size_t>(m) * size;
        // Three floats widened to four give copy = 12 and clear = 4, so the added component
        // becomes zero bytes.
        const size_t clear = dd > sd ? static_cast<size_t>(dd - sd) * size : 0;
        // The sized copies write only the carried-over bytes, so they are tried only when no added
        // component needs clearing.
        if (clear == 0 && CopiedBySize(vertexCount, copy, src, srcStride, dst, dstStride))
            return;
        for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
        {
            CopyUnits(dst, src, copy);
            if (clear != 0)
                std::memset(dst + copy, 0, clear);
        }
        return;
    }
    const bool integers = IsIntegerFormat(sf) && IsIntegerFormat(df);
    // The macro leaves the function, so an unsupported pair keeps the destination bytes as they
    // were.
    QUARN_FAIL_RETURN_VOID_IF(
        !integers && !IsFloatPairSupported(sf, df),
        Format("Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)", sf, df, sd, dd).c_str());
    const ByteToHalfTables& tables = GetByteToHalfTables();
    // When the format changes, a position gains 1 as its fourth component and any other channel
    // gains 0.
    const float fourth = channel == static_cast<int32_t>(VertexAttribute::Position) ? 1.0f : 0.0f;
    for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
    {
        for (int32_t c = 0; c < m; ++c)
        {
            if (integers)
            {
                WriteInteger(dst, df, c, ReadInteger(src, sf, c));
                continue;
            }
            if (sf == kUNorm8 || sf == kSNorm8)
            {
                const uint8_t b = src[c];
                if (df == kFloat32)
                {
                    // The multiplier is 1 / 127 as a float, matching the scale of the half table.
                    const float value = sf == kUNorm8 ? static_cast<float>(b) / 255.0f
                                                      : static_cast<float>(static_cast<int8_t>(b)) * 0.007874016f;
                    std::memcpy(dst + c * 4, &value, 4);
                }
                else
                {
                    // The raw byte is the index for both tables, as the signed one was already
                    // built through the int8_t cast.
                    const uint16_t h = sf == kUNorm8 ? tables.unorm[b] : tables.snorm[b];
                    std::memcpy(dst + c * 2, &h, 2);
                }
                continue;
            }
            WriteDefaultComponent(dst, df, c, ReadFloat(src, sf, c));
        }
        for (int32_t c = m; c < dd; ++c)
        {
            if (integers)
                WriteInteger(dst, df, c, 0);
            else
                WriteDefaultComponent(dst, df, c, c == 3 ? fourth : 0.0f);
        }
    }
}
// Whether the block can take the new layout in its own buffer without moving a byte: nothing kept (the
// fill after a clear), or one stream at offset 0 in both layouts with every kept channel at its old
// place and in its old format. Moving vertices within the buffer costs more than a fresh copy.
bool RelaysInPlace(const VertexLayout& old, const VertexLayout& now)
{
    // With nothing to keep, any new layout is accepted. Whether the buffer is large enough is not
    // tested here; Resize compares the capacity first.
    const uint32_t kept = old.m_CurrentChannels & now.m_CurrentChannels;
    if (old.m_VertexCount == 0 || kept == 0)
        return true;
    for (int32_t s = 1; s < kVertexStreamCount; ++s)
        if (old.m_Streams[s].stride != 0 || now.m_Streams[s].stride != 0)
            return false;
    // Vertex v lies at v * stride, so a changed stride would move every vertex but the first, even
    // if all kept channels stayed at their offsets.
    if (old.m_Streams[0].offset != 0 || now.m_Streams[0].offset != 0 || now.m_Streams[0].stride != old.m_Streams[0].stride)
        return false;
    // Comparing the whole ChannelInfo tests stream, offset, format and dimension together.
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if ((kept & (1u << c)) != 0 && std::memcmp(&old.m_Channels[c], &now.m_Channels[c], sizeof(ChannelInfo)) != 0)
            return false;
    return true;
}

// Zeroes every byte of the layout's block and its 16-byte pad but those of the overwritten channels: the
// gaps between streams, the pad, and in each vertex the bytes no overwritten channel covers. A block
// under kWholeZeroBytes is zeroed whole: one short memset costs less than finding its gaps (a canvas
// rebuilds many meshes of a few quads).
constexpr uint64_t kWholeZeroBytes = 4096;
// Walks the block once, with end as the first byte not yet dealt with. This needs the streams in
// ascending offset order, which is how UpdateStreams places them, and a buffer of m_DataSize + 16
// bytes. The caller must write the overwritten channels for every vertex, since their bytes may
// keep old contents.
void ZeroAllButOverwritten(const VertexLayout& layout, uint8_t* data, uint32_t overwrittenMask)
{
    if ((overwrittenMask & layout.m_CurrentChannels) == 0 || layout.m_DataSize < kWholeZeroBytes)
    {
        std::memset(data, 0, static_cast<size_t>(layout.m_DataSize) + 16);
        return;
    }
    struct Span
    {
        uint32_t offset;
        uint32_t size;
    };
    uint64_t end = 0;
    for (int32_t s = 0; s < kVertexStreamCount; ++s)
    {
        const VertexStreamInfo& stream = layout.m_Streams[s];
        if (stream.stride == 0)
            continue;
        // The alignment gap before this stream: if the previous one ended at 36 and this one
        // starts at 48, 12 bytes are cleared.
        std::memset(data + end, 0, static_cast<size_t>(stream.offset - end));
        uint8_t* first = data + stream.offset;
        end = stream.offset + static_cast<uint64_t>(stream.stride) * layout.m_VertexCount;
        // The overwritten channels' spans by offset (at most fourteen: an insertion sort), then the
        // bytes between them.
        Span written[kVertexChannelCount];
        int32_t writtenCount = 0;
        for (int32_t c = 0; c < kVertexChannelCount; ++c)
            if ((overwrittenMask & stream.channelMask & (1u << c)) != 0)
            {
                const Span span{layout.m_Channels[c].offset, layout.m_Channels[c].GetSize()};
                int32_t i = writtenCount++;
                for (; i > 0 && written[i - 1].offset > span.offset; --i)
                    written[i] = written[i - 1];
                written[i] = span;
            }
        // n spans leave at most n + 1 gaps: one before, one after and those between.
        Span gaps[kVertexChannelCount + 1];
        int32_t gapCount = 0;
        uint32_t at = 0;
        // The extra round, where i equals writtenCount, closes the last gap at the stride. With a
        // stride of 32 and spans of 12 bytes at 0 and 8 bytes at 16, the gaps are 4 bytes at 12
        // and 8 bytes at 24.
        for (int32_t i = 0; i <= writtenCount; ++i)
        {
            const uint32_t next =
                i < writtenCount ? std::min<uint32_t>(written[i].offset, stream.stride) : stream.stride;
            if (next > at)
                gaps[gapCount++] = Span{at, next - at};
            // at only moves forward, so overlapping spans do not reopen a gap, and the cap at the
            // stride keeps each gap inside its own vertex.
            if (i < writtenCount)
                at = std::max(at, std::min<uint32_t>(written[i].offset + written[i].size, stream.stride));
        }
        // No overwritten channel lives in this stream, so one memset over all its vertices
        // replaces the walk per vertex.
        if (writtenCount == 0)
        {
            std::memset(first, 0, static_cast<size_t>(end - stream.offset));
            continue;
        }
        for (uint32_t v = 0; v < layout.m_VertexCount && gapCount > 0; ++v, first += stream.stride)
            for (int32_t g = 0; g < gapCount; ++g)
                std::memset(first + gaps[g].offset, 0, gaps[g].size);
    }
    // After UpdateStreams the last stream ends at m_DataSize, so what remains here is the pad.
    std::memset(data + end, 0, static_cast<size_t>(layout.m_DataSize + 16 - end));
}

// Takes the new layout in place (RelaysInPlace holds): the kept vertices stay; new channels' bytes and
// every byte past the kept vertices, up to the pad's end, become zero, but for the overwritten channels'
// bytes when no vertex is kept.
void RelayInPlace(const VertexLayout& old, const VertexLayout& now, uint8_t* data, uint64_t oldBufferSize,
                  uint32_t overwrittenMask)
{
    const uint32_t kept = old.m_CurrentChannels & now.m_CurrentChannels;
    // An old buffer size of 0 means that the memory holds no vertices, whatever the old layout
    // counts; TakeBufferOf leaves a buffer in that state.
    const uint32_t keptCount = kept == 0 || oldBufferSize == 0 ? 0 : std::min(old.m_VertexCount, now.m_VertexCount);
    if (keptCount == 0)
    {
        ZeroAllButOverwritten(now, data, overwrittenMask);
        return;
    }
    const size_t stride = now.m_Streams[0].stride;
    const size_t tail = keptCount * stride;
    // Growing from 100 to 150 vertices of 24 bytes clears bytes 2400 to 3615, pad included. The
    // overwritten mask plays no part once vertices are kept.
    std::memset(data + tail, 0, static_cast<size_t>(now.m_DataSize) + 16 - tail);
    // The stride is the sum of the channel sizes and has not changed, so new channels occupy
    // exactly the room of removed ones. Their bytes still hold the removed channels' values and
    // have to be cleared in each kept vertex.
    const uint32_t fresh = now.m_CurrentChannels & ~kept;
    for (int32_t c = 0; c < kVertexChannelCount && keptCount != 0; ++c)
        if ((fresh & (1u << c)) != 0)
            for (uint32_t v = 0; v < keptCount; ++v)
                std::memset(data + v * stride + now.m_Channels[c].offset, 0, now.m_Channels[c].GetSize());
}
} // namespace VertexDataCpp

// Each entry is a format code and a dimension, indexed by channel number. TransferChannelsSafe
// also takes the formats of the oldest stored form from here, so changing an entry changes how
// that data is read.
const VertexChannelFormats kDefaultChannelFormats = {
    {{0, 3}, {0, 3}, {0, 4}, {2, 4}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4}, {10, 4}}};
// The low four bits of an entry name the channel and the two bits above them its stream; the
// position in the list sets the packing order within the stream.
const VertexChannelOrder kDefaultChannelOrder = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
// 0x13 is channel 3 in stream 1: the first three channels stay in stream 0 and the others share
// stream 1.
const VertexChannelOrder kSplitChannelOrder = {
    {0x00, 0x01, 0x02, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D}};

const char* GetVertexChannelMessageName(int32_t channel)
{
    // An index out of range gets a word, not null, so the result can go straight into a message.
    return channel >= 0 && channel < kVertexChannelCount ? VertexDataCpp::kMessageNames[channel] : "channel";
}

// The vertex count is not compared, so single-stream layouts can match at different counts. Resize
// uses this to grow by reallocation, and the converting constructors compare m_DataSize as well
// before they copy a whole block.
bool VertexLayout::SameLayoutAs(const VertexLayout& other) const
{
    return std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0 &&
           std::equal(m_Streams, m_Streams + kVertexStreamCount, other.m_Streams);
}

VertexChannelsInfo VertexLayout::GetChannelsInfo() const
{
    VertexChannelsInfo info{};
    std::memcpy(info.channels, m_Channels, sizeof(m_Channels));
    return info;
}

// Derives everything from m_Channels and m_VertexCount, so both must be final before the call. It
// does not touch the buffer.
void VertexLayout::UpdateStreams()
{
    for (VertexStreamInfo& stream : m_Streams)
        stream = VertexStreamInfo{};
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
    {
        const ChannelInfo& channel = m_Channels[i];
        if (!channel.IsPresent())
            continue;
        const uint8_t size = channel.GetSize();
        m_VertexSize += size;
        m_CurrentChannels |= 1u << i;
        // The mask keeps the index within the four streams even when a stored channel names a
        // higher one; FindLayoutFault reports that number later.
        VertexStreamInfo& stream = m_Streams[channel.stream & 3];
        stream.channelMask |= 1u << i;
        // Fourteen channels of at most four 4-byte components come to 224 bytes, which still fits
        // the 8-bit stride.
        stream.stride = static_cast<uint8_t>(stream.stride + size);
    }
    uint64_t running = 0;
    for (VertexStreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        // Three vertices of 12 bytes end stream 0 at 36, so the next used stream starts at 48.
        // Unused streams take no room, and the total is not rounded up after the last one.
        running = VertexDataCpp::AlignTo16(running);
        stream.offset = static_cast<uint32_t>(running);
        running += static_cast<uint64_t>(stream.stride) * m_VertexCount;
    }
    m_DataSize = running;

    // The standard layout: position, normal, tangent as float3, float3, float4 packed from 0 in stream
    // 0, and colour plus the UV sets contiguous in stream 0 with a size that is a multiple of 4.
    VertexChannelsInfo info = GetChannelsInfo();
    m_IsStandardLayout = HasDefaultVertexLayout(info, m_CurrentChannels);
}

// Builds the wanted layout first, then fills it from the source. Only channels that both sides
// have are converted; a requested channel the source lacks keeps what AllocateBuffer left there.
VertexData::VertexData(MemLabelId label, const VertexData& source, uint32_t channelMask,
                       const VertexChannelOrder& order, const VertexChannelFormats& formats)
    : m_Label(label)
{
    RebuildLayout(source.m_VertexCount, channelMask, 0, order, formats);
    AllocateBuffer();
    if (source.m_Data == nullptr || m_Data == nullptr)
        return;
    if (SameLayoutAs(source) && m_DataSize == source.m_DataSize && m_CurrentChannels == source.m_CurrentChannels)
        std::memcpy(m_Data, source.m_Data, static_cast<size_t>(m_DataSize));
    else
        ConvertVertexChannels(m_VertexCount, m_CurrentChannels & source.m_CurrentChannels, source, source.m_Data, *this,
                              m_Data);
}

// Keeps the source's order and formats, and packs the remaining channels together when the mask
// leaves some out. A channel the source lacks has dimension 0 in GetChannelFormats and so takes no
// bytes.
VertexData::VertexData(MemLabelId label, const VertexData& source, uint32_t channelMask) : m_Label(label)
{
    RebuildLayout(source.m_VertexCount, channelMask, 0, source.GetChannelOrder(), source.GetChannelFormats());
    AllocateBuffer();
    if (source.m_Data == nullptr || m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize && SameLayoutAs(source))
        std::memcpy(m_Data, source.m_Data, static_cast<size_t>(m_DataSize));
    else
        ConvertVertexChannels(m_VertexCount, m_CurrentChannels & source.m_CurrentChannels, source, source.m_Data, *this,
                              m_Data);
}

// Copies the bytes in use, not the capacity. The spare buffer and the pending rebuild mark stay
// with the original.
VertexData::VertexData(const VertexData& other) : VertexLayout(other), m_Label(other.m_Label)
{
    if (other.m_Data != nullptr)
        AdoptBytes(other.m_Data, static_cast<size_t>(other.m_BufferSize));
}

VertexData& VertexData::operator=(const VertexData& other)
{
    if (this != &other)
    {
        // The copy is complete before this object changes; Swap then hands the old buffers and
        // their label to the temporary.
        VertexData copy(other);
        Swap(copy);
    }
    return *this;
}

void VertexData::Swap(VertexData& other)
{
    std::swap(static_cast<VertexLayout&>(*this), static_cast<VertexLayout&>(other));
    // The label travels with the buffers, because FreeWithLabel is given the label they were
    // allocated under.
    std::swap(m_Label, other.m_Label);
    std::swap(m_Data, other.m_Data);
    std::swap(m_BufferSize, other.m_BufferSize);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_Spare, other.m_Spare);
    std::swap(m_SpareCapacity, other.m_SpareCapacity);
    std::swap(m_SpareTaken, other.m_SpareTaken);
    std::swap(m_RebuildAfterRead, other.m_RebuildAfterRead);
}

// Frees the main buffer only; the layout and the spare stay. m_DataSize goes on saying what the
// layout needs, so m_BufferSize is the field that tells how many bytes exist.
void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_BufferSize = 0;
    m_Capacity = 0;
}

void VertexData::ReleaseSpare()
{
    if (m_Spare != nullptr)
        FreeWithLabel(m_Spare, m_Label);
    m_Spare = nullptr;
    m_SpareCapacity = 0;
    m_SpareTaken = false;
}

// Frees the spare unless Resize has drawn on it since the last call. In that case the call only
// clears the mark, so the second buffer goes at the next call if it then stayed idle. Meshes
// re-laid out between calls thus keep both buffers.
void VertexData::ReleaseIdleSpare()
{
    if (!m_SpareTaken)
        ReleaseSpare();
    m_SpareTaken = false;
}

// Drops the current buffer with its contents and makes one for the layout already set. By naming
// overwritten channels the caller promises to write them for every vertex; only the other bytes
// are then zeroed.
void VertexData::AllocateBuffer(uint32_t overwrittenMask)
{
    Deallocate();
    if (m_DataSize == 0)
        return;
    if ((overwrittenMask & m_CurrentChannels) != 0)
    {
        m_Data = static_cast<uint8_t*>(
            AllocateWithLabelAndOptions(static_cast<size_t>(m_DataSize) + 16, 32, m_Label, 0, __FILE__, __LINE__));
        if (m_Data != nullptr)
            VertexDataCpp::ZeroAllButOverwritten(*this, m_Data, overwrittenMask);
    }
    else
        m_Data = static_cast<uint8_t*>(
            AllocateZeroedWithLabel(static_cast<size_t>(m_DataSize) + 16, 1, 32, m_Label, 0, __FILE__, __LINE__));
    // Both fields leave out the pad, so they compare directly with m_DataSize, and every
    // allocation has to add the 16 bytes itself.
    m_BufferSize = m_DataSize;
    m_Capacity = m_DataSize;
}

// Takes over memory for reuse, not its contents: with m_BufferSize at 0, RelayInPlace finds
// capacity but no vertices to keep. Nothing happens when the labels differ, since the buffer would
// later be freed under this object's label, or when the other has no buffer.
void VertexData::TakeBufferOf(VertexData& other)
{
    if (other.m_Data == nullptr || !(other.m_Label == m_Label))
        return;
    Deallocate();
    m_Data = other.m_Data;
    m_Capacity = other.m_Capacity;
    m_BufferSize = 0;
    other.m_Data = nullptr;
    other.m_BufferSize = 0;
    other.m_Capacity = 0;
}

// Copies the bytes, so the caller keeps its own. They must not lie in this object's buffer, which
// is freed first. The layout is neither changed nor compared with the size; FindLayoutFault
// reports a buffer that is too small for it.
void VertexData::AdoptBytes(const void* bytes, size_t size)
{
    Deallocate();
    if (size == 0)
        return;
    m_Data = static_cast<uint8_t*>(AllocateZeroedWithLabel(size + 16, 1, 32, m_Label, 0, __FILE__, __LINE__));
    std::memcpy(m_Data, bytes, size);
    m_BufferSize = size;
    m_Capacity = size;
}

// Changes the layout only: m_Data stays in the old arrangement until the caller converts or
// replaces it. Channels in addMask take the given format even if already present, while kept ones
// retain theirs and just get a new stream and offset.
void VertexData::RebuildLayout(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask,
                               const VertexChannelOrder& order, const VertexChannelFormats& formats)
{
    // addMask wins over removeMask: a channel in both is cleared below and then placed again with
    // its new format.
    const uint32_t mask = (addMask | (m_CurrentChannels & ~removeMask)) & kVertexChannelMaskAll;
    m_VertexCount = vertexCount;
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        if ((removeMask & (1u << i)) != 0)
            m_Channels[i] = ChannelInfo{};
    uint32_t running[kVertexStreamCount] = {};
    uint32_t placed = 0;
    for (int32_t e = 0; e < kVertexChannelCount && placed != mask; ++e)
    {
        const int32_t c = order.entries[e] & 0xF;
        const int32_t s = (order.entries[e] >> 4) & 3;
        // Unwanted and repeated entries are skipped, the first mention counting. They take no
        // room: with position and uv wanted but no normal, a float3 position sits at 0 and uv at
        // 12.
        if (c >= kVertexChannelCount || (mask & (1u << c)) == 0 || (placed & (1u << c)) != 0)
            continue;
        ChannelInfo& channel = m_Channels[c];
        channel.stream = static_cast<uint8_t>(s);
        channel.offset = static_cast<uint8_t>(running[s]);
        if ((addMask & (1u << c)) != 0)
        {
            channel.format = formats.channels[c].format;
            // Only the low four bits come from the given dimension; the upper four of the
            // channel's own byte are carried over.
            channel.dimension =
                static_cast<uint8_t>((channel.dimension & 0xF0) | (formats.channels[c].dimension & 0xF));
        }
        running[s] += channel.GetSize();
        placed |= 1u << c;
    }
    // Channels of the mask that the order did not name cannot be placed: they are dropped.
    for (int32_t i = 0; i < kVertexChannelCount; ++i)
        if ((mask & (1u << i)) == 0 || (placed & (1u << i)) == 0)
            m_Channels[i] = ChannelInfo{};
    UpdateStreams();
}

// Produces an order from which RebuildLayout arranges the channels in the same sequence again. If
// offsets rise with the channel number within every stream, plain channel order already does that;
// otherwise the present channels are sorted by stream and offset.
VertexChannelOrder VertexData::GetChannelOrder() const
{
    VertexChannelOrder order{};
    int32_t last[kVertexStreamCount] = {-1, -1, -1, -1};
    bool monotonic = true;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        if (!m_Channels[c].IsPresent())
            continue;
        const int32_t s = m_Channels[c].stream & 3;
        // last starts at -1, so the first channel of a stream passes even at offset 0.
        if (m_Channels[c].offset < last[s])
            monotonic = false;
        last[s] = m_Channels[c].offset;
    }
    if (monotonic)
    {
        // Absent channels are listed too, in stream 0, because RebuildLayout drops any channel
        // that the order does not name, and a caller may want to add one.
        for (int32_t c = 0; c < kVertexChannelCount; ++c)
            order.entries[c] =
                static_cast<uint8_t>((m_Channels[c].IsPresent() ? (m_Channels[c].stream & 3) << 4 : 0) | c);
        return order;
    }
    uint32_t keys[kVertexChannelCount];
    int32_t count = 0;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if (m_Channels[c].IsPresent())
            keys[count++] = (static_cast<uint32_t>(m_Channels[c].stream & 3) << 24) |
                            (static_cast<uint32_t>(m_Channels[c].offset) << 8) | static_cast<uint32_t>(c);
    for (int32_t i = 1; i < count; ++i) // at most fourteen keys: an insertion sort
        for (int32_t j = i; j > 0 && keys[j - 1] > keys[j]; --j)
            std::swap(keys[j - 1], keys[j]);
    int32_t e = 0;
    for (int32_t i = 0; i < count; ++i)
        order.entries[e++] = static_cast<uint8_t>(((keys[i] >> 24) << 4) | (keys[i] & 0xF));
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if (!m_Channels[c].IsPresent())
            order.entries[e++] = static_cast<uint8_t>(c);
    return order;
}

VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats{};
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if (m_Channels[c].IsPresent())
            formats.channels[c] = {m_Channels[c].format, m_Channels[c].GetDimension()};
    return formats;
}

// Routes are tried from cheapest to dearest: in place, reallocation, then a second buffer with
// conversion. The old layout is saved first because RebuildLayout overwrites the only description
// of where the old bytes lie. Channels in overwrittenMask may be left with stale bytes, so the
// caller has to fill them.
void VertexData::Resize(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexChannelOrder& order,
                        const VertexChannelFormats& formats, uint32_t overwrittenMask)
{
    const VertexLayout old = *this;
    uint8_t* oldData = m_Data;
    const uint64_t oldBufferSize = m_BufferSize;
    RebuildLayout(vertexCount, addMask, removeMask, order, formats);
    if (vertexCount == 0 || m_DataSize == 0)
    {
        // The bytes go; the buffer stays for the next fill.
        m_BufferSize = 0;
        return;
    }
    // Capacity decides, not the current size: a single-stream mesh shrunk from 1000 vertices to 10
    // can grow back to 1000 without an allocation.
    if (oldData != nullptr && m_DataSize <= m_Capacity && VertexDataCpp::RelaysInPlace(old, *this))
    {
        VertexDataCpp::RelayInPlace(old, *this, m_Data, oldBufferSize, overwrittenMask);
        m_BufferSize = m_DataSize;
        return;
    }
    // With the same offsets and strides the old bytes stay valid where they are, so reallocation
    // carries them over without conversion. Everything past the old bytes, the old pad included,
    // is then zeroed.
    if (oldData != nullptr && SameLayoutAs(old))
    {
        uint8_t* grown = static_cast<uint8_t*>(
            ReallocateWithLabel(oldData, static_cast<size_t>(m_DataSize) + 16, 32, m_Label, 0, __FILE__, __LINE__));
        if (m_DataSize + 16 > oldBufferSize)
            std::memset(grown + oldBufferSize, 0, static_cast<size_t>(m_DataSize + 16 - oldBufferSize));
        m_Data = grown;
        m_BufferSize = m_DataSize;
        m_Capacity = m_DataSize;
        return;
    }
    const uint64_t oldCapacity = m_Capacity;
    // Detaches the old buffer, because AllocateBuffer begins by freeing m_Data and the old
    // vertices are still to be converted.
    m_Data = nullptr;
    m_BufferSize = 0;
    m_Capacity = 0;
    if (m_Spare != nullptr && m_SpareCapacity >= m_DataSize)
    {
        // The buffer an earlier re-layout left: zeroed as a fresh one would be.
        m_Data = m_Spare;
        m_Capacity = m_SpareCapacity;
        m_BufferSize = m_DataSize;
        m_Spare = nullptr;
        m_SpareCapacity = 0;
        // Tells the next ReleaseIdleSpare that the second buffer is in use.
        m_SpareTaken = true;
        VertexDataCpp::ZeroAllButOverwritten(*this, m_Data, overwrittenMask);
    }
    else
        AllocateBuffer(overwrittenMask);
    if (oldData != nullptr)
    {
        // Only vertices and channels present on both sides are converted; the other bytes stay as
        // the fill above left them.
        ConvertVertexChannels(std::min(old.m_VertexCount, vertexCount), old.m_CurrentChannels & m_CurrentChannels, old,
                              oldData, *this, m_Data);
        // The larger of the old buffer and the spare stays for the next re-layout.
        if (oldCapacity >= m_SpareCapacity)
        {
            if (m_Spare != nullptr)
                FreeWithLabel(m_Spare, m_Label);
            // A spare that was just taken left a capacity of 0 behind, so the old buffer takes its
            // place, and repeated re-layouts swap between two buffers for as long as they fit.
            m_Spare = oldData;
            m_SpareCapacity = oldCapacity;
        }
        else
            FreeWithLabel(oldData, m_Label);
    }
}

// Sets by hand what UpdateStreams would derive and leaves the buffer alone, so the caller has to
// supply m_DataSize bytes. The channel number is used unchecked as an index and as a shift, so it
// must be a valid one.
void VertexData::SetSingleChannel(uint32_t vertexCount, int32_t channel, VertexChannelFormat format)
{
    for (ChannelInfo& info : m_Channels)
        info = ChannelInfo{};
    for (VertexStreamInfo& stream : m_Streams)
        stream = VertexStreamInfo{};
    m_Channels[channel] = ChannelInfo{0, 0, format.format, static_cast<uint8_t>(format.dimension & 0xF)};
    const uint8_t size = m_Channels[channel].GetSize();
    m_Streams[0] = VertexStreamInfo{1u << channel, 0, size};
    m_VertexSize = size;
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_DataSize = static_cast<uint64_t>(vertexCount) * size;
    m_IsStandardLayout = false;
}

// Gives colours white and other channels zero. Channels missing from the mask or the layout are
// skipped, and a count that reaches past the last vertex is cut off there.
void VertexData::FillDefaultValues(uint32_t channelMask, uint32_t firstVertex, uint32_t count)
{
    if (m_Data == nullptr)
        return;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & m_CurrentChannels & (1u << c)) == 0)
            continue;
        const ChannelInfo& channel = m_Channels[c];
        const bool color = c == static_cast<int32_t>(VertexAttribute::Color);
        // All-0xFF bytes are white only for byte colours; float colours would read as NaN, so they
        // get 1.0 in their own format.
        const bool floatColor =
            color && (channel.format == VertexDataCpp::kFloat32 || channel.format == VertexDataCpp::kFloat16);
        const uint32_t stride = GetChannelStride(c);
        uint8_t* p = m_Data + GetChannelOffset(c) + static_cast<size_t>(firstVertex) * stride;
        for (uint32_t v = 0; v < count && firstVertex + v < m_VertexCount; ++v, p += stride)
        {
            if (!floatColor)
                std::memset(p, color ? 0xFF : 0, channel.GetSize());
            else
                for (int32_t k = 0; k < channel.GetDimension(); ++k)
                    VertexDataCpp::WriteDefaultComponent(p, channel.format, k, 1.0f);
        }
    }
}

// Reverses the bytes of each Float32 and Float16 component in place, so a second call restores the
// data. Channels in other formats are left as they are.
void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (!channel.IsPresent() ||
            (channel.format != VertexDataCpp::kFloat32 && channel.format != VertexDataCpp::kFloat16))
            continue;
        const uint32_t size = GetVertexFormatSize(channel.format);
        const uint32_t stride = GetChannelStride(c);
        uint8_t* p = m_Data + GetChannelOffset(c);
        for (uint32_t v = 0; v < m_VertexCount; ++v, p += stride)
            for (uint32_t k = 0; k < channel.GetDimension(); ++k)
                std::reverse(p + k * size, p + (k + 1) * size);
    }
}

// Returns text for the first fault found, or null. The order of tests matters: the format is
// checked before GetSize is used, and the stream number before it indexes m_Streams without a
// mask.
const char* VertexData::FindLayoutFault(bool bytesStoredElsewhere) const
{
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (!channel.IsPresent())
            continue;
        if (channel.format >= kVertexFormatCodeCount)
            return "a channel has an unknown format";
        if (channel.GetDimension() < 1 || channel.GetDimension() > 4)
            return "a channel has a dimension outside 1 to 4";
        if (channel.stream >= kVertexStreamCount)
            return "a channel names a stream beyond the fourth";
        // The stride is the sum of the stream's channel sizes, so a stored offset that leaves a
        // gap ends up beyond it: with two 12-byte channels the stride is 24, and an offset of 16
        // ends at 28.
        if (channel.offset + channel.GetSize() > m_Streams[channel.stream].stride)
            return "a channel lies past the end of its stream";
    }
    // Without a channel a vertex takes no bytes, so no byte count bounds the claim, and callers
    // size arrays of positions, normals and the like from it.
    if (m_VertexCount != 0 && m_DataSize == 0)
        return "it claims vertices but no channel holds their bytes";
    // Bytes kept elsewhere are not expected in this buffer, but if a buffer is present its size is
    // still checked below.
    if (bytesStoredElsewhere && m_Data == nullptr)
        return nullptr;
    if (m_DataSize > 0 && (m_Data == nullptr || m_BufferSize < m_DataSize))
        return "the vertex bytes are fewer than the layout needs";
    return nullptr;
}

// Collects the channel table from any stored form in a local array and commits it at the end, so
// the early returns leave the layout unchanged. The vertex bytes are not read here.
void VertexData::TransferChannelsSafe(SafeBinaryRead& transfer)
{
    using namespace VertexDataCpp;
    const bool version1 = transfer.IsVersionAtMost(1);
    const bool version2 = transfer.IsVersionAtMost(2);
    dynamic_array<ChannelInfo> stored(kMemTempAlloc);
    transfer.Transfer(stored, "m_Channels");
    const bool hadChannels = transfer.DidReadLastField();
    ChannelInfo channels[kVertexChannelCount] = {};
    if (version1 && !hadChannels)
    {
        // The oldest form: a mask of six channels in the order position, normal, colour, uv0, uv1, tangent.
        uint32_t oldMask = 0;
        transfer.Transfer(oldMask, "m_CurrentChannels");
        if (!transfer.DidReadLastField())
            return;
        // Bit i of the mask stands for channel kOldOrder[i], packed in bit order. Bits 0 and 5
        // give a 12-byte position at offset 0 and the tangent at offset 12.
        constexpr int32_t kOldOrder[6] = {0, 1, 3, 4, 5, 2};
        uint32_t offset = 0;
        for (int32_t i = 0; i < 6; ++i)
        {
            if ((oldMask & (1u << i)) == 0)
                continue;
            const int32_t c = kOldOrder[i];
            channels[c] = ChannelInfo{0, static_cast<uint8_t>(offset), kDefaultChannelFormats.channels[c].format,
                                      kDefaultChannelFormats.channels[c].dimension};
            offset += channels[c].GetSize();
        }
    }
    else if (!hadChannels)
        return;
    else if (version1 && stored.size() > 5)
    {
        // Old order: position, normal, colour, uv0.., tangent last.
        channels[0] = stored[0];
        channels[1] = stored[1];
        channels[2] = stored.back();
        // The last stored entry is the tangent and is left out of the shift: with eight entries,
        // channels 3 to 7 come from entries 2 to 6.
        for (size_t c = 3; c < kVertexChannelCount && c - 1 < stored.size() - 1; ++c)
            channels[c] = stored[c - 1];
        // Has to come before the codes are shifted below, where a stored 3 becomes 2 and would
        // match as well.
        if (channels[3].format == 2)
            channels[3].dimension = static_cast<uint8_t>((channels[3].dimension & 0xF0) | 4);
    }
    else
        for (size_t c = 0; c < kVertexChannelCount && c < stored.size(); ++c)
            channels[c] = stored[c];
    // Up to version 2, codes above 2 were stored one higher than now, so 3 becomes 2 and 4 becomes
    // 3. The defaults used for the mask form have no code above 2 in those six channels and pass
    // unchanged.
    if (version2)
        for (ChannelInfo& channel : channels)
            if (channel.format > 2)
                channel.format = static_cast<uint8_t>(channel.format - 1);
    std::memcpy(m_Channels, channels, sizeof(m_Channels));
    UpdateStreams();
    // The rebuild needs the vertex bytes, so it is only marked here and carried out by
    // FinishSafeRead.
    m_RebuildAfterRead = version1 && HasChannel(VertexAttribute::Tangent);
}

// To be called once both the channel table and the bytes are in. It copies the vertices into a
// layout with the same channels, order and formats but with offsets packed by RebuildLayout. A
// layout with a fault is left alone, since the conversion would read at its offsets.
void VertexData::FinishSafeRead()
{
    if (!m_RebuildAfterRead)
        return;
    m_RebuildAfterRead = false;
    if (m_Data == nullptr || FindLayoutFault() != nullptr)
        return;
    VertexData rebuilt(m_Label, *this, m_CurrentChannels, GetChannelOrder(), GetChannelFormats());
    Swap(rebuilt);
}

// Packs the masked channels by channel number into stream 0 and returns the vertex size. A channel
// only in aliasMask repeats the last packed channel's place and adds no bytes: with the default
// formats, channels 0 and 4 masked and 5 aliased, channel 5 reads channel 4's bytes at 12 and the
// result is 20. An alias ahead of every masked channel stays empty.
uint32_t BuildPackedChannelLayout(ChannelInfo (&channels)[kVertexChannelCount], const VertexChannelFormats& formats,
                                  uint32_t mask, uint32_t aliasMask)
{
    uint32_t offset = 0;
    ChannelInfo last{};
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        if ((mask & (1u << c)) != 0)
        {
            channels[c] = ChannelInfo{0, static_cast<uint8_t>(offset), formats.channels[c].format,
                                      static_cast<uint8_t>(formats.channels[c].dimension & 0xF)};
            offset += channels[c].GetSize();
            last = channels[c];
        }
        else if ((aliasMask & (1u << c)) != 0)
            channels[c] = last;
        else
            channels[c] = ChannelInfo{};
    }
    return offset;
}

uint32_t BuildPackedChannelLayout(ChannelInfo (&channels)[kVertexChannelCount], uint32_t mask, uint32_t aliasMask)
{
    return BuildPackedChannelLayout(channels, kDefaultChannelFormats, mask, aliasMask);
}

// Writes only the bytes of the masked channels, so gaps and added channels are left to whoever
// prepared the destination. The two blocks must not overlap, because values are copied with memcpy
// while others are still unread.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStreamInfo* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const VertexStreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData)
{
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& sc = sourceChannels[c];
        const ChannelInfo& dc = destinationChannels[c];
        const VertexStreamInfo& ss = sourceStreams[sc.stream & 3];
        const VertexStreamInfo& ds = destinationStreams[dc.stream & 3];
        // A channel's first value lies at block + stream offset + channel offset; from there
        // ConvertChannel advances by each side's own stride, so the two sides may split their
        // streams differently.
        VertexDataCpp::ConvertChannel(vertexCount, c, sourceData + ss.offset + sc.offset, ss.stride, sc,
                                      destinationData + ds.offset + dc.offset, ds.stride, dc);
    }
}

void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexLayout& source,
                           const uint8_t* sourceData, const VertexLayout& destination, uint8_t* destinationData)
{
    ConvertVertexChannels(vertexCount, channelMask, source.m_Streams, source.m_Channels, sourceData,
                          destination.m_Streams, destination.m_Channels, destinationData);
}
