#include "Startup/EngineStartup.h"

#include "Generated/EngineClassRegistration.h"
#include "Generated/ModuleRegistration.h"
#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/QuarnAnalytics/AnalyticsBuildFacts.h"
#include "Modules/TextRendering/Public/Font.h"
#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "PlatformDependent/iPhonePlayer/SystemLogConsoleHook.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CustomRenderTextureManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/Camera/SkyboxHook.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/GameCode/GameManagerLoading.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ShaderClearQuad.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobsModule.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/LogSink/EngineLogSink.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/AsyncOperationCoroutineHooks.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/EngineObjectCleanup.h"
#include "Runtime/Misc/PlayerDebuggerWait.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ComputeShaderBuiltins.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Startup/PlayerInitEngine.h"

#include <sys/stat.h>

namespace EngineStartupCpp
{
struct Step
{
    const char* name;
    StartupStage stage;
    bool (*initialize)(const StartupOptions& options);
    void (*cleanup)(); // null: nothing to undo
};

bool InstallLogSink(const StartupOptions&)
{
    InstallEngineLogSink();
    return true;
}

// The boot configuration and the options come before the memory manager starts: it chooses its
// allocators from the command line ("debugallocator").
bool ReadBootConfig(const StartupOptions& options)
{
    if (options.argv == nullptr)
        return true;
    const char* const* arguments = options.argc > 1 ? options.argv + 1 : nullptr;
    const size_t argumentCount = options.argc > 1 ? static_cast<size_t>(options.argc - 1) : 0;
    const char* folder = options.applicationFolder != nullptr ? options.applicationFolder : ".";
    const bool fromFile = BootConfig::InitFromFile(arguments, argumentCount, "%s/%s/%s", folder, "Data", "boot.config");
    if (!fromFile)
    {
        WarningString("no boot config - using default values");
        BootConfig::InitFromCommandLine(arguments, argumentCount);
    }
    if (options.bootConfigFromFile != nullptr)
        *options.bootConfigFromFile = fromFile;
    return true;
}

bool ReadCommandLine(const StartupOptions& options)
{
    if (options.argv != nullptr)
        ParseCommandLineOptions(options.argc, options.argv);
    return true;
}

bool InstallSystemLog(const StartupOptions& options)
{
    if (options.systemLog)
        InstallSystemLogConsoleHook();
    return true;
}

bool RecordMainThread(const StartupOptions&)
{
    CurrentThread::SetAsMainThread();
    return true;
}

bool StartMemoryManager(const StartupOptions&)
{
    MemoryManager& manager = GetMemoryManager();
    if (HasARGV("debugallocator"))
    {
        const core::string firstValue = GetFirstValueForARGV("debugallocator");
        manager.RequestDebugAllocator(DebugAllocator::ProtectionModeFromOption(firstValue.c_str()));
    }
    manager.InitializeMainThread();
    return true;
}

void StopMemoryManager()
{
    MemoryManager& manager = GetMemoryManager();
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();
}

// Runtime statics allocate under their labels, so they start only once the allocators exist, and
// free their blocks before the allocators go.
bool StartRuntimeStatics(const StartupOptions&)
{
    RegisterRuntimeStatics();
    InitCleanupRegistry::ExecuteInitializations();
    return true;
}

void StopRuntimeStatics()
{
    InitCleanupRegistry::ExecuteCleanup();
}

// Checked before anything of the stage starts, so a failure leaves nothing to stop.
bool CheckDataFolder(const StartupOptions& options)
{
    struct stat info;
    const char* folder = options.dataFolder;
    QUARN_FAIL_RETURN_IF(folder == nullptr || stat(folder, &info) != 0 || !S_ISDIR(info.st_mode), false,
                         Format("Data folder '%s' is missing", folder != nullptr ? folder : "").c_str());
    return true;
}

// The engine's classes (and the caller's extra ones) registered, then numbered into the runtime type table.
bool RegisterAllClasses(const StartupOptions& options)
{
    RegisterEngineClasses();
    if (options.registerExtraClasses != nullptr)
        options.registerExtraClasses();
    RegisterManagedObjectHostTypes(); // its set fills when the classes are numbered
    GetTypeManager().InitializeTypes();
    return true;
}

bool InitializeMessages(const StartupOptions&)
{
    GetMessageHandler().Initialize(Object::GetTypeStatic());
    return true;
}

bool SetUpManagerTable(const StartupOptions&)
{
    InitializeManagerContext();
    return true;
}

bool CallClassInitializers(const StartupOptions&)
{
    GetTypeManager().CallInitializeCallbacks();
    return true;
}

// The camera layer's calls into the renderer's rooms above it that no class of theirs installs: the sky.
bool InstallRendererHooks(const StartupOptions&)
{
    SetSkyboxDraw(&RenderSkybox);
    return true;
}

void RemoveRendererHooks()
{
    SetSkyboxDraw(nullptr);
}

// Every object is gone by now; the message tables go before the classes' own clean-up.
void CallClassCleanups()
{
    GetMessageHandler().Cleanup();
    CleanupComponentRequirements();
    GetTypeManager().CallCleanupCallbacks();
}

bool StartJobSystem(const StartupOptions&)
{
    InitializeJobSystem();
    return true;
}

void StopJobSystem()
{
    ShutdownJobSystem();
    CleanupJobSystem();
}

// The modules register after the job system exists: their initialisers may schedule work. The TLS
// module and the job system's record come first, then the list (which names TLS again: its second
// entries find the flag set and do nothing).
bool StartModules(const StartupOptions&)
{
    RegisterModule_TLSEarly();
    RegisterModule_Jobs();
    RegisterModules();
    // The component relation tables read the modules' rows: rebuilt on the next query.
    CleanupComponentRequirements();
    InitializeModules();
    return true;
}

void StopModules()
{
    CleanupModules();
    CleanupComponentRequirements();
}

// The player's step callbacks; the loop itself is built by the first frame and freed here.
bool RegisterPlayerLoop(const StartupOptions&)
{
    RegisterPlayerCallbacks();
    // Coroutines that yield an asynchronous operation resume through its completion.
    InstallAsyncOperationCoroutineHooks();
    // The script API's scene, resource and operation natives reach the loading machinery.
    InstallScriptLoadingHooks();
    return true;
}

bool StartAsyncReads(const StartupOptions&)
{
    InitializeAsyncReadManager();
    return true;
}

bool StartPersistentManager(const StartupOptions&)
{
    PlayerInitPersistentManager();
    return true;
}

bool RegisterBuiltinResources(const StartupOptions& options)
{
    RegisterBuiltinResourcePaths(options.applicationFolder != nullptr ? options.applicationFolder : ".");
    return true;
}

// The analytics module sits below the settings and reads what it reports of the build from here.
void PublishAnalyticsBuildFacts()
{
    QuarnEngine::Analytics::AnalyticsBuildFacts facts;
    if (const PlayerSettings* player = GetPlayerSettingsPtr())
        facts.bundleVersion = player->bundleVersion;
    if (const BuildSettings* build = GetBuildSettingsIfPresent())
    {
        facts.buildVersion = build->m_Version;
        facts.buildTags.assign(build->m_BuildTags.begin(), build->m_BuildTags.end());
        facts.vrDevices.assign(build->m_EnabledVRDevices.begin(), build->m_EnabledVRDevices.end());
    }
    QuarnEngine::Analytics::SetAnalyticsBuildFacts(facts);
}

void CleanupGlobalGameManagers()
{
    QuarnEngine::Analytics::ResetAnalyticsBuildFacts();
    CleanupAllObjects();
}

// Without its first data file the player has nothing to run. Checked through the file system, so a
// file inside the data archive counts. Then the managers the start-up needs are loaded from it.
bool LoadGlobalGameManagers(const StartupOptions& options)
{
    const core::string path = AppendPathName(options.dataFolder, "globalgamemanagers");
    if (!IsFileCreated(path))
    {
        PrintConsoleMessage("No GlobalGameManagers file was found at %s, quitting player!\n", options.dataFolder);
        return false;
    }
    const core::string error = LoadStartupGameManagers(path.c_str());
    if (!error.empty())
    {
        PrintConsoleMessage("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        CleanupAllObjects();
        return false;
    }
    PublishAnalyticsBuildFacts();
    return true;
}

// Every other global manager of the first data file, and the assets its preload data lists.
bool LoadGameManagerAssetsStep(const StartupOptions& options)
{
    WaitForManagedDebuggerIfRequested();
    const core::string path = AppendPathName(options.dataFolder, "globalgamemanagers");
    const core::string assets = AppendPathName(options.dataFolder, "globalgamemanagers.assets");
    const core::string error = LoadGameManagerAssets(path.c_str(), assets.c_str(), ~0u);
    if (error.empty())
        return true;
    PrintConsoleMessage("PlayerInitEngineGraphics: %s\n", error.c_str());
    return false;
}

// The managers arrive with the data files (LoadStartupGameManagers); the clean-up destroys what the
// table holds while the persistent manager still exists.
bool StartGameManagerTable(const StartupOptions&)
{
    return true;
}

bool EnterDataFolder(const StartupOptions& options)
{
    GetFileSystem().SetCurrentDirectory(options.dataFolder);
    return true;
}

// The archive is optional: without it the loose files of the data folder are read, and one that
// cannot be mounted is reported (by the file system) and left out.
bool InstallPlayerData(const StartupOptions& options)
{
    const core::string archive = AppendPathName(options.dataFolder, "data.quarn3d");
    GetFileSystem().InstallPlayerDataArchive(options.dataFolder, archive.c_str());
    return true;
}

void RemovePlayerData()
{
    GetFileSystem().RemovePlayerDataArchive();
}

// Objects freed in batches have their memory released on this thread from here on.
bool StartBatchDeletion(const StartupOptions&)
{
    StartBatchDeleteThread();
    return true;
}

// The screen manager exists before graphics: the view reports its size to it from the first
// layout, the input code flips simulated mouse positions by its height, and cameras without a
// target fill it.
bool StartScreenManager(const StartupOptions&)
{
    CreateScreenManager();
    SetScreenHeightSource(&GetScreenHeightForInputFromScreenManager);
    SetCameraScreenSizeSource(&GetScreenSizeForCamerasFromScreenManager);
    return true;
}

void StopScreenManager()
{
    SetCameraScreenSizeSource(nullptr);
    SetScreenHeightSource(nullptr);
    DestroyScreenManager();
    // A later start-up in the same process begins from the state before the view's first report.
    ResetScreenState();
}

// The director manager fills its player-loop steps; graphs scripts leave behind are torn down at
// shutdown, then the manager and the pooled handle nodes go.
bool StartPlayableGraphs(const StartupOptions&)
{
    GetDirectorManager();
    return true;
}

void SendDeviceEventToPlugins(int32_t renderer, int32_t eventType)
{
    SendGfxDeviceEventToPlugins(renderer, eventType, nullptr);
}

// The device layer's way to property IDs and into the property sheets draws apply (a renderer's
// sheet, a sprite node's property block); it goes after the device. The property-name registry
// (with the built-in parameter tables it reads) lives from the runtime statics to their shutdown.
const ShaderPropertyLookup* LookUpPropertySheet(const ShaderPropertySheet& sheet)
{
    return &sheet;
}

bool StartShaderPropertyNames(const StartupOptions&)
{
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    SetShaderPropertySheetLookup(&LookUpPropertySheet);
    return true;
}

void StopShaderPropertyNames()
{
    SetShaderPropertySheetLookup(nullptr);
    SetGfxPropertyNameResolver(nullptr);
}

// The global keywords and shader properties every pass combines with its material's; the device
// layer's global textures land in it. Render nodes then draw with their materials' passes.
bool StartShaderPassContext(const StartupOptions&)
{
    CreateShaderPassContext();
    InstallMaterialPassApplication(true);
    return true;
}

void StopShaderPassContext()
{
    InstallMaterialPassApplication(false);
    DestroyShaderPassContext();
}

// The real devices by renderer type. The null device is the device of runs that asked for no
// graphics API; a shell whose choice found no API has no device, so the graphics stage fails as
// it would on a device without one. The OpenGL ES device serves both OpenGL ES types and desktop
// OpenGL; the Metal device runs over the Metal stand-in.
void RegisterGfxDeviceCreators()
{
    const bool noAPIFound = GetSelectedGraphicsAPI() == kSelectedGraphicsAPINone;
    RegisterRealGfxDeviceCreator(kGfxRendererNull, noAPIFound ? nullptr : &CreateNullGfxDevice);
    for (int32_t renderer : {kGfxRendererOpenGLES2, kGfxRendererOpenGLES3, kGfxRendererOpenGLCore})
        RegisterRealGfxDeviceCreator(renderer, &CreateGfxDeviceGLES);
    RegisterRealGfxDeviceCreator(kGfxRendererMetal, &CreateGfxDeviceMetal);
    // The device layer makes programs through the factory, which hands GL and Metal program types here.
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
    RegisterGpuProgramCreator(GpuProgramFamily::Metal, &CreateGpuProgramMetal);
    // Modes 1 to 4 put the threaded client in front of the real device.
    SetGfxDeviceClientCreator(&CreateClientGfxDevice);
}

// The device the platform layer's chosen API asks for, through the creator table; its start fills
// the capabilities the format and system-information queries read (the default colour format
// follows the project's colour space, so the player settings come first).
void StopGraphicsDevice();

// The threaded client's present waits reach the time manager's frame timing.
void SendPresentWaitToTimeManager(int32_t event)
{
    if (TimeManager* time = GetTimeManagerIfExists())
        time->OnFrameEvent(event);
}

bool StartGraphicsDevice(const StartupOptions&)
{
    RegisterGfxDeviceCreators();
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    hooks.getEnableFrameTimingStats = []() {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr && settings->enableFrameTimingStats;
    };
    hooks.getPreserveFramebufferAlpha = []() {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr && settings->preserveFramebufferAlpha;
    };
    GfxDeviceClient::SetFrameEventHook(&SendPresentWaitToTimeManager);
    SetGfxDevicePluginEventDispatch(&SendDeviceEventToPlugins);
    GetGlobalCallbacks().beforeGfxDeviceCreation.Invoke();
    GfxDevice* device = InitializeGfxDevice();
    if (device == nullptr)
    {
        SetGfxDeviceClientCreator(nullptr);
        SetGfxDevicePluginEventDispatch(nullptr);
        GfxDeviceClient::SetFrameEventHook(nullptr);
        return false;
    }
    PrintConsoleMessage("Graphics device: %s, threading mode %d\n", GetRendererName(device->GetRenderer()),
                        static_cast<int>(GetGfxThreadingMode()));
    // Read once the device has filled the record; unmet requirements stop graphics with their message.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.UpdateRenderPathSupport(GetPhysicalMemoryMB());
    PrintConsoleMessage("%s\n", caps.GetSummaryLine().c_str());
    const core::string unmet = caps.GetRequirementsMessage();
    if (!unmet.empty())
    {
        ErrorString(unmet.c_str());
        StopGraphicsDevice();
        return false;
    }
    return true;
}

void StopGraphicsDevice()
{
    // The worker gives the device back and ends first, so the device goes on this thread.
    StopGfxDeviceClientWorker();
    DestroyGfxDevice();
    SetGfxDeviceClientCreator(nullptr);
    SetGfxDevicePluginEventDispatch(nullptr);
    GfxDeviceClient::SetFrameEventHook(nullptr);
    GetGraphicsCaps().Reset();
}

bool StartEngineGraphics(const StartupOptions&)
{
    return InitializeEngineGraphics();
}

// The engine's clean-up starts with every object, while graphics still run.
void StopEngineGraphics()
{
    // Temporary textures go while the pool can still find them.
    if (RenderBufferManager* buffers = GetRenderBufferManager())
        buffers->Cleanup();
    CleanupAllObjects();
    CleanupEngineGraphics();
}

// The order is the engine's. The data folder is checked before anything of its stage starts. Then
// the engine's own start-up without graphics (InitializeEngine): the main thread recorded again,
// the job system, the classes, the asynchronous reads, the message tables, the manager table, the
// engine modules, the class initialisers and the batch-deletion thread; the execution-order and
// attribute managers, the screen manager and the player-loop callbacks that sequence also names
// have no counterpart in this engine (the render buffer manager starts with the runtime statics). Then the player's: the data folder as
// current directory and its archive, the persistent manager (after the asynchronous reads and the
// archive it reads through, so it closes its files before either goes), the built-in resource
// paths, and the managers the start-up needs from its first data file "globalgamemanagers". The
// graphics stage comes last: the built-in shader parameter names, the device, the engine's
// (InitializeEngineGraphics), then the other global managers with the preload data of
// "globalgamemanagers.assets". Every object goes first when the engine is cleaned up.
// Clean-up runs newest first, so the engine's own ends with the class clean-ups, the modules, the
// asynchronous reads and the job system.
const Step kSteps[] = {
    {"log sink", StartupStage::Static, &InstallLogSink, nullptr},
    {"boot configuration", StartupStage::Static, &ReadBootConfig, nullptr},
    {"command line", StartupStage::Static, &ReadCommandLine, nullptr},
    {"system log", StartupStage::Static, &InstallSystemLog, nullptr},
    {"main thread", StartupStage::Static, &RecordMainThread, nullptr},
    {"memory manager", StartupStage::Static, &StartMemoryManager, &StopMemoryManager},
    {"runtime statics", StartupStage::Static, &StartRuntimeStatics, &StopRuntimeStatics},
    {"data folder", StartupStage::EngineNoGraphics, &CheckDataFolder, nullptr},
    {"main thread before jobs", StartupStage::EngineNoGraphics, &RecordMainThread, nullptr},
    {"job system", StartupStage::EngineNoGraphics, &StartJobSystem, &StopJobSystem},
    {"classes", StartupStage::ObjectModel, &RegisterAllClasses, nullptr},
    {"asynchronous reads", StartupStage::EngineNoGraphics, &StartAsyncReads, &CleanupAsyncReadManager},
    {"messages", StartupStage::ObjectModel, &InitializeMessages, nullptr},
    {"manager table", StartupStage::ObjectModel, &SetUpManagerTable, nullptr},
    {"engine modules", StartupStage::EngineNoGraphics, &StartModules, &StopModules},
    {"player loop", StartupStage::EngineNoGraphics, &RegisterPlayerLoop, &FreePlayerLoops},
    {"class initializers", StartupStage::ObjectModel, &CallClassInitializers, &CallClassCleanups},
    {"renderer hooks", StartupStage::ObjectModel, &InstallRendererHooks, &RemoveRendererHooks},
    {"batch deletion", StartupStage::EngineNoGraphics, &StartBatchDeletion, &StopBatchDeleteThread},
    {"screen manager", StartupStage::EngineNoGraphics, &StartScreenManager, &StopScreenManager},
    {"playable graphs", StartupStage::EngineNoGraphics, &StartPlayableGraphs, &DestroyAllPlayableGraphs},
    {"current directory", StartupStage::EngineNoGraphics, &EnterDataFolder, nullptr},
    {"player data archive", StartupStage::EngineNoGraphics, &InstallPlayerData, &RemovePlayerData},
    {"persistent manager", StartupStage::EngineNoGraphics, &StartPersistentManager, &PlayerCleanupPersistentManager},
    {"game managers", StartupStage::EngineNoGraphics, &StartGameManagerTable, &DestroyGameManagers},
    {"built-in resource paths", StartupStage::EngineNoGraphics, &RegisterBuiltinResources, nullptr},
    {"global game managers", StartupStage::EngineNoGraphics, &LoadGlobalGameManagers, &CleanupGlobalGameManagers},
    {"shader property names", StartupStage::EngineGraphics, &StartShaderPropertyNames, &StopShaderPropertyNames},
    {"shader pass context", StartupStage::EngineGraphics, &StartShaderPassContext, &StopShaderPassContext},
    {"graphics device", StartupStage::EngineGraphics, &StartGraphicsDevice, &StopGraphicsDevice},
    {"engine graphics", StartupStage::EngineGraphics, &StartEngineGraphics, &StopEngineGraphics},
    {"game manager assets", StartupStage::EngineGraphics, &LoadGameManagerAssetsStep, nullptr},
};
constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));

