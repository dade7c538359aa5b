/*
 * Fills in the default preset name and folder and an empty entry list before the base constructor
 * runs.
 */
#include "Game/Settings/PresetConfig.h"

#include "Game/Settings/PresetConfigEntry.h"

namespace Brenvik
{
void PresetConfig::Ctor()
{
    presetName = SCRIPT_STR(kDefaultName);
    folder = SCRIPT_STR(kDefaultFolder);
    entries = ScriptRuntime::New<System::Collections::Generic::List<PresetConfigEntry>>();
    QuarnEngine::MonoBehaviour::Ctor();
}
} // namespace Brenvik
