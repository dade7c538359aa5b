/*
 * Supplies the memory, logging, stream and texture helpers of the kit, and sizes and builds the
 * solver's working memory. Kit allocations pass through GeoAlloc and GeoFree, which pick the
 * host's allocator or the built-in one at the time of the call. The workspace functions allocate
 * nothing: a Calc function gives the byte count, the caller provides that much memory, and the
 * matching Create function clears it and fills in the header.
 */
#include "StandIns/LightingKit/LightingKit.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"

#include <atomic>
#include <cstring>
#include <limits>

namespace Geo
{
namespace
{
std::atomic<AllocatorInterface*> g_Allocator{nullptr};
std::atomic<MessageHandler*> g_MessageHandler{nullptr};
// Counts only blocks from MemGIAllocator; those of a host allocator do not show up here.
std::atomic<int64_t> g_LiveBlocks{0};
constexpr size_t kReadAllPiece = 1024;
constexpr size_t kMinimumAlignment = 16;

MemGIAllocator g_DefaultAllocator;

class LogMessageHandler : public MessageHandler
{
public:
    void Message(int32_t type, const char* text) override
    {
        // Types are matched exactly, not as bits: 16 is an error, 8 a warning, and a combined
        // value such as 24 becomes a plain log line.
        const int32_t mode = type == kMessageError ? kModeError : type == kMessageWarning ? kModeWarning : kLogMessage;
        LogWithMode(mode, text, __FILE__, __LINE__);
    }
};
LogMessageHandler g_DefaultMessageHandler;
} // namespace

void* MemGIAllocator::Allocate(size_t size, size_t alignment)
{
    void* memory = QUARN_MALLOC_ALIGNED(kMemGI, size, alignment < kMinimumAlignment ? kMinimumAlignment : alignment);
    // A failed allocation is not counted, which matches Free ignoring null.
    if (memory != nullptr)
        g_LiveBlocks.fetch_add(1);
    return memory;
}

void MemGIAllocator::Free(void* memory)
{
    if (memory == nullptr)
        return;
    g_LiveBlocks.fetch_sub(1);
    QUARN_FREE(kMemGI, memory);
}

int64_t MemGIAllocator::GetLiveBlockCount()
{
    return g_LiveBlocks.load();
}

void SetAllocator(AllocatorInterface* allocator)
{
    // The pointer is stored without taking ownership. Change it only while no kit blocks are
    // outstanding, because GeoFree hands a block to the allocator set at that moment, not to the
    // one that made it.
    g_Allocator.store(allocator);
}

void* GeoAlloc(size_t size, size_t alignment)
{
    AllocatorInterface* allocator = g_Allocator.load();
    return (allocator != nullptr ? allocator : &g_DefaultAllocator)->Allocate(size, alignment);
}

void GeoFree(void* memory)
{
    if (memory == nullptr)
        return;
    AllocatorInterface* allocator = g_Allocator.load();
    (allocator != nullptr ? allocator : &g_DefaultAllocator)->Free(memory);
}

void SetMessageHandler(MessageHandler* handler)
{
    g_MessageHandler.store(handler);
}

void GeoPrintf(int32_t type, const char* text)
{
    // Loaded once, so the null test and the call use the same handler even if another thread
    // replaces it in between.
    MessageHandler* handler = g_MessageHandler.load();
    (handler != nullptr ? handler : &g_DefaultMessageHandler)->Message(type, text);
}

bool IGeoStream::ReadAll(void*& data, size_t& size)
{
    // Both outputs are reset first, so a stream already at its end gives null and 0. The array may
    // be set even when the result is false, and the caller still has to free it.
    data = nullptr;
    size = 0;
    size_t capacity = 0;
    while (!IsEof())
    {
        // Keeps room for a whole piece before each read. Capacity starts at 4096 and doubles: at
        // size 3072 a piece still fits exactly, at 4096 the array grows to 8192.
        if (size + kReadAllPiece > capacity)
        {
            const size_t grown = capacity == 0 ? kReadAllPiece * 4 : capacity * 2;
            void* bigger = GeoAlloc(grown, 16);
            if (bigger == nullptr)
                break;
            if (data != nullptr)
                std::memcpy(bigger, data, size);
            GeoFree(data);
            data = bigger;
            capacity = grown;
        }
        const size_t got = Read(static_cast<uint8_t*>(data) + size, 1, kReadAllPiece);
        // A read of nothing ends the loop even if the stream never raises its end flag, which
        // would otherwise spin forever.
        if (got == 0)
            break;
        size += got * 1;
        if (!IsOk())
            break;
    }
    return IsOk();
}

void GeoRGBXTexture::FreeTexels()
{
    GeoFree(m_Texels);
    m_Texels = nullptr;
    m_Width = 0;
    m_Height = 0;
}

bool GeoRGBXTexture::Load(IGeoStream& stream, int32_t /*option*/)
{
    // Old texels go first, so a reused texture is empty after any failure below.
    FreeTexels();
    int32_t size[2] = {0, 0};
    if (stream.Read(size, sizeof(int32_t), 2) != 2 || size[0] < 0 || size[1] < 0)
        return false;
    // Multiplied in 64 bits, since two int32 sides can overflow 32. The limit keeps the byte size
    // within int32: 32768 x 16384 is 536870912 texels, one more than the 536870911 allowed.
    const uint64_t texels = static_cast<uint64_t>(size[0]) * static_cast<uint64_t>(size[1]);
    if (texels > std::numeric_limits<int32_t>::max() / sizeof(uint32_t))
        return false;
    // A zero side is a valid empty texture: 0 x 5 succeeds with null texels and both sides left at
    // 0.
    if (texels == 0)
        return true;
    m_Texels = static_cast<uint32_t*>(GeoAlloc(static_cast<size_t>(texels) * sizeof(uint32_t), 16));
    if (m_Texels == nullptr)
        return false;
    // Set only once the texels exist, so a failed allocation leaves the sides at 0.
    m_Width = size[0];
    m_Height = size[1];
    if (stream.Read(m_Texels, sizeof(uint32_t), static_cast<size_t>(texels)) != texels)
    {
        FreeTexels();
        return false;
    }
    return true;
}

GeoRGBXTexture* CreateGeoRGBXTexture()
{
    void* memory = GeoAlloc(sizeof(GeoRGBXTexture), alignof(GeoRGBXTexture));
    return memory == nullptr ? nullptr : new (memory) GeoRGBXTexture();
}

void ReleaseGeoRGBXTexture(GeoRGBXTexture* texture)
{
    if (texture == nullptr)
        return;
    // The class has no destructor that frees the texels, so they are released by hand. The object
    // was built by placement new in GeoAlloc memory, hence the explicit destructor call and
    // GeoFree instead of delete.
    texture->FreeTexels();
    texture->~GeoRGBXTexture();
    GeoFree(texture);
}
} // namespace Geo

