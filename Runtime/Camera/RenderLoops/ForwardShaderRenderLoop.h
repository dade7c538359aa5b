#pragma once
// The forward render loop: draws a list of render objects with the passes of their sub-shaders
// whose light mode is "ALWAYS", "FORWARDBASE" or "FORWARDADD" ("ALWAYS", "VERTEX" and "VERTEXLM" on
// the vertex-lit path). Each object's light block comes from its per-object light list
// (ForwardLights.h): "FORWARDBASE" draws the main light, vertex lights and harmonics, "FORWARDADD" once
// per pixel light. Shadowed lights get their maps before drawing (ForwardShadows.h) and each receiving
// draw applies its light's map. Threads: preparation on the main thread; the sort and render jobs only
// read the loop object.
#include "Runtime/Camera/RenderLoops/ForwardLights.h"
#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopJobs.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderNodeQueue;
class SharedLightmapSettingsData;
class SharedMaterialData;
struct ShaderPassContext;

// Bits of a pass entry's passFlags.
namespace ForwardPassBits
{
constexpr uint32_t kPassIndexMask = 0xFFu;
constexpr uint32_t kLightModeShift = 8;
constexpr uint32_t kLightModeMask = 0xFFu << kLightModeShift;
constexpr uint32_t kFirstPass = 1u << 24;    // the object's first usable pass
constexpr uint32_t kSeveralPasses = 1u << 25; // the object has two or more usable passes
constexpr uint32_t kGrabPass = 1u << 26;
} // namespace ForwardPassBits
static_assert(ForwardPassBits::kFirstPass == kForwardFirstPassBit, "the sorts read the first-pass bit");

// Bits of ForwardShaderRenderLoop::m_Flags.
namespace ForwardLoopFlags
{
constexpr uint8_t kShadows = 1u << 0;
constexpr uint8_t kDynamicBatching = 1u << 1;
constexpr uint8_t kInstancing = 1u << 2;
constexpr uint8_t kSoftShadows = 1u << 3;
constexpr uint8_t kGrabPass = 1u << 4;
} // namespace ForwardLoopFlags

// The render queue a forward run ends at.
constexpr int32_t kForwardOpaqueEndQueue = kLastOpaqueRenderQueue + 1;
constexpr int32_t kForwardTransparentEndQueue = 5000;
// Bytes reserved per object for its light block.
constexpr size_t kForwardLightBlockReserve = 176;

// The values of the current quality level the loop reads.
struct ForwardQualityValues
{
    int32_t pixelLightCount = 0;
    int32_t shadowProjection = 1;
    int32_t shadowmaskMode = 0;
    int32_t shadows = 0;
    float shadowDistance = 0.0f;
    bool softVegetation = false;
};
// The current quality level's values; the defaults above without quality settings.
ForwardQualityValues ReadForwardQualityValues();

// What an extra node's customData points at when its kind (rendererFlags type bits) is
// kForwardExtraNodeKind: its render queue and the function that draws it.
struct ForwardExtraNode
{
    int32_t queue = 0;
    void (*render)(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext) = nullptr;
};
constexpr uint32_t kForwardExtraNodeKind = 2;
// An extra node's render queue (its record's, else 0).
int32_t GetForwardExtraNodeQueue(const RenderNodeQueue& queue, uint32_t nodeIndex);

// One run of the loop (allocated from the temporary job allocator, released through the device).
class ForwardShaderRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit ForwardShaderRenderLoop(RenderLoopContext& context);
    ~ForwardShaderRenderLoop() override;

    const ForwardLightBlock& GetLightBlock(uint32_t objectIndex) const
    {
        return *reinterpret_cast<const ForwardLightBlock*>(m_LightBlocks.data() + m_LightBlockOffsets[objectIndex]);
    }

    RenderLoopContext* m_Context; // not referenced: the scratches hold the references
    SharedLightmapSettingsData* m_LightmapData = nullptr; // one reference held
    RenderObjectList m_Objects;
    dynamic_array<uint32_t> m_LightBlockOffsets;
    dynamic_array<uint8_t> m_LightBlocks;
    dynamic_array<ForwardPassEntry> m_Passes;
    int32_t m_ShadowProjection = 1;
    LightProbeSceneData m_LightProbes; // the scene's probes the environment points at
    ForwardShadowState m_Shadows;
    LightingEnvironment m_LightingEnvironment;
    ForwardLights::LightDefaultTextures m_LightDefaults;
    uint8_t m_Flags = 0;
    // Written by the one render job a grab pass leaves the list (the copy's "done" bit).
    mutable GrabPassRecords m_GrabPasses;
    // Read by the sort job.
    RenderLoopSortContext m_SortContext;
};

class ForwardShaderRenderLoopScratch : public RenderLoopScratch
{
public:
    ForwardShaderRenderLoopScratch(RenderLoopContext* context, const RenderJobRange& range);

    uint32_t m_FirstExtraNode = 0;
    int32_t m_StartQueue = -1;
    int32_t m_EndQueue = kForwardOpaqueEndQueue;
    int32_t m_TargetWidth = 0;
    int32_t m_TargetHeight = 0;
    bool m_IsLastJob = false;
    bool m_NoShadowmask = true;
};

// True when the pass may be drawn for the object.
bool IsForwardPassUsable(bool softVegetation, uint32_t passFlags, int32_t lightMode, bool lightmapped, bool vertexLit,
                         bool hasPixelLights, const SharedMaterialData& material);

// The entry. vertexLit: the camera's path is vertex-lit. setupFlags bit 7: after a deferred path. One run
// prepares, on the main thread, a light block and one pass entry per object and usable pass; sorts the
// entries on a job in the opaque or transparent order (RenderLoopSort.h); and draws them as the device's
// render jobs between the camera's command buffers (events 10/11 for opaque, 16/17 for transparent). Each
// job has its own scratch, batcher and state caches and starts at the extra node (a node after the queue's
// prepared nodes) that the sequential walk would be at, so every extra node's callback runs once, in queue
// order.
void RenderForwardShaderLoop(RenderLoopContext& context, const RenderObjectList& objects, bool opaque,
                             bool afterDeferred, bool clearFirst, uint32_t setupFlags, bool vertexLit);
// The driver's forward entry, run three ways (ForwardPassKind): the opaque list with the camera target
// cleared first, the leftovers of a deferred path, and the transparent list.
void RenderForwardPhase(RenderLoopContext& context, const RenderObjectList& objects, ForwardPassKind kind);
// Fills the forward entry of the driver's phase table.
void InstallForwardShaderRenderLoop();

// The preparation alone (steps before the sort), for the loop's own use and its tests: a loop
// object (one reference, the caller's) holding the prepared objects, light blocks and pass entries.
ForwardShaderRenderLoop* PrepareForwardShaderLoop(RenderLoopContext& context, const RenderObjectList& objects,
                                                  bool vertexLit);

// The number of render jobs the run asks the device for: one with a grab pass in the list.
int32_t GetForwardJobCount(const ForwardShaderRenderLoop& loop, const GfxDevice& device);

// 0 when the two draws share their state, else the reason code to flush with (7: the light blocks).
struct ForwardDrawState
{
    BatchDrawState batch;
    const void* customProperties = nullptr;
    const ForwardLightBlock* lightBlock = nullptr;
};
uint8_t CompareForwardDrawState(const ForwardDrawState& state, const ForwardDrawState& previous);
