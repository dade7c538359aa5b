/*
 * Drives one camera's frame: turns the visible render nodes into sortable render objects and runs
 * the drawing phases over them in a fixed order. A RenderLoop holds a reference-counted context,
 * which must be created before DoRenderLoop and released afterwards. DoRenderLoop first resolves
 * the sort parameters, since the render objects' distances depend on them, then fills the
 * context's opaque and transparent lists and passes these to the phases. The phases are function
 * pointers in one process-wide table that the install functions fill at start-up, so the driver
 * checks an entry for null before calling it. What a deferred path produces travels on to the
 * later depth step in DeferredOutputs.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/LightData/LensEffectHooks.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <cmath>
#include <cstring>

namespace RenderLoopCpp
{
// The built-in keyword index of "LOD_FADE_CROSSFADE".
constexpr int32_t kKeywordLODFadeCrossfade = 24;
// Values of the mode argument of SetLODFadeDirect. These two turn the crossfade keyword on; any
// other mode turns it off.
constexpr uint8_t kLODFadeModeCrossfade = 2;
constexpr uint8_t kLODFadeModeSpeedTree = 3;

// Starts with null entries, so a phase that nobody has installed is skipped by the driver.
RenderLoopPhases s_Phases;

// The constructor creates the three markers, so one instance must live as long as anything that
// profiles with them; GetMarkers holds that instance.
struct Markers
{
    ProfilerMarker opaque;
    ProfilerMarker motionVectors;
    ProfilerMarker transparent;
    Markers()
    {
        ProfilerMarker::Create(opaque, kProfilerCategoryRender, "Render.OpaqueGeometry", 0);
        ProfilerMarker::Create(motionVectors, kProfilerCategoryRender, "Render.MotionVectors", 0);
        ProfilerMarker::Create(transparent, kProfilerCategoryRender, "Render.TransparentGeometry", 0);
    }
};
const Markers& GetMarkers()
{
    // Built on the first call rather than during static initialisation, so creating the markers
    // does not depend on the order in which other files' globals are constructed.
    static const Markers s_Markers;
    return s_Markers;
}

// The wireframe flag as it was when the render started, back on every way out.
class ScopedWireframeRestore
{
public:
    explicit ScopedWireframeRestore(GfxDevice& device) : m_Device(device), m_Wireframe(device.GetWireframe()) {}
    ~ScopedWireframeRestore() { m_Device.SetWireframe(m_Wireframe); }
    // Not copyable: a copy would write the saved flag back a second time, at the end of its own
    // scope.
    ScopedWireframeRestore(const ScopedWireframeRestore&) = delete;
    ScopedWireframeRestore& operator=(const ScopedWireframeRestore&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Wireframe;
};

// Bits 1-20 of the node's custom-property hash word, or of the slot's when the node keeps one
// record per slot.
uint32_t CustomPropertyBits(const RenderNode& node, int32_t slot)
{
    uint32_t word = node.customPropertiesFlags;
    if ((node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0)
    {
        // With this flag set, customProperties points to an array with one record per material
        // slot, so slot must be a valid slot of the node. A null array gives 0, the same bits as a
        // zero hash.
        const auto* entries = static_cast<const RenderNodeCustomProperties*>(node.customProperties);
        word = entries != nullptr ? entries[slot].hash : 0;
    }
    // Bit 0 is dropped and 20 bits are kept, which is the room materialKey leaves below its
    // material part. For example 0x00600003 shifts to 0x00300001 and is masked to 0x00001.
    return (word >> 1) & 0xFFFFFu;
}

// Nothing without a depth target or objects.
void RenderForwardObjectsIntoDepth(RenderLoopContext& context, const DeferredOutputs& outputs,
                                   const RenderObjectList& objects, bool skipDepth, bool afterDeferred)
{
    const RenderLoopPhases& phases = GetRenderLoopPhases();
    // A purely forward frame leaves outputs.depth null, so DoRenderLoop can call this on any path
    // and the forward case ends here.
    if (outputs.depth == nullptr || objects.empty() || phases.forwardObjectsIntoDepth == nullptr)
        return;
    phases.forwardObjectsIntoDepth(context, outputs, objects, skipDepth, afterDeferred);
}

// Finishes the opaque objects a deferred path handed back: first their picture, drawn without a
// clear so that the deferred result stays, then their entry into the depth textures. The depth
// step runs even when no forward loop is installed.
void RenderForwardLeftovers(RenderLoopContext& context, const DeferredOutputs& outputs,
                            const RenderObjectList& leftovers)
{
    if (leftovers.empty())
        return;
    const RenderLoopPhases& phases = GetRenderLoopPhases();
    if (phases.forward != nullptr)
        phases.forward(context, leftovers, ForwardPassKind::OpaqueAfterDeferred);
    RenderForwardObjectsIntoDepth(context, outputs, leftovers, true, true);
}
} // namespace RenderLoopCpp

// The sub-shader of the replacement shader that draws the material; -1 for none (a replacement
// without sub-shaders, or a tagged replacement of a material without a shader).
int32_t FindReplacementSubShader(const Shader& replacement, int32_t tag, const SharedMaterialData& material)
{
    const ShaderLabShader* form = replacement.GetShaderLabShader();
    // A result of 0 or more therefore implies that the replacement has a form; BuildRenderObjects
    // relies on this when it reads the sub-shader's queue without another null check.
    if (form == nullptr || form->GetSubShaderCount() == 0)
        return -1;
    // Without a shader there are no tags to compare. An untagged replacement (tag 0 or below)
    // takes its first sub-shader, while a tagged one does not draw the material.
    if (material.shader == nullptr)
        return tag <= 0 ? 0 : -1;
    return LightKeywords::GetReplacementSubShaderIndex(*material.shader, &replacement, tag, material);
}

int32_t GetShaderRenderQueue(const Shader* shader)
{
    // A null shader is treated like one without a form, so a material without a shader still gets
    // a queue and BuildRenderObjects still makes an object for it.
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    return form != nullptr ? form->m_Queue : 2000;
}

RenderLoopCameraState ReadRenderLoopCameraState(const Camera& camera)
{
    RenderLoopCameraState state;
    state.worldToCamera = camera.GetWorldToCameraMatrix();
    state.projection = camera.GetProjectionMatrix();
    state.nonJitteredProjection = camera.GetNonJitteredProjectionMatrix();
    state.useJitteredProjectionForTransparent = camera.GetUseJitteredProjectionForTransparent();
    state.position = camera.GetCameraToWorldMatrix().GetPosition();
    state.renderRect = camera.GetPixelRect();
    state.cameraType = camera.GetCameraType();
    state.orthographic = camera.GetOrthographic();
    state.depthTextureMode = camera.GetDepthTextureMode();
    state.clearFlags = camera.GetClearFlags();
    return state;
}

RenderLoopPhases& GetRenderLoopPhases()
{
    return RenderLoopCpp::s_Phases;
}

// The two lists use the temporary job label whatever label the context itself is given. The
// pointers stay null until CreateRenderLoopContext fills them in.
RenderLoopContext::RenderLoopContext(MemLabelId label)
    : ThreadSharedObject<RenderLoopContext>(label), m_OpaqueObjects(kMemTempJobAlloc),
      m_TransparentObjects(kMemTempJobAlloc)
{
}

RenderLoopContext::~RenderLoopContext()
{
    // Pairs with the retain in CreateRenderLoopContext. It runs on whichever thread drops the last
    // reference, which may be a job's.
    ReleaseSharedRendererScene(m_SharedData);
}

RenderLoop* CreateRenderLoop()
{
    return QUARN_NEW(RenderLoop, kMemCamera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    // RenderLoop has no destructor that drops its context, so the reference must be given back
    // before the loop's memory goes.
    ReleaseRenderLoopContext(*loop);
    QUARN_DELETE(loop, kMemCamera);
}

RenderLoopContext* CreateRenderLoopContext(Camera* camera, SharedRendererScene& sharedData, RenderLoop& loop)
{
    // A loop holds one context at a time, so the previous one is let go first. That may drop a
    // reference on the same shared data, so the caller must keep sharedData alive by a reference
    // of its own.
    ReleaseRenderLoopContext(loop);
    RenderLoopContext* context = QUARN_NEW_ARGS(RenderLoopContext, kMemTempJobAlloc, kMemTempJobAlloc);
    RetainSharedRendererScene(sharedData);
    context->m_Camera = camera;
    context->m_Owner = &loop;
    context->m_SharedData = &sharedData;
    context->m_Nodes = &sharedData.queue;
    context->m_CommandBufferNodes = &sharedData.loopQueue;
    // Without a camera the state keeps its defaults, and the phases that need a camera return
    // early.
    if (camera != nullptr)
        context->m_CameraState = ReadRenderLoopCameraState(*camera);
    // The loop takes over the reference the context was created with, hence no AddRef here. The
    // returned pointer carries no reference of its own: a caller that keeps it beyond the loop's
    // release must retain it.
    loop.m_Context = context;
    return context;
}

void RetainRenderLoopContext(RenderLoopContext& context)
{
    context.AddRef();
}

void ReleaseRenderLoopContextReference(RenderLoopContext* context)
{
    if (context != nullptr)
        context->Release();
}

void ReleaseRenderLoopContext(RenderLoop& loop)
{
    RenderLoopContext* context = loop.m_Context;
    // Cleared before the reference is dropped, so the loop does not point at a context that may be
    // destroyed on the next line. A second call finds null and does nothing.
    loop.m_Context = nullptr;
    ReleaseRenderLoopContextReference(context);
}

void ResolveTransparencySort(const RenderLoopCameraState& camera, TransparencySortMode globalMode,
                             const Vector3f& globalAxis, TransparencySortMode& outMode, Vector3f& outAxis)
{
    TransparencySortMode mode = camera.useGlobalSortSettings ? globalMode : camera.sortMode;
    // Mode and axis come from the same source. The axis is passed on whatever the mode turns out
    // to be; CalculateSortDistance reads it for CustomAxis alone.
    outAxis = camera.useGlobalSortSettings ? globalAxis : camera.sortAxis;
    // Catches Default and also numbers outside the enum, which can arrive because the graphics
    // setting is cast without a check. The context thus ends up with one of the three modes
    // CalculateSortDistance knows.
    if (mode != TransparencySortMode::Perspective && mode != TransparencySortMode::Orthographic &&
        mode != TransparencySortMode::CustomAxis)
        mode = camera.orthographic ? TransparencySortMode::Orthographic : TransparencySortMode::Perspective;
    outMode = mode;
}

// Needs a context in the loop, which DoRenderLoop has checked. It must run before
// BuildRenderObjects, because the distances are computed from the matrix, position, mode and axis
// stored here.
void PrepareSortParameters(RenderLoop& loop, bool hasReplacementShader)
{
    RenderLoopContext& context = *loop.m_Context;
    const RenderLoopCameraState& camera = context.m_CameraState;
    context.m_WorldToCamera = camera.worldToCamera;
    context.m_CameraPosition = camera.position;
    context.m_RenderRect = camera.renderRect;
    context.m_CameraType = camera.cameraType;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without graphics settings the mode falls back to Default, which is then resolved from the
    // camera's projection type.
    const auto globalMode = settings != nullptr ? static_cast<TransparencySortMode>(settings->GetTransparencySortMode())
                                                : TransparencySortMode::Default;
    const Vector3f globalAxis = settings != nullptr ? settings->GetTransparencySortAxis() : Vector3f(0.0f, 0.0f, 1.0f);
    ResolveTransparencySort(camera, globalMode, globalAxis, context.m_SortMode, context.m_SortAxis);
    context.m_HasReplacementShader = hasReplacementShader;
}

// Gives a distance that gets smaller the farther away the point is, in all three modes, so one
// comparison serves them all. A positive fudge pushes the object farther away. The view depth is
// the plain view-space z, whatever the mode.
void CalculateSortDistance(const RenderLoopContext& context, const Vector3f& p, float fudge, float& outSortDistance,
                           float& outViewDepth)
{
    const Matrix4x4f& m = context.m_WorldToCamera;
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    outViewDepth = z;
    switch (context.m_SortMode)
    {
    case TransparencySortMode::Orthographic:
        // View-space z is negative ahead of the camera, so a point 10 units ahead with a fudge of
        // 2 gives -10 - 2 = -12 and sorts as if it were 12 units away.
        outSortDistance = z - fudge;
        return;
    case TransparencySortMode::CustomAxis:
    {
        const Vector3f& a = context.m_SortAxis;
        // The position along the axis takes the place of depth. With axis (0, 1, 0), a height of 3
        // and a fudge of 1 the result is -4.
        outSortDistance = -(a.x * p.x + a.y * p.y + a.z * p.z + fudge);
        return;
    }
    default:
    {
        const Vector3f d = p - context.m_CameraPosition;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // Squared distances keep the same order as real ones, so the common case without a fudge
        // needs no square root.
        if (fudge == 0.0f)
        {
            outSortDistance = -d2;
            return;
        }
        // The fudge is in world units and must be added to the real distance before squaring, so
        // that results stay comparable with the branch above. Distance 5 with fudge 2 gives -49.
        const float h = std::sqrt(d2) + fudge;
        // Squaring would lose the sign when a negative fudge outweighs the distance. Distance 5
        // with fudge -7 gives h = -2 and a result of +4, nearer than any unfudged object, instead
        // of -4.
        outSortDistance = -(h * h * (h < 0.0f ? -1.0f : 1.0f));
        return;
    }
    }
}

// Appends to the context's lists without clearing them, so it expects a fresh context.
// PrepareSortParameters must have run, and objects come out in node and slot order, not sorted.
void BuildRenderObjects(RenderLoopContext& context, const Shader* replacementShader, int32_t replacementTag)
{
    using namespace RenderLoopCpp;
    const RenderNodeQueue& queue = *context.m_Nodes;
    const dynamic_array<SortingGroupRecord>& groups = context.m_SharedData->sortingGroups;
    const uint32_t visibleCount = queue.GetPreparedNodeCount();
    for (uint32_t i = 0; i < visibleCount && i < queue.GetNodeCount(); ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        // The comparison needs the full set of bits; a node with just some of them set is still
        // drawn.
        if ((node.rendererFlags & kShadowsOnlyFlagBits) == kShadowsOnlyFlagBits)
            continue;
        Vector3f center = node.worldAABB.m_Center;
        // sortingData packs two words: the sorting key in the low 32 bits and the sorting-group
        // word in the high 32 bits, whose upper part is an index into the group table.
        uint32_t sortingKey = static_cast<uint32_t>(node.sortingData);
        const uint32_t groupWord = static_cast<uint32_t>(node.sortingData >> 32);
        float fudge = node.sortingFudge;
        // The index is checked against the table as well, so a node with an index past its end
        // sorts by its own centre, key and fudge.
        if (groupWord < kNoSortingGroup && (groupWord >> kSortingGroupIndexShift) < groups.size())
        {
            const SortingGroupRecord& group = groups[groupWord >> kSortingGroupIndexShift];
            // Members of a group take the group's centre and key, so they share one distance and
            // are not interleaved with outside objects by their own positions. The node's own
            // fudge is dropped for the same reason.
            center = group.bounds.m_Center;
            sortingKey = group.sortingKey;
            fudge = 0.0f;
        }
        float sortDistance = 0.0f;
        float viewDepth = 0.0f;
        // Computed once per node: the material slots of a node share the same distances.
        CalculateSortDistance(context, center, fudge, sortDistance, viewDepth);

        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const RenderNodeMaterial& entry = node.materials[slot];
            const SharedMaterialData* material = entry.sharedMaterialData;
            if (material == nullptr)
                continue;
            int32_t subShader = -1;
            if (replacementShader != nullptr)
            {
                // A slot for which the replacement has no matching sub-shader is left out of the
                // frame, while the node's other slots may still be drawn.
                subShader = FindReplacementSubShader(*replacementShader, replacementTag, *material);
                if (subShader < 0)
                    continue;
            }
            // A custom queue of 0 or more wins, even under a replacement shader. A negative value
            // means none was set, and the queue then comes from the shader that will draw the
            // object.
            int32_t queueValue = entry.customRenderQueue;
            if (queueValue < 0)
                queueValue = replacementShader != nullptr
                                 ? replacementShader->GetShaderLabShader()->GetSubShaderQueue(subShader)
                                 : GetShaderRenderQueue(material->shader);
            const bool instanced = (material->flags & SharedMaterialData::kInstancing) != 0;
            uint32_t subMesh = static_cast<uint16_t>(node.staticBatchFirstSubMesh) + static_cast<uint32_t>(slot);
            // A node with more material slots than sub-meshes in its static batch range draws the
            // last sub-mesh again for the extra slots. With first sub-mesh 10 and a count of 3,
            // slots 0 to 4 give 10, 11, 12, 12, 12. A count of 0 means no limit.
            if (node.staticBatchSubMeshCount != 0 && static_cast<uint32_t>(slot) >= node.staticBatchSubMeshCount)
                subMesh = static_cast<uint16_t>(node.staticBatchFirstSubMesh) + node.staticBatchSubMeshCount - 1u;

            RenderObjectData object;
            object.shader = replacementShader != nullptr ? replacementShader : material->shader;
            // The low 12 bits of the material's instance ID sit above 20 bits of custom-property
            // hash; the ID's higher bits are shifted out, so IDs 4096 apart get the same upper
            // part. Equal keys therefore do not prove equal materials. Instanced materials leave
            // the hash at 0, so differing per-object properties do not give them different keys.
            object.materialKey = (static_cast<uint32_t>(material->materialInstanceID) << 20) |
                                 (instanced ? 0u : CustomPropertyBits(node, slot));
            object.nodeIndex = i;
            object.queue = static_cast<int16_t>(queueValue);
            object.subMeshIndex = static_cast<uint16_t>(subMesh);
            object.subShaderIndex = static_cast<int16_t>(subShader);
            object.nodeValue = static_cast<int32_t>(node.blockWord1);
            // The slot is stored shifted up by one with the low bit clear: slot 3 becomes 6. Code
            // that needs the slot must shift it back.
            object.materialIndex = static_cast<uint16_t>(slot << 1);
            object.sortDistance = sortDistance;
            // Negated so that the stored depth is positive ahead of the camera and grows with
            // distance, the opposite direction to sortDistance.
            object.viewDepth = -viewDepth;
            // The low 16 bits of the mesh word go above the sub-mesh index, so mesh word 5 with
            // sub-mesh 2 gives 0x00050002. Objects that are not instanced get 0.
            object.instancingKey = instanced ? ((node.meshWord & 0xFFFFu) << 16) | (subMesh & 0xFFFFu) : 0u;
            object.sortingKey = sortingKey;
            object.sortingGroup = groupWord;
            (queueValue <= kLastOpaqueRenderQueue ? context.m_OpaqueObjects : context.m_TransparentObjects)
                .push_back(object);
        }
    }
}

void SetOddNegativeScale(GfxDevice& device, bool odd)
{
    // Read, changed and written back so that x, y and z keep what they held. An odd number of
    // negative scale axes, such as (-1, 1, 1), mirrors an object, while two cancel out.
    Vector4f params = device.GetBuiltinParamVector(kShaderVecWorldTransformParams);
    params.w = odd ? -1.0f : 1.0f;
    device.SetBuiltinParamVector(kShaderVecWorldTransformParams, params);
}

void SetLODFadeDirect(GfxDevice& device, ShaderPassContext& passContext, uint16_t fade, uint8_t mode)
{
    using namespace RenderLoopCpp;
    device.SetBuiltinParamVector(kShaderVecLODFade, MakeLODFadeVector(fade, mode));
    // The keyword is switched off explicitly for other modes, because the pass context is shared
    // and would otherwise carry the previous object's keyword into this draw.
    if (mode == kLODFadeModeCrossfade || mode == kLODFadeModeSpeedTree)
        passContext.keywords.Enable(kKeywordLODFadeCrossfade);
    else
        passContext.keywords.Disable(kKeywordLODFadeCrossfade);
}

// DoRenderLoop calls this twice: before the transparent geometry with the camera's own choice, and
// after it with true, which puts the jittered projection back.
void SetupTransparentMatrices(GfxDevice& device, const RenderLoopCameraState& camera, bool useJitteredProjection)
{
    device.SetProjectionMatrix(useJitteredProjection ? camera.projection : camera.nonJitteredProjection);
    device.SetViewMatrix(camera.worldToCamera);
}

void RenderImageEffects(RenderLoop& loop, bool opaqueOnly)
{
    Camera* camera = loop.m_Context != nullptr ? loop.m_Context->m_Camera : nullptr;
    if (camera == nullptr)
        return;
    ShaderPassContext* passContext = GetShaderPassContext();
    // Remembered so that the end of the function turns the keyword back on just when it was on
    // before.
    const bool cubemapKeyword = passContext != nullptr && passContext->keywords.IsEnabled(kCameraKeywordStereoCubemap);
    if (passContext != nullptr)
        passContext->keywords.Disable(kCameraKeywordStereoCubemap);
    camera->ExecuteCommandBuffers(opaqueOnly ? kCameraEventBeforeImageEffectsOpaque : kCameraEventBeforeImageEffects);
    RenderManager* manager = GetRenderManagerPtr();
    // Without a current stack state the filters are skipped and the target stays as it is, but the
    // command-buffer events and the render set-up still run.
    if (manager != nullptr && manager->GetCurrentStackState() != nullptr)
        camera->SetCurrentTargetTexture(opaqueOnly ? RenderOpaqueImageFilters(camera->GetImageFilters())
                                                   : RenderFinalImageFilters(camera->GetImageFilters()));
    // Read again from the camera because the filters may have changed its target. The set-up after
    // it then applies the camera's matrices and viewport to that target, which the following
    // event's command buffers draw into.
    RenderTexture::SetActive(camera->GetCurrentTargetTexture());
    camera->SetupRender(passContext, camera->GetRenderMatrices(), CameraRenderFlags::kSetViewport);
    camera->ExecuteCommandBuffers(opaqueOnly ? kCameraEventAfterImageEffectsOpaque : kCameraEventAfterImageEffects);
    if (passContext != nullptr && cubemapKeyword)
        passContext->keywords.Enable(kCameraKeywordStereoCubemap);
}

void RenderSkyboxPhase(RenderLoopContext& context)
{
    if (context.m_Camera != nullptr)
        context.m_Camera->RenderSkybox();
}

void DoRenderLoop(RenderLoop& loop, int32_t renderingPath, CullResults& cullResults, PersistentShadowMaps* shadowCache)
{
    using namespace RenderLoopCpp;
    // Leaves before any state is touched, so the wireframe flag and the cull results are not
    // affected by a failed call.
    QUARN_FAIL_RETURN_VOID_IF(loop.m_Context == nullptr, "DoRenderLoop called without a render-loop context");
    RenderLoopContext& context = *loop.m_Context;
    const RenderLoopPhases& phases = GetRenderLoopPhases();
    GfxDevice& device = GetGfxDevice();
    const Markers& markers = GetMarkers();

    context.m_CullingParameters = cullResults.parameters;
    context.m_RenderingPath = renderingPath;
    context.m_ShadowCache = shadowCache;
    // Borrowed from the caller for this call. The context can live longer through job references,
    // so the pointer is cleared again at the end.
    context.m_CullResults = &cullResults;
    ScopedWireframeRestore wireframe(device);
    PrepareSortParameters(loop, cullResults.replacementShader != nullptr);
    BuildRenderObjects(context, cullResults.replacementShader, cullResults.replacementTagID);

    // Declared outside the opaque block because the transparent phase passes it on too. The
    // forward path leaves it empty.
    DeferredOutputs outputs;
    {
        ProfilerMarkerScope scope(markers.opaque);
        GfxProfileScope gpuScope(device, markers.opaque);
        auto path = static_cast<RenderingPath>(renderingPath);
        // Vertex-lit, forward and unknown path values give null here, as does a deferred path
        // without an installed entry, and all of these fall through to the forward loop below.
        auto deferredLoop = path == RenderingPath::DeferredShading ? phases.deferred
                            : path == RenderingPath::LightPrePass  ? phases.lightPrePass
                                                                   : nullptr;
        if (deferredLoop != nullptr)
        {
            // Filled by the deferred loop with the objects it could not draw, and used up before
            // the opaque markers close, so their cost counts as opaque geometry.
            RenderObjectList leftovers(kMemTempJobAlloc);
            deferredLoop(context, context.m_OpaqueObjects, leftovers, cullResults, outputs);
            RenderForwardLeftovers(context, outputs, leftovers);
        }
        else if (phases.forward != nullptr)
            phases.forward(context, context.m_OpaqueObjects, ForwardPassKind::OpaqueWithClear);
    }
    if (phases.skybox != nullptr)
        phases.skybox(context);
    {
        ProfilerMarkerScope scope(markers.motionVectors);
        GfxProfileScope gpuScope(device, markers.motionVectors);
        if (phases.motionVectors != nullptr)
            phases.motionVectors(context, cullResults);
    }
    if (phases.halos != nullptr)
        phases.halos(context, cullResults);
    // Runs before the transparent geometry, so the opaque filters work on a picture that does not
    // yet contain it.
    if (phases.imageEffects != nullptr)
        phases.imageEffects(loop, true);
    // Must follow the image effects, whose camera set-up would replace these matrices.
    SetupTransparentMatrices(device, context.m_CameraState, context.m_CameraState.useJitteredProjectionForTransparent);
    {
        ProfilerMarkerScope scope(markers.transparent);
        GfxProfileScope gpuScope(device, markers.transparent);
        if (phases.forward != nullptr)
            phases.forward(context, context.m_TransparentObjects, ForwardPassKind::Transparent);
        // Does nothing after a forward opaque pass, since there is no depth output then. Unlike
        // the opaque leftovers, these objects go in with skipDepth and afterDeferred both false.
        RenderForwardObjectsIntoDepth(context, outputs, context.m_TransparentObjects, false, false);
    }
    SetupTransparentMatrices(device, context.m_CameraState, true);
    context.m_CullResults = nullptr;
}

namespace RenderLoopCpp
{
InitCleanupNode s_MaterialsCleanupNode;
}

void RegisterRenderLoopStatics()
{
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    // The node is a single global, so a repeated call must not add it to the registry again.
    if (registry.Contains(RenderLoopCpp::s_MaterialsCleanupNode))
        return;
    registry.AddNode(
        RenderLoopCpp::s_MaterialsCleanupNode, nullptr,
        [](void*)
        {
            // Forgets the cached pointers instead of destroying the materials, which the object
            // registry does itself; releasing them here as well would destroy them twice.
            ForgetMotionVectorMaterial();
            ForgetPrePassLightingMaterial();
            ForgetDeferredShadingMaterials();
        },
        InitCleanupRegistry::kDefaultOrder, nullptr);
}

void InstallRenderLoopFunctions()
{
    RenderLoopFunctions functions;
    // The lambdas adapt signatures: this one ignores the camera, and the context one drops the
    // returned pointer, which the loop already holds.
    functions.createRenderLoop = [](Camera&) { return CreateRenderLoop(); };
    functions.deleteRenderLoop = &DeleteRenderLoop;
    functions.createRenderLoopContext = [](Camera& camera, SharedRendererScene& sharedData, RenderLoop& loop)
    { CreateRenderLoopContext(&camera, sharedData, loop); };
    functions.releaseRenderLoopContext = &ReleaseRenderLoopContext;
    functions.doRenderLoop = &DoRenderLoop;
    functions.updateProbeVolumes = &UpdateLightProbeProxyVolumes;
    functions.copyProbeVolumes = [](SharedRendererScene& sharedData)
    { CopyLightProbeProxyVolumes(sharedData.lightProbeProxyVolumes); };
    SetRenderLoopFunctions(functions);
    InstallForwardShaderRenderLoop();
    InstallMotionVectorRenderLoop();
    InstallPrePassRenderLoop();
    InstallDeferredShadingRenderLoop();
    // The remaining hooks set here are implemented in this file; the loops fill in their own
    // entries through the install calls above.
    RenderLoopPhases& phases = GetRenderLoopPhases();
    phases.skybox = &RenderSkyboxPhase;
    phases.halos = &RenderHalosPhase;
    phases.imageEffects = &RenderImageEffects;
}

void RenderHalosPhase(RenderLoopContext& context, CullResults& cullResults)
{
    // Without lens-effect hooks no halos are drawn. Hooks that are present must have renderHalos
    // set, as it is called unchecked. The matrix is the one PrepareSortParameters stored.
    if (const LensEffectHooks* lensEffects = GetLensEffectHooks())
        lensEffects->renderHalos(cullResults, context.m_WorldToCamera);
}
