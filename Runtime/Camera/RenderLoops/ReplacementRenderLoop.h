#pragma once
// The depth pass draws every opaque object whose drawing shader has a shadow-caster pass with that
// pass into the active target; the replacement pass draws every object whose material's tag value
// has a matching sub-shader in the replacement shader with all of that sub-shader's passes. Each
// runs over a shared renderer scene's visible nodes or over a render-object list: records built on
// the main thread, sorted on a job, drawn by the device's render jobs after the sort.
//
// Threads: main thread; the sort and the render jobs only read the pass object.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopJobs.h"
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RenderTexture;
class Shader;
class SharedRendererScene;
struct ShaderPassContext;

// A replacement shader and the tag id its sub-shaders are matched by; an empty pair draws each
// material with its own shader.
struct ShaderReplacement
{
    const Shader* shader = nullptr;
    int32_t tagID = 0;
};

namespace DepthPassFlags
{
constexpr uint32_t kNoDynamicBatching = 1u << 0;
} // namespace DepthPassFlags

// The draw sort key: sub-shader (bits 56-63), static-batch mesh (42-55), coarse depth (32-41),
// material (24-31) and sub-mesh (16-31, ORed), mesh (0-15).
uint64_t MakeDepthSortKey(int32_t subShaderIndex, bool staticBatched, uint32_t meshID, float depth,
                          int32_t materialInstanceID, int32_t firstSubMesh);

// The loop objects the render jobs read: records built on the main thread, sorted by the sort job.
class DepthPass final : public GfxDeviceAsyncCommand::Arg
{
public:
    DepthPass();
    ~DepthPass() override;
    SharedRendererScene* m_SharedData = nullptr; // one reference held
    dynamic_array<DepthRecord> m_Records;
    JobFence m_SortFence;
    Matrix4x4f m_WorldToCamera;
    int32_t m_ShadowProjection = 1;
    bool m_DynamicBatching = false;
    bool m_Instancing = true;
};

class ReplacementPass final : public GfxDeviceAsyncCommand::Arg
{
public:
    ReplacementPass();
    ~ReplacementPass() override;
    SharedRendererScene* m_SharedData = nullptr; // one reference held
    dynamic_array<ReplacementRecord> m_Records;
    JobFence m_SortFence;
    Matrix4x4f m_WorldToCamera;
    bool m_DynamicBatching = false;
};

// One render job of either pass: its copy of the pass context and its run of records. It holds no
// render-loop context.
class DepthOrReplacementPassScratch final : public RenderLoopScratch
{
public:
    DepthOrReplacementPassScratch(MemLabelId label, const ShaderPassContext& passContext, const RenderJobRange& range);
    uint32_t m_FirstRecord = 0;
    uint32_t m_RecordCount = 0;
};

// The passes' job split: min(the device's job count, records / 256 + 1) jobs of records / jobs
// records each, the last taking what is left.
void SplitDepthPassJobs(int32_t recordCount, int32_t deviceJobs, dynamic_array<RenderJobRange>& out);

// All visible nodes (the scene's queue up to its prepared count), shadows-only renderers left out.
// Nothing for no visible node. `flags`: DepthPassFlags.
void RenderCameraDepthPass(SharedRendererScene& sharedData, const ShaderReplacement& replacement, uint32_t flags,
                           ShaderPassContext& passContext);
// The render objects of a list (their nodes in sharedData's queue). Nothing for an empty list.
void RenderDepthPass(const RenderObjectList& objects, SharedRendererScene& sharedData,
                     const ShaderReplacement& replacement, uint32_t flags, ShaderPassContext& passContext);
// All visible nodes, shadows-only renderers included, with the shader's sub-shaders matched by the
// named tag (an empty name: the shader's active sub-shader for every material).
void RenderCameraReplacementPass(SharedRendererScene& sharedData, const Shader& shader, const char* tagName,
                                 ShaderPassContext& passContext);
void RenderReplacementPass(const RenderObjectList& objects, SharedRendererScene& sharedData, const Shader& shader,
                           const char* tagName, ShaderPassContext& passContext);

// The deferred paths' depth-normals texture built from their G-buffer with the shader
// "Hidden/Internal-CombineDepthNormals": the camera stack's depth-normals temporary, cleared to
// (0.5, 0.5, 1, 1) and drawn with the material's full-screen pass, then set as
// "_CameraDepthNormalsTexture" and "_LastCameraDepthNormalsTexture". Null without the shader or
// without a current stack.
RenderTexture* CombineDepthNormalsTexture();
