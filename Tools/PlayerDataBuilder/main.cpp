// quarn-data-builder <Data folder> [-build-version <version>] [-corrupt-player-settings]
//                    [-omit-input-manager] [-corrupt-scene-object] [-omit-prefab <path>]
//                    [-boot-scene-only] [-menu-scenes]
// Writes the player's sample data folder (Tools/PlayerDataBuilder/PlayerDataBuilder.h) into the
// folder, which it creates. Exit status 0 on success, 1 with a message otherwise.
#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <Data folder> [-build-version <version>] [-corrupt-player-settings] "
                        "[-omit-input-manager] [-corrupt-scene-object] [-omit-prefab <path>] [-boot-scene-only] [-menu-scenes]\n",
                argv[0]);
        return 1;
    }
    PlayerDataOptions options;
    for (int i = 2; i < argc; ++i)
    {
        if (strcmp(argv[i], "-build-version") == 0 && i + 1 < argc)
            options.buildSettingsVersion = argv[++i];
        else if (strcmp(argv[i], "-corrupt-player-settings") == 0)
            options.corruptPlayerSettings = true;
        else if (strcmp(argv[i], "-omit-input-manager") == 0)
            options.omitInputManager = true;
        else if (strcmp(argv[i], "-corrupt-scene-object") == 0)
            options.corruptSceneObject = true;
        else if (strcmp(argv[i], "-omit-prefab") == 0 && i + 1 < argc)
            options.omittedPrefab = argv[++i];
        else if (strcmp(argv[i], "-boot-scene-only") == 0)
            options.bootSceneOnly = true;
        else if (strcmp(argv[i], "-menu-scenes") == 0)
            options.menuScenes = true;
        else
        {
            fprintf(stderr, "%s: unknown option '%s'\n", argv[0], argv[i]);
            return 1;
        }
    }
    mkdir(argv[1], 0755);
    if (!RunStartup(StartupStage::ObjectModel))
    {
        fprintf(stderr, "%s: the object model did not start\n", argv[0]);
        return 1;
    }
    // The script components are written with their script fields, so the script modules must be
    // registered, as the player registers them.
    const char* const scriptArguments[] = {""};
    InstallScriptingRuntimeLists();
    if (!InitializeScriptingRuntime("", "", 1, scriptArguments))
    {
        fprintf(stderr, "%s: the script runtime did not start\n", argv[0]);
        return 1;
    }
    std::string error;
    const bool written = WritePlayerDataFolder(argv[1], options, &error);
    // The engine's objects go before the runtime, the memory manager after it, as in the player.
    RunCleanup(StartupStage::ObjectModel);
    CleanupScriptingRuntime();
    RunCleanup(StartupStage::Static);
    if (!written)
    {
        fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
