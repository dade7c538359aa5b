#include "Classes/PlayerShell.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/DeviceInfo.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/GlesHelper.h"
#include "Classes/PlayerNewInput.h"
#include "Classes/PlayerRun.h"
#include "Classes/PlayerRunSummary.h"
#include "Classes/iPhone_Sensors.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Generated/ScriptModuleRegistration.h"
#include "Modules/GameCenter/GameCenterModule.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/PlatformDisplay/DisplayTable.h"
#include "PlatformDependent/PlatformDisplay/SurfaceSettings.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/PlatformServices/DeviceInfo.h"
#include "PlatformDependent/PlatformServices/LocalNotifications.h"
#include "PlatformDependent/PlatformServices/AssetCatalogFileSystemHandler.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "PlatformDependent/PlatformServices/SettingsBundleDefaults.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Startup/EngineStartup.h"
#include "Startup/PlayerCleanup.h"
#include "Runtime/Misc/PlayerFirstScene.h"
#include "Startup/PlayerInitEngine.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Startup/PlayerStaticInit.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/UIKit/DeviceProfile.h"
#include "StandIns/UIKit/TouchScript.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace PlayerShellCpp
{
void SendToEveryActiveGameObject(const MessageIdentifier& message, bool value)
{
    // IDs first: a handler may destroy game objects, its own or others.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfType(GameObject::GetTypeStatic(), ids);
    for (int32_t id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(FindLiveObject(id));
        if (gameObject != nullptr && gameObject->IsActive())
        {
            MessageData data;
            data.SetData(value, message.parameterType);
            gameObject->SendMessageAny(message, data);
        }
    }
}

void SendToEveryone(const MessageIdentifier& message, bool value)
{
    const MessageToEveryoneSender sender = GetPlayerRun().sender;
    (sender != nullptr ? sender : &SendToEveryActiveGameObject)(message, value);
}

void WarnWhenNotOnMainThread()
{
    if (!CurrentThread::IsMainThread())
    {
        printf("Warning: Calling QuarnPause functions should be done on the main thread!");
        fflush(stdout);
    }
}

void OnQuitSignal(int)
{
    GetPlayerRun().quitSignalled = 1;
}

// The main screen renders at the main view's pixel size (the screen's, before a view exists).
void AnswerScreenSize(PlatformScreen screen, int32_t& width, int32_t& height)
{
    // Another screen's size is its connection's rendering size (its surface built on this first use).
    if (screen != reinterpret_cast<PlatformScreen>(&UIScreen::Main()))
    {
        GetDisplayRenderingSize(reinterpret_cast<UIScreen*>(screen), width, height);
        return;
    }
    const QuarnView* view = GetMainView();
    const CGRect bounds = view != nullptr ? view->bounds : UIScreen::Main().Bounds();
    const double scale = view != nullptr ? view->contentScaleFactor : UIScreen::Main().Scale();
    width = static_cast<int32_t>(bounds.size.width * scale);
    height = static_cast<int32_t>(bounds.size.height * scale);
}

float AnswerScreenRefreshRate(PlatformScreen screen)
{
    return static_cast<float>(reinterpret_cast<const UIScreen*>(screen)->MaximumFramesPerSecond());
}

// Display 0's record, as the Metal device's frame timing asks for it.
bool MainDisplayRefreshRate(float& framesPerSecond)
{
    const DisplayRecord* main = GetDisplayInfo(0);
    if (main == nullptr)
        return false;
    framesPerSecond = main->m_RefreshRate;
    return true;
}

// What the shell does once its view exists: the display list, and the geometry touches convert by.
void PublishHeadlessDisplays()
{
    SetDisplaySizeQuery(&AnswerScreenSize);
    SetDisplayRefreshRateQuery(&AnswerScreenRefreshRate);
    GetGfxDeviceServiceHooks().getMainDisplayRefreshRate = &MainDisplayRefreshRate;
    DisplayManager::Instance().UpdateDisplayListCacheInQuarn();
    const DisplayRecord* main = GetDisplayInfo(0);
    const DeviceProfile& device = GetDeviceProfile();
    SetTouchScreenGeometry(static_cast<float>(device.screenWidthPoints), static_cast<float>(device.screenHeightPoints),
                           static_cast<float>(main->m_RenderingWidth), static_cast<float>(main->m_RenderingHeight));
}

// Screen.dpi is the screen manager's device fact: the density of the device's generation, and for a
// model without one (density 0, such as the headless profile's) the profile's own density; the surface
// settings scale by the profile.
void WriteDeviceFactsToScreen()
{
    ScreenDeviceFacts facts = GetScreenDeviceFacts();
    const int32_t generationDpi = GetScreenDPI();
    facts.dpi = generationDpi > 0 ? static_cast<float>(generationDpi) : GetDeviceProfile().screenDpi;
    SetScreenDeviceFacts(facts);
}
} // namespace PlayerShellCpp

void ExitWithStartupFailure(const char* text)
{
    printf("   %s\n", text);
    // The engine's threads may still run: static destructors must not race them, so the process
    // ends without them once the streams are flushed.
    fflush(nullptr);
    std::_Exit(1);
}

