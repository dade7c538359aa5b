/*
 * Turns a mesh's channel table into vertex declarations for the device and fills in requested
 * channels that the mesh lacks. The manager hands out one shared format per distinct table, and
 * that format caches a declaration for each class of missing channels. A missing
 * texture-coordinate set borrows the nearest lower set that is present; other gaps read from a
 * stream of default values. AddDefaultStream appends that stream after the mesh's own, which is
 * the slot BuildChannels gives it, so it has to run once those are listed.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cstring>

namespace MeshVertexFormatCpp
{
constexpr uint32_t kUVMask = 0xFF0;
constexpr uint32_t kBoneMask = 0x3000;
constexpr uint8_t kUNorm8 = static_cast<uint8_t>(VertexFormat::UNorm8);
constexpr uint8_t kUInt8 = static_cast<uint8_t>(VertexFormat::UInt8);

// Byte offset of a channel's default value inside the default stream's vertex.
uint8_t DefaultOffset(int32_t channel)
{
    // Each default takes four bytes. Channels without a slot of their own share the one at offset
    // 0.
    switch (static_cast<VertexAttribute>(channel))
    {
    case VertexAttribute::Color:
        return 4;
    case VertexAttribute::Normal:
        return 8;
    case VertexAttribute::Tangent:
        return 12;
    case VertexAttribute::BlendWeights:
        return 16;
    default:
        return 0; // position, every texture-coordinate set, bone indices
    }
}

int32_t LowestBit(uint32_t mask)
{
    // The builtin is undefined for 0, so an empty mask gives 32, higher than any real bit.
    return mask == 0 ? 32 : __builtin_ctz(mask);
}

// The mask each missing-channel class builds its declaration for.
uint32_t MaskOfClass(uint32_t available, uint32_t missingClass)
{
    // Starts from what the mesh has, not from the request, so one declaration serves every request
    // of the class.
    uint32_t mask = available;
    if ((missingClass & 1) != 0)
        mask |= 0xE;
    // Indexed by the two middle bits of the class: no sets added, the first two, the first four,
    // or all eight.
    constexpr uint32_t kUVs[4] = {0, 0x30, 0xF0, 0xFF0};
    mask |= kUVs[(missingClass >> 1) & 3];
    if ((missingClass & 8) != 0)
        mask |= kBoneMask;
    else
        mask &= ~kBoneMask;
    return mask;
}
} // namespace MeshVertexFormatCpp

bool NeedsDefaultStream(uint32_t requestedMask, uint32_t availableMask)
{
    using namespace MeshVertexFormatCpp;
    // Example with set 1 as the lowest present (0x20): a request for set 2 (0x40) borrows set 1
    // and needs no defaults, while a request for set 0 (0x10) has nothing below it and does.
    const uint32_t missing = requestedMask & ~availableMask;
    if ((missing & ~kUVMask) != 0)
        return true;
    if ((missing & kUVMask) == 0)
        return false;
    if ((availableMask & ChannelBit(VertexAttribute::UV0)) != 0)
        return false;
    const uint32_t presentUVs = availableMask & kUVMask;
    return presentUVs == 0 || LowestBit(missing & kUVMask) < LowestBit(presentUVs);
}

// Returns true without adding anything when no defaults are needed. Returns false when the list is
// full or the device gives no buffer; the list and streamCount are then unchanged.
bool AddDefaultStream(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int32_t& streamCount,
                      int32_t maxStreams, uint32_t vertexCount, uint32_t requestedMask, uint32_t availableMask)
{
    if (!NeedsDefaultStream(requestedMask, availableMask))
        return true;
    if (streamCount >= maxStreams)
        return false;
    GfxBuffer* buffer = device.GetDefaultVertexBuffer(0, vertexCount);
    if (buffer == nullptr)
        return false;
    buffers[streamCount] = buffer;
    strides[streamCount] = kDefaultStreamStride;
    ++streamCount;
    return true;
}

// Reports missing texture coordinates as the single UV0 bit, and not at all if the mesh has UV0. A
// request of 0x50 against 0x01 gives 0x10.
uint32_t GetMissingDefaultChannels(uint32_t requestedMask, uint32_t availableMask)
{
    const uint32_t missing = requestedMask & ~availableMask;
    uint32_t result = missing & 0xE;
    if ((missing & MeshVertexFormatCpp::kUVMask) != 0 && (availableMask & ChannelBit(VertexAttribute::UV0)) == 0)
        result |= ChannelBit(VertexAttribute::UV0);
    return result;
}

// Packs the gaps into four bits, so 16 classes: bit 0 for channels 1 to 3, bits 1 and 2 for how
// far missing texture sets reach, bit 3 for bones. Available 0x13 and requested 0x51 miss 0x40,
// which is set 2, so uv is 2 and the class is 4; MaskOfClass turns that into 0xF3.
uint32_t GetMissingChannelClass(uint32_t requestedMask, uint32_t availableMask)
{
    const uint32_t missing = requestedMask & ~availableMask;
    uint32_t result = (missing & 0xE) != 0 ? 1 : 0;
    uint32_t uv = 0;
    if ((missing & 0xFF0) == 0)
        uv = 0;
    else if ((missing & 0xFC0) == 0)
        uv = 1;
    else if ((missing & 0xF00) == 0)
        uv = 2;
    else
        uv = 3;
    result |= uv << 1;
    // Tests the request, not the gap: bones are left out of the declaration unless asked for, even
    // if the mesh has them.
    if ((requestedMask & 0x3000) != 0)
        result |= 8;
    return result;
}

MeshVertexFormat::MeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount])
{
    std::memcpy(m_Channels, channels, sizeof(m_Channels));
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if (m_Channels[c].IsPresent())
        {
            m_AvailableChannels |= 1u << c;
            // The highest stream index plus one, not the number of streams used: channels in
            // streams 0 and 2 give 3.
            if (m_Channels[c].stream + 1 > m_StreamCount)
                m_StreamCount = m_Channels[c].stream + 1;
        }
}

// Builds the channel table for one request. Where both meshes have a channel, the one from second
// wins.
VertexChannelsInfo MeshVertexFormat::BuildChannels(uint32_t requestedMask, const MeshVertexFormat* second) const
{
    using namespace MeshVertexFormatCpp;
    ChannelInfo table[kVertexChannelCount];
    std::memcpy(table, m_Channels, sizeof(table));
    int32_t streams = m_StreamCount;
    if (second != nullptr)
    {
        for (int32_t c = 0; c < kVertexChannelCount; ++c)
        {
            ChannelInfo channel = second->m_Channels[c];
            if (!channel.IsPresent())
                continue;
            // With three streams in the first mesh, stream 4 of second becomes 7 and is kept,
            // while stream 5 would become 8.
            if (channel.stream + streams > 7)
                continue; // past the eighth stream: dropped
            channel.stream = static_cast<uint8_t>(channel.stream + streams);
            table[c] = channel;
        }
        streams += second->m_StreamCount;
    }
    VertexChannelsInfo info{};
    ChannelInfo lastUV{};
    int32_t defaultStream = -1;
    for (int32_t c = 0; c < kVertexChannelCount && (1u << c) <= requestedMask; ++c)
    {
        const bool isUV =
            c >= static_cast<int32_t>(VertexAttribute::UV0) && c <= static_cast<int32_t>(VertexAttribute::UV7);
        if (table[c].IsPresent())
        {
            // Remembered even if this set wasn't requested, since a later missing set may borrow
            // it.
            if (isUV)
                lastUV = table[c];
            if ((requestedMask & (1u << c)) != 0)
                info.channels[c] = table[c];
            continue;
        }
        if ((requestedMask & (1u << c)) == 0)
            continue;
        if (isUV && lastUV.IsPresent())
        {
            info.channels[c] = lastUV;
            continue;
        }
        // Numbered after the streams of both meshes, where AddDefaultStream puts the buffer.
        if (defaultStream < 0)
            defaultStream = streams;
        // Bone indices are read as integers; the other defaults are normalized bytes.
        const uint8_t format = c == static_cast<int32_t>(VertexAttribute::BlendIndices) ? kUInt8 : kUNorm8;
        info.channels[c] = ChannelInfo{static_cast<uint8_t>(defaultStream), DefaultOffset(c), format, 4};
    }
    return info;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t requestedMask,
                                                          const MeshVertexFormat* second)
{
    // Pairs aren't cached here, because the slots describe this format alone.
    if (second != nullptr)
        return device.GetVertexDeclaration(BuildChannels(requestedMask, second));
    // The formats outlive a device (tests make one after another): its declarations went with it.
    if (device.GetDeviceSerial() != m_DeviceSerial)
    {
        std::fill(std::begin(m_Declarations), std::end(m_Declarations), nullptr);
        m_DeclarationsKnown = 0;
        m_DeviceSerial = device.GetDeviceSerial();
    }
    const uint32_t missingClass = GetMissingChannelClass(requestedMask, m_AvailableChannels);
    VertexDeclaration*& slot = m_Declarations[missingClass];
    // A separate bit marks the slot as filled, so a null answer from the device is remembered too
    // and not asked for again.
    if ((m_DeclarationsKnown & (1u << missingClass)) == 0)
    {
        slot = device.GetVertexDeclaration(
            BuildChannels(MeshVertexFormatCpp::MaskOfClass(m_AvailableChannels, missingClass)));
        m_DeclarationsKnown |= 1u << missingClass;
    }
    return slot;
}

bool MeshVertexFormatManager::KeyLess::operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
{
    // Any consistent order will do for the map. Comparing raw bytes requires that equal layouts
    // have equal bytes, which is why the key is zeroed before it is filled.
    return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) < 0;
}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    for (auto& entry : m_Formats)
        QUARN_DELETE(entry.second, kMemVertexData);
}

// The manager owns the format, and meshes with equal tables get the same pointer, so a caller must
// not delete it.
MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const ChannelInfo (&channels)[kVertexChannelCount])
{
    VertexChannelsInfo key{};
    std::memcpy(key.channels, channels, sizeof(key.channels));
    auto found = m_Formats.find(key);
    if (found != m_Formats.end())
        return found->second;
    MeshVertexFormat* format = QUARN_NEW_ARGS(MeshVertexFormat, kMemVertexData, channels);
    m_Formats.emplace(key, format);
    return format;
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    // Kept for the process: meshes destroyed during static destruction may still ask for it.
    static MeshVertexFormatManager* s_Manager = QUARN_NEW(MeshVertexFormatManager, kMemVertexData);
    return *s_Manager;
}