// Indices of the steps that ran, in the order they ran.
int s_Ran[kStepCount];
int s_RanCount = 0;
const char* s_FailedStep = nullptr;

bool HasRun(int index)
{
    for (int i = 0; i < s_RanCount; ++i)
        if (s_Ran[i] == index)
            return true;
    return false;
}

void CleanupFrom(int firstRan, StartupStage stage)
{
    for (int i = s_RanCount - 1; i >= firstRan; --i)
    {
        const Step& step = kSteps[s_Ran[i]];
        if (step.stage < stage)
            continue;
        if (step.cleanup != nullptr)
            step.cleanup();
        for (int j = i; j + 1 < s_RanCount; ++j)
            s_Ran[j] = s_Ran[j + 1];
        --s_RanCount;
    }
}
} // namespace EngineStartupCpp

namespace EngineGraphicsCpp
{
// The built-in shaders come from the default resource file.
Shader* FindBuiltinShader(const char* name)
{
    return static_cast<Shader*>(GetBuiltinResource(Shader::GetTypeStatic(), name));
}

// The base device skins on the GPU with the compute shaders of the default resource file.
ComputeShader* FindBuiltinComputeShaderAsset(const char* name)
{
    return static_cast<ComputeShader*>(GetBuiltinResource(ComputeShader::GetTypeStatic(), name));
}

// Spot lights without a cookie of their own use this one.
Texture2D* FindBuiltinTexture2D(const char* name)
{
    return static_cast<Texture2D*>(GetBuiltinResource(Texture2D::GetTypeStatic(), name));
}

// Fonts without a face for a character fall back to this one.
TextRendering::Font* FindDefaultFont()
{
    return static_cast<TextRendering::Font*>(
        GetBuiltinResource(TextRendering::Font::GetTypeStatic(), core::string("Arial.ttf")));
}

// The GUI's default skin; asked by entry first, so that default resources without one log nothing here.
Object* FindBuiltinGUISkin(const char* name)
{
    const TypeRecord* type = MonoBehaviour::GetTypeStatic();
    if (GetBuiltinResourceInstanceID(type, name) == 0)
        return nullptr;
    return GetBuiltinResource(type, core::string(name));
}

// Makes both graphics operations idempotent; set once the graphics sequence has run.
bool s_GraphicsInitialized = false;
} // namespace EngineGraphicsCpp

