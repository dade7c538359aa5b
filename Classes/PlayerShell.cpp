#include "Classes/PlayerShell.h"

#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerCleanup.h"
#include "Runtime/Misc/PlayerFirstScene.h"
#include "Runtime/Misc/PlayerInitEngine.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerStaticInit.h"
#include "Runtime/SceneManager/QuarnScene.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/BuildVersion.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace PlayerShellCpp
{
bool s_ShutDown = false;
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
    options.systemLog = true;
    PlayerStaticInit(options);
    return fromFile;
}

void InitPlayerNoGraphics(const char* applicationFolder)
{
    char dataFolder[PATH_MAX + 8];
    snprintf(dataFolder, sizeof(dataFolder), "%s/Data", applicationFolder);
    // Every binding and script class is registered before the engine starts.
    char managedFolder[PATH_MAX + 16];
    snprintf(managedFolder, sizeof(managedFolder), "%s/Managed", dataFolder);
    const char* const scriptArguments[] = {""};
    InstallScriptingRuntimeLists();
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, 1, scriptArguments))
        ExitWithStartupFailure("script runtime (ScriptRuntime) initialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationFolder))
        ExitWithStartupFailure("engine initialization failed");
    // The screen orientation from the player settings would be applied here; there is no screen.
}

void InitPlayerGraphics()
{
    // The graphics device comes first ("gfx device intialization failed" without one); this host
    // runs on a null device, which always exists.
    if (!PlayerInitEngineGraphics())
        ExitWithStartupFailure("gfx intialization failed");
}

void LoadFirstScene()
{
    PlayerStartFirstScene(false);
    const RuntimeSceneManager* scenes = GetSceneManager();
    const QuarnScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    if (scene != nullptr && scene->GetBuildIndex() == 0)
        printf("First scene loaded: \"%s\" (level0), %zu root game objects\n", scene->GetName(), scene->GetRootCount());
    else
        printf("First scene: level0 did not load\n");
}

void ShutdownPlayer()
{
    using namespace PlayerShellCpp;
    if (s_ShutDown)
        return;
    s_ShutDown = true;
    PlayerCleanup(true);
    CleanupScriptingRuntime(); // after the engine stopped: its tear-down may still release script objects
    PlayerStaticCleanup();
}

bool IsPlayerPaused()
{
    return GetPlayerPauseState() == 2;
}

void QuarnPause(bool paused)
{
    if (!CurrentThread::IsMainThread())
        printf("Warning: Calling QuarnPause functions should be done on the main thread!\n");
    SetPlayerPause(paused ? 2 : 0, true);
}
