#pragma once
// The process-wide graphics device: the main-thread device every engine system calls and the real
// device that talks to the graphics API (one object in the direct modes), the thread that owns the
// real device, the renderer types' names, the threading mode chosen from the boot options, and the
// device's creation at start-up and destruction at shutdown. Real devices are made through a table
// of creators by renderer type that the player's start-up fills with explicit calls.
//
// Threads: the singletons are written on the main thread during start-up and shutdown only, and
// read without a lock; IsRealGfxDeviceThread may be asked from any thread.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <cstdint>

class BootConfig;
struct ProfilerMarker;

enum class GfxThreadingMode : int32_t
{
    Direct = 0,             // the real device is the main-thread device, no client
    SingleThreaded = 1,     // a client in front of the real device, commands run on the calling thread
    Threaded = 2,           // client plus worker thread
    LegacyGraphicsJobs = 3,
    NativeGraphicsJobs = 4,
    DirectNativeJobs = 5,   // direct, as 0 for device creation
};

// Modes 2 to 4 run the worker thread.
constexpr bool IsThreadedGfxMode(GfxThreadingMode mode)
{
    return mode == GfxThreadingMode::Threaded || mode == GfxThreadingMode::LegacyGraphicsJobs ||
           mode == GfxThreadingMode::NativeGraphicsJobs;
}

// --- the singletons ---
bool IsGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
void SetGfxDevice(GfxDevice* device);
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
// Also tells the real device, when one exists.
void SetRealGfxDeviceThread(ThreadId thread);
bool IsRealGfxDeviceThread();
bool IsMainGfxDeviceThread();
// Destroys the real device (none allowed) and forgets it; the worker calls it when it ends.
void DestroyRealGfxDevice();
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();

// "OpenGL ES 3" for 11 and the other names of the renderer table; "" for the types without one,
// "Unknown device type" from 24 on.
const char* GetRendererName(int32_t renderer);

// --- the threading mode ---
// The mode the boot options ask for, by the run's kind and the processors it may use: a force
// option wins ("force-gfx-direct", then "force-gfx-st", then "force-gfx-mt"), a run that is not
// interactive is single-threaded, "gfx-disable-mt-rendering" or a single processor is direct, all
// others threaded.
GfxThreadingMode ChooseGfxThreadingMode(const BootConfig& config, bool interactive, int processorCount);
// ChooseGfxThreadingMode with the process's boot configuration, IsInteractiveSession and
// GetProcessorCount.
GfxThreadingMode GetDefaultGfxThreadingMode();
// What the renderer makes of the requested mode: OpenGL ES has no graphics jobs, legacy jobs on
// the Switch revert to native ones (with two messages), renderers outside the known set run direct.
GfxThreadingMode AdjustGfxThreadingMode(GfxThreadingMode requested, int32_t renderer);

// --- creation ---
using RealGfxDeviceCreator = GfxDevice* (*)(int32_t renderer);
// Null removes the row. Rows are kept until ClearRealGfxDeviceCreators (or the process ends).
void RegisterRealGfxDeviceCreator(int32_t renderer, RealGfxDeviceCreator creator);
void ClearRealGfxDeviceCreators();
// The calling thread becomes the real device's thread; then the renderer's creator, or null when
// the table has none (or it fails).
GfxDevice* CreateRealGfxDevice(int32_t renderer);
// The threaded device's factory (CreateClientGfxDevice, which sits above this layer): it makes the
// real device alone in the direct modes and a client in front of it in modes 1 to 4. The player's
// start-up installs it; null removes it.
using GfxDeviceClientCreator = GfxDevice* (*)(int32_t renderer, uint32_t flags);
void SetGfxDeviceClientCreator(GfxDeviceClientCreator creator);
// Adjusts the threading mode for the renderer and creates the device through the client creator
// (without one, the real device alone, driven directly); on failure the mode is what it was before.
GfxDevice* CreateGfxDeviceWithMode(int32_t renderer, uint32_t flags);
// The player's start-up: threading mode, before-initialisation callbacks, renderer from the
// platform layer's chosen API (2 to 8, 3 to 11, 4 to 16, anything else to 4), device, its sync
// point, the start-up seams, the player-loop sync hooks. Null when no device could be created.
GfxDevice* InitializeGfxDevice();
// Shutdown: nothing without a device; else the pooled dynamic geometry, the device, the shader
// system's device data, the resource-ID map, the render-texture map and the GPU-fence manager go.
void DestroyGfxDevice();

