/*
 * Holds the process-wide graphics device pointers and brings the device up and down.
 * InitializeGfxDevice settles a threading mode, maps the selected API to a renderer, creates the
 * device through CreateGfxDeviceWithMode, publishes it and then runs the installed hooks. While
 * the device lives, the player-loop callbacks go through ExecuteGeometryJobsAtSyncPoint, which
 * works only when its point is Always or the device's own. DestroyGfxDevice takes things down in
 * order: what needs the device goes before the delete, the rest after it. The shared state is in
 * statics without a lock, so creators, hooks and callbacks have to be installed before the step
 * that uses them.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Bootstrap/BootParameter.h"
#include "Runtime/GfxDevice/DeferredFenceRelease.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/ThreadPrimitives/ProcessorCount.h"
#include "Runtime/Bootstrap/Argv.h"

#include <cstring>

namespace GfxDeviceSetupCpp
{
// May hold the same pointer as s_RealGfxDevice; DestroyGfxDevice checks for that so that one
// object is not deleted twice.
GfxDevice* s_MainGfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
// The thread running static initialisation is the main thread.
ThreadId s_RealGfxDeviceThread = CurrentThread::GetID();
// Holds the requested mode until CreateGfxDeviceWithMode replaces it with the one adjusted for the
// renderer.
GfxThreadingMode s_ThreadingMode = GfxThreadingMode::Direct;
// Indexed by renderer type; with a null row CreateRealGfxDevice returns null for that renderer.
RealGfxDeviceCreator s_Creators[kGfxRendererTypeCount] = {};
GfxDeviceClientCreator s_ClientCreator = nullptr;
GfxDeviceServiceHooks s_Hooks;
CallbackArray<> s_BeforeInitialization;
GfxDevicePluginEventDispatch s_PluginEventDispatch = nullptr;
uint32_t s_GeometryJobsFrameFence = 0;

// The device's profiler markers, created once per process.
ProfilerMarker s_WaitForRenderJobsMarker;
ProfilerMarker s_EndGraphicsJobsMarker;
ProfilerMarker s_EndDynamicVBOFrameMarker;
ProfilerMarker s_WaitForAsyncUploadMarker;
ProfilerMarker s_ComputeSkinningDispatchMarker;
bool s_MarkersCreated = false;

void CreateProfilerMarkers()
{
    // A marker linked twice would tie the global list into a cycle.
    if (s_MarkersCreated)
        return;
    // Not cleared by DestroyGfxDevice, so a device created later in the same process reuses the
    // markers.
    s_MarkersCreated = true;
    ProfilerMarker::Create(s_WaitForRenderJobsMarker, kProfilerCategoryRender, "WaitForRenderJobs", 0);
    ProfilerMarker::Create(s_EndGraphicsJobsMarker, kProfilerCategoryRender, "EndGraphicsJobs", 0);
    ProfilerMarker::Create(s_EndDynamicVBOFrameMarker, kProfilerCategoryRender, "EndDynamicVBOFrame", 0);
    ProfilerMarker::Create(s_WaitForAsyncUploadMarker, kProfilerCategoryLoading, "Texture.WaitForAsyncUpload", 0);
    ProfilerMarker::Create(s_ComputeSkinningDispatchMarker, kProfilerCategoryRender, "ComputeSkinningDispatch", 0);
}

constexpr const char* kForceDirect = "force-gfx-direct";
constexpr const char* kForceSingleThreaded = "force-gfx-st";
constexpr const char* kForceMultithreaded = "force-gfx-mt";
constexpr const char* kDisableMultithreadedRendering = "gfx-disable-mt-rendering";
constexpr const char* kGeometryJobsSync = "gfx-jobs-sync";

bool BootFlag(const BootConfig& config, const char* key)
{
    return BootParameter<bool>(config, key, false).Get();
}

// The table's names by renderer type; "" for the types without one.
const char* const kRendererNames[kGfxRendererTypeCount] = {
    "", "", "Direct3D 11", "", "Null", "", "", "", "OpenGL ES 2", "", "", "OpenGL ES 3",
    "PS Vita", "PS4", "Xbox One", "", "Metal", "OpenGL Core", "Direct3D 12", "", "", "Vulkan",
    "Nintendo Switch (NVN)", "Xbox One D3D12"};
} // namespace GfxDeviceSetupCpp

const ProfilerMarker& GetComputeSkinningDispatchMarker()
{
    // Until CreateProfilerMarkers has run this is a default-constructed marker; the reference
    // itself stays the same afterwards.
    return GfxDeviceSetupCpp::s_ComputeSkinningDispatchMarker;
}

// --- the singletons ---

bool IsGfxDevice()
{
    return GfxDeviceSetupCpp::s_MainGfxDevice != nullptr;
}

GfxDevice& GetGfxDevice()
{
    // Dereferences without a test, so IsGfxDevice must be true; code that may run without a device
    // uses GetUncheckedGfxDevice and tests for null.
    return *GfxDeviceSetupCpp::s_MainGfxDevice;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return GfxDeviceSetupCpp::s_MainGfxDevice;
}

void SetGfxDevice(GfxDevice* device)
{
    // Replaces the pointer without deleting the former device. Whatever is stored here at shutdown
    // is deleted by DestroyGfxDevice.
    GfxDeviceSetupCpp::s_MainGfxDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    // Has the same precondition as GetGfxDevice: a real device must be stored, otherwise a null
    // pointer is dereferenced.
    return *GfxDeviceSetupCpp::s_RealGfxDevice;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return GfxDeviceSetupCpp::s_RealGfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    GfxDeviceSetupCpp::s_RealGfxDevice = device;
}

void SetRealGfxDeviceThread(ThreadId thread)
{
    // Recorded even without a real device, so CreateRealGfxDevice can name the thread before the
    // creator runs and IsRealGfxDeviceThread already answers for it during construction.
    GfxDeviceSetupCpp::s_RealGfxDeviceThread = thread;
    if (GfxDeviceSetupCpp::s_RealGfxDevice != nullptr)
        GfxDeviceSetupCpp::s_RealGfxDevice->SetRealDeviceThread(thread);
}

bool IsRealGfxDeviceThread()
{
    return CurrentThread::Equals(GfxDeviceSetupCpp::s_RealGfxDeviceThread);
}

bool IsMainGfxDeviceThread()
{
    return CurrentThread::IsMainThread();
}

void DestroyRealGfxDevice()
{
    GfxDevice* device = GfxDeviceSetupCpp::s_RealGfxDevice;
    // Cleared before the delete, so code reached from the device's destructor finds null through
    // GetUncheckedRealGfxDevice instead of a half-destroyed object.
    GfxDeviceSetupCpp::s_RealGfxDevice = nullptr;
    if (device != nullptr)
        QUARN_DELETE(device, device->GetMemoryLabel());
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    GfxDeviceSetupCpp::s_ThreadingMode = mode;
}

GfxThreadingMode GetGfxThreadingMode()
{
    return GfxDeviceSetupCpp::s_ThreadingMode;
}

const char* GetRendererName(int32_t renderer)
{
    // The two range tests keep the index inside the table. Each path returns a string literal, so
    // the caller has nothing to free and may keep the pointer.
    if (renderer < 0)
        return "";
    if (renderer >= kGfxRendererTypeCount)
        return "Unknown device type";
    return GfxDeviceSetupCpp::kRendererNames[renderer];
}

// --- the threading mode ---

GfxThreadingMode ChooseGfxThreadingMode(const BootConfig& config, bool interactive, int processorCount)
{
    using namespace GfxDeviceSetupCpp;
    // The force options come before the session and processor tests, so "force-gfx-mt" gives
    // Threaded even in a non-interactive run on one processor. With "force-gfx-direct" set as
    // well, Direct wins.
    if (BootFlag(config, kForceDirect))
        return GfxThreadingMode::Direct;
    if (BootFlag(config, kForceSingleThreaded))
        return GfxThreadingMode::SingleThreaded;
    if (BootFlag(config, kForceMultithreaded))
        return GfxThreadingMode::Threaded;
    // A non-interactive run returns here, so "gfx-disable-mt-rendering" has no effect on it.
    if (!interactive)
        return GfxThreadingMode::SingleThreaded;
    if (BootFlag(config, kDisableMultithreadedRendering))
        return GfxThreadingMode::Direct;
    // The graphics-jobs modes are not among the results of this function; they have to be set
    // through SetGfxThreadingMode.
    return processorCount > 1 ? GfxThreadingMode::Threaded : GfxThreadingMode::Direct;
}

GfxThreadingMode GetDefaultGfxThreadingMode()
{
    return ChooseGfxThreadingMode(GetBootConfig(), IsInteractiveSession(), GetProcessorCount());
}

GfxThreadingMode AdjustGfxThreadingMode(GfxThreadingMode requested, int32_t renderer)
{
    GfxThreadingMode mode = requested;
    bool revertedFromLegacy = false;
    if (mode == GfxThreadingMode::LegacyGraphicsJobs && renderer == kGfxRendererSwitch)
    {
        PrintConsoleMessage("Your project uses PlayerSettings.graphicsJobMode=GraphicsJobsMode.Legacy(1).\n");
        PrintConsoleMessage("Legacy Graphics Jobs are not supported on %s. Reverting to Native Graphics Jobs instead.\n",
                            GetRendererName(kGfxRendererSwitch));
        // The mode set here still passes through the native-jobs table and the known-renderer test
        // below.
        mode = GfxThreadingMode::NativeGraphicsJobs;
        revertedFromLegacy = true;
    }
    const bool openGLES = renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3;
    // Has to come before the native-jobs step, which would turn NativeGraphicsJobs into
    // LegacyGraphicsJobs for OpenGL ES. SingleThreaded and Direct pass through unchanged.
    if (!revertedFromLegacy && openGLES &&
        (mode == GfxThreadingMode::LegacyGraphicsJobs || mode == GfxThreadingMode::NativeGraphicsJobs ||
         mode == GfxThreadingMode::DirectNativeJobs))
        mode = GfxThreadingMode::Threaded;
    if (mode == GfxThreadingMode::NativeGraphicsJobs)
    {
        // Renderers 13 to 23 that keep native graphics jobs; every other one falls back to legacy jobs.
        static constexpr bool kKeepsNativeJobs[11] = {true,  false, false, false, false, true,
                                                      false, false, true,  true,  true};
        // The range test runs first, so the index stays within 0 to 10. Renderer 18 reads entry 5,
        // true, and keeps native jobs; renderer 16 reads entry 3, false, and gets legacy jobs.
        const bool keeps = renderer >= 13 && renderer <= 23 && kKeepsNativeJobs[renderer - 13];
        mode = keeps ? GfxThreadingMode::NativeGraphicsJobs : GfxThreadingMode::LegacyGraphicsJobs;
    }
    constexpr uint32_t kKnownRenderers = 0xE76914u; // 2, 4, 8, 11, 13, 14, 16, 17, 18, 21, 22, 23
    // The range test also guards the shift, which is undefined for negative counts or counts of 32
    // and more. Renderer 12 has a name in the table but no bit in the mask, so it runs Direct
    // whatever was requested.
    const bool known = renderer >= 0 && renderer < 24 && ((kKnownRenderers >> renderer) & 1u) != 0;
    return known ? mode : GfxThreadingMode::Direct;
}

// --- creation ---

void RegisterRealGfxDeviceCreator(int32_t renderer, RealGfxDeviceCreator creator)
{
    // A number outside the table is ignored without a message; registering a renderer again
    // replaces its creator.
    if (renderer >= 0 && renderer < kGfxRendererTypeCount)
        GfxDeviceSetupCpp::s_Creators[renderer] = creator;
}

void ClearRealGfxDeviceCreators()
{
    for (RealGfxDeviceCreator& creator : GfxDeviceSetupCpp::s_Creators)
        creator = nullptr;
}

GfxDevice* CreateRealGfxDevice(int32_t renderer)
{
    // Comes before the range test, so the recorded thread changes even when the call returns null.
    SetRealGfxDeviceThread(CurrentThread::GetID());
    if (renderer < 0 || renderer >= kGfxRendererTypeCount)
        return nullptr;
    const RealGfxDeviceCreator creator = GfxDeviceSetupCpp::s_Creators[renderer];
    return creator != nullptr ? creator(renderer) : nullptr;
}

void SetGfxDeviceClientCreator(GfxDeviceClientCreator creator)
{
    GfxDeviceSetupCpp::s_ClientCreator = creator;
}

GfxDevice* CreateGfxDeviceWithMode(int32_t renderer, uint32_t flags)
{
    // Kept so that a failed attempt does not leave its adjustment behind. If Threaded was
    // requested and an unknown renderer turned it into Direct, the next attempt with another
    // renderer starts from Threaded again.
    const GfxThreadingMode previous = GetGfxThreadingMode();
    // Stored before the creation, so a creator that asks GetGfxThreadingMode gets the adjusted
    // mode.
    SetGfxThreadingMode(AdjustGfxThreadingMode(previous, renderer));
    GfxDevice* device = nullptr;
    if (GfxDeviceSetupCpp::s_ClientCreator != nullptr)
    {
        device = GfxDeviceSetupCpp::s_ClientCreator(renderer, flags);
    }
    else
    {
        device = CreateRealGfxDevice(renderer);
        if (device != nullptr)
        {
            // The device must be stored before the thread is set again: SetRealGfxDeviceThread
            // passes the thread on only to a stored device, and the call inside
            // CreateRealGfxDevice ran before this one was stored.
            SetRealGfxDevice(device);
            SetRealGfxDeviceThread(CurrentThread::GetID());
        }
    }
    if (device == nullptr)
        SetGfxThreadingMode(previous);
    return device;
}

GfxDevice* InitializeGfxDevice()
{
    using namespace GfxDeviceSetupCpp;
    CreateProfilerMarkers();
    // Set before the callbacks run, so a callback can still replace the mode with
    // SetGfxThreadingMode; CreateGfxDeviceWithMode reads it only afterwards.
    SetGfxThreadingMode(GetDefaultGfxThreadingMode());
    s_BeforeInitialization.Invoke();
    // Stays the null renderer for any selected API the switch does not list.
    int32_t renderer = kGfxRendererNull;
    switch (GetSelectedGraphicsAPI())
    {
    case kSelectedGraphicsAPIOpenGLES2:
        renderer = kGfxRendererOpenGLES2;
        break;
    case kSelectedGraphicsAPIOpenGLES3:
        renderer = kGfxRendererOpenGLES3;
        break;
    case kSelectedGraphicsAPIMetal:
        renderer = kGfxRendererMetal;
        break;
    default:
        break;
    }
    GfxDevice* device = CreateGfxDeviceWithMode(renderer, 0);
    // On failure no main device is published, no service hook runs and no player-loop step is
    // installed by this function.
    if (device == nullptr)
        return nullptr;
    // The sync point has to be in place before the player-loop steps are installed below, because
    // they compare their own point with it.
    ReadGeometryJobSyncPoint(*device);
    SetGfxDevice(device);
    // Tests the adjusted mode, not the requested one. A device from the client creator is returned
    // by CreateGfxDeviceWithMode without being stored, so in direct mode it becomes the real
    // device here.
    if (GetGfxThreadingMode() == GfxThreadingMode::Direct)
    {
        SetRealGfxDevice(device);
        SetRealGfxDeviceThread(CurrentThread::GetID());
    }
    // The colour space was read when the device's capabilities were filled (its start).
    if (s_Hooks.finishDeviceDependentCaps != nullptr)
        s_Hooks.finishDeviceDependentCaps();
    if (s_Hooks.createRenderTextureMap != nullptr)
        s_Hooks.createRenderTextureMap();
    // The capability record is read only after the device was created, since the device's start
    // fills it.
    if (GetGraphicsCaps().m_HasGPUFences && s_Hooks.createGPUFenceManager != nullptr)
        s_Hooks.createGPUFenceManager();
    if (s_Hooks.setBackBufferActive != nullptr)
        s_Hooks.setBackBufferActive();
    PlayerLoopStepTable& loop = GetPlayerLoopStepTable();
    loop.callbacks[kPreLateUpdateEndGraphicsJobsAfterScriptUpdate] = &EndGraphicsJobsAfterScriptUpdate;
    loop.callbacks[kPostLateUpdateEndGraphicsJobsAfterScriptLateUpdate] = &EndGraphicsJobsAfterScriptLateUpdate;
    // Comes last, so those notified find the device published, the hooks run and the loop steps
    // installed.
    NotifyGraphicsDeviceCreated();
    return device;
}

void DestroyGfxDevice()
{
    using namespace GfxDeviceSetupCpp;
    // A second call ends here, because the first one leaves s_MainGfxDevice null.
    if (s_MainGfxDevice == nullptr)
        return;
    GetGfxDeviceReleasingCallbacks().Invoke();
    PlayerLoopStepTable& loop = GetPlayerLoopStepTable();
    // Each step is cleared only while it still holds the function installed at start-up, so a
    // callback that someone else put there since then survives.
    if (loop.callbacks[kPreLateUpdateEndGraphicsJobsAfterScriptUpdate] == &EndGraphicsJobsAfterScriptUpdate)
        loop.callbacks[kPreLateUpdateEndGraphicsJobsAfterScriptUpdate] = nullptr;
    if (loop.callbacks[kPostLateUpdateEndGraphicsJobsAfterScriptLateUpdate] == &EndGraphicsJobsAfterScriptLateUpdate)
        loop.callbacks[kPostLateUpdateEndGraphicsJobsAfterScriptLateUpdate] = nullptr;
    // Runs before the delete, while the buffers' device still exists.
    if (s_Hooks.releaseDynamicGeometryBuffers != nullptr)
        s_Hooks.releaseDynamicGeometryBuffers();
    GfxDevice* device = s_MainGfxDevice;
    // In the direct modes the main-thread device is the real one: it goes once.
    if (s_RealGfxDevice == device)
        s_RealGfxDevice = nullptr;
    // s_MainGfxDevice is still set during the delete, so code reached from the destructor can call
    // GetGfxDevice. A separate real device behind a client is not deleted by this function;
    // DestroyRealGfxDevice does that.
    QUARN_DELETE(device, device->GetMemoryLabel());
    s_MainGfxDevice = nullptr;
    // From here on IsGfxDevice is false, so the releases below must not count on GetGfxDevice.
    ReleaseGeometryJobTasks();
    ShutdownDeferredReleases();
    if (s_Hooks.releaseShaderDeviceData != nullptr)
        s_Hooks.releaseShaderDeviceData();
    ClearGfxResourceIDMaps();
    if (s_Hooks.destroyRenderTextureMap != nullptr)
        s_Hooks.destroyRenderTextureMap();
    // Called without the m_HasGPUFences test that guards the creation, so the hook can run when no
    // manager was made.
    if (s_Hooks.destroyGPUFenceManager != nullptr)
        s_Hooks.destroyGPUFenceManager();
    // The old value belonged to the deleted device; 0 again means that no sync point has been
    // reached.
    s_GeometryJobsFrameFence = 0;
}

// --- where geometry jobs are ended in the frame ---

void ReadGeometryJobSyncPoint(GfxDevice& device)
{
    ReadGeometryJobSyncPoint(device, GetBootConfig());
}

void ReadGeometryJobSyncPoint(GfxDevice& device, const BootConfig& config)
{
    GeometryJobSyncPoint point = device.GetDefaultGeometryJobSyncPoint();
    const char* value = BootParameter<const char*>(config, GfxDeviceSetupCpp::kGeometryJobsSync, nullptr).Get();
    if (value != nullptr)
    {
        // The comparison is exact and case-sensitive: "End-Of-Frame" matches nothing and leaves
        // the device's default in place.
        if (strcmp(value, "end-of-frame") == 0)
            point = GeometryJobSyncPoint::EndOfFrame;
        else if (strcmp(value, "after-script-update") == 0)
            point = GeometryJobSyncPoint::AfterScriptUpdate;
        else if (strcmp(value, "after-script-late-update") == 0)
            point = GeometryJobSyncPoint::AfterScriptLateUpdate;
        else if (strcmp(value, "wait-for-present") == 0)
            point = GeometryJobSyncPoint::WaitForPresent;
    }
    device.SetGeometryJobSyncPoint(point);
}

void ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint point)
{
    using namespace GfxDeviceSetupCpp;
    GfxDevice* device = s_MainGfxDevice;
    if (device == nullptr)
        return;
    // Both player-loop steps get this far in a frame, but at most one matches. With the device at
    // AfterScriptUpdate, the step after the late update returns here, so the pair does not end the
    // same frame's jobs twice.
    if (point != GeometryJobSyncPoint::Always && point != device->GetGeometryJobSyncPoint())
        return;
    ProfilerMarkerScope marker(s_EndGraphicsJobsMarker);
    // Only a reservation or a present waits for the device's thread otherwise: a frame that reserves
    // no slot on a device that presents nothing (the null device) would let the thread fall behind by
    // any number of frames on a loaded machine, and with it the geometry jobs it starts and the
    // frame-temporary memory they free when they run, which may live four frames.
    GetGeometryJobTasks().WaitForLastFlush(*device);
    device->BeginGeometryJobFrame();
    EndGeometryJobsFrameWork(*device);
    // Fences are polled after the frame work, with the main-thread device as the argument, and
    // only if the capability record reports them.
    if (GetGraphicsCaps().m_HasGPUFences && s_Hooks.retirePassedGPUFences != nullptr)
        s_Hooks.retirePassedGPUFences(*device);
}

void EndGeometryJobsFrameWork(GfxDevice& device)
{
    using namespace GfxDeviceSetupCpp;
    // There is no sync-point test, no wait and no BeginGeometryJobFrame here;
    // ExecuteGeometryJobsAtSyncPoint adds those for the normal frame.
    if (s_Hooks.recycleDynamicGeometryBuffers != nullptr)
        s_Hooks.recycleDynamicGeometryBuffers();
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    tasks.KickPendingJobs(device);
    device.FlushPendingCallbacks();
    // Put after the kick and the flush, so the fence stands behind this frame's work.
    // GetFlushFence is read only then, and GetGeometryJobsFrameFence returns that value until the
    // next frame work or shutdown.
    tasks.PutFrameFence(device);
    s_GeometryJobsFrameFence = tasks.GetFlushFence();
}

void SyncMainGfxDeviceGeometryJobs()
{
    // Begins a geometry-job frame whatever the device's sync point is, without kicking jobs,
    // flushing callbacks or putting a fence; without a device it does nothing.
    if (GfxDeviceSetupCpp::s_MainGfxDevice != nullptr)
        GfxDeviceSetupCpp::s_MainGfxDevice->BeginGeometryJobFrame();
}

void EndGraphicsJobsAfterScriptUpdate()
{
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::AfterScriptUpdate);
}

void EndGraphicsJobsAfterScriptLateUpdate()
{
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::AfterScriptLateUpdate);
}

uint32_t GetGeometryJobsFrameFence()
{
    return GfxDeviceSetupCpp::s_GeometryJobsFrameFence;
}

// --- services ---

GfxDeviceServiceHooks& GetGfxDeviceServiceHooks()
{
    // Callers write their slots through this reference. A slot takes part in start-up only if it
    // is filled before InitializeGfxDevice reaches it.
    return GfxDeviceSetupCpp::s_Hooks;
}

CallbackArray<>& GetBeforeGfxDeviceInitializationCallbacks()
{
    return GfxDeviceSetupCpp::s_BeforeInitialization;
}

CallbackArray<>& GetGfxResourcesRecreatedCallbacks()
{
    // A function-local static is built at the first call, so registering from another file's
    // static initialiser works in any initialisation order.
    static CallbackArray<> s_Recreated;
    return s_Recreated;
}

CallbackArray<>& GetGfxDeviceReleasingCallbacks()
{
    static CallbackArray<> s_Releasing;
    return s_Releasing;
}

void SetGfxDevicePluginEventDispatch(GfxDevicePluginEventDispatch dispatch)
{
    GfxDeviceSetupCpp::s_PluginEventDispatch = dispatch;
}

void DispatchPluginDeviceEvent(int32_t renderer, int32_t eventType)
{
    // Callbacks registered through the plugin interface hear of the event before the installed
    // dispatch does.
    SendGfxDeviceEventToPluginCallbacks(renderer, eventType);
    if (GfxDeviceSetupCpp::s_PluginEventDispatch != nullptr)
        GfxDeviceSetupCpp::s_PluginEventDispatch(renderer, eventType);
}
