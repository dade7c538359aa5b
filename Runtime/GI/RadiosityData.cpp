/*
 * Creates, reads and frees the parts of a system's and a probe set's record, and builds a system's
 * working memory when a getter first needs it. The getters share one path: a null member leads to
 * EnsureRadiosityBuffers, which builds the missing workspace and buffers and makes both texture
 * arrays anew. That step needs the core, the material data and the input workspace in place first.
 * The chart mask comes from the engine's allocator and the working memory from the kit's, and each
 * must go back to the one it came from.
 */
#include "Runtime/GI/RadiosityData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GI/KitDataReaders.h"

#include <cstring>
#include <limits>
#include <new>

namespace
{
// Bytes per output texel of the two texture arrays: an output of 64 by 32 takes 8192 bytes for
// albedo and 16384 for emission.
constexpr size_t kAlbedoTexelBytes = 4;
constexpr size_t kEmissiveTexelBytes = 8;
// No single value array may pass this many bytes (the signed 32-bit sizes of the files).
constexpr uint64_t kMaxArrayBytes = std::numeric_limits<int32_t>::max();

// Texels that no update has written yet read as zero.
void* AllocateZeroed(size_t size)
{
    void* memory = Geo::GeoAlloc(size, kGIDataAlignment);
    if (memory != nullptr)
        std::memset(memory, 0, size);
    return memory;
}

// Allocates the size asked for and lets the build function set the object up in that memory. The
// pointer that build returns is the one freed later, so it must be the start of the memory handed
// in. A size of 0, a failed allocation or a null from build gives null, and in the last case the
// memory is freed here.
void* AllocateBuilt(size_t size, void* (*build)(const void*, void*), const void* source)
{
    if (size == 0)
        return nullptr;
    void* memory = Geo::GeoAlloc(size, kGIDataAlignment);
    if (memory == nullptr)
        return nullptr;
    void* built = build(source, memory);
    if (built == nullptr)
        Geo::GeoFree(memory);
    return built;
}

template <class T> void FreeAndNull(T*& pointer)
{
    Geo::GeoFree(pointer);
    pointer = nullptr;
}

using MemberGetter = void* RadiosityData::*;

// Returns null when the member could not be built, and the next request then tries again.
void* GetOnDemand(RadiosityData& data, MemberGetter member)
{
    if (data.*member == nullptr)
        EnsureRadiosityBuffers(data);
    return data.*member;
}
} // namespace

// Sets the size only; the values stay null until ReadChartMask fills them.
ChartMask* CreateChartMask(int32_t width, int32_t height)
{
    ChartMask* mask = QUARN_NEW(ChartMask, kMemGI);
    mask->width = width;
    mask->height = height;
    return mask;
}

bool ReadChartMask(ChartMask& mask, Geo::IGeoStream& stream)
{
    int32_t width = 0;
    int32_t height = 0;
    if (stream.Read(&width, sizeof(width), 1) != 1 || stream.Read(&height, sizeof(height), 1) != 1)
        return false;
    // The size is stored before the checks below, so after a false return the size and the values
    // need not agree.
    mask.width = width;
    mask.height = height;
    if (width < 1 || height < 1)
        return true;
    // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
    // Even the two largest int32 sizes times four bytes still fit in 64 bits.
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (count * sizeof(uint32_t) > kMaxArrayBytes)
        return false;
    const int64_t length = stream.GetLength();
    // Tested before the allocation, so a size in the file cannot claim more memory than the rest
    // of the file could fill. A negative stream length means unknown and skips the test.
    if (length >= 0 && count * sizeof(uint32_t) > static_cast<uint64_t>(length - stream.GetPosition()))
        return false;
    // A mask can be read into more than once, so the earlier values are given back first.
    QUARN_FREE(kMemGI, mask.values);
    mask.values = static_cast<uint32_t*>(QUARN_MALLOC_ALIGNED(kMemGI, count * sizeof(uint32_t), kGIDataAlignment));
    return stream.Read(mask.values, sizeof(uint32_t), static_cast<size_t>(count)) == count;
}

void FreeChartMask(ChartMask* mask)
{
    if (mask == nullptr)
        return;
    QUARN_FREE(kMemGI, mask->values);
    QUARN_DELETE(mask, kMemGI);
}

ProbeSetPositions::ProbeSetPositions() : positions(kMemGI) {}

// The object is placed in kit memory, so FreeProbeSetPositions has to run the destructor by hand,
// which lets go of the array, before it frees the memory.
ProbeSetPositions* CreateProbeSetPositions()
{
    void* memory = Geo::GeoAlloc(sizeof(ProbeSetPositions), alignof(ProbeSetPositions));
    return memory == nullptr ? nullptr : new (memory) ProbeSetPositions();
}

bool ReadProbeSetPositions(ProbeSetPositions& positions, Geo::IGeoStream& stream)
{
    uint32_t count = 0;
    if (stream.Read(&count, sizeof(count), 1) != 1)
        return false;
    // At 16 bytes a position, the array limit admits at most 134217727 of them.
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(ProbePosition);
    const int64_t length = stream.GetLength();
    if (bytes > kMaxArrayBytes || (length >= 0 && bytes > static_cast<uint64_t>(length - stream.GetPosition())))
        return false;
    // The new elements are not initialized because the read below overwrites them; after a false
    // return their contents must not be used.
    positions.positions.resize_uninitialized(count);
    if (count == 0)
        return true;
    return stream.Read(positions.positions.data(), sizeof(ProbePosition), count) == count;
}

