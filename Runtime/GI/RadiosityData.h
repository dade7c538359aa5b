#pragma once
// The in-memory records of one lit system (RadiosityData) and one probe set (ProbeSetData): what their
// GI data files held, and for a system the working memory of its albedo and emission updates, made on
// first request. Plain records: copies share the pointers, and exactly one owner releases them. Main
// thread once stored; a record being loaded belongs to the loading thread.
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/LightingKit/LightingKit.h"

#include <cstdint>

// Per output texel one 32-bit chart value; "ecm" file: int32 width, int32 height, width * height values.
struct ChartMask
{
    uint32_t* values = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

ChartMask* CreateChartMask(int32_t width, int32_t height);
// False on a short file or a size whose values would not fit in memory; width * height below 1 reads
// as success and keeps the values.
bool ReadChartMask(ChartMask& mask, Geo::IGeoStream& stream);
void FreeChartMask(ChartMask* mask);

struct alignas(16) ProbePosition
{
    float values[4];
};

// "pos" file: uint32 count, then count records of four floats.
struct ProbeSetPositions
{
    ProbeSetPositions();
    dynamic_array<ProbePosition> positions;
};

ProbeSetPositions* CreateProbeSetPositions();
bool ReadProbeSetPositions(ProbeSetPositions& positions, Geo::IGeoStream& stream);
void FreeProbeSetPositions(ProbeSetPositions* positions);

struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    void* visibilityData = nullptr;
    Enlighten::RadSystemCore* radiosityCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* clusterAlbedoWorkspaceMaterialData = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    ChartMask* chartMask = nullptr;
    Hash128 hash;
    void* albedoTextureData = nullptr;
    void* emissiveTextureData = nullptr;
    void* dynamicMaterialWorkspace = nullptr;
    void* albedoBuffer = nullptr;
    void* emissiveBuffer = nullptr;
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* radProbeSetCore = nullptr;
    ProbeSetPositions* positions = nullptr;
    Hash128 hash;
};

// Half the core's output size (the kit's size query with shift 1); false without a core.
bool GetSystemOutputSize(const RadiosityData& data, int32_t& width, int32_t& height);
// Builds the five on-demand members; true when all exist afterwards.
bool EnsureRadiosityBuffers(RadiosityData& data);
void* GetAlbedoTextureData(RadiosityData& data);
void* GetEmissiveTextureData(RadiosityData& data);
void* GetDynamicMaterialWorkspace(RadiosityData& data);
void* GetAlbedoBuffer(RadiosityData& data);
void* GetEmissiveBuffer(RadiosityData& data);

// Frees every member and nulls it (the hash stays).
void ReleaseRadiosityData(RadiosityData& data);
void ReleaseProbeSetData(ProbeSetData& data);