bool InitializeEngineGraphics()
{
    using namespace EngineGraphicsCpp;
    if (s_GraphicsInitialized)
        return true;
    PrintConsoleMessage("Initialize engine version: %s\n", GetBuildVersion());
    // The render-scale state and the shader limits would be created here; the shared shader pass
    // context has a start-up step of its own.
    GetTypeManager().CallPostInitializeCallbacks();
    GetMessageHandler().ResolveCallbacks();
    // Entries only: each object loads from the default resource file when first looked up, and a
    // missing file makes that lookup report and give null without stopping the start-up.
    InitializeBuiltinResources();
    Shader::SetShaderResourceLookup(&FindBuiltinShader);
    SetComputeShaderResourceLookup(&FindBuiltinComputeShaderAsset);
    TextRendering::SetDefaultFontLookup(&FindDefaultFont);
    SetBuiltinGUISkinLookup(&FindBuiltinGUISkin);
    RenderSettings::SetTextureResourceLookup(&FindBuiltinTexture2D);
    Shader::InitializeGlobalMaximumLOD();
    Shader::RegisterPlayerLoopSteps();
    InstallShaderClearQuad();
    InstallRenderLoopFunctions();
    InitializeCustomRenderTextureManager();
    SetCameraImageFilterLookup(&FindCameraImageFilters);
    SetTextureConversionDraw(&DrawTextureConversion);
    InitializeGraphicsSettingsForDevice(GetGraphicsCaps().m_RendererType);
    ResetMatrixStacks();
    // The vertex formats and the error shader come with the renderer.
    // Shaders and materials find the built-in textures before any camera renders.
    CreateBuiltinTextures();
    s_GraphicsInitialized = true;
    // The device would be told to write sRGB when the active colour space is linear; the device is
    // a null one, which writes nothing.
    GetGlobalCallbacks().engineGraphicsInitialized.Invoke();
    return true;
}