void FreeProbeSetPositions(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    positions->~ProbeSetPositions();
    Geo::GeoFree(positions);
}

// Without a core, width and height are left untouched, so a caller sets them beforehand, as
// EnsureRadiosityBuffers does with zeros.
bool GetSystemOutputSize(const RadiosityData& data, int32_t& width, int32_t& height)
{
    return data.radiosityCore != nullptr && Enlighten::GetOutputSize(data.radiosityCore, 1, width, height);
}

bool EnsureRadiosityBuffers(RadiosityData& data)
{
    if (data.radiosityCore == nullptr || data.clusterAlbedoWorkspaceMaterialData == nullptr ||
        data.inputWorkspace == nullptr)
        return false;
    // These lambdas capture nothing, so they convert to the plain function pointer that
    // AllocateBuilt takes. Each casts the source back to its type, so it must be passed together
    // with a source of exactly that type.
    const auto buildWorkspace = [](const void* source, void* memory)
    {
        return Enlighten::CreateDynamicMaterialWorkspace(
            static_cast<const Enlighten::ClusterAlbedoWorkspaceMaterialData*>(source), memory);
    };
    const auto buildAlbedo = [](const void* source, void* memory)
    { return Enlighten::CreateAlbedoBuffer(static_cast<const Enlighten::InputWorkspace*>(source), memory); };
    const auto buildEmissive = [](const void* source, void* memory)
    { return Enlighten::CreateEmissiveBuffer(static_cast<const Enlighten::InputWorkspace*>(source), memory); };
    // The workspace and the two buffers are built only while null, so a call after a partial
    // failure retries just the missing ones and keeps the contents of the others.
    if (data.dynamicMaterialWorkspace == nullptr)
        data.dynamicMaterialWorkspace =
            AllocateBuilt(Enlighten::CalcDynamicMaterialWorkspaceSize(data.clusterAlbedoWorkspaceMaterialData),
                          buildWorkspace, data.clusterAlbedoWorkspaceMaterialData);
    if (data.albedoBuffer == nullptr)
        data.albedoBuffer =
            AllocateBuilt(Enlighten::CalcAlbedoBufferSize(data.inputWorkspace), buildAlbedo, data.inputWorkspace);
    if (data.emissiveBuffer == nullptr)
        data.emissiveBuffer =
            AllocateBuilt(Enlighten::CalcEmissiveBufferSize(data.inputWorkspace), buildEmissive, data.inputWorkspace);

    int32_t width = 0;
    int32_t height = 0;
    GetSystemOutputSize(data, width, height);
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Unlike the three members above, the texture arrays are replaced on every call that gets this
    // far. Pointers fetched earlier are then dead, even when the call came from a getter for
    // another missing member.
    FreeAndNull(data.albedoTextureData);
    FreeAndNull(data.emissiveTextureData);
    data.albedoTextureData = AllocateZeroed(texels * kAlbedoTexelBytes);
    data.emissiveTextureData = AllocateZeroed(texels * kEmissiveTexelBytes);
    return data.albedoTextureData != nullptr && data.emissiveTextureData != nullptr &&
           data.dynamicMaterialWorkspace != nullptr && data.albedoBuffer != nullptr && data.emissiveBuffer != nullptr;
}

void* GetAlbedoTextureData(RadiosityData& data)
{
    return GetOnDemand(data, &RadiosityData::albedoTextureData);
}

void* GetEmissiveTextureData(RadiosityData& data)
{
    return GetOnDemand(data, &RadiosityData::emissiveTextureData);
}

void* GetDynamicMaterialWorkspace(RadiosityData& data)
{
    return GetOnDemand(data, &RadiosityData::dynamicMaterialWorkspace);
}

void* GetAlbedoBuffer(RadiosityData& data)
{
    return GetOnDemand(data, &RadiosityData::albedoBuffer);
}

void* GetEmissiveBuffer(RadiosityData& data)
{
    return GetOnDemand(data, &RadiosityData::emissiveBuffer);
}

// Each pointer is nulled after its release, so the record can be filled again. Copies of the
// record are not reached by this and keep pointers to freed memory, so they must not be used or
// released afterwards.
void ReleaseRadiosityData(RadiosityData& data)
{
    ReleaseInputWorkspace(data.inputWorkspace);
    data.inputWorkspace = nullptr;
    ReleaseVisibilityData(data.visibilityData);
    data.visibilityData = nullptr;
    ReleaseRadSystemCore(data.radiosityCore);
    data.radiosityCore = nullptr;
    ReleaseClusterAlbedoWorkspaceMaterialData(data.clusterAlbedoWorkspaceMaterialData);
    data.clusterAlbedoWorkspaceMaterialData = nullptr;
    Geo::ReleaseGeoRGBXTexture(data.rgbxTexture);
    data.rgbxTexture = nullptr;
    FreeChartMask(data.chartMask);
    data.chartMask = nullptr;
    FreeAndNull(data.albedoTextureData);
    FreeAndNull(data.emissiveTextureData);
    FreeAndNull(data.dynamicMaterialWorkspace);
    FreeAndNull(data.albedoBuffer);
    FreeAndNull(data.emissiveBuffer);
}

void ReleaseProbeSetData(ProbeSetData& data)
{
    ReleaseRadProbeSetCore(data.radProbeSetCore);
    data.radProbeSetCore = nullptr;
    FreeProbeSetPositions(data.positions);
    data.positions = nullptr;
}
