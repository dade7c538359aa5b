/*
 * Gives the shared base a record lookup over a list of DestructionSoundAlt, which Ctor creates
 * before the base's own Ctor runs.
 */
#include "Game/Spawners/EntitySoundPlayerAlt.h"

#include "Game/Spawners/SoundRecords.h"

namespace Brenvik
{
void EntitySoundPlayerAlt::Ctor()
{
    destructionSounds = ScriptRuntime::New<System::Collections::Generic::List<DestructionSoundAlt>>();
    EntitySoundPlayerBase::Ctor();
}

bool EntitySoundPlayerAlt::FindRecord(int32_t kind, Ref<System::String>& sound)
{
    return SoundRecords::FindIn(destructionSounds, kind, sound);
}
} // namespace Brenvik
