#include "Startup/PlayerInitEngine.h"

#include "Runtime/Scripting/Generated/AIAssetBundleClothInputScriptingProxies.h"
#include "Runtime/Scripting/Generated/ARInputLegacyAnalyticsVideoScriptingProxies.h"
#include "Runtime/Scripting/Generated/AnimationXRScriptingProxies.h"
#include "Runtime/Scripting/Generated/CoreScriptingProxies.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies1.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies2.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies3.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies4.h"
#include "Modules/NewInput/NewInputBackend.h"
#include "Modules/QNET/QNETManager.h"
#include "Modules/VFX/VFXDeclarations.h"
#include "Modules/Wind/WindManager.h"
#include "Modules/XR/XRModule.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Camera/Batching/InstancingBatcher.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Input/InputStatics.h"
#include "Runtime/ScriptJobs/ScriptJobStatics.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDeviceGLES/SparseTextureGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Misc/AssetReference.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Misc/PlayerDebuggerWait.h"
#include "Runtime/Misc/PlayerFirstScene.h"
#include "Runtime/Misc/PlayerProfilerMarkers.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ManagedProxyRegistry.h"
#include "Runtime/Scripting/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GIRendering/GIDebugView.h"
#include "Runtime/GIRendering/GIMetaRenderer.h"
#include "Runtime/GIRendering/GISkyboxRenderer.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Renderers/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Shaders/ShaderStatics.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstring>

namespace PlayerInitEngineCpp
{
// The thread temporary allocators' slots are reset after every other clean-up of the shutdown
// pass, which may still use temporary memory.
constexpr int32_t kTLSSlotCleanupOrder = -1000000;
InitCleanupNode s_TLSSlotCleanupNode;
// The main thread's script runtime state goes just before them, after every clean-up that may still
// release script objects: the thread outlives the memory manager, whose later releases are ignored.
constexpr int32_t kScriptThreadStateCleanupOrder = kTLSSlotCleanupOrder + 1;
InitCleanupNode s_ScriptThreadStateCleanupNode;

void ResetTLSSlots(void*)
{
    TLSAllocatorSlot::Reset();
}

void ReleaseScriptThreadState(void*)
{
    ScriptRuntime::ReleaseCurrentThreadState();
}
} // namespace PlayerInitEngineCpp

