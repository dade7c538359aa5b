#pragma once
// Vertex layouts as the devices see them: one ChannelInfo per shader channel (stream, offset,
// format, dimension), the 56-byte VertexChannelsInfo that keys every declaration cache, the base of
// the devices' declaration objects, the component formats with their sizes, the test for the plain
// interleaved layout, and the small most-recently-used cache every device keeps in front of its
// declaration lookup (GfxDevice::GetCachedVertexDeclaration).
//
// Threads: the records are plain data for any thread; a VertexDeclarationMRUCache is used by one
// thread at a time (the device hands each caller its own cache index).
#include <cstdint>
#include <cstring>

class GfxDevice;

// The shader input channels, in the order of VertexChannelsInfo's entries.
enum class ShaderChannel : int32_t
{
    Vertex = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    TexCoord0 = 4,
    TexCoord1 = 5,
    TexCoord2 = 6,
    TexCoord3 = 7,
    TexCoord4 = 8,
    TexCoord5 = 9,
    TexCoord6 = 10,
    TexCoord7 = 11,
    BlendWeights = 12,
    BlendIndices = 13,
};
constexpr int32_t kShaderChannelCount = 14;

// Component formats of a channel; the byte codes stored in ChannelInfo::format.
enum class VertexFormat : uint8_t
{
    Float32 = 0,
    Float16 = 1,
    UNorm8 = 2,
    SNorm8 = 3,
    UNorm16 = 4,
    SNorm16 = 5,
    UInt8 = 6,
    SInt8 = 7,
    UInt16 = 8,
    SInt16 = 9,
    UInt32 = 10,
    SInt32 = 11,
};
constexpr int32_t kVertexFormatCodeCount = 12;

// Bytes per component of a format code; 0 for a code outside the twelve.
uint8_t GetVertexFormatSize(uint8_t format);

// One channel's place. All four bytes zero: the channel is absent.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;    // a VertexFormat code
    uint8_t dimension = 0; // low 4 bits: component count; high 4 bits: flags the mesh code sets

    uint8_t GetDimension() const { return dimension & 0xF; }
    bool IsPresent() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
    // Dimension times the component size, in 8 bits as the mesh code keeps it.
    uint8_t GetSize() const { return static_cast<uint8_t>(GetDimension() * GetVertexFormatSize(format)); }
};
static_assert(sizeof(ChannelInfo) == 4, "a channel entry is four bytes");

// The cache key: hashed and compared as its 56 raw bytes, so whoever builds one zeroes every byte
// it does not set (value initialisation does).
struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];

    friend bool operator==(const VertexChannelsInfo& a, const VertexChannelsInfo& b)
    {
        return std::memcmp(&a, &b, sizeof(VertexChannelsInfo)) == 0;
    }
};
static_assert(sizeof(VertexChannelsInfo) == 56, "declaration caches key on 56 bytes");

// Whether the layout is the plain interleaved one: position, normal and tangent (where present) as
// float3, float3, float4 packed from offset 0 of stream 0, then the present channels of 3 to 11 in
// stream 0, each right after the previous one, from the first one's offset, with sizes adding up to
// a multiple of 4. A channel counts as present when the mask has its bit and its entry is set;
// channels 12 and 13 are not looked at.
bool HasDefaultVertexLayout(const VertexChannelsInfo& channels, uint32_t channelMask);

// The base of every device's declaration object: one per distinct layout, made and kept by the
// device's VertexDeclarationCache for the device's life.
class VertexDeclaration
{
public:
    // Bit `stream % 32` for every channel whose entry is set.
    explicit VertexDeclaration(const VertexChannelsInfo& channels);
    virtual ~VertexDeclaration();

    uint32_t GetStreamMask() const { return m_StreamMask; }

private:
    uint32_t m_StreamMask = 0;
};

// Four layouts a caller asked for most recently, with their declarations, in front of the device's
// lookup: repeated requests for the same few layouts cost at most four 56-byte comparisons.
class VertexDeclarationMRUCache
{
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr uint8_t kUnfilled = 0xFF;

    // The layout's declaration: a hit moves its slot to the front; a miss asks the device
    // (GfxDevice::GetVertexDeclaration) and takes the first unfilled slot, or else the least
    // recently used one.
    VertexDeclaration* Get(GfxDevice& device, const VertexChannelsInfo& channels);

    // Slot indices, most recently used first; kUnfilled marks an unfilled position.
    const uint8_t* GetOrder() const { return m_Order; }
    const VertexChannelsInfo& GetKey(int32_t slot) const { return m_Keys[slot]; }
    VertexDeclaration* GetValue(int32_t slot) const { return m_Values[slot]; }

private:
    VertexDeclaration* m_Values[kSlotCount] = {};
    VertexChannelsInfo m_Keys[kSlotCount] = {};
    uint8_t m_Order[kSlotCount] = {kUnfilled, kUnfilled, kUnfilled, kUnfilled};
};
