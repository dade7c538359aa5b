// The realtime side of ReflectionProbes: render requests, the immediate list and the time-sliced
// queue (one step a frame), the steps of a probe's render (its faces drawn, convolved and copied
// through the render hooks, ReflectionProbeRenderHooks.h), and the pool of cube targets.
#include "Runtime/ReflectionProbes/ReflectionProbes.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/HDRDecodeValues.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbeRenderHooks.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>

namespace RealtimeReflectionProbesCpp
{
constexpr int32_t kLinearColorSpace = 1;
// One set of callbacks shared by all probes. Each caller below checks a hook for null first, so
// with none installed the steps still run and keep their bookkeeping but draw, convolve and copy
// nothing.
ReflectionProbeRenderHooks s_RenderHooks;

const ProfilerMarker& GetUpdateMarker()
{
    static ProfilerMarker marker;
    // The comma expression lets a static initialiser call Create exactly once, on the first call;
    // later calls only return the marker.
    static const bool made = (ProfilerMarker::Create(marker, kProfilerCategoryRender, "ReflectionProbes.Update", 0), true);
    static_cast<void>(made);
    return marker;
}

// Compares addresses in a linear search of the enabled list, so the cost grows with the number of
// enabled probes.
bool IsEnabled(const ReflectionProbes& probes, const ReflectionProbe& probe)
{
    const dynamic_array<ReflectionProbe*>& enabled = probes.GetEnabledProbes();
    return std::find(enabled.begin(), enabled.end(), &probe) != enabled.end();
}

// Both the probe's wish and the device's default HDR format must agree. The pool key and the
// texture format both ask here, so they cannot disagree about a probe that wants HDR on a device
// without it.
bool ProbeIsHDR(const ReflectionProbe& probe)
{
    return probe.GetHDR() && IsHDRFormat(GetGraphicsCaps().GetDefaultFormat(kDefaultFormatHDR));
}

// An assigned target that resolves wins over the probe's own setting: a probe set to 128 with a
// 256 wide target renders at 256. The result is not clamped here; CreateProbeTexture does that.
int32_t ProbeResolution(const ReflectionProbe& probe)
{
    if (const Texture* target = PPtr<Texture>(probe.GetRealtimeTarget()).Resolve())
        return target->GetDataWidth();
    return probe.GetResolution();
}

// Feeds the running hash back in as the seed, so the fields chain and their order is part of the
// key. T should have no padding bytes, since the raw memory is hashed.
template <class T> void HashField(Hash128& hash, const T& value)
{
    ComputeSpookyHash128(&value, sizeof(value), hash.halves[0], hash.halves[1]);
}

// Probes whose targets could be shared: device, shape, size, HDR and colour space alike.
Hash128 RenderDataKey(const ReflectionProbe& probe)
{
    Hash128 key;
    const uint64_t deviceToken = 0; // the OpenGL ES device's
    HashField(key, deviceToken);
    HashField(key, static_cast<int32_t>(probe.GetProbeType()));
    // This is the size before clamping, so two probes asking for different sizes beyond the same
    // limit get separate pool entries of equal size.
    HashField(key, ProbeResolution(probe));
    const uint8_t hdr = ProbeIsHDR(probe) ? 1 : 0;
    HashField(key, hdr);
    const int32_t colorSpace = GetActiveColorSpace();
    HashField(key, colorSpace);
    // 1 only for a probe without HDR in linear colour space; HDR on, or any other colour space,
    // gives 0.
    const uint8_t linearLDR = hdr == 0 && colorSpace == kLinearColorSpace ? 1 : 0;
    HashField(key, linearLDR);
    return key;
}

void DestroyTexture(RenderTexture* texture)
{
    if (texture != nullptr)
        DestroySingleObject(texture);
}

// The time manager's frame count (0 without one).
int32_t FrameCount()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Without a hook the answer is 1, which also selects the path in RenderFaces that hides the other
// probes' reflections.
int32_t ReflectionBounces()
{
    return s_RenderHooks.reflectionBounces != nullptr ? s_RenderHooks.reflectionBounces() : 1;
}
} // namespace RealtimeReflectionProbesCpp

