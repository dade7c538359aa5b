/*
 * Creates the list of destruction sounds before the base's own Ctor runs, and answers the base's
 * record lookup from that list.
 */
#include "Game/Spawners/EntitySoundPlayer.h"

#include "Game/Spawners/SoundRecords.h"

namespace Brenvik
{
void EntitySoundPlayer::Ctor()
{
    destructionSounds = ScriptRuntime::New<System::Collections::Generic::List<DestructionSound>>();
    EntitySoundPlayerBase::Ctor();
}

bool EntitySoundPlayer::FindRecord(int32_t kind, Ref<System::String>& sound)
{
    return SoundRecords::FindIn(destructionSounds, kind, sound);
}
} // namespace Brenvik
