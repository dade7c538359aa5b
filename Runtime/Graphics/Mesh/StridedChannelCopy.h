#pragma once
// One channel's elements copied between two layouts of a mesh's vertices (an interleaved block and
// packed bytes, either way round): where the first element lies on each side, how far apart the
// elements are and their size. CopyStridedChannels copies a few channels over the same vertices a run
// at a time, so that the interleaved side's lines of a run are met once, while they stay in the
// first-level cache, for all its channels. Any thread; the caller owns both sides.
#include <cstddef>
#include <cstdint>

struct StridedChannelCopy
{
    const uint8_t* from = nullptr;
    size_t fromStride = 0;
    uint8_t* to = nullptr;
    size_t toStride = 0;
    size_t size = 0; // bytes an element: one to four floats
};

// At most this many channels a copy.
constexpr int32_t kMaxStridedChannels = 8;

// The first vertexCount elements of each channel copied (the channels' elements apart on the side written).
void CopyStridedChannels(const StridedChannelCopy* channels, int32_t channelCount, uint32_t vertexCount);