ReflectionProbeRenderHooks& GetReflectionProbeRenderHooks()
{
    return RealtimeReflectionProbesCpp::s_RenderHooks;
}

// Builds a new hidden texture on each call. It serves for both pooled targets and for the probe's
// own realtime cube, and whoever calls it keeps the only record of the result.
RenderTexture* ReflectionProbes::CreateProbeTexture(const ReflectionProbe& probe)
{
    using namespace RealtimeReflectionProbesCpp;
    int32_t resolution = ProbeResolution(probe);
    if (resolution < kMinCubeResolution)
    {
        WarningString(Format("The minimum cubemap resolution is %d. The Reflection Probe '%s' will use this resolution "
                             "instead when baking the cubemap.",
                             kMinCubeResolution, probe.GetName())
                          .c_str());
        resolution = kMinCubeResolution;
    }
    else if (resolution > kMaxCubeResolution)
    {
        WarningString(Format("The maximum cubemap resolution is %d. The Reflection Probe '%s' will use this resolution "
                             "instead when baking the cubemap.",
                             kMaxCubeResolution, probe.GetName())
                          .c_str());
        resolution = kMaxCubeResolution;
    }
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetHideFlags(kHiddenObjectFlags);
    texture->SetName(probe.GetName());
    texture->SetWidth(resolution);
    texture->SetHeight(resolution);
    texture->SetColorFormat(ProbeIsHDR(probe) ? kRenderTextureFormatDefaultHDR : kRenderTextureFormatDefault);
    texture->SetDepthFormat(0);
    const bool cube = probe.GetProbeType() != ReflectionProbeType::kCard;
    texture->SetDimension(cube ? kTexDimCube : kTexDim2D);
    // A cube holds the convolution's glossy chain (an assigned target only when it has levels too).
    const Texture* assigned = PPtr<Texture>(probe.GetRealtimeTarget()).Resolve();
    const bool mipmaps = cube && (assigned == nullptr || assigned->HasMipMap());
    texture->SetMipMap(mipmaps);
    // The lower levels come from the convolve hook, so automatic mip generation must stay off or
    // it would replace them with plain downsampled images.
    texture->SetAutoGenerateMips(false);
    texture->Create();
    if (mipmaps)
        texture->SetFilterMode(kTexFilterTrilinear);
    texture->SetAnisoLevel(0);
    texture->AwakeFromLoad(AwakeFromLoadMode::Default);
    return texture;
}

// Requests come first, then the data records are brought up to date, and only then are commands
// run. The result is true when this call finished a time-sliced render.
bool ReflectionProbes::Update()
{
    ProfilerMarkerScope marker(RealtimeReflectionProbesCpp::GetUpdateMarker());
    // The probes are gathered before any request is made, so the enabled list is not being walked
    // while RequestRender works on them.
    dynamic_array<ReflectionProbe*> everyFrame(kMemTempAlloc);
    for (ReflectionProbe* probe : m_EnabledProbes)
        if (probe->GetMode() == static_cast<int32_t>(ReflectionProbeMode::kRealtime) &&
            probe->GetRefreshMode() == static_cast<int32_t>(ReflectionProbeRefreshMode::kEveryFrame))
            everyFrame.push_back(probe);
    // Unforced, so a probe still rendering is left alone: with individual faces it starts again
    // only after its eight steps are through. Passing 0 as the target sends the result to the
    // probe's own cube.
    for (ReflectionProbe* probe : everyFrame)
        RequestRender(*probe, probe->GetTimeSlicingMode(), 0, false);
    UpdateProbeData();
    return ProcessPendingCommands();
}

