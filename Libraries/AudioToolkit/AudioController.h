#pragma once
// AudioController: the audio toolkit's controller component. The main controller is the singleton every
// static operation uses; supplementary ones only hand it their categories, entries and track lists. It
// builds the id map (its own entries first, the first entry of an id winning), checks audio-object
// prefabs and keeps the controller clock (wall-clock time in which a long gap counts as one frame) that
// repeat guards, audio objects and category fades run on. Category levels are set by name in every
// controller. The static plays only record what was asked, so tests can see the game's sound cues; each
// play makes an AudioObject that plays until stopped. Main thread only.
#include "Libraries/AudioToolkit/SoundModel.h"
#include "Libraries/AudioToolkit/TrackList.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;
class AudioObject;

class SCRIPT_ATTR(ComponentMenu("Ostrevan/Audio/AudioController")) AudioController
    : public Ostrevan::SingletonMonoBehaviour<AudioController>
{
    SCRIPT_CLASS(AudioController, Ostrevan::SingletonMonoBehaviour<AudioController>)

public:
    using Categories = System::Collections::Generic::List<SoundCategory>;
    using Controllers = System::Collections::Generic::List<AudioController>;

    void Ctor();

    // Engine messages. Awake runs the singleton base's first, then OnBecameInstance on the main
    // controller.
    void Awake() override;
    void OnEnable();
    void OnDisable();
    void OnDestroy() override;
    void Update();
    // False for a supplementary controller, which never becomes the instance.
    bool IsSingletonObject() override { return ActsAsInstance(); }
    bool ActsAsInstance() { return !supplementary; }
    // Starts the clock, checks the default prefab, builds the id map and starts the track history.
    void OnBecameInstance();

    // The id map anew from this controller's categories and each registered supplementary one's.
    void BuildEntryMap();
    // The controller's categories into the map: each owned by it, its entries registered, its own
    // prefab checked.
    void AddEntriesOf(Ref<AudioController> contributor);
    void EnsureEntryMap();
    void DropEntryMap() { entryMapReady = false; }
    // Registers a supplementary controller (the map is rebuilt at the next use) and gives its
    // categories the levels of the main controller's categories of the same names.
    void AttachSupplementary(Ref<AudioController> other);
    // Unregisters it; a warning naming its game object when none was ever registered.
    void DetachSupplementary(Ref<AudioController> other);
    void CopyCategoryLevels(Ref<AudioController> other);
    // While pooling, a prefab without the pool's component is warned of, else its pool preloaded; a prefab
    // without an AudioObject is an error.
    void CheckObjectPrefab(Ref<QuarnEngine::GameObject> prefab);
    // One step of the controller clock: the wall-clock time since the last step, or this frame's delta
    // time after a gap longer than the longest frame; 0 at the first step.
    static void AdvanceClock();
    static double get_clockTime() { return clockTime; }
    static double get_clockDelta() { return clockDelta; }

    // The entry of that id in the main controller's map (built on first use), null when none.
    SCRIPT_HIDDEN Ref<SoundEntry> FindEntry(Ref<System::String> entryID);
    Ref<SoundCategory::EntryMap> get_entryMap() { return entryMap; }
    bool get_entryMapReady() { return entryMapReady; }
    Ref<Controllers> get_supplementaryControllers() { return supplementaryControllers; }

    // Categories by name: the first in the main controller and then in each supplementary one; the
    // main one's first match and each supplementary one's first; this controller's own first.
    static Ref<SoundCategory> FindCategory(Ref<System::String> name);
    static Ref<Categories> FindCategoriesEverywhere(Ref<System::String> name);
    Ref<SoundCategory> FindOwnCategory(Ref<System::String> name);
    // Sets the volume of every category FindCategoriesEverywhere gives (a warning naming it when none).
    static void SetCategoryLevel(Ref<System::String> name, float volume);
    // The own volume of the category FindCategory gives; 0 and a warning when none.
    static float GetCategoryLevel(Ref<System::String> name);
    // Unloads the clips of this controller's categories.
    void ReleaseAllClips();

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

    // The entry id the main controller's map holds for itemName, null when none (or no controller).
    static Ref<System::String> GetAudioItem(Ref<System::String> itemName);

    Ref<QuarnEngine::GameObject> defaultObjectPrefab;
    bool keepBetweenScenes = false;
    bool releaseClipsOnDestroy = false;
    bool poolObjects = true;
    bool playWhenSilent = false;
    bool useSineFadeCurve = false;
    float musicBlendTime = 0.0f;
    float ambientBlendTime = 0.0f;
    bool splitBlendTimes = false;
    float musicBlendInTime = 0.0f;
    float musicBlendOutTime = 0.0f;
    float ambientBlendInTime = 0.0f;
    float ambientBlendOutTime = 0.0f;
    Ref<System::Array<SoundCategory>> soundCategories;
    Ref<System::Array<TrackList>> trackLists;
    Ref<System::Action<Ref<TrackList>>> onTrackListEnded;
    Ref<System::Array<System::String>> formerTrackIDs;
    bool repeatTrackList = false;
    bool shuffleTrackList = false;
    bool overlapTracks = false;
    float trackGap = 1.0f;
    Ref<System::String> activeTrackListName;

private:
    Ref<QuarnEngine::AudioListener> listenerCache;

public:
    bool musicOn = true;
    bool ambientOn = true;
    bool effectsMuted = false;

private:
    // Run-time state, not stored: the id map, whether it is built, the registered supplementary controllers.
    bool entryMapReady = false;

public:
    bool supplementary = false;
    bool playbackBlocked = false;

private:
    Ref<SoundCategory::EntryMap> entryMap;

public:
    float controllerVolume = 1.0f;

private:
    Ref<Controllers> supplementaryControllers;

public:
    // The controller clock, the last wall-clock reading (below 0 before the first step) and the last step.
    static inline double clockTime = 0.0;
    static inline double lastClockReading = -1.0;
    static inline double clockDelta = -1.0;
    // Supplementary controllers enabled before the main one.
    static inline Ref<Controllers> waitingSupplementaries;
    // The track indices played (made when the main controller is set up) and whether a track list plays.
    static inline Ref<System::Collections::Generic::List<int32_t>> trackHistory;
    static inline bool trackListActive = false;

    static inline Ref<System::Collections::Generic::List<System::String>> playedItems;
    static inline Ref<System::Collections::Generic::List<System::String>> stoppedItems;
    static inline Ref<System::Collections::Generic::List<AudioObject>> playingObjects;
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
