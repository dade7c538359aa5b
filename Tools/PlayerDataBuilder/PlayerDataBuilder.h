#pragma once
// Writes the player's sample data folder, file by file as SampleGame/README.md lists them: the managers
// of "globalgamemanagers" at local file ID slot + 1, the preload data and script assets, the resources'
// material, level hash table and sprite fixture, the boot, menu and level scenes with their shared assets, the sample level
// file and the level's prefab bundle.
// Every serialized file is of the current format for target platform 9 with type trees, and names the
// engine's own version. The object model and the script runtime with the script modules must be started
// (the objects are made and written by their own transfers). The options build damaged folders for the
// start-up's failure tests, and the menu data in place of the sample.
#include <cstdint>
#include <string>
#include <vector>

class Object;

namespace QuarnEngine
{
class GameObject;
}

// The level camera's post-processing: none (the sample as it is), or the behaviour with one of our two
// profiles, colour grading on with its defaults but no tonemapper ("identity"), and the same with
// saturation 0 ("grey"); for the tests also the behaviour without a profile.
enum class SamplePostProcessing
{
    None,
    Identity,
    Grey,
    WithoutProfile,
};

struct PlayerDataOptions
{
    // The build settings' scene list.
    std::vector<std::string> scenes = {"Assets/Scenes/level0.quarn", "Assets/Scenes/Main.quarn",
                                       "Assets/Scenes/Level.quarn"};
    // The build settings' graphics API list, engine renderer numbers in preference order (11 OpenGL
    // ES 3, 8 OpenGL ES 2, 16 Metal).
    std::vector<int32_t> graphicsAPIs = {11, 8};
    // The engine version the build settings say wrote the data; the oldest one this engine accepts
    // unless a test asks for another.
    std::string buildSettingsVersion;
    // The player settings' data holds a string whose length runs past the object's end.
    bool corruptPlayerSettings = false;
    // Leave the input manager (slot 1) out of "globalgamemanagers".
    bool omitInputManager = false;
    // The data of the boot scene's game object in "level0" holds a name whose length runs past the
    // object's end.
    bool corruptSceneObject = false;
    // A prefab key the level's bundle leaves out (the level still names it); empty for none.
    std::string omittedPrefab;
    // The build settings' "usesOnMouseEvents": off for the sample, which has no mouse-message receivers.
    bool usesOnMouseEvents = false;
    // The level's control canvas without its graphic ray caster: no tap reaches its buttons.
    bool omitControlRaycaster = false;
    // The arrival zone's prefab without its particle effect (ArrivalEffect.h).
    bool omitParticles = false;
    // No audio manager, sounds or audio controller (SampleSounds.h): the run plays nothing.
    bool omitSounds = false;
    SamplePostProcessing postProcessing = SamplePostProcessing::None;
    // The post-processing stack's shaders left out of the default resources.
    bool omitPostProcessingShaders = false;
    // The boot scene alone, its object without the boot scene loader (and without the save game store):
    // no level scene, prefabs or level file, and the build settings list "level0" only. The smallest start-up (for the debug allocator,
    // whose mapping a block the level's script classes and objects would outgrow).
    bool bootSceneOnly = false;
    // The menu data in place of the sample's scenes (MenuScenes.h): the menu scene and the scene it
    // loads, listed as "Menu" and "Level"; no prefabs and no level file.
    bool menuScenes = false;
    // The sample menu's canvas with the test controls of SampleMenuFixtures.h.
    bool menuFixtures = false;
    // The sample menu's canvas with the integer input field of SampleMenuInputField.h.
    bool menuInputField = false;
    // The level scene with the 3D "Goal" label above the arrival zone (SampleGoalLabel.h).
    bool goalLabel = false;
    // Online-services settings in "globalgamemanagers" (the sample has none): switched on with
    // analytics, in test mode, with loopback addresses nothing is sent to.
    bool connectSettingsTestMode = false;
    // With a base address ("http://127.0.0.1:<port>"): online-services settings in test mode with the
    // configuration at "<base>/config" and the uploads at "<base>/events", analytics and performance
    // reporting on.
    std::string connectUrl;
    // Images a test's own script modules register, listed by the script manager after the game's:
    // the writing process and the player that reads the data must both have registered them.
    std::vector<std::string> extraImages;
    // Called with the boot scene's "Boot" object (below its inactive holder, so nothing wakes) before
    // it is written: a test adds its own components. Null for none.
    void (*fillBootObject)(QuarnEngine::GameObject& boot) = nullptr;
    // Assets the boot object's components reference (made by fillBootObject), written into the boot
    // scene's file after its objects. Null for none.
    const std::vector<Object*>* bootSceneAssets = nullptr;
};

// Writes the files into folder (which must exist). False, with the reason in *error, when a file
// cannot be written.
bool WritePlayerDataFolder(const std::string& folder, const PlayerDataOptions& options, std::string* error);