// Turns one request into queued commands and returns the frame number it was made in. Nothing is
// drawn here; ProcessPendingCommands does the work later.
int32_t ReflectionProbes::RequestRender(ReflectionProbe& probe, int32_t timeSlicingMode, int32_t targetTexture,
                                        bool force)
{
    if (!RealtimeReflectionProbesCpp::IsEnabled(*this, probe))
        WarningStringObject("Attempting to update a disabled Reflection Probe. Action will be ignored.",
                            probe.GetInstanceID());
    // A second request during a render gets the number of the one under way, and its target and
    // slicing mode are ignored.
    if (probe.IsRenderPending() && !force)
        return probe.GetRenderRequestNumber();
    probe.SetRenderPending(false);
    // A forced restart may still hold cubes picked for the old target's size. They go back to the
    // pool before the target changes, so the first RenderFaces step looks up a set that fits the
    // new one.
    ReleaseRenderData(probe);
    probe.SetRealtimeTarget(targetTexture);
    probe.SetDataDirty(true);
    switch (static_cast<ReflectionProbeTimeSlicingMode>(timeSlicingMode))
    {
        case ReflectionProbeTimeSlicingMode::kNoTimeSlicing:
            // No pending flag is set in this case because ScheduleCommand raises it for full
            // refreshes.
            ScheduleCommand(ReflectionProbeCommandKind::kFullRefresh, probe, kAllCubeFaces);
            break;
        case ReflectionProbeTimeSlicingMode::kIndividualFaces:
            // Masks 1, 2, 4, 8, 16 and 32, one face per command. With the two convolution steps
            // that makes eight commands, against three when all faces are drawn at once. The order
            // matters: convolution reads the finished faces.
            for (uint32_t face = 0; face < 6; ++face)
                ScheduleCommand(ReflectionProbeCommandKind::kRenderFaces, probe, 1u << face);
            ScheduleCommand(ReflectionProbeCommandKind::kConvolveFirstLevel, probe, kAllCubeFaces);
            ScheduleCommand(ReflectionProbeCommandKind::kConvolveRestAndFinish, probe, kAllCubeFaces);
            probe.SetRenderPending(true);
            break;
        default:
            ScheduleCommand(ReflectionProbeCommandKind::kRenderFaces, probe, kAllCubeFaces);
            ScheduleCommand(ReflectionProbeCommandKind::kConvolveFirstLevel, probe, kAllCubeFaces);
            ScheduleCommand(ReflectionProbeCommandKind::kConvolveRestAndFinish, probe, kAllCubeFaces);
            probe.SetRenderPending(true);
            break;
    }
    const int32_t number = RealtimeReflectionProbesCpp::FrameCount();
    probe.SetRenderRequestNumber(number);
    return number;
}

// Full refreshes go to the immediate list, everything else to the time-sliced queue. A probe
// outside the enabled list is dropped silently, so it must be added to the manager before it
// schedules anything.
void ReflectionProbes::ScheduleCommand(ReflectionProbeCommandKind kind, ReflectionProbe& probe, uint32_t faceMask)
{
    if (!RealtimeReflectionProbesCpp::IsEnabled(*this, probe))
        return;
    // m_Idle is false while commands run, so a render hook that ends up here gets a warning
    // instead of growing the lists being drained.
    QUARN_WARN_RETURN_VOID_IF(!m_Idle, Format("Reflection Probe '%s' cannot schedule a refresh at this point. "
                                              "Recursive rendering has been detected.",
                                              probe.GetName())
                                           .c_str());
    const ReflectionProbeCommand command{&probe, faceMask, kind};
    if (kind != ReflectionProbeCommandKind::kFullRefresh)
    {
        m_TimeSliced.push_back(command);
        return;
    }
    // One waiting full refresh per probe is enough, as it renders whatever state the probe has
    // when it runs. Loading and enabling a probe can both ask for one.
    const bool queued = std::any_of(m_Immediate.begin(), m_Immediate.end(), [&](const ReflectionProbeCommand& c) {
        return c.probe == &probe && c.kind == ReflectionProbeCommandKind::kFullRefresh;
    });
    if (!queued)
        m_Immediate.push_back(command);
    probe.SetRenderPending(true);
}

// Queued commands hold raw probe pointers, so both lists must be purged before the probe can go
// away. A half-finished render also gives its cubes back.
void ReflectionProbes::ForgetProbe(ReflectionProbe& probe)
{
    const auto ofProbe = [&](const ReflectionProbeCommand& c) { return c.probe == &probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), ofProbe), m_Immediate.end());
    m_TimeSliced.erase(std::remove_if(m_TimeSliced.begin(), m_TimeSliced.end(), ofProbe), m_TimeSliced.end());
    ReleaseRenderData(probe);
}

