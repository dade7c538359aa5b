#pragma once
// The realtime GI kit the engine's GI code calls, replaced by a minimal one of ours: the kit's allocator
// and message channel, its stream interface, the data objects that GI data files hold with their block
// tables, the RGBX texture with its loader, and the size queries and in-place construction of the
// working memory the runtime needs. What the blocks hold is ours (README.md); only the solver reads it.
// Objects belong to one thread at a time; the allocator and the message channel are process-wide.
#include <cstddef>
#include <cstdint>

namespace Geo
{
// Where every allocation of the kit goes. The host sets one before the kit is used.
class AllocatorInterface
{
public:
    virtual ~AllocatorInterface() = default;
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Free(void* memory) = 0;
};

// The engine's allocator: blocks of at least 16-byte alignment under the GI memory label, with a count
// of the blocks it holds (tests check that a failed read gave everything back).
class MemGIAllocator : public AllocatorInterface
{
public:
    void* Allocate(size_t size, size_t alignment) override;
    void Free(void* memory) override;
    static int64_t GetLiveBlockCount();
};

// The allocator every kit allocation goes through; null restores the MemGIAllocator.
void SetAllocator(AllocatorInterface* allocator);
void* GeoAlloc(size_t size, size_t alignment);
void GeoFree(void* memory);

// Message types of the channel.
enum MessageType : int32_t
{
    kMessageInfo = 1,
    kMessageWarning = 8,
    kMessageError = 16,
};

class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual void Message(int32_t type, const char* text) = 0;
};

// The host's handler; null restores the default, which writes into the engine log (type 16 as an
// error, 8 as a warning, others as a log line).
void SetMessageHandler(MessageHandler* handler);
void GeoPrintf(int32_t type, const char* text);

// The kit's byte stream. ReadAll appends 1024-byte pieces to a growing byte array until the end flag
// is raised; the array is allocated through GeoAlloc and freed by the caller with GeoFree.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual size_t Read(void* buffer, size_t elementSize, size_t count) = 0;
    virtual bool ReadAll(void*& data, size_t& size);
    virtual int64_t GetPosition() const = 0;
    virtual bool SetPosition(int64_t offset) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
    virtual size_t Write(const void* buffer, size_t elementSize, size_t count) = 0;
    // The stream's length in bytes, or -1 when unknown; readers use it to refuse a block longer
    // than what is left before allocating it.
    virtual int64_t GetLength() const { return -1; }
};

// A 32-bit RGBX texture. File form (ours): int32 width, int32 height, width * height texels of 4 bytes.
class GeoRGBXTexture
{
public:
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    const uint32_t* GetTexels() const { return m_Texels; }

    // Reads the texture from the stream; option is reserved (the engine passes -1). False on a
    // negative or oversized size or a short read; the texture then holds nothing.
    bool Load(IGeoStream& stream, int32_t option);

private:
    void FreeTexels();
    friend void ReleaseGeoRGBXTexture(GeoRGBXTexture* texture);

    uint32_t* m_Texels = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

GeoRGBXTexture* CreateGeoRGBXTexture();
void ReleaseGeoRGBXTexture(GeoRGBXTexture* texture);
} // namespace Geo

namespace Enlighten
{
// One framed block of a data object: the two words and the length as read, and its own data.
struct DataBlock
{
    void* m_Data = nullptr;
    int32_t m_Length = 0;
    uint16_t m_WordA = 0;
    uint16_t m_WordB = 0;
};

constexpr uint32_t kDataObjectMagic = 0xAD105174u;
constexpr uint32_t kInputWorkspaceVersion = 17;
constexpr uint32_t kRadSystemCoreVersion = 37;
constexpr uint32_t kRadProbeSetCoreVersion = 40;
constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 12;

// Section bits of the optional blocks.
enum SectionBits : uint32_t
{
    kSection1 = 1,
    kSection2 = 2,
    kSection4 = 4,
    kSection8 = 8,
    kSection16 = 16,
    kAllSections = 0xFFFFFFFFu,
};

// Block order of each kind; 0 marks a block read in every case.
constexpr uint32_t kInputWorkspaceBlockSections[] = {0, kSection2, kSection8, kSection16};
constexpr uint32_t kRadSystemCoreBlockSections[] = {0, kSection8, kSection4, kSection1};
constexpr uint32_t kRadProbeSetCoreBlockSections[] = {kSection1, kSection8, kSection2, kSection4, kSection16};
constexpr uint32_t kClusterAlbedoBlockSections[] = {0, 0};

constexpr size_t kInputWorkspaceBlockCount = 4;
constexpr size_t kRadSystemCoreBlockCount = 4;
constexpr size_t kRadProbeSetCoreBlockCount = 5;
constexpr size_t kClusterAlbedoBlockCount = 2;

// The input workspace of a system: block 0 holds its output texels (InputTexel records).
struct InputWorkspace
{
    uint8_t m_Id[16];
    DataBlock m_Blocks[kInputWorkspaceBlockCount];
};

// The radiosity core of a system: its header starts with a RadSystemCoreHeader; the block of bit 4
// holds its clusters (ClusterRecord records).
struct RadSystemCore
{
    uint8_t m_Header[48];
    DataBlock m_Blocks[kRadSystemCoreBlockCount];
};

struct alignas(16) RadProbeSetCore
{
    uint8_t m_Header[192];
    DataBlock m_Blocks[kRadProbeSetCoreBlockCount];
};

struct ClusterAlbedoWorkspaceMaterialData
{
    uint8_t m_Id[16];
    DataBlock m_Blocks[kClusterAlbedoBlockCount];
};

// What our blocks hold (little-endian, README.md).
struct RadSystemCoreHeader
{
    int32_t outputWidth;
    int32_t outputHeight;
    int32_t clusterCount;
    int32_t reserved;
};
struct InputTexel
{
    float position[3];
    float normal[3];
    int32_t chart;
    int32_t reserved;
};
struct ClusterRecord
{
    float position[3];
    float area;
};

// The output size of a core, each side shifted right by shift; false for a null core or a negative size.
bool GetOutputSize(const RadSystemCore* core, int32_t shift, int32_t& width, int32_t& height);

// Working-memory layouts (README.md): a header, then per-element records. In a dynamic material
// workspace count is the cluster count and reserved[0] the count of texels with an instance GUID.
struct WorkingMemoryHeader
{
    int32_t count;
    int32_t reserved[3];
};
constexpr size_t kClusterMaterialBytes = 16; // reserved per cluster
constexpr size_t kDynamicTexelBytes = 16;    // emission RGB and the dynamic mark per instance texel
constexpr size_t kTexelAlbedoBytes = 4;      // RGBA8
constexpr size_t kTexelEmissiveBytes = 8;    // half-float RGBA
constexpr size_t kInstanceGuidBytes = 16;

// Working memory for albedo and emission updates: each has a size query and is built in caller
// memory of that size (16-byte aligned). A size of 0 means the object cannot be built.
size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data);
void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data, void* memory);
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
} // namespace Enlighten
