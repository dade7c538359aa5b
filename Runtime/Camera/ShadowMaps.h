#pragma once
// A shadowed light's map for one camera render: PrepareShadowMap gathers the light's casters into a
// render-node queue, sizes the map and schedules the fitting job (the casters' pass items and bounds,
// the cascade, cube-face or spot matrices, the cascade masks and the casters' draw list);
// RenderShadowMap makes the temporary depth texture, sets the light's bias constants and draws every
// cascade tile, cube face or the spot map through the device's render jobs (at most 128 casters a
// job), each walking its share of the draw list.
// Threads: PrepareShadowMap and RenderShadowMap on the main thread; the fitting job owns the header's
// computed data until its fence completes; the render jobs only read the header.
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shadows/KeptCasterMasks.h"
#include "Runtime/Shadows/ShadowCasterPlanes.h"
#include "Runtime/Shadows/ShadowMapSetup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class GfxDevice;
class RenderTexture;
class Shader;
class SharedMaterialData;
class SharedLightData;
class ShaderPass;
struct ActiveLight;

// One caster node of the light's queue and its items [firstItem, endItem).
struct ShadowCasterRecord
{
    int32_t nodeIndex = 0;
    int32_t firstItem = 0;
    int32_t endItem = 0;
};

// One material slot of a caster node drawn with its shadow-caster pass.
struct ShadowCasterItem
{
    int32_t subMeshIndex = 0;
    int32_t subShaderIndex = 0;
    const Shader* shader = nullptr;
    const SharedMaterialData* material = nullptr;
    int32_t materialSlot = 0;
};

// One caster item of a map's draw list, made once a map by the fitting job (while it extracts the
// casters, sorted after the masks): the list is in sort-key order (ties in item order), so each tile
// only walks it and skips the items outside its split, and what a tile's loop reads is here (no
// record, item, node or shader look-up).
struct ShadowCasterDraw
{
    uint64_t key = 0;
    const Shader* shader = nullptr;
    const SharedMaterialData* material = nullptr;
    ShaderPass* pass = nullptr; // the shader's caster pass: null draws nothing
    uint32_t nodeIndex = 0;
    int32_t subMeshIndex = 0;
    int32_t subShaderIndex = 0;
    uint8_t splits = 0; // the record's mask
    bool normalBias = true;
    bool oddNegativeScale = false;
};

// What a light's last map leaves for its next one: the casters' cascade masks, and the draw list's
// keys in item order with the order they sorted into (equal keys in the same order sort the same).
struct KeptShadowCasters
{
    KeptShadowCasters() : keys(kMemShadow), order(kMemShadow) {}
    KeptCasterMasks masks;
    dynamic_array<uint64_t> keys;
    dynamic_array<uint32_t> order;
};

// The light values the fitting job copies at its start.
struct ShadowLightValues
{
    float range = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f;
    float normalBias = 0.0f;
    float nearPlane = 0.0f;
    LightType type = LightType::kDirectional;
    Vector3f position;
    Vector3f forward;
    Matrix4x4f lightToWorld;
};

// The settings the header takes when it is made.
struct ShadowSettingsSnapshot
{
    bool useCascadedShadowMaps = false;
    int32_t shadows = 0;
    float shadowDistance = 0.0f;
    float shadowNearPlaneOffset = 3.0f;
    bool reversedDepth = false;
};

// One light's map for one frame: reference counted (the render loop's and the fitting job's), freed
// with the temporary job label.
class ShadowMapJobHeader final : public GfxDeviceAsyncCommand::Arg
{
public:
    ShadowMapJobHeader(const SharedLightData& light, const MinMaxAABB& receiverBounds);
    ~ShadowMapJobHeader() override;

    const SharedLightData* m_Light; // one reference held
    MinMaxAABB m_ReceiverBounds;
    int32_t m_ShadowProjection = 1;
    Matrix4x4f m_CameraProjection;
    Matrix4x4f m_CameraToWorld;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_Cube = false;
    int32_t m_ResolutionShift = 0;
    int32_t m_CustomResolution = -1;
    int32_t m_DepthKind = 1;
    int32_t m_GraphicsFormat = kShadowMapFormatShadow;
    ShadowCullData m_CullData;
    const CullResults* m_CullResults = nullptr;
    dynamic_array<ShadowCasterRecord> m_Records;
    dynamic_array<ShadowCasterItem> m_Items;
    dynamic_array<uint8_t> m_Masks; // one per record: bit i when it draws into split i
    dynamic_array<AABB> m_CasterBounds; // one per record
    dynamic_array<ShadowCasterDraw> m_Draws; // every record's items: in item order, then in sort-key order
    MinMaxAABB m_CasterBoundsTotal;
    RenderNodeQueue m_Nodes;
    ShadowLightValues m_LightValues;
    ShadowSplits m_Splits;
    DirectionalShadowFit m_Fit;
    Matrix4x4f m_ReceiverMatrices[4];
    Matrix4x4f m_FaceViews[6];
    Matrix4x4f m_FaceProjections[6];
    Matrix4x4f m_SpotView;
    Matrix4x4f m_SpotProjection;
    ShadowSettingsSnapshot m_Settings;
    // The light's last map's casters, taken by this map for its fitting job (null when another map of
    // the light holds them): given back when the header is freed.
    KeptShadowCasters* m_Kept = nullptr;
    JobFence m_FitFence;
};

// What RenderShadowMap and the receivers read of a drawn map.
struct ShadowMapResult
{
    RenderTexture* texture = nullptr;
    Matrix4x4f worldToShadow[4];
    float splitDistances[kMaxShadowSplitSlots] = {};
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 1;
};

namespace ShadowMaps
{
// Appends the node's caster items (one per material slot whose shader has a shadow-caster pass) and,
// when it got any, its record; false when it got none.
bool ExtractShadowCasters(dynamic_array<ShadowCasterRecord>& records, dynamic_array<ShadowCasterItem>& items,
                          const RenderNode& node, int32_t nodeIndex, const ShaderPassContext& passContext);

// A header with its fitting job scheduled, or null: empty receiver bounds, no record of the light's
// casters, no caster, no format. Main thread.
ShadowMapJobHeader* PrepareShadowMap(CullResults& results, const ActiveLight& light, const MinMaxAABB& receiverBounds);
// Drops one reference (the last frees the header). Any thread.
void ReleaseShadowMapHeader(ShadowMapJobHeader* header);
// Draws the map: false (no texture) when the texture cannot be made. Main thread.
bool RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, ShadowMapResult& result);

// The fitted cascades as the cascade masks read them; returns their count (1 to kMaxShadowCascades).
int32_t GetCascadeInfos(const ShadowMapJobHeader& header, ShadowCascadeInfo (&cascades)[kMaxShadowCascades]);

// The draws of the header's last record, in item order, from its node (the fitting job calls it
// after each record it extracts, while the node is at hand).
void AppendShadowCasterDraws(ShadowMapJobHeader& header, const RenderNode& node);
// The draw list: each draw takes its record's mask, then the list is sorted by key, ties in item
// order (the fitting job calls it last, after the masks).
void PrepareShadowCasterDraws(ShadowMapJobHeader& header);
// The casters of one split drawn through the batcher: the draw list's entries [first, end) whose
// splits have the split's bit, in the list's order. The device's view and projection are kept.
void DrawShadowCasters(GfxDevice& device, const ShadowMapJobHeader& header, int32_t split, int32_t first, int32_t end,
                       ShaderPassContext& passContext);
} // namespace ShadowMaps