// Drains the whole immediate list but takes just one step from the time-sliced queue, which all
// probes share in order. Two probes that draw all faces at once therefore need six calls, the
// second starting after the first is done.
bool ReflectionProbes::ProcessPendingCommands()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t setting = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes ? 1 : 0;
    if (setting != m_RealtimeProbesSetting)
        m_RealtimeProbesSetting = setting;
    // With realtime probes switched off, or no quality settings, the commands stay queued and
    // resume once the setting is on.
    if (m_RealtimeProbesSetting == 0)
        return false;
    m_Idle = false;
    // No realtime global illumination runs here, so probes refreshed on awake never wait for it.
    while (!m_Immediate.empty())
    {
        // Copied before the erase, since a reference to the front element would then refer to
        // another command or to nothing.
        const ReflectionProbeCommand command = m_Immediate.front();
        m_Immediate.erase(m_Immediate.begin());
        Execute(command);
        // Submitting after each refresh keeps the work of several probes from piling up in one
        // command buffer.
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->SubmitCommandBuffer();
    }
    bool finished = false;
    if (!m_TimeSliced.empty())
    {
        const ReflectionProbeCommand command = m_TimeSliced.front();
        m_TimeSliced.pop_front();
        Execute(command);
        // Only the last time-sliced step counts; full refreshes run above do not make the result
        // true.
        finished = command.kind == ReflectionProbeCommandKind::kConvolveRestAndFinish;
    }
    m_Idle = true;
    return finished;
}

void ReflectionProbes::Execute(const ReflectionProbeCommand& command)
{
    ReflectionProbe& probe = *command.probe;
    switch (command.kind)
    {
        case ReflectionProbeCommandKind::kRenderFaces:
            RenderFaces(probe, command.faceMask);
            break;
        case ReflectionProbeCommandKind::kConvolveFirstLevel:
            Convolve(probe, false);
            break;
        case ReflectionProbeCommandKind::kConvolveRestAndFinish:
            Convolve(probe, true);
            Finish(probe);
            break;
        case ReflectionProbeCommandKind::kFullRefresh:
            // Finish publishes the cube at the end of each pass, so with two bounces the second
            // pass can see what the first produced. It also frees the pooled cubes, which the next
            // RenderFaces takes again.
            for (int32_t bounce = 0; bounce < RealtimeReflectionProbesCpp::ReflectionBounces(); ++bounce)
            {
                RenderFaces(probe, kAllCubeFaces);
                Convolve(probe, false);
                Convolve(probe, true);
                Finish(probe);
            }
            break;
    }
}

void ReflectionProbes::RenderFaces(ReflectionProbe& probe, uint32_t faceMask)
{
    using namespace RealtimeReflectionProbesCpp;
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
    {
        // No probe sees another probe's reflection while a single bounce renders.
        Mutex::AutoLock lock(m_Mutex);
        // The lock covers just this overwrite and is released before the render hook runs. Until
        // UpdateProbeData is called at the end, the records show the black cube.
        const Vector4f noTexture = GetHDRDecodeValuesWithIntensity(0, false, GetActiveColorSpace(), 1.0f);
        for (ReflectionProbeData& data : m_Data)
        {
            data.textureID = static_cast<int32_t>(GetBlackCubeTextureID().m_ID);
            data.hdr = noTexture;
        }
    }
    // Cubes are taken on the first step and stay on the probe until Finish, so later faces and the
    // convolution work on the same target across frames.
    ReflectionProbeRenderData* renderData = probe.GetRenderData();
    if (renderData == nullptr)
    {
        renderData = AcquireRenderData(probe);
        probe.SetRenderData(renderData);
    }
    // A card probe renders one orthographic view; only cube probes are drawn here.
    if (probe.GetProbeType() == ReflectionProbeType::kCube && renderData != nullptr && renderData->target != nullptr)
    {
        RenderTexture& target = *renderData->target;
        // The first argument is true only when the whole cube is redrawn. In a single-face step
        // the target already holds earlier faces, which must survive.
        target.DiscardContents(faceMask == kAllCubeFaces, true);
        if (s_RenderHooks.renderFaces != nullptr)
            s_RenderHooks.renderFaces(probe, target, faceMask);
    }
    if (oneBounce)
        UpdateProbeData();
}

