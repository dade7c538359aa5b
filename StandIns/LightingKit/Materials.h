#pragma once
// The kit's material functions: a system's albedo and emissive buffers filled from the engine's albedo
// and emission textures, and dynamic emission of one material instance (a renderer) set by its GUID
// without any texture. Layouts are ours (README.md). The main thread fills the buffers; the worker
// reads them only once a system's albedo data names them.
#include "StandIns/LightingKit/LightingKit.h"
#include "StandIns/LightingKit/UpdateManager.h"

#include <cstddef>
#include <cstdint>

namespace Enlighten
{
// A texture the engine hands in: width x height texels of 4 bytes (RGBA8 albedo) or 8 bytes (half RGBA
// emission), rows pitch bytes apart.
struct InputTextureSamplePoint
{
    const void* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// The buffer's texel i lies at (i mod 2w, i div 2w) of the system's output, twice the texture's width w,
// and takes the texture texel at half those coordinates (zero outside the texture). option is reserved
// (the engine passes 1). False for a null argument or a texture too small for its pitch.
bool InitialiseAlbedoBufferFromTexture(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const InputTextureSamplePoint& texture, int32_t option, void* albedoBuffer);
// The same for half-float emission; texels of a material made dynamic take its colour instead.
bool InitialiseEmissiveBufferFromTexture(void* materialWorkspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const InputTextureSamplePoint& texture, int32_t option, void* emissiveBuffer);
// Bring the buffers up to date with the workspace's dynamic materials before a system takes them.
bool UpdateAlbedoBuffer(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                        void* albedoBuffer);
bool UpdateEmissiveBuffer(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                          void* emissiveBuffer);

// Bytes of the lookup workspace the two dynamic-emission calls need (16-byte aligned).
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// Marks every texel of the instance dynamic; the two further GUIDs select sub-materials, all-ones
// taking all of them (the only selection ours knows). False when no texel belongs to the instance.
bool InitialiseMaterialEmissiveAsDynamic(void* materialWorkspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh,
                                         const Geo::GeoGuid& material, void* lookupWorkspace);
// Sets the (linear) emission of the instance's dynamic texels; false when it has none.
bool SetMaterialEmissiveColour(void* materialWorkspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh, const Geo::GeoGuid& material,
                               void* lookupWorkspace, const float colour[3]);

// The all-ones GUID.
constexpr Geo::GeoGuid kAllGuids{~0ull, ~0ull};

// What a system's SetAlbedoData reads of the buffers: texel count, then per texel albedo RGB (bytes / 255)
// and emission RGB. False when a buffer is missing or the counts differ from expected.
bool ReadTexelMaterials(const void* albedoBuffer, const void* emissiveBuffer, int32_t expectedTexels, float* albedo,
                        float* emission);
int32_t GetBufferTexelCount(const void* buffer);
} // namespace Enlighten
