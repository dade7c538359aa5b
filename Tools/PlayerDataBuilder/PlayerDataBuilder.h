#pragma once
// Writes the player's sample data folder (see SampleGame/README.md):
//   - "globalgamemanagers": the managers the start-up loads first, each at local file ID slot + 1 (player
//     settings 1, input manager 2, tag manager 4, script manager 6 listing the engine's assemblies, the
//     game's images and "SampleGame.dll", graphics settings 7, time manager 8, delayed-call manager 9,
//     build settings 11 with "level0" and "Main" and the graphics API list, quality settings 12 (the levels "Low", "Medium" and
//     "High", "Medium" current), the resource manager 13 (empty: nothing loads by path), the 2D physics
//     settings 15, the initialize-on-load manager 18);
//   - "globalgamemanagers.assets": its preload data at 1, then a script asset per script class the data
//     uses;
//   - "resources.assets": the surface material and the level hash table;
//   - "level0", the boot scene (its boot scene loader loads "Main" once the save game store, kept across
//     scene loads, has loaded the player's save file), and "level1", the level scene (named "Main" in the
//     build settings, the scene the boot scene loader loads by name), each with its
//     "sharedassets<n>.assets" (preload data at 1);
//   - "Raw/Levels/sample.level": the sample level, a level file of the level file codec whose nodes name
//     the prefabs by key and place them, with the vehicles' saved arrival numbers;
//   - "Raw/levelobjects-sample": the level's prefab bundle (the level objects' prefabs by key).
// Every serialized file is of the current format for target platform 9 with type trees, and names the
// engine's own version. The object model and the script runtime with the script modules must be
// started (the objects are made and written by their own transfers).
//
// The options build damaged folders for the start-up's failure tests, and the menu data in place of the
// sample.
#include <cstdint>
#include <string>
#include <vector>

struct PlayerDataOptions
{
    // The build settings' scene list.
    std::vector<std::string> scenes = {"Assets/Scenes/level0.quarn", "Assets/Scenes/Main.quarn"};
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
    // The boot scene alone, its object without the boot scene loader (and without the save game store):
    // no level scene, prefabs or level file, and the build settings list "level0" only. The smallest start-up (for the debug allocator,
    // whose mapping a block the level's script classes and objects would outgrow).
    bool bootSceneOnly = false;
    // The menu data in place of the sample's scenes (MenuScenes.h): the menu scene and the scene it
    // loads, listed as "Menu" and "Level"; no prefabs and no level file.
    bool menuScenes = false;
};

// Writes the files into folder (which must exist). False, with the reason in *error, when a file
// cannot be written.
bool WritePlayerDataFolder(const std::string& folder, const PlayerDataOptions& options, std::string* error);
