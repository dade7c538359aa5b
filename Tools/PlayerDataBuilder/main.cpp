// quarn-data-builder <Data folder> [-build-version <version>] [-corrupt-player-settings]
//                    [-omit-input-manager] [-corrupt-scene-object] [-omit-prefab <key>] [-mouse-events]
//                    [-post-processing identity|grey|without-profile] [-omit-post-processing-shaders]
//                    [-omit-particles] [-omit-sounds] [-boot-scene-only] [-graphics-apis <n,n,...>] [-menu-scenes]
//                    [-menu-fixtures] [-menu-input-field] [-goal-label] [-omit-control-raycaster]
//                    [-connect-test-mode] [-connect-url <base>]
// Writes the player's sample data folder (Tools/PlayerDataBuilder/PlayerDataBuilder.h) into the
// folder, which it creates. "-mouse-events" writes the build settings' "usesOnMouseEvents" on (the
// sample's is off: it has no mouse-message receivers). "-omit-particles" leaves the arrival zone's
// particle effect out, "-omit-sounds" the audio manager, the sounds and the audio controller. "-post-processing" gives the
// level camera the post-processing behaviour with the "identity" or the "grey" grading profile (or, for
// the tests, without a profile); "-omit-post-processing-shaders" leaves the stack's shaders out.
// "-graphics-apis" gives the build's graphics API list as engine renderer numbers separated by commas
// ("" for an empty list; 11,8 without it). "-menu-fixtures" adds the player tests' controls to the
// sample menu's canvas (SampleMenuFixtures.h), "-menu-input-field" an integer input field
// (SampleMenuInputField.h); "-goal-label" the 3D "Goal" label above the arrival zone
// to the level scene (SampleGoalLabel.h); "-omit-control-raycaster" leaves the graphic ray caster off
// the level's control canvas (SampleLevelControls.h), so no tap reaches its buttons. "-connect-test-mode"
// adds online-services settings in test mode with analytics on; "-connect-url <base>" the same with the
// configuration at "<base>/config", the uploads at "<base>/events" and performance reporting on. Exit status 0 on success, 1 with a message otherwise.
#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Startup/EngineStartup.h"
#include "Tools/PlayerDataBuilder/PlayerDataBuilder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s <Data folder> [-build-version <version>] [-corrupt-player-settings] "
                        "[-omit-input-manager] [-corrupt-scene-object] [-omit-prefab <key>] [-mouse-events] [-post-processing identity|grey] [-omit-post-processing-shaders] [-omit-particles] [-omit-sounds] [-boot-scene-only] "
                        "[-graphics-apis <n,n,...>] [-menu-scenes] [-menu-fixtures] [-menu-input-field] [-goal-label] "
                        "[-omit-control-raycaster] [-connect-test-mode] [-connect-url <base>]\n",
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
        else if (strcmp(argv[i], "-mouse-events") == 0)
            options.usesOnMouseEvents = true;
        else if (strcmp(argv[i], "-post-processing") == 0 && i + 1 < argc)
        {
            const char* profile = argv[++i];
            if (strcmp(profile, "identity") == 0)
                options.postProcessing = SamplePostProcessing::Identity;
            else if (strcmp(profile, "grey") == 0)
                options.postProcessing = SamplePostProcessing::Grey;
            else if (strcmp(profile, "without-profile") == 0)
                options.postProcessing = SamplePostProcessing::WithoutProfile;
            else
            {
                fprintf(stderr, "%s: -post-processing takes \"identity\" or \"grey\", not '%s'\n", argv[0], profile);
                return 1;
            }
        }
        else if (strcmp(argv[i], "-omit-post-processing-shaders") == 0)
            options.omitPostProcessingShaders = true;
        else if (strcmp(argv[i], "-omit-particles") == 0)
            options.omitParticles = true;
        else if (strcmp(argv[i], "-goal-label") == 0)
            options.goalLabel = true;
        else if (strcmp(argv[i], "-omit-control-raycaster") == 0)
            options.omitControlRaycaster = true;
        else if (strcmp(argv[i], "-omit-sounds") == 0)
            options.omitSounds = true;
        else if (strcmp(argv[i], "-connect-test-mode") == 0)
            options.connectSettingsTestMode = true;
        else if (strcmp(argv[i], "-connect-url") == 0 && i + 1 < argc)
            options.connectUrl = argv[++i];
        else if (strcmp(argv[i], "-boot-scene-only") == 0)
            options.bootSceneOnly = true;
        else if (strcmp(argv[i], "-graphics-apis") == 0 && i + 1 < argc)
        {
            options.graphicsAPIs.clear();
            const char* list = argv[++i];
            while (*list != '\0')
            {
                char* end = nullptr;
                const long value = strtol(list, &end, 10);
                if (end == list || value < 0 || value > 0x7FFFFFFF || (*end != ',' && *end != '\0'))
                {
                    fprintf(stderr, "%s: -graphics-apis takes renderer numbers separated by commas, not '%s'\n",
                            argv[0], argv[i]);
                    return 1;
                }
                options.graphicsAPIs.push_back(static_cast<int32_t>(value));
                list = *end == ',' ? end + 1 : end;
            }
        }
        else if (strcmp(argv[i], "-menu-scenes") == 0)
            options.menuScenes = true;
        else if (strcmp(argv[i], "-menu-fixtures") == 0)
            options.menuFixtures = true;
        else if (strcmp(argv[i], "-menu-input-field") == 0)
            options.menuInputField = true;
        else
        {
            fprintf(stderr, "%s: unknown option '%s'\n", argv[0], argv[i]);
            return 1;
        }
    }
    if (mkdir(argv[1], 0755) != 0 && errno != EEXIST)
    {
        fprintf(stderr, "%s: cannot make the folder %s: %s\n", argv[0], argv[1], strerror(errno));
        return 1;
    }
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
