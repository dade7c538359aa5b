#pragma once
// Writes the smallest data folder the player starts on: "globalgamemanagers" with the managers the
// start-up loads first, each at local file ID slot + 1 (player settings 1, input manager 2,
// graphics settings 7, time manager 8, build settings 11, quality settings 12 (the levels "Low",
// "Medium" and "High", "Medium" current), an empty resource
// manager 13, initialize-on-load manager 17); "globalgamemanagers.assets" with its preload data at 1; the first scene "level0" (a
// root "Bridge" with children "Link0" to "Link2", and a root "Camera") and its
// "sharedassets0.assets" (preload data at 1). Every file is of the current format for target
// platform 9 with type trees, and names the engine's own version. The object model must be started
// (the managers are made and written by their own transfers).
//
// The options build damaged folders for the start-up's failure tests.
#include <string>
#include <vector>

struct PlayerDataOptions
{
    // The build settings' scene list (one scene, as the first build holds).
    std::vector<std::string> scenes = {"Assets/Scenes/Main.quarn"};
    // The engine version the build settings say wrote the data; the oldest one this engine accepts
    // unless a test asks for another.
    std::string buildSettingsVersion;
    // The player settings' data holds a string whose length runs past the object's end.
    bool corruptPlayerSettings = false;
    // Leave the input manager (slot 1) out of "globalgamemanagers".
    bool omitInputManager = false;
    // The data of the game object of the touch reactor in "level0" holds a name whose length runs
    // past the object's end.
    bool corruptSceneObject = false;
};

// Writes the files into folder (which must exist). False, with the reason in *error, when a file
// cannot be written.
bool WritePlayerDataFolder(const std::string& folder, const PlayerDataOptions& options, std::string* error);
