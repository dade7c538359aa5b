#include "Runtime/Graphics/Mesh/StridedChannelCopy.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/LookAheadLoop.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How a channel's elements are moved, resolved once a copy from the channels' places: a three-float
// element is two moves (eight bytes and four) unless a move of sixteen may carry the four bytes after it
// (Wide), and those go where a later move of the same run writes anyway. Two two-float channels side by
// side in each interleaved vertex and packed on the other side are moved together (WithNext, the next
// one Paired): two vertices' pairs are two sixteen-byte moves on each side, where they were four of
// eight.
enum class ElementMove
{
    Exact,
    Wide,
    WithNext,
    Paired,
};

// Move is the size the elements before the run's last are moved by; the last is moved exactly when it
// is the channel's last (bytes past it may be another's, or none).
template <size_t Size, size_t Move, PackedSide Packed>
void CopyRun(const StridedChannelCopy& channel, uint32_t first, uint32_t count, bool endsChannel)
{
    const size_t fromStride = Packed == PackedSide::From ? Size : channel.fromStride;
    const size_t toStride = Packed == PackedSide::To ? Size : channel.toStride;
    const uint8_t* from = channel.from + static_cast<size_t>(first) * fromStride;
    uint8_t* to = channel.to + static_cast<size_t>(first) * toStride;
    const uint32_t moved = Move != Size && endsChannel ? count - 1 : count;
    for (uint32_t i = 0; i < moved; ++i)
        std::memcpy(to + static_cast<size_t>(i) * toStride, from + static_cast<size_t>(i) * fromStride, Move);
    if (moved != count)
        std::memcpy(to + static_cast<size_t>(moved) * toStride, from + static_cast<size_t>(moved) * fromStride, Size);
}

template <size_t Size, size_t Move>
void CopyRun(const StridedChannelCopy& channel, uint32_t first, uint32_t count, bool endsChannel)
{
    if (channel.toStride == Size)
        CopyRun<Size, Move, PackedSide::To>(channel, first, count, endsChannel);
    else if (channel.fromStride == Size)
        CopyRun<Size, Move, PackedSide::From>(channel, first, count, endsChannel);
    else
        CopyRun<Size, Move, PackedSide::Neither>(channel, first, count, endsChannel);
}

// Two vertices' elements of a channel pair swapped between the interleaved side (each vertex's two
// elements side by side) and the packed side (each channel's two elements side by side).
#if defined(__SSE2__)
struct PairedElements
{
    __m128i first, second;
};
PairedElements Swapped(const uint8_t* first, const uint8_t* second)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second));
    return {_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)};
}
void Store(uint8_t* to, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), value);
}
#endif

constexpr size_t kPairedSize = 2 * sizeof(float);

// The channel pair's run, two vertices a step; a last odd vertex one element of each. The places are
// read into locals first: the stores could reach the records as far as the compiler knows.
void CopyPairRun(const StridedChannelCopy& channel, const StridedChannelCopy& next, uint32_t first, uint32_t count)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const uint32_t pairs = count & ~1u;
    if (channel.toStride == kPairedSize)
    {
        const size_t stride = channel.fromStride;
        const uint8_t* vertex = channel.from + first * stride;
        uint8_t* to = channel.to + first * kPairedSize;
        uint8_t* nextTo = next.to + first * kPairedSize;
        for (; i < pairs; i += 2, vertex += 2 * stride)
        {
            const PairedElements pair = Swapped(vertex, vertex + stride);
            Store(to + i * kPairedSize, pair.first);
            Store(nextTo + i * kPairedSize, pair.second);
        }
    }
    else
    {
        const size_t stride = channel.toStride;
        uint8_t* vertex = channel.to + first * stride;
        const uint8_t* from = channel.from + first * kPairedSize;
        const uint8_t* nextFrom = next.from + first * kPairedSize;
        for (; i < pairs; i += 2, vertex += 2 * stride)
        {
            const PairedElements pair = Swapped(from + i * kPairedSize, nextFrom + i * kPairedSize);
            Store(vertex, pair.first);
            Store(vertex + stride, pair.second);
        }
    }
#endif
    for (const StridedChannelCopy* c : {&channel, &next})
        for (uint32_t k = i; k < count; ++k)
        {
            const size_t v = first + k;
            std::memcpy(c->to + v * c->toStride, c->from + v * c->fromStride, kPairedSize);
        }
}

