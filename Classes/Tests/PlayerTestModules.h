#pragma once
// Player runs whose scenes hold the test script modules' classes ("PlayableTests.dll" and
// "PlayerTests.dll", Classes/Tests/PlayerTestScripts.h): the script runtime started with them, a data
// folder of the boot scene alone whose script manager lists them, and the player's start that registers
// them before it opens the script images. A death-test child writes the data; a second one runs the
// player on it (the lists run on a process's first start only).
#include "ScriptAPI/Core/GameObject.h"

#include <string>
#include <vector>

class Object;

namespace PlayerTestModules
{
// The script runtime with the player's script modules, then the test modules; false when it fails.
bool StartScriptRuntime();
// Child process: the data builder's folder of the boot scene alone in folder/Data (the folder made
// anew), its boot object "Boot" filled by `fillBoot` (none: left as it is), written as the data builder
// writes it with the test modules listed, with the assets `fillBoot` left in `bootAssets` (none: no
// assets) in the boot scene's file; ends the run with 0, or with a status saying why.
[[noreturn]] void WriteBootSceneDataAndExit(const std::string& folder, void (*fillBoot)(QuarnEngine::GameObject& boot),
                                            const std::vector<Object*>* bootAssets = nullptr);
// RunStart::initNoGraphics: the runtime started with the test modules, then the player's own start.
void InitPlayerNoGraphics(const char* applicationFolder);
} // namespace PlayerTestModules
