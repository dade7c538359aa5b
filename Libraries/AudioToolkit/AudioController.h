#pragma once
// AudioController: plays audio items by name. Until the audio toolkit's mixer and item tables exist it
// plays nothing and only records what was asked (the item name and where, the audio state, the items
// stopped), so the game's sound cues can be seen by tests; each play makes an AudioObject, which plays
// until it is stopped. It already keeps the categories' volumes (from scene data), which the mixer will
// hear; an unknown category name reads as 0 and is not set, each with a warning. Main thread only.
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;
class AudioObject;

class AudioController final : public System::Object
{
    SCRIPT_CLASS(AudioController, System::Object)

public:
    // Each play records the item's name and returns its audio object (none for a null or empty name).
    // Play: at the audio listener.
    static Ref<AudioObject> Play(Ref<System::String> itemName);
    // Attached to the transform, or at the world position when the transform is null.
    static Ref<AudioObject> PlayAt(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                                   QuarnEngine::Vector3 worldPosition);
    static Ref<AudioObject> PlayAtPosition(Ref<System::String> itemName, QuarnEngine::Vector3 worldPosition);
    // Recorded as Play records, at the placement PlayAt takes; volume, delay and start time are kept for
    // the mixer.
    static Ref<AudioObject> PlayItem(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                                     QuarnEngine::Vector3 worldPosition, float volume, float delay, float startTime);
    // At the audio listener after the delay (kept for the mixer), recorded as Play records.
    static Ref<AudioObject> PlayDelayed(Ref<System::String> itemName, float volume, float delay);
    // The item as the music track, recorded as Play records: the track playing before is stopped (the
    // mixer will cross-fade them), and the playlist flag is cleared. Volume, delay and start time are
    // kept for the mixer.
    static Ref<AudioObject> PlayMusic(Ref<System::String> itemName, float volume, float delay, float startTime);
    // The music track playing, null when none.
    static Ref<AudioObject> get_MusicTrack();
    // Stops every playing instance of the item.
    static void Stop(Ref<System::String> itemName);
    // Whether an instance of the item plays.
    static bool IsPlaying(Ref<System::String> itemName);
    // The names of the instances stopped, oldest first (AudioObject.Stop reports here).
    static Ref<System::Collections::Generic::List<System::String>> get_StoppedItems();
    SCRIPT_HIDDEN static void RecordStop(AudioObject* stopped);

    // The names asked for, oldest first, and the position of the last one.
    static Ref<System::Collections::Generic::List<System::String>> get_PlayedItems();
    static QuarnEngine::Vector3 get_LastPosition() { return lastPosition; }
    // Forgets what was played and stopped; every instance still playing is stopped first.
    static void ClearPlayed();
    // Switches the audio objects to the audio state of that index (recorded) and logs the index.
    static void SetAudioState(int32_t index);
    static int32_t get_AudioState() { return audioState; }

    // The categories the scene data declares, with their volumes (replacing those declared before).
    static void SetCategories(Ref<System::Array<System::String>> names, Ref<System::Array<float>> volumes);
    static float GetCategoryVolume(Ref<System::String> category);
    static void SetCategoryVolume(Ref<System::String> category, float volume);
    static void ClearCategories();
    // The items the scene data declares (the item tables' names): GetAudioItem gives the name of a
    // declared item, null for any other.
    static void AddAudioItem(Ref<System::String> itemName);
    static Ref<System::String> GetAudioItem(Ref<System::String> itemName);
    static void ClearAudioItems();

    static inline Ref<System::Collections::Generic::List<System::String>> playedItems;
    static inline Ref<System::Collections::Generic::List<System::String>> stoppedItems;
    static inline Ref<System::Collections::Generic::List<AudioObject>> playingObjects;
    static inline Ref<System::Collections::Generic::List<System::String>> categoryNames;
    static inline Ref<System::Collections::Generic::List<float>> categoryVolumes;
    static inline Ref<System::Collections::Generic::List<System::String>> audioItems;
    static inline QuarnEngine::Vector3 lastPosition{};
    static inline int32_t audioState = -1; // none set
    static inline Ref<AudioObject> musicTrack;
    static inline bool playlistActive = false;

private:
    SCRIPT_HIDDEN static Ref<AudioObject> StartObject(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                                                      QuarnEngine::Vector3 worldPosition);
    // The instances still playing, dropping those whose object went away.
    SCRIPT_HIDDEN static Ref<System::Collections::Generic::List<AudioObject>> Playing();
};
} // namespace OstrevanAudio