// A constant size a copy, so that each one is a move or two, not a call.
void CopyRun(const StridedChannelCopy& channel, ElementMove move, uint32_t first, uint32_t count, bool endsChannel)
{
    switch (channel.size)
    {
    case 4: CopyRun<4, 4>(channel, first, count, endsChannel); break;
    case 8: CopyRun<8, 8>(channel, first, count, endsChannel); break;
    case 12:
        if (move == ElementMove::Wide)
            CopyRun<12, 16>(channel, first, count, endsChannel);
        else
            CopyRun<12, 12>(channel, first, count, endsChannel);
        break;
    default: CopyRun<16, 16>(channel, first, count, endsChannel); break;
    }
}

// The channel after k moved with it: both two floats, packed on the same side, the second's elements
// right after the first's in each vertex of the interleaved side.
bool PairsWithNext(const StridedChannelCopy* channels, int32_t channelCount, int32_t k)
{
    if (k + 1 >= channelCount)
        return false;
    const StridedChannelCopy& a = channels[k];
    const StridedChannelCopy& b = channels[k + 1];
    if (a.size != kPairedSize || b.size != kPairedSize)
        return false;
    const bool toPacked = a.toStride == kPairedSize && b.toStride == kPairedSize && a.fromStride == b.fromStride &&
                          a.fromStride >= 2 * kPairedSize && b.from == a.from + kPairedSize;
    const bool fromPacked = a.fromStride == kPairedSize && b.fromStride == kPairedSize && a.toStride == b.toStride &&
                            a.toStride >= 2 * kPairedSize && b.to == a.to + kPairedSize;
    return toPacked || fromPacked;
}

// A three-float element's four bytes after it, on the side it is written to, are either its own
// channel's next element (packed there) or the start of a channel copied after it onto the same
// vertices; on the side it is read from they are its next element or more of the same vertex.
ElementMove MoveOf(const StridedChannelCopy* channels, int32_t channelCount, int32_t k)
{
    const StridedChannelCopy& channel = channels[k];
    if (PairsWithNext(channels, channelCount, k))
        return ElementMove::WithNext;
    if (channel.size != 3 * sizeof(float))
        return ElementMove::Exact;
    const bool fromWhole = channel.fromStride == channel.size || channel.fromStride >= channel.size + sizeof(float);
    if (!fromWhole)
        return ElementMove::Exact;
    if (channel.toStride == channel.size)
        return ElementMove::Wide;
    for (int32_t later = k + 1; later < channelCount; ++later)
        if (channels[later].to == channel.to + channel.size && channels[later].toStride == channel.toStride)
            return ElementMove::Wide;
    return ElementMove::Exact;
}

// The interleaved side's lines two runs ahead asked for: a run's first channel otherwise waits on each
// line of the block it meets in turn. The packed side's streams are left to the hardware (asking for
// them too took longer).
constexpr uint32_t kPrefetchRuns = 2;
constexpr size_t kCacheLine = 64;

void PrefetchInterleavedRun(const StridedChannelCopy& channel, uint32_t first, uint32_t count)
{
    KeepPrefetchingCall();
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
    std::array<ElementMove, kMaxStridedChannels> moves{};
    QUARN_ASSERT(channelCount <= kMaxStridedChannels);
    for (int32_t k = 0; k < channelCount; ++k)
    {
        QUARN_ASSERT(channels[k].size == 4 || channels[k].size == 8 || channels[k].size == 12 || channels[k].size == 16);
        moves[k] = k > 0 && moves[k - 1] == ElementMove::WithNext ? ElementMove::Paired
                                                                  : MoveOf(channels, channelCount, k);
    }
    for (uint32_t first = 0; first < vertexCount; first += kRunVertices)
    {
        const uint32_t count = std::min(kRunVertices, vertexCount - first);
        const bool last = first + count == vertexCount;
        const uint32_t ahead = first + kPrefetchRuns * kRunVertices;
        if (channelCount > 0 && ahead < vertexCount)
            PrefetchInterleavedRun(channels[0], ahead, std::min(kRunVertices, vertexCount - ahead));
        for (int32_t k = 0; k < channelCount; ++k)
        {
            if (moves[k] == ElementMove::WithNext)
                CopyPairRun(channels[k], channels[k + 1], first, count);
            else if (moves[k] != ElementMove::Paired)
                CopyRun(channels[k], moves[k], first, count, last);
        }
    }
}