namespace Enlighten
{
namespace
{
int32_t BlockRecordCount(const DataBlock& block, size_t recordSize)
{
    // The length is checked before dividing because a negative one would turn into a huge unsigned
    // value. A trailing partial record is dropped: 40 bytes of 16-byte records count as 2.
    return block.m_Data == nullptr || block.m_Length <= 0 ? 0 : static_cast<int32_t>(block.m_Length / recordSize);
}

void* BuildWorkspace(void* memory, int32_t count, size_t bytes)
{
    if (memory == nullptr)
        return nullptr;
    // The whole buffer is cleared before count is written, so the reserved words and all records
    // start at zero. The memory must hold at least the given bytes and stays the caller's.
    std::memset(memory, 0, bytes);
    static_cast<WorkingMemoryHeader*>(memory)->count = count;
    return memory;
}
} // namespace

bool GetOutputSize(const RadSystemCore* core, int32_t shift, int32_t& width, int32_t& height)
{
    // The bound keeps the shift within what a 32-bit int allows. On failure width and height are
    // left untouched.
    if (core == nullptr || shift < 0 || shift > 30)
        return false;
    RadSystemCoreHeader header;
    std::memcpy(&header, core->m_Header, sizeof(header));
    if (header.outputWidth < 0 || header.outputHeight < 0)
        return false;
    // Sides round down and are not held at 1: 64 x 3 with shift 2 gives 16 x 0.
    width = header.outputWidth >> shift;
    height = header.outputHeight >> shift;
    return true;
}

// The cluster albedo data's block 0 holds one ClusterRecord per cluster, its optional block 1 one
// instance GUID per output texel.
size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data)
{
    if (data == nullptr)
        return 0;
    const int32_t clusters = BlockRecordCount(data->m_Blocks[0], sizeof(ClusterRecord));
    const int32_t texels = BlockRecordCount(data->m_Blocks[1], kInstanceGuidBytes);
    // With 3 clusters and 2 instance texels this is 16 + 3 * 16 + 2 * 16 = 96 bytes.
    return sizeof(WorkingMemoryHeader) + static_cast<size_t>(clusters) * kClusterMaterialBytes +
           static_cast<size_t>(texels) * kDynamicTexelBytes;
}

void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data, void* memory)
{
    if (data == nullptr)
        return nullptr;
    void* workspace = BuildWorkspace(memory, BlockRecordCount(data->m_Blocks[0], sizeof(ClusterRecord)),
                                     CalcDynamicMaterialWorkspaceSize(data));
    // Written after BuildWorkspace, whose clearing would wipe it. It stays 0 when the optional
    // GUID block is absent.
    if (workspace != nullptr)
        static_cast<WorkingMemoryHeader*>(workspace)->reserved[0] = BlockRecordCount(data->m_Blocks[1], kInstanceGuidBytes);
    return workspace;
}

size_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return 0;
    // An input texel record is 32 bytes, so a 320-byte block gives 10 texels and 16 + 10 * 4 = 56
    // bytes. An empty block still needs the 16-byte header.
    return sizeof(WorkingMemoryHeader) +
           static_cast<size_t>(BlockRecordCount(workspace->m_Blocks[0], sizeof(InputTexel))) * kTexelAlbedoBytes;
}

void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    if (workspace == nullptr)
        return nullptr;
    return BuildWorkspace(memory, BlockRecordCount(workspace->m_Blocks[0], sizeof(InputTexel)),
                          CalcAlbedoBufferSize(workspace));
}

size_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return 0;
    return sizeof(WorkingMemoryHeader) +
           static_cast<size_t>(BlockRecordCount(workspace->m_Blocks[0], sizeof(InputTexel))) * kTexelEmissiveBytes;
}

void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    if (workspace == nullptr)
        return nullptr;
    // Count and size both come from block 0, so the workspace must not change between the caller's
    // size query and this call.
    return BuildWorkspace(memory, BlockRecordCount(workspace->m_Blocks[0], sizeof(InputTexel)),
                          CalcEmissiveBufferSize(workspace));
}
} // namespace Enlighten
