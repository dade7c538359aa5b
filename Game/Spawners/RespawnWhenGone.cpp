/*
 * Plays the spawn sound, then keeps the watch routine yielding for as long as the inherited
 * spawned reference holds an object.
 */
#include "Game/Spawners/RespawnWhenGone.h"

#include "Libraries/AudioToolkit/AudioController.h"

namespace Brenvik
{
Ref<System::Collections::IEnumerator> RespawnWhenGone::WatchSpawned(Ref<QuarnEngine::GameObject> instance)
{
    OstrevanAudio::AudioController::PlayAt(SCRIPT_STR(kSpawnSound), get_transform());
    while (spawned)
        co_yield Ref<System::Object>();
}
} // namespace Brenvik
