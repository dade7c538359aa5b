/*
 * Starts the script runtime with the test modules, for two kinds of child process: one writes a
 * data folder and ends, the other goes on into the player's start. Both go through the same start
 * function, so the classes a written scene names are registered again when the player reads it.
 */
#include "Classes/Tests/PlayerTestModules.h"

#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Classes/Tests/PlayerTestScripts.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Generated/ScriptModuleRegistration.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include <cstdio>
#include <sys/stat.h>

namespace PlayerTestModules
{
namespace
{
// The test modules after the player's: the second's classes derive from the first's.
void RegisterModulesAndTheTestModules()
{
    RegisterScriptModules();
    PlayableTestScripts::RegisterPlayableTestScripts();
    PlayerTestScripts::RegisterPlayerTestScripts();
}
} // namespace

bool StartScriptRuntime()
{
    // The lists have to be in place before InitializeScriptingRuntime, which is what uses them.
    SetScriptingRuntimeLists(ScriptingRuntimeLists{&RegisterAllBindings, &RegisterModulesAndTheTestModules});
    const char* const scriptArguments[] = {""};
    return InitializeScriptingRuntime("", "", 1, scriptArguments);
}

void WriteBootSceneDataAndExit(const std::string& folder, void (*fillBoot)(QuarnEngine::GameObject& boot),
                               const std::vector<Object*>* bootAssets)
{
    using PlayerStartupTests::FinishRun;
    // mkdir fails on a folder that exists and makes one level at a time, so the old tree goes
    // first and the parent is made before Data.
    PlayerStartupTests::RunCommand("rm -rf '" + folder + "'");
    if (mkdir(folder.c_str(), 0755) != 0 || mkdir((folder + "/Data").c_str(), 0755) != 0)
        FinishRun(2, "cannot make the application folder");
    if (!RunStartup(StartupStage::ObjectModel))
        FinishRun(3, "the object model did not start");
    if (!StartScriptRuntime())
        FinishRun(4, "the script runtime did not start");
    PlayerDataOptions options;
    options.bootSceneOnly = true;
    options.extraImages = {"PlayableTests.dll", "PlayerTests.dll"};
    options.fillBootObject = fillBoot;
    options.bootSceneAssets = bootAssets;
    std::string error;
    // The result is kept rather than acted on at once, so the cleanup below runs after a failed
    // write too; error is printed after it.
    const bool written = WritePlayerDataFolder(folder + "/Data", options, &error);
    RunCleanup(StartupStage::ObjectModel);
    CleanupScriptingRuntime();
    RunCleanup(StartupStage::Static);
    if (!written)
    {
        fprintf(stderr, "%s\n", error.c_str());
        FinishRun(5, "the data folder was not written");
    }
    FinishRun(0);
}

void InitPlayerNoGraphics(const char* applicationFolder)
{
    // The leading :: below picks the player's own function; without it this one would call itself.
    if (!StartScriptRuntime())
        PlayerStartupTests::FinishRun(6, "the script runtime did not start");
    ::InitPlayerNoGraphics(applicationFolder);
}
} // namespace PlayerTestModules
