/*
 * Initialises and redraws the live custom render textures, at most once a frame unless forced. The
 * player loop step calls Update, which ticks the textures, collects them into lists and draws
 * initialisations before updates, the on-demand list ahead of the every-frame one in both cases.
 * The lists hold instance IDs that are resolved again just before drawing, so a texture destroyed
 * in between is skipped. All draws of one Update share a local shader context, and the passes rely
 * on the render target their caller has made active.
 */
#include "Runtime/Camera/CustomRenderTextureManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderNodes/DrawUtil.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace CustomRenderTextureManagerCpp
{
// Null before InitializeCustomRenderTextureManager and after the cleanup, which is why both
// callbacks below test it.
CustomRenderTextureManager* s_Manager = nullptr;
ProfilerMarker s_UpdateMarker;
// Not reset by the cleanup, so a manager created later finds the marker already made.
bool s_MarkerCreated = false;

// Two triangles per zone.
constexpr int32_t kVerticesPerZone = 6;
constexpr int32_t kCubeFaces = 6;

struct Names
{
    int32_t centers = FastPropertyName::ToID("CustomRenderTextureCenters");
    int32_t sizesAndRotations = FastPropertyName::ToID("CustomRenderTextureSizesAndRotations");
    int32_t primitiveIDs = FastPropertyName::ToID("CustomRenderTexturePrimitiveIDs");
    int32_t parameters = FastPropertyName::ToID("CustomRenderTextureParameters");
    int32_t info = FastPropertyName::ToID("_CustomRenderTextureInfo");
    int32_t self2D = FastPropertyName::ToID("_SelfTexture2D");
    int32_t self3D = FastPropertyName::ToID("_SelfTexture3D");
    int32_t selfCube = FastPropertyName::ToID("_SelfTextureCube");
    int32_t color = FastPropertyName::ToID("_Color");
    int32_t mainTex = FastPropertyName::ToID("_MainTex");
};

// The function-local static puts off the name lookups until the first pass is drawn and then keeps
// the IDs.
const Names& GetNames()
{
    static const Names names;
    return names;
}

// The cast also gives null when the ID belongs to an object of another type, so callers need a
// single null test.
CustomRenderTexture* Resolve(int32_t instanceID)
{
    return dynamic_cast<CustomRenderTexture*>(FindLiveObject(instanceID));
}

bool Contains(const std::vector<int32_t>& list, int32_t id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// What one pass of a texture writes: a cube face or a volume slice, else the whole 2D target.
struct PassTarget
{
    // Stays -1 for 2D and volume targets, which have no face to select.
    int32_t face = -1;
    int32_t slice = 0;
};

// Pass 3 means face 3 of a cube or slice 3 of a volume; for a 2D texture the number selects
// nothing.
PassTarget TargetOf(const CustomRenderTexture& texture, int32_t pass)
{
    PassTarget target;
    if (texture.GetDimension() == kTexDimCube)
        target.face = pass;
    else if (texture.GetDimension() == kTexDim3D)
        target.slice = pass;
    return target;
}

// At least 1, because ParametersOf divides by it.
int32_t VolumeDepth(const CustomRenderTexture& texture)
{
    return std::max(1, texture.GetRenderTextureDesc().volumeDepth);
}

// Width, height, depth and pass number: slice 5 of a 256 x 128 x 16 volume gives (256, 128, 16,
// 5).
Vector4f InfoOf(const CustomRenderTexture& texture, int32_t pass)
{
    const RenderTextureDescriptor& desc = texture.GetRenderTextureDesc();
    return Vector4f(static_cast<float>(desc.width), static_cast<float>(desc.height),
                    static_cast<float>(VolumeDepth(texture)), static_cast<float>(pass));
}

// Holds the pixel-space flag, the slice as a fraction of the depth and the volume flag. Slice 4 of
// 16 with zones in pixel space gives (1, 0.25, 1, 0).
Vector4f ParametersOf(const CustomRenderTexture& texture, int32_t pass)
{
    return Vector4f(texture.GetUpdateZoneSpace() == CustomRenderTextureZoneSpace::Pixel ? 1.0f : 0.0f,
                    static_cast<float>(pass) / static_cast<float>(VolumeDepth(texture)),
                    texture.GetDimension() == kTexDim3D ? 1.0f : 0.0f, 0.0f);
}

// The passes an update draws: one for 2D, the masked faces of a cube, the slices of a volume (with
// update zones, only those the zones span).
std::vector<int32_t> UpdatePasses(const CustomRenderTexture& texture)
{
    std::vector<int32_t> passes;
    switch (texture.GetDimension())
    {
    case kTexDimCube:
        // Bit n of the mask stands for face n: a mask of 5 draws faces 0 and 2, and a mask of 0
        // draws nothing.
        for (int32_t face = 0; face < kCubeFaces; ++face)
            if ((texture.GetCubemapFaceMask() & (1u << face)) != 0)
                passes.push_back(face);
        return passes;
    case kTexDim3D:
    {
        const int32_t depth = VolumeDepth(texture);
        const auto& zones = texture.GetUpdateZones();
        int32_t first = 0, end = depth;
        if (!zones.empty())
        {
            // Normalised zones measure depth from 0 to 1 and are scaled to slices; pixel zones
            // already count in slices.
            const float scale = texture.GetUpdateZoneSpace() == CustomRenderTextureZoneSpace::Normalized
                                    ? static_cast<float>(depth)
                                    : 1.0f;
            // Starts as an inverted range, so the first zone sets both ends.
            first = INT32_MAX;
            end = INT32_MIN;
            for (const CustomRenderTextureUpdateZone& zone : zones)
            {
                // In a volume 16 deep, a normalised zone with centre 0.5 and size 0.25 starts at
                // 0.375 and covers slices 6 up to but not including 10. Several zones widen this
                // one range, so slices in a gap between them are drawn too.
                const float start = zone.m_Center.z - zone.m_Size.z * 0.5f;
                first = std::min(first, static_cast<int32_t>(start * scale));
                end = std::max(end, static_cast<int32_t>((start + zone.m_Size.z) * scale));
            }
            // Slices outside the volume have nothing to draw into.
            first = std::max(first, 0);
            end = std::min(end, depth);
        }
        // Zones that lie wholly outside the volume leave first at or past end, and the list stays
        // empty.
        for (int32_t slice = first; slice < end; ++slice)
            passes.push_back(slice);
        return passes;
    }
    default:
        passes.push_back(0);
        return passes;
    }
}

// Unlike UpdatePasses, this ignores the face mask and the zones: initialisation fills each face or
// slice.
int32_t InitializationPassCount(const CustomRenderTexture& texture)
{
    switch (texture.GetDimension())
    {
    case kTexDimCube:
        return kCubeFaces;
    case kTexDim3D:
        return texture.GetRenderTextureDesc().volumeDepth;
    default:
        return 1;
    }
}

// A device that finished initialising holds none of the textures' contents.
void ReinitializeOnDeviceEvent(int32_t event)
{
    constexpr int32_t kDeviceInitialized = 0;
    if (event == kDeviceInitialized && s_Manager != nullptr)
        s_Manager->ReinitializeAll();
}

void UpdateStep()
{
    // The null test must come before the device is asked for its state. When the step is skipped,
    // Update does not run, so queued requests wait for a later frame.
    if (s_Manager != nullptr && GetUncheckedGfxDevice() != nullptr && GetGfxDevice().IsValidState())
        s_Manager->Update(false);
}
} // namespace CustomRenderTextureManagerCpp

CustomRenderTextureManager::CustomRenderTextureManager()
{
    using namespace CustomRenderTextureManagerCpp;
    if (!s_MarkerCreated)
    {
        // A marker linked twice would tie the global marker list into a cycle.
        s_MarkerCreated = true;
        ProfilerMarker::Create(s_UpdateMarker, kProfilerCategoryRender, "CustomRenderTextures.Update", 0);
    }
}

// Looks the material up by ID, so one that was already destroyed elsewhere is not destroyed twice.
CustomRenderTextureManager::~CustomRenderTextureManager()
{
    if (Material* material = GetCopyMaterial())
        DestroySingleObject(material);
}

// ID 0 means none was made yet. A material that has since been destroyed also gives null, which
// leads EnsureResources to make a new one.
Material* CustomRenderTextureManager::GetCopyMaterial() const
{
    return m_CopyMaterialID != 0 ? dynamic_cast<Material*>(FindLiveObject(m_CopyMaterialID)) : nullptr;
}

// A realtime texture is already on the every-frame list, so its request is dropped. Repeats count
// here: a count of 3 enters the ID three times and leads to three updates within one Update.
void CustomRenderTextureManager::QueueUpdate(CustomRenderTexture& texture, int32_t count)
{
    if (texture.GetUpdateMode() == CustomRenderTextureUpdateMode::Realtime)
        return;
    for (int32_t i = 0; i < count; ++i)
        m_UpdateOnDemand.push_back(texture.GetInstanceID());
}

// Unlike QueueUpdate, it enters an ID only once, so several requests before a frame lead to one
// initialisation.
void CustomRenderTextureManager::QueueInitialize(CustomRenderTexture& texture)
{
    if (texture.GetInitializationMode() == CustomRenderTextureUpdateMode::Realtime)
        return;
    if (!CustomRenderTextureManagerCpp::Contains(m_InitializeOnDemand, texture.GetInstanceID()))
        m_InitializeOnDemand.push_back(texture.GetInstanceID());
}

// Creates only what is missing, so it can be called each time. If no material can be made, the
// stored ID stays as it was, the next call tries again, and InitializePass falls back to clearing.
void CustomRenderTextureManager::EnsureResources()
{
    if (GetCopyMaterial() == nullptr)
    {
        constexpr uint32_t kHideAndDontSave = 61;
        Material* material = Material::CreateMaterial("Hidden/BlitCopy", Shader::FindShaderByName("Hidden/BlitCopy"));
        if (material != nullptr)
        {
            material->SetHideFlags(kHideAndDontSave);
            m_CopyMaterialID = material->GetInstanceID();
        }
    }
    if (m_DepthState == nullptr)
    {
        DepthStateDesc desc;
        // Zone draws neither test nor write depth, so overlapping zones simply land in draw order.
        desc.depthWrite = false;
        desc.depthFunc = CompareFunction::Always;
        m_DepthState = GetGfxDevice().CreateDepthState(desc);
    }
}

void CustomRenderTextureManager::TickTextures(float deltaTime)
{
    // The every-frame lists follow the textures' modes; what a texture asked for itself is queued.
    std::vector<int32_t> initializeAlways, updateAlways;
    for (CustomRenderTexture* texture : CustomRenderTexture::GetLiveTextures())
    {
        texture->Update(deltaTime);
        const int32_t id = texture->GetInstanceID();
        if (texture->GetInitializationMode() == CustomRenderTextureUpdateMode::Realtime)
            initializeAlways.push_back(id);
        if (texture->GetUpdateMode() == CustomRenderTextureUpdateMode::Realtime)
            updateAlways.push_back(id);
        // Both queue calls drop the request when the matching mode is Realtime, since the ID has
        // just gone onto the every-frame list.
        if (texture->TakePendingInitialize())
            QueueInitialize(*texture);
        if (const int32_t updates = texture->TakePendingUpdates(); updates > 0)
            QueueUpdate(*texture, updates);
    }
    m_InitializeAlways = std::move(initializeAlways);
    // Compared as sets because m_UpdateAlways may already be sorted by dependency. An ordered
    // comparison would take that for a change and sort again on each tick.
    if (std::set<int32_t>(updateAlways.begin(), updateAlways.end()) !=
        std::set<int32_t>(m_UpdateAlways.begin(), m_UpdateAlways.end()))
    {
        m_UpdateAlways = std::move(updateAlways);
        m_SortRequested = true;
    }
}

void CustomRenderTextureManager::SortUpdateAlways()
{
    // Depth-first: each texture after the listed textures it reads, otherwise in list order.
    std::vector<int32_t> sorted;
    std::set<int32_t> placed;
    std::set<int32_t> visiting;
    const std::set<int32_t> listed(m_UpdateAlways.begin(), m_UpdateAlways.end());
    auto place = [&](auto& self, int32_t id) -> void {
        // Also ends cycles: an ID that is still being visited fails the insert. If A reads B and B
        // reads A, starting at A gives the order B, A.
        if (placed.count(id) != 0 || !visiting.insert(id).second)
            return;
        // Textures that are read but not on the every-frame list are passed over, as this list
        // does not draw them. With C reading A, the list C, A becomes A, C.
        if (CustomRenderTexture* texture = CustomRenderTextureManagerCpp::Resolve(id))
            for (int32_t dependency : texture->CollectDependencies())
                if (listed.count(dependency) != 0)
                    self(self, dependency);
        placed.insert(id);
        sorted.push_back(id);
    };
    for (int32_t id : m_UpdateAlways)
        place(place, id);
    m_UpdateAlways = std::move(sorted);
}

void CustomRenderTextureManager::Update(bool force)
{
    const TimeManager& time = GetTimeManager();
    Update(time.GetFrameCount(), time.GetDeltaTime(), force);
}

// Takes frame and time as arguments, so the frame check depends on nothing but the caller's number
// and m_LastUpdatedFrame.
void CustomRenderTextureManager::Update(int32_t frame, float deltaTime, bool force)
{
    using namespace CustomRenderTextureManagerCpp;
    if (frame == m_LastUpdatedFrame && !force)
        return;
    ProfilerMarkerScope marker(s_UpdateMarker);
    // Recorded before any work, so an unforced call for the same frame made while this one runs
    // returns at once.
    m_LastUpdatedFrame = frame;
    // Resources come first because the passes use the copy material and the depth state. The tick
    // must precede the test below, since it fills the lists being tested.
    EnsureResources();
    TickTextures(deltaTime);
    if (!m_InitializeOnDemand.empty() || !m_InitializeAlways.empty() || !m_UpdateOnDemand.empty() ||
        !m_UpdateAlways.empty())
    {
        // The zone arrays go into a copy of the shared context, so they never linger in the globals.
        ShaderPassContext context;
        if (const ShaderPassContext* shared = GetShaderPassContext())
            context.CopyFrom(*shared);
        // Initialisation goes first, so a texture that asked for both is updated on top of its
        // initial contents.
        InitializeTextures(m_InitializeOnDemand, context);
        InitializeTextures(m_InitializeAlways, context);
        UpdateTextures(m_UpdateOnDemand, context);
        // Sorts only the every-frame list; on-demand updates run in the order they were queued.
        if (m_SortRequested)
            SortUpdateAlways();
        UpdateTextures(m_UpdateAlways, context);
    }
    // Cleared even for IDs that no longer resolved, so a request for a destroyed texture does not
    // return each frame.
    m_UpdateOnDemand.clear();
    m_InitializeOnDemand.clear();
    m_SortRequested = false;
}

// Draws nothing itself. It marks each live texture, and the next TickTextures turns the marks into
// queue entries, or drops them for realtime modes that are drawn anyway.
void CustomRenderTextureManager::ReinitializeAll()
{
    EnsureResources();
    for (CustomRenderTexture* texture : CustomRenderTexture::GetLiveTextures())
    {
        texture->RequestInitialize();
        texture->RequestUpdate(1);
    }
}

void CustomRenderTextureManager::InitializeTextures(const std::vector<int32_t>& textures, ShaderPassContext& context)
{
    using namespace CustomRenderTextureManagerCpp;
    RenderTexture* previous = RenderTexture::GetActive();
    bool movedTarget = false;
    for (int32_t id : textures)
    {
        CustomRenderTexture* texture = Resolve(id);
        if (texture == nullptr)
            continue;
        if (!texture->IsCreated())
            texture->Create();
        texture->EnsureSecondBuffer();
        const int32_t passes = InitializationPassCount(*texture);
        for (int32_t pass = 0; pass < passes; ++pass)
        {
            const PassTarget target = TargetOf(*texture, pass);
            RenderTexture::SetActive(texture->GetRenderTarget(), 0, target.face, target.slice);
            InitializePass(*texture, pass, context);
            // Both buffers need the initial contents: the first update swaps them before it draws,
            // and its shader may read the texture's own earlier contents.
            if (texture->IsDoubleBuffered() && texture->GetSecondBuffer() != nullptr)
            {
                RenderTexture::SetActive(texture, 0, target.face, target.slice);
                InitializePass(*texture, pass, context);
                movedTarget = true;
            }
        }
    }
    if (movedTarget)
        RenderTexture::SetActive(previous);
}

// Fills the active target in one of three ways: with the initialisation material, with a tinted
// copy of the initialisation texture, or with a plain clear. The caller must have activated the
// buffer and its face or slice.
void CustomRenderTextureManager::InitializePass(CustomRenderTexture& texture, int32_t pass,
                                                ShaderPassContext& context)
{
    using namespace CustomRenderTextureManagerCpp;
    RenderTexture* target = RenderTexture::GetActive();
    const PassTarget where = TargetOf(texture, pass);
    // A texture set to use a material but without one falls through to the texture or colour path.
    if (Material* material = texture.UsesInitializationMaterial() ? texture.GetInitializationMaterial() : nullptr)
    {
        material->SetVector(GetNames().parameters, ParametersOf(texture, pass));
        material->SetVector(GetNames().info, InfoOf(texture, pass));
        ImageFilters::Blit(context, nullptr, target, where.slice, *material, 0, BlitFlags::kBindDestination, where.face,
                           Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        return;
    }
    Texture* source = texture.GetInitializationTexture();
    Material* copy = GetCopyMaterial();
    // The colour alone is used when there is no source texture, and also when the copy material
    // could not be made.
    if (source == nullptr || copy == nullptr)
    {
        GetGfxDevice().Clear(kGfxClearColor, texture.GetInitializationColor(), 1.0f, 0);
        return;
    }
    // All textures share this material, so colour and source must be set again before each blit.
    copy->SetColor(GetNames().color, texture.GetInitializationColor());
    copy->SetTexture(GetNames().mainTex, source->GetInstanceID());
    ImageFilters::Blit(context, source, target, where.slice, *copy, 0, BlitFlags::kBindDestination, where.face,
                       Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void CustomRenderTextureManager::UpdateTextures(const std::vector<int32_t>& textures, ShaderPassContext& context)
{
    using namespace CustomRenderTextureManagerCpp;
    for (int32_t id : textures)
    {
        CustomRenderTexture* texture = Resolve(id);
        if (texture == nullptr)
            continue;
        // The period holds back realtime textures only; a queued update is drawn at once. With a
        // period of 0.5 and 0.3 elapsed the texture is skipped without resetting its time, so the
        // wait carries on from 0.3.
        if (texture->GetUpdateMode() == CustomRenderTextureUpdateMode::Realtime &&
            texture->GetUpdatePeriod() > texture->GetElapsedTime())
            continue;
        texture->ResetElapsedTime();
        if (!texture->IsCreated())
            texture->Create();
        texture->EnsureSecondBuffer();
        texture->BuildUpdateZones();
        // Swapping before the passes leaves the last result for the shader to read while the other
        // buffer is drawn. GetRenderTarget is therefore asked after the swap.
        if (texture->IsDoubleBuffered())
            texture->SwapBuffers();
        RenderTexture* previous = RenderTexture::GetActive();
        bool drew = false;
        if (texture->GetUpdateMaterial() != nullptr)
        {
            for (int32_t pass : UpdatePasses(*texture))
            {
                const PassTarget target = TargetOf(*texture, pass);
                RenderTexture::SetActive(texture->GetRenderTarget(), 0, target.face, target.slice);
                UpdatePass(*texture, pass, context);
                drew = true;
            }
        }
        // Counts also when there is no material or no pass to draw.
        texture->IncrementUpdateCount();
        // The active target was moved only if a pass was drawn.
        if (drew)
            RenderTexture::SetActive(previous);
    }
}

// Draws all zone batches into one face or slice. The viewport covers the whole target, and the
// shader gets the zones' places from the arrays set for each batch.
void CustomRenderTextureManager::UpdatePass(CustomRenderTexture& texture, int32_t pass, ShaderPassContext& context)
{
    using namespace CustomRenderTextureManagerCpp;
    Material* material = texture.GetUpdateMaterial();
    if (material == nullptr)
        return;
    const Names& names = GetNames();
    GfxDevice& device = GetGfxDevice();
    const RenderTextureDescriptor& desc = texture.GetRenderTextureDesc();
    device.SetViewport(RectInt{0, 0, desc.width, desc.height});
    material->SetVector(names.info, InfoOf(texture, pass));
    material->SetVector(names.parameters, ParametersOf(texture, pass));
    const bool doubleBuffered = texture.IsDoubleBuffered();
    const int32_t self = texture.GetInstanceID();
    // Only the slot that fits the dimension gets the texture, and none does without a second
    // buffer, as the texture would then be read while it is written. The zeros matter when
    // textures share a material, which would otherwise keep the previous one's ID.
    material->SetTexture(names.self2D, doubleBuffered && texture.GetDimension() == kTexDim2D ? self : 0);
    material->SetTexture(names.self3D, doubleBuffered && texture.GetDimension() == kTexDim3D ? self : 0);
    material->SetTexture(names.selfCube, doubleBuffered && texture.GetDimension() == kTexDimCube ? self : 0);
    device.SetDepthState(m_DepthState);

    const auto& batches = texture.GetZoneBatches();
    // Index of the batch's first zone in the three parallel arrays, where batches lie back to
    // back. Batches of 16, 16 and 4 zones start at 0, 16 and 32 and draw 96, 96 and 24 vertices.
    int32_t first = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        const UpdateZoneBatch& batch = batches[b];
        // The first batch is exempt because UpdateTextures has already swapped ahead of the
        // passes.
        if (b > 0 && batch.swapBuffersBefore && doubleBuffered)
            texture.SwapBuffers();
        // Sixteen zones at most per draw.
        context.properties.SetArrayProperty(names.centers, ShaderPropertyKind::Vector,
                                            &texture.GetZoneCenters()[first], batch.zoneCount);
        context.properties.SetArrayProperty(names.sizesAndRotations, ShaderPropertyKind::Vector,
                                            &texture.GetZoneSizesAndRotations()[first], batch.zoneCount);
        context.properties.SetArrayProperty(names.primitiveIDs, ShaderPropertyKind::Float,
                                            &texture.GetZonePrimitiveIDs()[first], batch.zoneCount);
        // -1 stands for the texture's own shader pass.
        const int32_t shaderPass = batch.passIndex == -1 ? texture.GetUpdateShaderPass() : batch.passIndex;
        if (material->ApplyPass(device, 0, shaderPass, context))
            DrawUtil::DrawProcedural(GfxPrimitiveType::Triangles, kVerticesPerZone * batch.zoneCount, 1);
        // Advances even when the pass could not be applied, or the later batches would read the
        // wrong zones.
        first += batch.zoneCount;
    }
}

CustomRenderTextureManager* GetCustomRenderTextureManager()
{
    return CustomRenderTextureManagerCpp::s_Manager;
}

void InitializeCustomRenderTextureManager()
{
    using namespace CustomRenderTextureManagerCpp;
    // A second call changes nothing, so the existing manager is neither leaked nor replaced.
    if (s_Manager != nullptr)
        return;
    s_Manager = QUARN_NEW(CustomRenderTextureManager, kMemRenderer);
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateUpdateCustomRenderTextures] = &UpdateStep;
    CallbackArray<int32_t>& events = GetGlobalCallbacks().gfxDeviceEvent;
    // Guards against a double registration, which would run the handler twice per event.
    if (!events.IsRegistered(&ReinitializeOnDeviceEvent))
        events.Register(&ReinitializeOnDeviceEvent);
}

void CleanupCustomRenderTextureManager()
{
    using namespace CustomRenderTextureManagerCpp;
    if (s_Manager == nullptr)
        return;
    PlayerLoopCallback& step = GetPlayerLoopStepTable().callbacks[kPostLateUpdateUpdateCustomRenderTextures];
    // Empties the slot only while it still holds this step, so a callback installed by someone
    // else stays.
    if (step == &UpdateStep)
        step = nullptr;
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(&ReinitializeOnDeviceEvent);
    // Comes after both callbacks are detached, so neither can reach the manager once it is freed.
    QUARN_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}