bool InitPlayerRuntime(int argc, char** argv, const char* applicationFolder)
{
#if defined(NDEBUG)
    const char* const buildType = "Release";
#else
    const char* const buildType = "Development";
#endif
    printf("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'\n", GetBuildBranch(),
           GetBuildVersion(), buildType, "native");
    StartupOptions options;
    options.argc = argc;
    options.argv = argv;
    options.applicationFolder = applicationFolder;
    bool fromFile = false;
    options.bootConfigFromFile = &fromFile;
    // The shell's early set-up decides the console hook by the debugger test; a host without it (a
    // benchmark, a test's child player) sends the console to the system log.
    options.systemLog = !HasEarlyShellInitRun();
    PlayerStaticInit(options);
    SetDeviceGenerationSource(&GetDeviceGeneration);
    // After the static start-up rather than before it: the preferences store allocates under its
    // memory label, so the memory manager must exist.
    RegisterSettingsBundleDefaults();
    return fromFile;
}

void InitPlayerNoGraphics(const char* applicationFolder)
{
    using namespace PlayerShellCpp;
    char dataFolder[PATH_MAX + 8];
    snprintf(dataFolder, sizeof(dataFolder), "%s/Data", applicationFolder);
    // Every binding and script class is registered before the engine starts.
    char managedFolder[PATH_MAX + 16];
    snprintf(managedFolder, sizeof(managedFolder), "%s/Managed", dataFolder);
    const char* const scriptArguments[] = {""};
    // The folder the player runs on is its bundle: the script side's data and streaming-assets paths
    // (the level's prefab bundle among them) must name the Data folder the engine reads, not the one
    // beside whatever program hosts the player.
    ApplicationFolderPaths folders;
    folders.bundlePath = applicationFolder;
    SetApplicationFolders(folders);
    InstallScriptingRuntimeLists();
    InstallColorGamutSource();
    RegisterRunHostNatives();
    // The platform's sign-in and game-service views take the focus through the shell's own entry.
    SetGameCenterFocusHandler(&QuarnSetPlayerFocus);
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, 1, scriptArguments))
        ExitWithStartupFailure("script runtime (ScriptRuntime) initialization failed");
    PlayerRun& run = GetPlayerRun();
    run.assetCatalog = QUARN_NEW_ARGS(AssetCatalogFileSystemHandler, kMemFile, "res:");
    GetFileSystem().Mount(run.assetCatalog);
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationFolder))
        ExitWithStartupFailure("engine initialization failed");
    // The screen manager the engine has just made answers from these facts.
    WriteDeviceFactsToScreen();
}

void InitPlayerGraphics()
{
    // The graphics device starts first in the graphics stage: without one the stage fails.
    if (!PlayerInitEngineGraphics())
        ExitWithStartupFailure("gfx intialization failed");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const bool oldInputOff = settings != nullptr && settings->disableOldInputManagerSupport;
    StartInput(oldInputOff);
    if (!oldInputOff)
        StartSensors();
    PlayerShellCpp::PublishHeadlessDisplays();
    StartPlayerNewInput();
}

namespace PlayerShellCpp
{
void RecordFirstScene(int32_t handle, AwakeFromLoadQueue&, int32_t)
{
    PlayerRun& run = GetPlayerRun();
    const RuntimeSceneManager* scenes = GetSceneManager();
    const QuarnScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr;
    if (run.firstSceneIntegrated || scene == nullptr || scene->GetBuildIndex() != 0)
        return;
    run.firstSceneIntegrated = true;
    run.firstSceneName = scene->GetName();
    run.firstSceneRoots = scene->GetRootCount();
}
} // namespace PlayerShellCpp

void LoadFirstScene()
{
    using namespace PlayerShellCpp;
    PlayerRun& run = GetPlayerRun();
    // The run's summary counts the errors from here on: a damaged scene file shows there.
    StartRunSummaryErrorCount();
    SendDisplayListToScripts();
    run.firstSceneIntegrated = false;
    GetGlobalCallbacks().didIntegrateLoadedScene.Register(&RecordFirstScene);
    PlayerStartFirstScene(false);
    GetGlobalCallbacks().didIntegrateLoadedScene.Unregister(&RecordFirstScene);
    if (run.firstSceneIntegrated)
        printf("First scene loaded: \"%s\" (level0), %zu root game objects\n", run.firstSceneName.c_str(), run.firstSceneRoots);
    else
        printf("First scene: level0 did not load\n");
    const RuntimeSceneManager* scenes = GetSceneManager();
    const QuarnScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    if (scene != nullptr && scene->GetBuildIndex() > 0)
        printf("Active scene: \"%s\" (level%d), %zu root game objects\n", scene->GetName(), scene->GetBuildIndex(),
               scene->GetRootCount());
}

void SampleInputDevices()
{
    PlayerRun& run = GetPlayerRun();
    if (GetPlayerPauseState() != 0)
        return;
    if (!run.inputSamplingStarted)
    {
        ResetTouchInput();
        run.inputSamplingStarted = true;
    }
    ReadGyroscope();
    ReadAccelerometer();
    ProcessTouchesForFrame();
    UpdateGameControllers();
}