void RegisterRuntimeStatics()
{
    using namespace PlayerInitEngineCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    if (!registry.Contains(s_TLSSlotCleanupNode))
        registry.AddNode(s_TLSSlotCleanupNode, nullptr, &ResetTLSSlots, kTLSSlotCleanupOrder, nullptr);
    if (!registry.Contains(s_ScriptThreadStateCleanupNode))
        registry.AddNode(s_ScriptThreadStateCleanupNode, nullptr, &ReleaseScriptThreadState,
                         kScriptThreadStateCleanupOrder, nullptr);
    // The player's markers exist before the manager (order -200) registers every marker made.
    RegisterPlayerProfilerMarkers();
    ScriptingProfiler::RegisterMarkers();
    RegisterProfilerManagerStatics();
    RegisterSparseTextureStatics();
    RegisterCRC32Table();
    RegisterShaderStatics();
    RegisterRenderBufferManagerStatics();
    RegisterRenderLoopStatics();
    RegisterAsyncUploadManagerStatics();
    RegisterTextureStreamingManagerStatics();
    // The instanced built-ins' names are resolved at order 1, after the property names start.
    RegisterInstancingStatics();
    RegisterCullingGroupManager();
    RegisterReportedOnceEntries();
    RegisterCommonStringTable();
    RegisterMemoryPoolList();
    RegisterVirtualFileSystemStatics();
    RegisterObjectRegistryStaticInit();
    RegisterMessageIdentifiers();
    RegisterMessageHandlerStatic();
    RegisterEndOfFrameCallbackQueue();
    RegisterAssetReferenceStorage();
    RegisterSerializeStatics();
    RegisterDirectMemoryTransferStatics();
    RegisterInputStatics();
    RegisterScriptJobStatics();
    RegisterSpriteAtlasManagerStatic();
    RegisterSortingGroupManagerStatics();
    RegisterManagedTempMemStatics();
    RegisterManagedProxyRegistryStatics();
    RegisterTransformDispatchStatics(registry);
    RegisterSceneManagerStatics(registry);
    RegisterEnlightenRuntimeStatics(registry);
    RegisterQNETStatics(registry);
    RegisterGIMetaRenderer();
    RegisterGISkyboxRenderer();
    RegisterGIDebugView();
    // The new input back end, the wind service and the visual-effect defaults exist from start to exit;
    // nothing here queues input, links a wind zone or plays an effect. The back end comes before the XR
    // listeners that publish devices to it, so it outlives them.
    RegisterNewInputStatics();
    RegisterWindStatics();
    RegisterVFXStatics();
    // The XR objects exist from start to exit whatever the module list holds; no device connects here.
    RegisterXRModuleStatics();
    // Order-0 nodes after the proxy registry's order -1 node above: the registry exists when they run.
    // The nodes share one array, so the proxies register in this order whatever the order of the calls.
    RegisterFeatureScriptingProxies1();
    RegisterFeatureScriptingProxies2();
    RegisterFeatureScriptingProxies3();
    RegisterFeatureScriptingProxies4();
    RegisterCoreScriptingProxies();
    RegisterAIAssetBundleClothInputScriptingProxies();
    RegisterARInputLegacyAnalyticsVideoScriptingProxies();
    RegisterAnimationXRScriptingProxies();
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder)
{
    WaitForNativeDebuggerIfRequested();
    StartupOptions options;
    options.dataFolder = dataFolder;
    options.applicationFolder = applicationFolder;
    if (!RunStartup(StartupStage::EngineNoGraphics, options))
    {
        // The player's own steps printed why they stopped; the rest belong to the engine's start-up.
        const char* failed = GetFailedStartupStep();
        if (failed == nullptr || strcmp(failed, "global game managers") != 0)
            PrintConsoleMessage("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    InstallPlayerPreloading();
    GetGlobalCallbacks().initialManagersLoaded.Invoke();
    return true;
}

void PlayerCleanupEngineNoGraphics()
{
    RunCleanup(StartupStage::ObjectModel);
}

bool PlayerInitEngineGraphics()
{
    // The start-up without graphics made the data folder the current directory.
    StartupOptions options;
    const core::string dataFolder = GetFileSystem().GetCurrentDirectory();
    options.dataFolder = dataFolder.c_str();
    // The graphics capabilities would be checked after the engine's graphics start-up; the null
    // device has none to refuse. The managed debugger's chance comes before the managers load.
    if (!RunStartup(StartupStage::EngineGraphics, options))
    {
        const char* failed = GetFailedStartupStep();
        if (failed != nullptr && strcmp(failed, "engine graphics") == 0)
            PrintConsoleMessage("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    GetGlobalCallbacks().globalGameManagersLoaded.Invoke();
    return true;
}

void RegisterBuiltinResourcePaths(const char* applicationFolder)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return;
    const core::string defaultResources = AppendPathName(applicationFolder, "Data/quarn default resources");
    manager->SetPathRemap("library/quarn default resources", defaultResources.c_str());
    // Only A to Z are lowered: the path is compared byte by byte.
    core::string extraLowered("Resources/quarn_builtin_extra");
    for (char& c : extraLowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    manager->SetPathRemap(extraLowered.c_str(), "Resources/quarn_builtin_extra");
}

void PlayerInitPersistentManager()
{
    SetupAwakeOrderTable();
    InitPathNamePersistentManager();
}

void PlayerCleanupPersistentManager()
{
    CleanupPersistentManager();
}
