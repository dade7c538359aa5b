#pragma once
// AudioController: plays audio items by name. Until the audio toolkit's mixer and item tables exist it
// plays nothing and only records what was asked (the item name and where, the audio state), so the game's
// sound cues can be seen by tests. Main thread only.
#include "ScriptAPI/Transform.h"
#include "ScriptAPI/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

class AudioController final : public System::Object
{
    SCRIPT_CLASS(AudioController, System::Object)

public:
    // Plays the item (records its name).
    static void Play(Ref<System::String> itemName);
    // Plays the item attached to the transform, or at the world position when the transform is null.
    static void PlayAt(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                       QuarnEngine::Vector3 worldPosition);

    // The names asked for so far, oldest first, and the position of the last one.
    static Ref<System::Collections::Generic::List<System::String>> get_PlayedItems();
    static QuarnEngine::Vector3 get_LastPosition() { return lastPosition; }
    static void ClearPlayed();
    // Switches the audio objects to the audio state of that index (recorded) and logs the index.
    static void SetAudioState(int32_t index);
    static int32_t get_AudioState() { return audioState; }

    static inline Ref<System::Collections::Generic::List<System::String>> playedItems;
    static inline QuarnEngine::Vector3 lastPosition{};
    static inline int32_t audioState = -1; // none set yet
};
} // namespace OstrevanAudio