bool CleanupEngineGraphics()
{
    // The objects went with every other object; only the references are left to forget.
    ReleaseSkyboxBuffers();
    GetLODGroupManager().Release();
    SetCameraImageFilterLookup(nullptr);
    SetTextureConversionDraw(nullptr);
    ResetBuiltinTextures();
    CleanupCustomRenderTextureManager();
    Shader::CleanupDefaultShaders();
    Shader::SetShaderResourceLookup(nullptr);
    SetComputeShaderResourceLookup(nullptr);
    TextRendering::SetDefaultFontLookup(nullptr);
    SetBuiltinGUISkinLookup(nullptr);
    RenderSettings::SetTextureResourceLookup(nullptr);
    ClearBuiltinResources();
    EngineGraphicsCpp::s_GraphicsInitialized = false;
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return EngineGraphicsCpp::s_GraphicsInitialized;
}

bool RunStartup(StartupStage stage, const StartupOptions& options)
{
    using namespace EngineStartupCpp;
    s_FailedStep = nullptr;
    const int firstRan = s_RanCount;
    for (int index = 0; index < kStepCount; ++index)
    {
        const Step& step = kSteps[index];
        if (step.stage > stage || HasRun(index))
            continue;
        if (!step.initialize(options))
        {
            // The step logged why; the caller says what could not start.
            s_FailedStep = step.name;
            CleanupFrom(firstRan, StartupStage::Static);
            return false;
        }
        s_Ran[s_RanCount++] = index;
    }
    return true;
}

void RunCleanup(StartupStage stage)
{
    EngineStartupCpp::CleanupFrom(0, stage);
}

const char* GetFailedStartupStep()
{
    return EngineStartupCpp::s_FailedStep;
}