// --- where geometry jobs are ended in the frame ---
// The device's default, then "gfx-jobs-sync" ("end-of-frame" 0, "after-script-update" 1,
// "after-script-late-update" 2, "wait-for-present" 3; any other text keeps the default).
void ReadGeometryJobSyncPoint(GfxDevice& device);
void ReadGeometryJobSyncPoint(GfxDevice& device, const BootConfig& config);
// Nothing unless the point is Always or the main-thread device's own; then its frame's geometry
// ends: BeginGeometryJobFrame, the pooled dynamic geometry recycled, pending jobs kicked,
// FlushPendingCallbacks, the frame fence, and the passed GPU fences retired.
void ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint point);
// "ComputeSkinningDispatch": the marker of both GPU skinning dispatches (made with the device).
const ProfilerMarker& GetComputeSkinningDispatchMarker();
// The frame work alone, on the given device (a lost device's recovery runs it at any point): the
// pooled dynamic geometry recycled, pending jobs kicked, FlushPendingCallbacks, the frame fence.
void EndGeometryJobsFrameWork(GfxDevice& device);
void SyncMainGfxDeviceGeometryJobs();
// The player-loop steps "EndGraphicsJobsAfterScriptUpdate" and "EndGraphicsJobsAfterScriptLateUpdate".
void EndGraphicsJobsAfterScriptUpdate();
void EndGraphicsJobsAfterScriptLateUpdate();
// The frame fence of the geometry jobs (0 before the first sync point).
uint32_t GetGeometryJobsFrameFence();

// --- services the device's start-up and shutdown reach in the subsystems above it ---
// Each is filled by the subsystem named once it exists; an empty slot is skipped.
struct GfxDeviceServiceHooks
{
    void (*finishDeviceDependentCaps)() = nullptr;        // shaders and materials
    void (*createRenderTextureMap)() = nullptr;           // graphics runtime objects
    void (*destroyRenderTextureMap)() = nullptr;
    void (*createGPUFenceManager)() = nullptr;
    void (*destroyGPUFenceManager)() = nullptr;
    // Polls the pending fences through the given device (on the thread that owns its real device).
    void (*retirePassedGPUFences)(GfxDevice& device) = nullptr;
    // A recorded command naming a fence holds one reference on it until the worker ran it: taken
    // when recorded, dropped through the real device after it ran (released at zero).
    void (*addGPUFenceReference)(GPUFence* fence) = nullptr;
    void (*releaseGPUFenceReference)(GPUFence* fence, GfxDevice& device) = nullptr;
    void (*setBackBufferActive)() = nullptr;
    void (*recreateAllRenderTextures)() = nullptr;
    void (*reloadAllTextures)() = nullptr;                // textures and images
    void (*recycleDynamicGeometryBuffers)() = nullptr;    // renderers and meshes
    void (*releaseDynamicGeometryBuffers)() = nullptr;
    void (*releaseSharedMeshData)(SharedMeshData* data) = nullptr;
    void (*releaseShaderDeviceData)() = nullptr;          // shaders and materials
    void (*registerScalableSurface)(RenderSurfaceBase* surface) = nullptr; // dynamic resolution
    void (*unregisterScalableSurface)(RenderSurfaceBase* surface) = nullptr;
    // The dynamic-resolution factors scalable surfaces are drawn at (1 and 1 without the hook).
    void (*getDynamicResolutionScale)(float& widthScale, float& heightScale) = nullptr;
    // The active quality level's vertical blanks per frame, which the back-buffer scale records carry
    // (0 without the hook).
    int32_t (*getSyncInterval)() = nullptr;
    // The player settings' frame-timing statistics and framebuffer-alpha switches (false without the
    // hook), which the Metal device reads when it is built.
    bool (*getEnableFrameTimingStats)() = nullptr;
    bool (*getPreserveFramebufferAlpha)() = nullptr;
    // Display 0's refresh rate from the platform's display table; false when it has no record (or
    // without the hook). Main thread: the table may ask the shell for what it does not know.
    bool (*getMainDisplayRefreshRate)(float& framesPerSecond) = nullptr;
};
GfxDeviceServiceHooks& GetGfxDeviceServiceHooks();

// The callbacks run before the device is initialised (InitializeGfxDevice's second step).
CallbackArray<>& GetBeforeGfxDeviceInitializationCallbacks();
// The callbacks run once textures were made again (GfxDevice::ReloadGraphicsResources with textures):
// contents written at run time, such as font atlases, are rebuilt by their owners.
CallbackArray<>& GetGfxResourcesRecreatedCallbacks();
// The callbacks run while the device still lives, first in DestroyGfxDevice: buffers and other
// device resources their owners made go back to it.
CallbackArray<>& GetGfxDeviceReleasingCallbacks();

// Device events for native plugins: a device sends 0 at the end of its start and 1 from its
// destructor. Callbacks registered through the plugins' graphics interface always get them; the
// player also installs the dispatch into its plugin table.
enum GfxDevicePluginEvent : int32_t
{
    kGfxDevicePluginEventInitialize = 0,
    kGfxDevicePluginEventShutdown = 1,
};
using GfxDevicePluginEventDispatch = void (*)(int32_t renderer, int32_t eventType);
void SetGfxDevicePluginEventDispatch(GfxDevicePluginEventDispatch dispatch);
void DispatchPluginDeviceEvent(int32_t renderer, int32_t eventType);