bool IsInputSamplingStarted()
{
    return GetPlayerRun().inputSamplingStarted;
}

void RunDeferredPlatformStep()
{
    PlayerRun& run = GetPlayerRun();
    if (IsDisplayListChanged())
    {
        ClearDisplayListChanged();
        DeliverDisplayListChange();
    }
    if (!run.hasPendingPauseMessage)
        return;
    run.hasPendingPauseMessage = false;
    PlayerShellCpp::SendToEveryone(kOnApplicationPause, run.pendingPauseValue);
}

void QuarnSetPlayerFocus(bool focus)
{
    // The script side's focus event hears it before the game objects' messages.
    if (GetCoreScriptingClasses() != nullptr)
        Scripting::QuarnEngine::ApplicationProxy::InvokeFocusChanged(focus);
    PlayerShellCpp::SendToEveryone(kOnApplicationFocus, focus);
}

void QuarnWillPause()
{
    PlayerRun& run = GetPlayerRun();
    PlayerShellCpp::WarnWhenNotOnMainThread();
    if (QuarnIsPaused())
        return;
    // A resume still waiting keeps its place; the following QuarnPause then sends directly.
    if (run.hasPendingPauseMessage && !run.pendingPauseValue)
    {
        run.pauseMessageScheduled = false;
        return;
    }
    run.pauseMessageScheduled = true;
    run.hasPendingPauseMessage = true;
    run.pendingPauseValue = true;
}

void QuarnWillResume()
{
    PlayerRun& run = GetPlayerRun();
    PlayerShellCpp::WarnWhenNotOnMainThread();
    if (!QuarnIsPaused())
        return;
    // A pause still waiting keeps its place; the following QuarnPause then sends directly.
    if (run.hasPendingPauseMessage && run.pendingPauseValue)
    {
        run.pauseMessageScheduled = false;
        return;
    }
    run.pauseMessageScheduled = true;
    run.hasPendingPauseMessage = true;
    run.pendingPauseValue = false;
}

void QuarnPause(int32_t value)
{
    PlayerRun& run = GetPlayerRun();
    PlayerShellCpp::WarnWhenNotOnMainThread();
    if (!run.pauseMessageScheduled)
    {
        // The opposite message still waiting goes first, so scripts hear the changes in order and
        // the last one they hear is the state the player is in.
        if (run.hasPendingPauseMessage && run.pendingPauseValue != (value == 1))
            RunDeferredPlatformStep();
        PlayerShellCpp::SendToEveryone(kOnApplicationPause, value == 1);
    }
    run.pauseMessageScheduled = false;
    SetPlayerPause(value != 0 ? 2 : 0, true);
    PlayerPrefs::Sync();
}

bool QuarnIsPaused()
{
    return GetPlayerPauseState() == 2;
}

void QuarnLowMemory()
{
    GetGlobalCallbacks().lowMemory.Invoke();
    if (GetCoreScriptingClasses() != nullptr)
        Scripting::QuarnEngine::ApplicationProxy::CallLowMemory();
}

void QueueLocalNotification(const UILocalNotification* notification)
{
    if (notification != nullptr)
        RecordLocalNotification(*notification);
}

void InstallConsolePrintHook(ConsolePrintHook hook)
{
    SetConsolePrintHook(hook);
}

void ShutdownPlayer()
{
    PlayerRun& run = GetPlayerRun();
    if (run.shutDown)
        return;
    run.shutDown = true;
    StopRunSummaryErrorCount();
    // What the run still holds goes while the engine serves its memory.
    if (run.touchScript != nullptr)
        run.touchScript->Unload();
    // Before the controllers leave: the back end's entries name them.
    StopPlayerNewInput();
    DisconnectScriptedControllers();
    if (run.assetCatalog != nullptr)
    {
        GetFileSystem().Unmount(run.assetCatalog);
        QUARN_DELETE(run.assetCatalog, kMemFile);
        run.assetCatalog = nullptr;
    }
    PlayerCleanup(true);
    CleanupScriptingRuntime(); // after the engine stopped: its tear-down may still release script objects
    // The displays hold no rendering objects on the null surface; the table is emptied.
    ResetDisplayTable();
    // The player's OpenGL ES contexts go while the engine still serves their memory: the main
    // display's surface (the connection's, kept for the device) and the rendering-API choice's context.
    RemoveMainDisplayProviderGLES();
    ReleaseVideoTextureCacheContextGLES();
    GetMainDisplay().DestroyRendering();
    run.renderingAPI.Reset();
    PlayerStaticCleanup();
}

bool IsPlayerShutDown()
{
    return GetPlayerRun().shutDown;
}

void InstallQuitSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = &PlayerShellCpp::OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool IsQuitSignalled()
{
    return GetPlayerRun().quitSignalled != 0;
}

bool ShouldQuit()
{
    if (IsQuitSignalled())
        return true;
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->IsQuitRequested();
}

int32_t GetQuitExitCode()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->IsQuitRequested() ? input->GetExitCode() : 0;
}

void SetMessageToEveryoneSender(MessageToEveryoneSender sender)
{
    GetPlayerRun().sender = sender;
}