// Does nothing without pooled cubes or mip levels, since the convolved results have no level to go
// to. The call with rest false must precede the one with rest true.
void ReflectionProbes::Convolve(ReflectionProbe& probe, bool rest)
{
    const ReflectionProbeRenderData* renderData = probe.GetRenderData();
    if (renderData == nullptr || renderData->target == nullptr || !renderData->target->GetMipMap())
        return;
    const ReflectionProbeRenderHooks& hooks = RealtimeReflectionProbesCpp::s_RenderHooks;
    if (hooks.convolve != nullptr && renderData->partner != nullptr)
        hooks.convolve(*renderData->target, *renderData->partner, rest);
}

// Publishes the render: picks the destination, copies the pooled cube into it, then updates the
// probe's state and data record. The pooled cubes are released last because the copy reads from
// them.
void ReflectionProbes::Finish(ReflectionProbe& probe)
{
    ReflectionProbeRenderData* renderData = probe.GetRenderData();
    if (renderData == nullptr || renderData->target == nullptr)
        return;
    RenderTexture* destination = PPtr<RenderTexture>(probe.GetRealtimeTarget()).Resolve();
    // An assigned target replaces the probe's own cube, which is destroyed. Otherwise the own cube
    // is reused and created only when there is none.
    if (destination != nullptr)
        probe.ReleaseRealtimeTexture();
    else
    {
        destination = PPtr<RenderTexture>(probe.GetRealtimeTexture()).Resolve();
        if (destination == nullptr)
            destination = CreateProbeTexture(probe);
    }
    const ReflectionProbeRenderHooks& hooks = RealtimeReflectionProbesCpp::s_RenderHooks;
    if (destination->Create() && hooks.copy != nullptr)
        hooks.copy(*renderData->target, *destination);
    // The ID is kept only for a cube the probe owns. Storing the assigned target here would make
    // ReleaseRealtimeTexture destroy a texture that belongs to someone else.
    if (destination->GetInstanceID() != probe.GetRealtimeTarget())
        probe.SetRealtimeTexture(destination->GetInstanceID(), true);
    else
        probe.SetRealtimeTexture(0, true);
    probe.SetRenderPending(false);
    probe.SetLastFinishedFrame(RealtimeReflectionProbesCpp::FrameCount());
    // Comes after SetRealtimeTexture so that the record picks up the new texture. That call also
    // raised the dirty flag, so clearing it has to wait until here.
    RefreshProbeTexture(probe);
    probe.SetDataDirty(false);
    ReleaseRenderData(probe);
}

// Takes the first free entry with an equal key, or adds one. Renders mostly follow one another and
// share an entry; a full refresh that falls between another probe's time-sliced steps needs its
// own.
ReflectionProbeRenderData* ReflectionProbes::AcquireRenderData(const ReflectionProbe& probe)
{
    const Hash128 key = RealtimeReflectionProbesCpp::RenderDataKey(probe);
    for (ReflectionProbeRenderData* data : m_RenderDataPool)
    {
        if (data->available && data->key == key)
        {
            data->available = false;
            return data;
        }
    }
    ReflectionProbeRenderData* data = QUARN_NEW(ReflectionProbeRenderData, kMemRenderer);
    data->key = key;
    data->available = false;
    // Two cubes of the same format and size: the faces are drawn into the target, and the convolve
    // hook gets the partner alongside it.
    data->target = CreateProbeTexture(probe);
    data->partner = CreateProbeTexture(probe);
    m_RenderDataPool.push_back(data);
    return data;
}

// Only marks the entry free; its textures stay in the pool for the next probe with the same key.
// Calling it with nothing held is harmless.
void ReflectionProbes::ReleaseRenderData(ReflectionProbe& probe)
{
    if (ReflectionProbeRenderData* data = probe.GetRenderData())
        data->available = true;
    probe.SetRenderData(nullptr);
}
