/*
 * Fills the camera's motion-vector texture in two steps: a quad over the whole target writes the
 * motion the camera alone causes, then opaque objects with motion of their own are drawn over it.
 * RenderMotionVectors drives both and is reached through the phase table once the install function
 * has run. It turns the opaque objects into records, has them sorted, and hands them to jobs that
 * draw ranges of the sorted list. One set of matrices, computed at the start, serves the quad and
 * the records, and is stored on the camera at the end. The built-in material outlives a render as
 * file-wide state, so it has to be forgotten or released explicitly.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cmath>

namespace MotionVectorRenderLoopCpp
{
constexpr ProfilerCategory kMarkerCategory = kProfilerCategoryRender;
// The render-target usage of a format query.
constexpr int32_t kFormatUsageRender = 4;
// An absolute limit per matrix element: an object whose translation changed by 0.000005 still
// counts as unmoved, one that shifted by 0.00002 does not.
constexpr float kStaticMatrixTolerance = 1e-5f;
constexpr float kDynamicBatchingDepthBias = -0.001f;

// In this loop the setting decides the depth bias and nothing else; the job's batcher is built
// with batching off either way.
bool s_DynamicBatching = true;
// Resolved anew for each use and checked for null, so no raw pointer to the material is kept
// between renders.
PPtr<Material> s_Material;

struct Markers
{
    ProfilerMarker render;
    ProfilerMarker renderJob;
    ProfilerMarker sort;
    Markers()
    {
        ProfilerMarker::Create(render, kMarkerCategory, "MotionVector.Render", 0);
        ProfilerMarker::Create(renderJob, kMarkerCategory, "MotionVector.RenderJob", 0);
        ProfilerMarker::Create(sort, kMarkerCategory, "MotionVector.Sort", 0);
    }
};
// The local static is built on the first call, and C++ makes that construction thread-safe, which
// matters because the jobs call this too.
const Markers& GetMarkers()
{
    static const Markers s_Markers;
    return s_Markers;
}

struct PropertyIDs
{
    int32_t hasLastPositionData = FastPropertyName::ToID("_HasLastPositionData");
    int32_t forceNoMotion = FastPropertyName::ToID("_ForceNoMotion");
    int32_t previousM = FastPropertyName::ToID("_PreviousM");
    int32_t previousVP = FastPropertyName::ToID("_PreviousVP");
    int32_t nonJitteredVP = FastPropertyName::ToID("_NonJitteredVP");
    int32_t depthBias = FastPropertyName::ToID("_MotionVectorDepthBias");
    int32_t motionTexture = FastPropertyName::ToID("_CameraMotionVectorsTexture");
};
// Names are turned into IDs once, on the first call; like the markers, this may happen inside a
// job.
const PropertyIDs& GetPropertyIDs()
{
    static const PropertyIDs s_IDs;
    return s_IDs;
}

// The settings' motion-vector shader when its slot is on and the shader runs here.
Shader* GetMotionVectorShader()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    if (entry.m_Mode == 0)
        return nullptr;
    Shader* shader = PPtr<Shader>(entry.m_Shader.instanceID).Resolve();
    // The sub-shader count is tested here so that RenderMotionVectors can ask for the active
    // sub-shader without testing again.
    if (shader == nullptr || !shader->IsSupported() || shader->GetShaderLabShader() == nullptr ||
        shader->GetShaderLabShader()->GetSubShaderCount() == 0)
        return nullptr;
    return shader;
}

// The first pass of the shader's active sub-shader with the "MOTIONVECTORS" light mode; null for none.
ShaderPass* FindMotionVectorPass(const Shader* shader, int32_t& index)
{
    // A null shader is accepted because objects pass in their own shader unchecked; index is
    // written only when a pass is found.
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    if (form == nullptr || form->GetSubShaderCount() == 0)
        return nullptr;
    const SubShader& subShader = form->GetActiveSubShader();
    for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        if (subShader.GetPass(p)->m_LightModeIndex == static_cast<int32_t>(ShaderPassType::MotionVectors))
        {
            index = p;
            return subShader.GetPass(p);
        }
    return nullptr;
}

// Compares element by element and stops at the first difference above the tolerance; a difference
// of exactly the tolerance still counts as equal.
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            if (std::fabs(a.Get(row, column) - b.Get(row, column)) > kStaticMatrixTolerance)
                return false;
    return true;
}

// Null when the object's slot lies beyond the node's materials; the record then stays with the
// built-in material and pass.
const SharedMaterialData* MaterialOf(const RenderNode& node, const RenderObjectData& object)
{
    const uint32_t slot = object.GetMaterialSlot();
    return slot < static_cast<uint32_t>(node.materialCount) ? node.materials[slot].sharedMaterialData : nullptr;
}

// The callback the job gives to DrawImmediate. userData is the record whose const was cast away
// there; it becomes const again here and is not written to.
bool ApplyRecordPass(GfxDevice& device, ShaderPassContext& passContext, void* userData, BatchPassPrograms*)
{
    const auto& record = *static_cast<const MotionVectorRecord*>(userData);
    return record.materialData->ApplyPass(device, *record.pass, passContext);
}

// Draws the records of one range in their sorted order. The loop and the node queue are shared
// with the other jobs and only read; the values set per object go into this job's scratch and
// device.
void MotionVectorJob(GfxDeviceAsyncCommand::ArgScratch& base, GfxDeviceAsyncCommand::Arg& arg)
{
    auto& scratch = static_cast<RenderLoopScratch&>(base);
    const auto& loop = static_cast<const MotionVectorRenderLoop&>(arg);
    ProfilerMarkerScope marker(GetMarkers().renderJob);
    GfxDevice& device = *scratch.m_Device;
    ShaderPassContext& passContext = scratch.m_PassContext;
    ShaderPropertySheet& sheet = passContext.properties;
    const PropertyIDs& ids = GetPropertyIDs();
    const RenderNodeQueue& nodes = *loop.m_Context->m_Nodes;
    constexpr bool kDynamicBatching = false;
    constexpr bool kInstancing = false;
    constexpr bool kForceSingleDraws = true;
    // Single draws are forced because the previous matrix and the flags differ from record to
    // record and are set as one value per draw.
    DrawBatcher batcher(device, nodes, kDynamicBatching, kInstancing, kForceSingleDraws);
    for (int32_t i = scratch.m_Range.first; i < scratch.m_Range.end; ++i)
    {
        const MotionVectorRecord& record = loop.m_Records[static_cast<size_t>(i)];
        const RenderObjectData& object = loop.m_Objects[record.objectIndex];
        const RenderNode& node = nodes.GetNode(object.nodeIndex);
        // The values below go straight to the device and the sheet, so draws still pending must
        // leave first or they would pick up this object's values.
        if (batcher.HasPendingDraws())
            batcher.Flush(BatchFlushReason::StateChange);
        SetLODFadeDirect(device, passContext, node.lodFade, node.lodFadeMode);
        SetOddNegativeScale(device, (node.transformType & TransformTypeFlags::kOddNegativeScale) != 0);
        // Both flags are written for each record, 0 included, so that an object does not inherit
        // the 1 of the object drawn before it.
        sheet.SetFloat(ids.hasLastPositionData, 0, (node.rendererFlags & kRendererHasLastPositions) != 0 ? 1.0f : 0.0f);
        sheet.SetFloat(ids.forceNoMotion, 0,
                       GetMotionVectorMode(node.rendererFlags) == MotionVectorMode::ForceNoMotion ? 1.0f : 0.0f);
        sheet.SetFloat(ids.depthBias, 0, loop.m_DepthBias);
        sheet.SetMatrix(ids.nonJitteredVP, record.nonJitteredVP, 0);
        sheet.SetMatrix(ids.previousVP, record.previousVP, 0);
        sheet.SetMatrix(ids.previousM, record.previousM, 0);
        BatchPassFacts facts;
        facts.materialData = record.materialData;
        facts.shaderChannels = BatchPassPrograms::kUnknownChannels; // every channel the node has
        // The record is passed by address, so m_Records must not grow or move while jobs run.
        batcher.DrawImmediate(passContext, facts, &ApplyRecordPass, const_cast<MotionVectorRecord*>(&record),
                              object.nodeIndex, object.subMeshIndex);
    }
    batcher.Flush(BatchFlushReason::LoopEnd);
}

RenderLoopScratch* MakeMotionVectorScratch(void*, RenderLoopContext* context, const RenderJobRange& range)
{
    return QUARN_NEW_ARGS(RenderLoopScratch, kMemTempJobAlloc, kMemTempJobAlloc, context, range);
}

void ScheduleMotionVectorJobs(MotionVectorRenderLoop& loop, JobFence& sortFence)
{
    GfxDevice& device = GetGfxDevice();
    const auto count = static_cast<int32_t>(loop.m_Records.size());
    // Without records no job is started that would wait for the sort, so the fence is completed
    // here, before the caller lets go of the loop.
    if (count == 0)
    {
        SyncFence(sortFence);
        return;
    }
    ProfilerMarkerScope marker(GetMarkers().render);
    // The sort fence goes along because the jobs read the records in the order the sort leaves
    // them in.
    RunRenderLoopJobs(device, loop, loop.m_Context, count, GetRenderJobCountFor(device, count, false),
                      kMotionVectorMinRecordsPerJob, &MakeMotionVectorScratch, nullptr, &MotionVectorJob, sortFence);
}

// The motion the camera alone causes, over the whole target: an orthographic projection from 0 to the
// far plane and a quad at the near plane, the device's matrices kept around it.
void RenderCameraMotion(GfxDevice& device, Material& material, const Camera& camera,
                        const CameraMotionMatrices& matrices, int32_t pass, ShaderPassContext& passContext)
{
    const PropertyIDs& ids = GetPropertyIDs();
    SavedDeviceMatrices saved(device);
    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    Matrix4x4f ortho;
    // With x and y running from 0 to 1, the quad's corners serve as positions and as texture
    // coordinates alike.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, farPlane);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::Identity);
    material.SetMatrix(ids.nonJitteredVP, matrices.nonJitteredVP);
    material.SetMatrix(ids.previousVP, matrices.previousVP);
    // If the pass cannot be applied, just the quad is left out; the caller goes on to the objects.
    if (material.ApplyPass(device, 0, pass, passContext))
    {
        const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        device.ImmediateBegin(GfxPrimitiveType::Quads, (1u << static_cast<int32_t>(ShaderChannel::Vertex)) |
                                                           (1u << static_cast<int32_t>(ShaderChannel::TexCoord0)));
        for (const auto& corner : corners)
        {
            // The coordinate comes before its vertex, since the vertex call completes the corner
            // with the values current at that moment.
            device.ImmediateTexCoordIndexed(0, corner[0], corner[1], 0.0f);
            // The view looks down negative z, hence the minus: with a near plane of 0.3 and a far
            // plane of 1000 the quad lies at z = -0.3, inside the 0 to 1000 range.
            device.ImmediateVertex(corner[0], corner[1], -nearPlane);
        }
        device.ImmediateEnd();
    }
}
} // namespace MotionVectorRenderLoopCpp

// The mode is packed into the renderer flags; the mask applies after the shift, so it is given in
// terms of the mode's own low bits.
MotionVectorMode GetMotionVectorMode(uint32_t rendererFlags)
{
    return static_cast<MotionVectorMode>((rendererFlags >> RendererFlags::kMotionVectorShift) & kMotionVectorModeMask);
}

// A true result also means that the graphics settings exist and the shader resolves;
// RenderMotionVectors uses both afterwards without a null check.
bool MotionVectorsSupported()
{
    return MotionVectorRenderLoopCpp::GetMotionVectorShader() != nullptr &&
           GetGraphicsCaps().IsFormatSupported(kMotionVectorsFormat, MotionVectorRenderLoopCpp::kFormatUsageRender,
                                               kFormatNoFallback);
}

// Multiplies the device projection by the view, so a world position goes through the view first.
// The projection without jitter is used because a sub-pixel shift between frames would otherwise
// show up as motion of the whole image.
Matrix4x4f ComputeNonJitteredViewProjection(const Camera& camera)
{
    Matrix4x4f projection = camera.GetNonJitteredProjectionMatrix();
    GetGfxDevice().CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().m_KeepsDeviceClipSpace, false);
    projection *= camera.GetWorldToCameraMatrix();
    return projection;
}

// Reads the previous matrix from the camera and leaves the camera unchanged; StoreMotionMatrices
// does the storing as a separate, later step.
void ComputeMotionMatrices(const Camera& camera, CameraMotionMatrices& matrices)
{
    matrices.previousVP = camera.GetPreviousViewProjectionMatrix();
    matrices.nonJitteredVP = ComputeNonJitteredViewProjection(camera);
}

// Called at the very end of a render. A render that returns early does not get here, and the
// camera keeps the matrix it had.
void StoreMotionMatrices(Camera& camera, const CameraMotionMatrices& matrices)
{
    camera.SetCurrentViewProjectionMatrix(matrices.nonJitteredVP);
}

// Decides whether the camera quad is enough for an object. A moved object in CameraOnly mode is
// never drawn, even with a motion pass of its own. An unmoved one is skipped unless it has such a
// pass or is ForceNoMotion, which must be drawn to replace the camera motion the quad wrote at its
// pixels.
bool ObjectDrawsMotion(const RenderNode& node, bool hasOwnMotionPass)
{
    const MotionVectorMode mode = GetMotionVectorMode(node.rendererFlags);
    if (mode == MotionVectorMode::CameraOnly)
        return false;
    // An object with last positions can deform while its matrix stays the same, so equal matrices
    // alone do not make it static. secondMatrix is the matrix the records pass on as the previous
    // one.
    const bool isStatic = (node.rendererFlags & kRendererHasLastPositions) == 0 &&
                          MotionVectorRenderLoopCpp::MatricesNearlyEqual(node.localToWorld, node.secondMatrix);
    return !isStatic || hasOwnMotionPass || mode == MotionVectorMode::ForceNoMotion;
}

// Takes over the caller's reference to the material data without adding one; the destructor gives
// it back.
MotionVectorRenderLoop::MotionVectorRenderLoop(RenderLoopContext& context, SharedMaterialData* materialData)
    : GfxDeviceAsyncCommand::Arg(kMemTempJobAlloc), m_Context(&context), m_Objects(kMemTempJobAlloc),
      m_Records(kMemTempJobAlloc), m_MaterialData(materialData)
{
}

MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (m_MaterialData != nullptr)
        m_MaterialData->Release();
}

// Makes one record for each object that draws motion, in the order of m_Objects, which must be
// filled beforehand. Objects the quad already covers get none, so there may be fewer records than
// objects.
void BuildMotionVectorRecords(MotionVectorRenderLoop& loop, const Shader& motionShader, ShaderPass& motionPass,
                              int32_t motionPassIndex, const CameraMotionMatrices& matrices)
{
    using namespace MotionVectorRenderLoopCpp;
    const RenderNodeQueue& nodes = *loop.m_Context->m_Nodes;
    loop.m_Records.reserve(loop.m_Objects.size());
    for (size_t i = 0; i < loop.m_Objects.size(); ++i)
    {
        const RenderObjectData& object = loop.m_Objects[i];
        const RenderNode& node = nodes.GetNode(object.nodeIndex);
        int32_t ownIndex = 0;
        ShaderPass* own = FindMotionVectorPass(object.shader, ownIndex);
        const SharedMaterialData* material = MaterialOf(node, object);
        if (!ObjectDrawsMotion(node, own != nullptr))
            continue;
        MotionVectorRecord record;
        // An index into m_Objects and not into the records: the job finds the object through it
        // after sorting has moved the record, so m_Objects must keep its order from here on.
        record.objectIndex = static_cast<uint32_t>(i);
        record.materialData = loop.m_MaterialData;
        record.shader = &motionShader;
        record.pass = &motionPass;
        record.passIndex = motionPassIndex;
        record.previousVP = matrices.previousVP;
        record.nonJitteredVP = matrices.nonJitteredVP;
        record.previousM = node.secondMatrix;
        // The built-in values above are replaced together, because the pass, its index and the
        // material data have to belong to the same shader. An object with its own pass but no
        // material for its slot keeps the built-in set.
        if (own != nullptr && material != nullptr)
        {
            record.materialData = material;
            record.shader = object.shader;
            record.pass = own;
            record.passIndex = ownIndex;
        }
        loop.m_Records.push_back(record);
    }
}

void RenderMotionVectors(RenderLoopContext& context, CullResults&)
{
    using namespace MotionVectorRenderLoopCpp;
    Camera* camera = context.m_Camera;
    constexpr uint32_t kNeeded = DepthTextureModeBits::kDepth | DepthTextureModeBits::kMotionVectors;
    // Both bits must be set; a camera that asks for motion vectors without depth, or the reverse,
    // gets nothing here.
    if (camera == nullptr || (camera->GetDepthTextureMode() & kNeeded) != kNeeded || !MotionVectorsSupported())
        return;
    Shader* shader = GetMotionVectorShader();
    // The camera passes are addressed by fixed index later, so a shader with too few passes is
    // turned away before anything is drawn.
    if (shader->GetShaderLabShader()->GetActiveSubShader().GetPassCount() < kMotionVectorShaderMinimumPasses)
        return;
    int32_t motionPassIndex = 0;
    ShaderPass* motionPass = FindMotionVectorPass(shader, motionPassIndex);
    RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    if (motionPass == nullptr || stack == nullptr)
        return;
    const GraphicsSettings& settings = *GetGraphicsSettingsPtr();
    UpdateBuiltinShaderMaterial(settings.GetBuiltinShaderSettings(kBuiltinShaderMotionVectors), s_Material,
                                kMotionVectorShaderMinimumPasses);
    Material* material = s_Material.Resolve();
    if (material == nullptr)
        return;
    CameraMotionMatrices matrices;
    ComputeMotionMatrices(*camera, matrices);

    RenderTexture* target = camera->GetCurrentTargetTexture();
    // A target without a depth buffer of its own cannot lend one either.
    const bool ownDepth = target == nullptr || target->GetAntiAliasing() > 1 || !target->GetDepthSurface().IsValid();
    RenderTexture* motion = stack->GetOrCreateBuiltinRenderTexture(
        kBuiltinTextureMotionVectors, -1, -1, ownDepth ? kRTDepth24 : kRTDepthNone, kMotionVectorsFormat, 0, 1);
    if (motion == nullptr)
        return;
    motion->SetName("Camera MotionVectors");
    RenderSurfaceBase* color = motion->GetColorSurface().object;
    // Reading target is valid in the second case: a null target makes ownDepth true.
    RenderSurfaceBase* depth = ownDepth ? motion->GetDepthSurface().object : target->GetDepthSurface().object;
    SetActiveRenderTargets(1, &color, depth, motion, 0, -1, 0, 0);

    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetShaderPassContextOrFallback();
    // Set before the loop takes the material's data, so its objects draw with this render's matrices.
    RenderCameraMotion(device, *material, *camera, matrices, ownDepth ? kCameraMotionOwnDepthPass : kCameraMotionPass,
                       passContext);

    // The reference acquired here passes to the loop on the next line and is not released in this
    // function.
    SharedMaterialData* materialData = material->AcquireSharedMaterialData();
    auto* loop = QUARN_NEW_ARGS(MotionVectorRenderLoop, kMemTempJobAlloc, context, materialData);
    loop->m_Objects = context.m_OpaqueObjects;
    loop->m_DepthBias = s_DynamicBatching ? kDynamicBatchingDepthBias : 0.0f;
    BuildMotionVectorRecords(*loop, *shader, *motionPass, motionPassIndex, matrices);
    // The sort compares through these pointers, so they are set after m_Objects has its final
    // contents and before the sort is scheduled.
    loop->m_SortContext.objects = loop->m_Objects.data();
    loop->m_SortContext.nodes = context.m_Nodes->GetNodes();
    device.SetViewMatrix(context.m_WorldToCamera);
    JobFence sortFence =
        ScheduleSortJob(loop->m_Records.data(), loop->m_Records.size(), MotionVectorLess{&loop->m_SortContext});
    ScheduleMotionVectorJobs(*loop, sortFence);
    // Gives up this function's hold on the loop; it must not be touched below this line.
    device.ReleaseAsyncCommandArg(loop);

    // The motion texture has to stop being the render target before later draws can sample it
    // through the property set below.
    camera->SetRenderTargetAndViewport();
    const ShaderTextureFacts facts = GetShaderTextureFacts(*motion);
    ShaderTextureName name(GetPropertyIDs().motionTexture);
    passContext.properties.SetTexture(name, &facts);
    // Comes last, after the quad and the records have taken their copies of the previous matrix.
    StoreMotionMatrices(*camera, matrices);
}

void InstallMotionVectorRenderLoop()
{
    GetRenderLoopPhases().motionVectors = &RenderMotionVectors;
}

void SetMotionVectorDynamicBatching(bool enabled)
{
    MotionVectorRenderLoopCpp::s_DynamicBatching = enabled;
}

// Drops the reference without destroying the material, for when its lifetime is handled elsewhere;
// the next render starts from an empty reference. ReleaseMotionVectorMaterial destroys it as well.
void ForgetMotionVectorMaterial()
{
    MotionVectorRenderLoopCpp::s_Material = PPtr<Material>();
}

void ReleaseMotionVectorMaterial()
{
    using namespace MotionVectorRenderLoopCpp;
    // The material may already be gone, in which case Resolve gives null and only the reference is
    // cleared.
    if (Material* material = s_Material.Resolve())
        DestroySingleObject(material);
    s_Material = PPtr<Material>();
}
