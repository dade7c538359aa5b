#pragma once
// The CPU-side vertex block of a mesh and of generated geometry: a vertex count, fourteen channels
// (stream, offset, component format, dimension), up to four interleaved streams computed from the
// channels, and one buffer holding every stream. Streams follow one another in stream order, each
// at a 16-byte boundary; the buffer has 16 bytes of slack, 32-byte alignment and starts zeroed.
//
// The channel record is the device's ChannelInfo and the component codes its VertexFormat (VertexDeclaration.h); the
// device's 56-byte VertexChannelsInfo keeps that name, so the mesh's 28-byte table of {format, dimension} pairs is
// VertexChannelFormats. Threads: a block belongs to one thread at a time (the main thread, or a job handed the block).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class SafeBinaryRead;

// The fourteen vertex channels, in the device's shader-channel order.
enum class VertexAttribute : int32_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    UV0 = 4,
    UV1 = 5,
    UV2 = 6,
    UV3 = 7,
    UV4 = 8,
    UV5 = 9,
    UV6 = 10,
    UV7 = 11,
    BlendWeights = 12,
    BlendIndices = 13,
};
constexpr int32_t kVertexChannelCount = 14;
constexpr int32_t kVertexStreamCount = 4;
constexpr uint32_t kVertexChannelMaskAll = 0x3FFF;
constexpr uint32_t ChannelBit(VertexAttribute channel)
{
    return 1u << static_cast<int32_t>(channel);
}

// The channels' names in messages, by channel.
const char* GetVertexChannelMessageName(int32_t channel);

struct VertexChannelFormat
{
    uint8_t format = 0;    // a VertexFormat code
    uint8_t dimension = 0; // component count, low four bits only
    friend bool operator==(const VertexChannelFormat&, const VertexChannelFormat&) = default;
};

// Formats without placement, one pair per channel: the argument of layout building.
struct VertexChannelFormats
{
    VertexChannelFormat channels[kVertexChannelCount];
    friend bool operator==(const VertexChannelFormats&, const VertexChannelFormats&) = default;
};
static_assert(sizeof(VertexChannelFormats) == 28, "fourteen format and dimension pairs");

// What a channel gets when code adds it without naming a format.
extern const VertexChannelFormats kDefaultChannelFormats;

// Fourteen bytes (stream << 4) | channel: where each channel goes when a layout is rebuilt.
struct VertexChannelOrder
{
    uint8_t entries[kVertexChannelCount];
    friend bool operator==(const VertexChannelOrder&, const VertexChannelOrder&) = default;
};
extern const VertexChannelOrder kDefaultChannelOrder; // every channel in stream 0
extern const VertexChannelOrder kSplitChannelOrder;   // channels 0-2 in stream 0, the rest in stream 1

struct VertexStreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0; // of the stream's first vertex in the block
    uint8_t stride = 0;
    friend bool operator==(const VertexStreamInfo&, const VertexStreamInfo&) = default;
};

// The layout part of a block: everything but the label and the buffer.
struct VertexLayout
{
    ChannelInfo m_Channels[kVertexChannelCount] = {};
    VertexStreamInfo m_Streams[kVertexStreamCount] = {};
    uint32_t m_VertexSize = 0; // sum of the present channels' sizes
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint64_t m_DataSize = 0;
    bool m_IsStandardLayout = true;

    // Equal channel and stream tables, byte for byte.
    bool SameLayoutAs(const VertexLayout& other) const;
    const ChannelInfo& GetChannel(VertexAttribute channel) const { return m_Channels[static_cast<int32_t>(channel)]; }
    bool HasChannel(VertexAttribute channel) const { return (m_CurrentChannels & ChannelBit(channel)) != 0; }
    uint32_t GetChannelOffset(int32_t channel) const
    {
        return m_Streams[m_Channels[channel].stream].offset + m_Channels[channel].offset;
    }
    uint32_t GetChannelStride(int32_t channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // The device's view of the channel table.
    VertexChannelsInfo GetChannelsInfo() const;
    // Recomputes streams, sizes, mask and the standard-layout flag from the channels and the count.
    void UpdateStreams();
};

class VertexData : public VertexLayout
{
public:
    explicit VertexData(MemLabelId label = kMemVertexData) : m_Label(label) {}
    // A block with the mask's channels in the given formats and order, filled from the source.
    VertexData(MemLabelId label, const VertexData& source, uint32_t channelMask, const VertexChannelOrder& order,
               const VertexChannelFormats& formats);
    // As above with the source's own order and formats.
    VertexData(MemLabelId label, const VertexData& source, uint32_t channelMask);
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData& other);
    ~VertexData()
    {
        Deallocate();
        ReleaseSpare();
    }

