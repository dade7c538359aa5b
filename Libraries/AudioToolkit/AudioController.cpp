#include "Libraries/AudioToolkit/AudioController.h"

namespace OstrevanAudio
{
using Names = System::Collections::Generic::List<System::String>;

Ref<Names> AudioController::get_PlayedItems()
{
    if (!playedItems)
        playedItems = ScriptRuntime::New<Names>();
    return playedItems;
}

void AudioController::Play(Ref<System::String> itemName)
{
    get_PlayedItems()->Add(itemName);
}

void AudioController::PlayAt(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                             QuarnEngine::Vector3 worldPosition)
{
    lastPosition = parent ? parent->get_position() : worldPosition;
    get_PlayedItems()->Add(itemName);
}

void AudioController::ClearPlayed()
{
    get_PlayedItems()->Clear();
    lastPosition = QuarnEngine::Vector3{};
}
} // namespace OstrevanAudio
