#include "Runtime/Graphics/Mesh/StridedChannelCopy.h"

#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>
#include <cstring>

namespace StridedChannelCopyCpp
{
// 32 vertices of a mesh of every channel (88 bytes a vertex) are 2.8 KB of its block. The packed
// side's channels of a run lie about the same place in their 4 KB pages (a channel is a whole number
// of pages long when the vertex count is a power of two), so they share the first-level cache's sets
// with the block's lines; a short run keeps those lines few enough to stay while every channel passes.
constexpr uint32_t kRunVertices = 32;

// Which side, if either, holds the elements packed: its stride is then the constant size, so that
// each element's place there is known to the compiler.
enum class PackedSide
{
    Neither,
    From,
    To,
};

template <size_t Size, PackedSide Packed>
void CopyRun(const StridedChannelCopy& channel, uint32_t first, uint32_t count)
{
    const size_t fromStride = Packed == PackedSide::From ? Size : channel.fromStride;
    const size_t toStride = Packed == PackedSide::To ? Size : channel.toStride;
    const uint8_t* from = channel.from + static_cast<size_t>(first) * fromStride;
    uint8_t* to = channel.to + static_cast<size_t>(first) * toStride;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(to + static_cast<size_t>(i) * toStride, from + static_cast<size_t>(i) * fromStride, Size);
}

template <size_t Size> void CopyRun(const StridedChannelCopy& channel, uint32_t first, uint32_t count)
{
    if (channel.toStride == Size)
        CopyRun<Size, PackedSide::To>(channel, first, count);
    else if (channel.fromStride == Size)
        CopyRun<Size, PackedSide::From>(channel, first, count);
    else
        CopyRun<Size, PackedSide::Neither>(channel, first, count);
}

// A constant size a copy, so that each one is a move or two, not a call.
void CopyRun(const StridedChannelCopy& channel, uint32_t first, uint32_t count)
{
    switch (channel.size)
    {
    case 4: CopyRun<4>(channel, first, count); break;
    case 8: CopyRun<8>(channel, first, count); break;
    case 12: CopyRun<12>(channel, first, count); break;
    default: CopyRun<16>(channel, first, count); break;
    }
}

// The interleaved side's lines two runs ahead asked for: a run's first channel otherwise waits on each
// line of the block it meets in turn. The packed side's streams are left to the hardware (asking for
// them too took longer).
constexpr uint32_t kPrefetchRuns = 2;
constexpr size_t kCacheLine = 64;

void PrefetchInterleavedRun(const StridedChannelCopy& channel, uint32_t first, uint32_t count)
{
    const bool fromInterleaved = channel.fromStride != channel.size;
    const size_t stride = fromInterleaved ? channel.fromStride : channel.toStride;
    const uint8_t* begin = (fromInterleaved ? channel.from : channel.to) + static_cast<size_t>(first) * stride;
    const uint8_t* end = begin + static_cast<size_t>(count) * stride;
    for (const uint8_t* line = begin; line < end; line += kCacheLine)
    {
        if (fromInterleaved)
            __builtin_prefetch(line, 0);
        else
            __builtin_prefetch(line, 1);
    }
}
} // namespace StridedChannelCopyCpp

void CopyStridedChannels(const StridedChannelCopy* channels, int32_t channelCount, uint32_t vertexCount)
{
    using namespace StridedChannelCopyCpp;
    for (int32_t k = 0; k < channelCount; ++k)
        QUARN_ASSERT(channels[k].size == 4 || channels[k].size == 8 || channels[k].size == 12 || channels[k].size == 16);
    for (uint32_t first = 0; first < vertexCount; first += kRunVertices)
    {
        const uint32_t count = std::min(kRunVertices, vertexCount - first);
        const uint32_t ahead = first + kPrefetchRuns * kRunVertices;
        if (channelCount > 0 && ahead < vertexCount)
            PrefetchInterleavedRun(channels[0], ahead, std::min(kRunVertices, vertexCount - ahead));
        for (int32_t k = 0; k < channelCount; ++k)
            CopyRun(channels[k], first, count);
    }
}