    MemLabelId GetLabel() const { return m_Label; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint64_t GetDataSize() const { return m_DataSize; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }

    void RebuildLayout(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexChannelOrder& order,
                       const VertexChannelFormats& formats);
    VertexChannelOrder GetChannelOrder() const;
    VertexChannelFormats GetChannelFormats() const;
    // Changes count and channels, keeping the data of kept channels; new bytes are zero. The buffer is kept
    // (an empty block too) and filled again in place when the new layout fits in it and moves no kept byte,
    // so a cleared mesh refilled at no larger a size takes no fresh memory. The channels of overwrittenMask
    // are the caller's to write for every vertex next (a builder laying a mesh out anew): a buffer taken
    // anew, or refilled with no vertex kept, leaves their bytes unzeroed; every other byte is as above.
    void Resize(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexChannelOrder& order,
                const VertexChannelFormats& formats, uint32_t overwrittenMask = 0);
    // One channel alone in stream 0 at offset 0, describing a caller-owned array.
    void SetSingleChannel(uint32_t vertexCount, int32_t channel, VertexChannelFormat format);
    // Colour bytes 0xFF (opaque white), every other channel 0.
    void FillDefaultValues(uint32_t channelMask, uint32_t firstVertex, uint32_t count);
    void SwapEndianness();
    void Swap(VertexData& other);
    void Deallocate();
    // The buffer a re-layout left behind, kept for the next re-layout (a mesh rebuilt every frame goes
    // through the same layouts): freed here when no re-layout took it since the last call (the upload's).
    void ReleaseIdleSpare();
    // A zeroed buffer of m_DataSize + 16 bytes (none for size 0) in place of the old one; the bytes of
    // the overwritten channels left as the allocator gives them (see Resize).
    void AllocateBuffer(uint32_t overwrittenMask = 0);
    // Takes the other block's buffer in place of its own, to be laid out again (holding no bytes until
    // then); the other is left with none. Nothing is taken from a block of another label.
    void TakeBufferOf(VertexData& other);
    // Replaces the buffer with a copy of size bytes (the layout is the caller's).
    void AdoptBytes(const void* bytes, size_t size);
    // Null when every present channel has a known format, a dimension of 1 to 4 and lies inside its
    // stream, and the buffer covers the layout (or there are no bytes, when they are stored
    // elsewhere); else the reason, for a log line.
    const char* FindLayoutFault(bool bytesStoredElsewhere = false) const;

    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The converting reader's channel table: older stored orders and format codes are converted.
    void TransferChannelsSafe(SafeBinaryRead& transfer);
    // Version 1 blocks with a tangent are rebuilt into the current placement once their bytes are in.
    void FinishSafeRead();

    MemLabelId m_Label;
    uint8_t* m_Data = nullptr;
    uint64_t m_BufferSize = 0; // the byte count the buffer was read or made with
    uint64_t m_Capacity = 0;   // the bytes the buffer holds (before its 16-byte pad), at least m_BufferSize
    // The buffer of the layout before the last re-layout (never copied with the block) and its bytes.
    uint8_t* m_Spare = nullptr;
    uint64_t m_SpareCapacity = 0;
    bool m_SpareTaken = false;
    void ReleaseSpare();
    bool m_RebuildAfterRead = false;
};

// Channels of the layout with formats for a single interleaved stream; returns the vertex size.
// Each alias channel not in the mask copies the description last assigned.
uint32_t BuildPackedChannelLayout(ChannelInfo (&channels)[kVertexChannelCount], const VertexChannelFormats& formats,
                                  uint32_t mask, uint32_t aliasMask);
uint32_t BuildPackedChannelLayout(ChannelInfo (&channels)[kVertexChannelCount], uint32_t mask, uint32_t aliasMask);

// Copies or converts the masked channels of vertexCount vertices between two layouts; an unsupported
// format pair is logged and leaves that destination channel untouched.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStreamInfo* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const VertexStreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData);
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexLayout& source,
                           const uint8_t* sourceData, const VertexLayout& destination, uint8_t* destinationData);

// The device fallback: formats the device reads for every present channel of the layout; the
// channels whose format changed have their bit in changedMask.
class GraphicsCaps;
void SelectSupportedVertexFormats(const GraphicsCaps& caps, const VertexLayout& layout, VertexChannelFormats& output,
                                  uint32_t& changedMask);
// The same over a table of per-format dimension masks (bit d-1: dimension d) and the flag that lets
// skinned meshes keep packed positions.
void SelectSupportedVertexFormats(const uint32_t (&dimensionMasks)[kVertexFormatCodeCount], bool skinnedMayPack,
                                  const VertexLayout& layout, VertexChannelFormats& output, uint32_t& changedMask);

template <> struct TransferValueTraits<ChannelInfo> : DefaultTransferTraits<ChannelInfo>
{
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> static void Transfer(ChannelInfo& value, TransferFunction& transfer)
    {
        transfer.Transfer(value.stream, "stream");
        transfer.Transfer(value.offset, "offset");
        transfer.Transfer(value.format, "format");
        transfer.Transfer(value.dimension, "dimension");
    }
};

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    if constexpr (TransferFunction::IsSafeReading())
        TransferChannelsSafe(transfer);
    else
    {
        dynamic_array<ChannelInfo> channels(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReading())
            channels.assign(m_Channels, m_Channels + kVertexChannelCount);
        transfer.Transfer(channels, "m_Channels");
        if constexpr (TransferFunction::IsReading())
        {
            for (int32_t i = 0; i < kVertexChannelCount; ++i)
                m_Channels[i] = i < static_cast<int32_t>(channels.size()) ? channels[i] : ChannelInfo{};
            UpdateStreams();
        }
    }
    int32_t size = static_cast<int32_t>(m_Data != nullptr ? m_BufferSize : 0);
    transfer.TransferTypeless(&size, "m_DataSize");
    if constexpr (TransferFunction::IsReadingAny())
    {
        if constexpr (TransferFunction::IsSafeReading())
            if (!transfer.DidReadLastField())
            {
                transfer.TransferTypelessData(0, nullptr);
                return;
            }
        Deallocate();
        if (size > 0)
        {
            m_Data = static_cast<uint8_t*>(
                AllocateZeroedWithLabel(static_cast<size_t>(size) + 16, 1, 32, m_Label, 0, __FILE__, __LINE__));
            m_BufferSize = static_cast<uint64_t>(size);
            m_Capacity = m_BufferSize;
        }
        transfer.TransferTypelessData(size, m_Data);
        if constexpr (TransferFunction::IsSafeReading())
            FinishSafeRead();
    }
    else
        transfer.TransferTypelessData(size, m_Data);
}
