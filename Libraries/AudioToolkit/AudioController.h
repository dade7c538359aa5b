#pragma once
// AudioController: the audio toolkit's controller component. The main controller is the singleton every
// static operation uses; supplementary ones hand it their categories, entries and track lists. It builds
// the id map (own entries first, the first entry of an id winning), checks audio-object prefabs and keeps
// the controller clock (wall-clock time in which a long gap counts as one frame) that repeat guards,
// audio objects and category fades run on. The play path looks an entry up, applies its repeat guard and
// instance limit, picks its variants and starts each on a pooled AudioObject. It also keeps the music and
// ambient channels and plays track lists on the music channel (AudioControllerChannels.cpp,
// AudioControllerTrackLists.cpp). Main thread only.
#include "Libraries/AudioToolkit/SoundModel.h"
#include "Libraries/AudioToolkit/TrackList.h"
#include "Libraries/StandardScripts/Pooling/PoolableReference.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;
class AudioObject;

class SCRIPT_ATTR(ComponentMenu("Ostrevan/Audio/AudioController")) AudioController
    : public Ostrevan::SingletonMonoBehaviour<AudioController>, public QuarnEngine::ISerializationCallbackReceiver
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
    // One step of the controller clock: the wall-clock time (or DSP time, clockFollowsDspTime) since the
    // last step, or this frame's delta time after a gap longer than the longest frame; 0 at the first step.
    static void AdvanceClock();
    static double get_clockTime() { return clockTime; }
    static double get_clockDelta() { return clockDelta; }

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

    // ---- playing ----
    // Every static play runs on the main controller and returns the audio object that now plays (of the
    // last variant that made one when several play at once), null when nothing plays.
    // In front of the audio listener (one unit ahead of it), no parent; a warning and null without one.
    static Ref<AudioObject> Play(Ref<System::String> entryID);
    static Ref<AudioObject> Play(Ref<System::String> entryID, float volume, float delay, float startTime);
    // At the parent's world position, attached to it.
    static Ref<AudioObject> PlayAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent);
    static Ref<AudioObject> PlayAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent, float volume,
                                   float delay, float startTime);
    // At the world position, attached to the parent when there is one.
    static Ref<AudioObject> PlayItem(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                     QuarnEngine::Vector3 worldPosition);
    static Ref<AudioObject> PlayItem(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                     QuarnEngine::Vector3 worldPosition, float volume, float delay, float startTime);
    // Starting at that time of the audio DSP clock; the repeat guard does not apply.
    static Ref<AudioObject> PlayAtDspTime(Ref<System::String> entryID, double dspTime, Ref<QuarnEngine::Transform> parent,
                                          QuarnEngine::Vector3 worldPosition, float volume, float startTime);
    // delta seconds after the followed object ends (after now when it is not playing), at its place.
    static Ref<AudioObject> PlayFollowing(Ref<System::String> entryID, Ref<AudioObject> followed, double delta,
                                          float volume, float startTime);
    // The cached listener while its object lives, else the first one found in the loaded scenes.
    static Ref<QuarnEngine::AudioListener> FindListener();
    // One unit in front of the listener; false, and a warning naming the id, without one.
    SCRIPT_HIDDEN static bool InFrontOfListener(const Ref<System::String>& entryID, QuarnEngine::Vector3& position);

    // The play core: playback switch, entry look-up, repeat guard (unscheduled plays only), instance limit.
    Ref<AudioObject> StartEntry(Ref<System::String> entryID, int32_t channel, Ref<QuarnEngine::Transform> parent,
                                Ref<AudioObject> reused, float volume, QuarnEngine::Vector3 worldPosition, float delay,
                                float startTime, double dspTime, float initialFade);
    // The entry's picked variants, each through StartVariant.
    Ref<AudioObject> StartEntryVariants(Ref<SoundEntry> entry, int32_t channel, Ref<QuarnEngine::Transform> parent,
                                        Ref<AudioObject> reused, float volume, QuarnEngine::Vector3 worldPosition,
                                        float delay, float startTime, double dspTime, float initialFade);
    // One variant onto a new (or the reused) audio object, configured and started; a reference variant
    // plays its entry through StartEntry.
    Ref<AudioObject> StartVariant(Ref<AudioVariant> variant, int32_t channel, Ref<QuarnEngine::Transform> parent,
                                  Ref<AudioObject> reused, float volume, QuarnEngine::Vector3 worldPosition, float delay,
                                  float startTime, double dspTime, float initialFade);
    // The entry of that id in this controller's map (built on first use), null when none.
    Ref<SoundEntry> LookUpEntry(Ref<System::String> entryID);
    // The main controller's LookUpEntry; null (or false) without a main controller.
    static Ref<SoundEntry> GetEntry(Ref<System::String> entryID);
    static bool HasEntry(Ref<System::String> entryID);

    // ---- control and queries ----
    // Stops the playing (not paused) objects of the id with their own fade-out, or that one (below 0: their
    // own, 0: at once), and the current music or ambient object of the id (paused or not), which leaves its
    // channel; false, and a warning for an unknown id, when nothing was stopped.
    static bool StopEntry(Ref<System::String> entryID);
    static bool StopEntry(Ref<System::String> entryID, float fadeOutLength);
    // Whether an object of the id plays (paused ones do not count).
    static bool IsEntryPlaying(Ref<System::String> entryID);
    // The live audio objects that play, in registry order, with the paused ones (a pause still fading
    // counts) when includePaused is set; of one id.
    static Ref<System::Collections::Generic::List<AudioObject>> ListActiveObjects(bool includePaused);
    static Ref<System::Collections::Generic::List<AudioObject>> ListActiveObjects(Ref<System::String> entryID,
                                                                                 bool includePaused);
    // ---- control over what plays (AudioControllerControl.cpp) ----
    // Everything: the current music and ambient objects through their channels (a stop clears them, a
    // paused one included), then every other playing object; paused objects stay paused. Without a fade-out
    // each object uses its own.
    static void StopEverything();
    static void StopEverything(float fadeOutLength);
    static void PauseEverything(float fadeOutLength);
    // The channels' resumes (refused while a channel is off), then every paused object but a current
    // channel object whose channel is off.
    static void ResumeEverything(float fadeInLength);
    // Objects whose category or a parent of it has the name; a current channel object goes through its
    // channel only when its own category has the name. Resuming a category resumes channel objects even
    // while their channel is off.
    static void StopInCategory(Ref<System::String> categoryName, float fadeOutLength);
    static void PauseInCategory(Ref<System::String> categoryName, float fadeOutLength);
    static void ResumeInCategory(Ref<System::String> categoryName, float fadeInLength);
    // The playing objects alone.
    static Ref<System::Collections::Generic::List<AudioObject>> ListActiveObjects();
    static Ref<System::Collections::Generic::List<AudioObject>> ListActiveObjectsInCategory(
        Ref<System::String> categoryName, bool includePaused);
    static int32_t CountActiveObjects(Ref<System::String> entryID, bool includePaused);
    // The main controller's volume and then each supplementary one's; the main one's.
    static void SetControllerVolume(float volume);
    static float GetControllerVolume();
    // Sound-channel objects of the main controller's categories silent (music and ambience are not).
    static void MuteEffects(bool muted);
    static bool AreEffectsMuted();
    // The fade of every category of that name (a warning naming it when none).
    static void FadeCategoryOut(Ref<System::String> categoryName, float fadeOutLength, float startAfter);
    static void FadeCategoryIn(Ref<System::String> categoryName, float fadeInLength, bool cancelFadeOut);
    // Run-time model changes on the main controller; the id map is rebuilt at the next play.
    static Ref<SoundCategory> CreateCategory(Ref<System::String> categoryName);
    // An error naming it when the main controller has no such category.
    static void DeleteCategory(Ref<System::String> categoryName);
    static void AddEntryToCategory(Ref<SoundCategory> category, Ref<SoundEntry> entry);
    // A new entry of that id with one variant holding the clip.
    static Ref<SoundEntry> AddEntryToCategory(Ref<SoundCategory> category, Ref<QuarnEngine::AudioClip> clip,
                                              Ref<System::String> entryID);
    // Removes the entry from its category and the id map; false when there is none or its category does
    // not hold it.
    static bool DeleteEntry(Ref<System::String> entryID);
    // Every audio object in the game object and its children (inactive ones too) unparented at its world
    // place, so it plays on when the game object goes.
    static void DetachAudioObjects(Ref<QuarnEngine::GameObject> gameObject);
    // Every playing or paused object's source volumes written anew.
    static void RefreshVolumes();
    // The entry's own maximum distance when it overrides the spatial settings, else its audio-object
    // prefab's source's; 0 and a warning for an unknown id.
    static float GetEntryMaxDistance(Ref<System::String> entryID);
    // A new volume refreshes every object's; so does a new mute state.
    float get_controllerVolume() { return controllerVolume; }
    void set_controllerVolume(float value);
    bool get_effectsMuted() { return effectsMuted; }
    void set_effectsMuted(bool value);
    bool get_playbackBlocked() { return playbackBlocked; }
    void set_playbackBlocked(bool value) { playbackBlocked = value; }
    bool get_supplementary() { return supplementary; }
    void set_supplementary(bool value) { supplementary = value; }

    // MusicPlay in front of the listener (or at the music anchor); the current music object while it plays.
    static Ref<AudioObject> PlayMusic(Ref<System::String> entryID, float volume, float delay, float startTime);
    static Ref<AudioObject> get_MusicTrack();

    // ---- the music and ambient channels ----
    // Each channel has at most one current object, held through a pool-safe reference. A new sound on a
    // channel stops the current object when it plays, with the channel's fade-out, and then fades the new one
    // in when the channel's fade-in time is above 0; a paused current object counts as not playing: it stays
    // paused and stops being current. A switched-off channel refuses new sounds and resumes. The music plays
    // end track-list mode, the ambient ones leave it alone. Without a parent a channel's sound plays at and
    // under its anchor, or in front of the listener (a warning and null without one).
    static Ref<AudioObject> MusicPlay(Ref<System::String> entryID, float volume, float delay, float startTime);
    static Ref<AudioObject> MusicPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                      QuarnEngine::Vector3 worldPosition, float volume, float delay, float startTime);
    // At the parent's world position, under it; nothing plays without a parent.
    static Ref<AudioObject> MusicPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent, float volume,
                                      float delay, float startTime);
    // True when a current object was stopped (at once, or with that fade-out) or told to pause.
    static bool MusicStop();
    static bool MusicStop(float fadeOutLength);
    static bool MusicPause(float fadeOutLength);
    // A pause still fading out counts.
    static bool MusicIsPaused();
    // False while the channel is off or nothing current is paused.
    static bool MusicResume(float fadeInLength);
    static Ref<AudioObject> MusicCurrent();
    static void MusicSetOn(bool on);
    static bool MusicIsOn();
    static Ref<AudioObject> AmbientPlay(Ref<System::String> entryID, float volume, float delay, float startTime);
    static Ref<AudioObject> AmbientPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                        QuarnEngine::Vector3 worldPosition, float volume, float delay, float startTime);
    static Ref<AudioObject> AmbientPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent, float volume,
                                        float delay, float startTime);
    static bool AmbientStop();
    static bool AmbientStop(float fadeOutLength);
    static bool AmbientPause(float fadeOutLength);
    static bool AmbientIsPaused();
    static bool AmbientResume(float fadeInLength);
    static Ref<AudioObject> AmbientCurrent();
    static void AmbientSetOn(bool on);
    static bool AmbientIsOn();
    // The channel workers on the main controller: placed at the anchor or the listener; at that place.
    Ref<AudioObject> BeginMusic(Ref<System::String> entryID, float volume, float delay, float startTime);
    Ref<AudioObject> BeginMusicAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                  QuarnEngine::Vector3 worldPosition, float volume, float delay, float startTime);
    Ref<AudioObject> BeginAmbient(Ref<System::String> entryID, float volume, float delay, float startTime);
    Ref<AudioObject> BeginAmbientAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                    QuarnEngine::Vector3 worldPosition, float volume, float delay, float startTime);
    static bool EndMusicObject(float fadeOutLength);
    static bool HoldMusicObject(float fadeOutLength);
    static Ref<AudioObject> CurrentMusicObject();
    static void SetCurrentMusicObject(Ref<AudioObject> object);
    static bool EndAmbientObject(float fadeOutLength);
    static bool HoldAmbientObject(float fadeOutLength);
    static Ref<AudioObject> CurrentAmbientObject();
    static void SetCurrentAmbientObject(Ref<AudioObject> object);
    // Switching a channel off pauses its current object at once; on again plays it on when it was paused.
    bool get_musicOn() { return musicOn; }
    void set_musicOn(bool value);
    bool get_ambientOn() { return ambientOn; }
    void set_ambientOn(bool value);
    // The separate times when splitBlendTimes is set, else the channel's one blend time; the setters write
    // the separate times.
    float get_musicBlendInTime() { return splitBlendTimes ? musicBlendInTime : musicBlendTime; }
    void set_musicBlendInTime(float value) { musicBlendInTime = value; }
    float get_musicBlendOutTime() { return splitBlendTimes ? musicBlendOutTime : musicBlendTime; }
    void set_musicBlendOutTime(float value) { musicBlendOutTime = value; }
    float get_ambientBlendInTime() { return splitBlendTimes ? ambientBlendInTime : ambientBlendTime; }
    void set_ambientBlendInTime(float value) { ambientBlendInTime = value; }
    float get_ambientBlendOutTime() { return splitBlendTimes ? ambientBlendOutTime : ambientBlendTime; }
    void set_ambientBlendOutTime(float value) { ambientBlendOutTime = value; }

    // ---- track lists ----
    // The current track list is the one named activeTrackListName, looked for in this controller's track
    // lists and then in each supplementary controller's. Its tracks play on the music channel one after
    // the other; every track started (or tried) goes into the history, which shuffling reads to avoid
    // near repeats and stepping back walks.
    // Selects the named list (an empty name keeps the current one), clears the history, plays the first.
    static Ref<AudioObject> PlayTrackList(Ref<System::String> name);
    // The next or previous track at once while a track list plays, else null.
    static Ref<AudioObject> SkipToNextTrack();
    static Ref<AudioObject> SkipToPreviousTrack();
    // Clears the mode when its music object is gone.
    static bool IsTrackListActive();
    // False, and an error naming it, when no track list has that name.
    static bool SelectTrackList(Ref<System::String> name);
    // A copy of the named list's ids (the current list's for an empty name), null without such a list.
    static Ref<System::Array<System::String>> GetTrackIDs(Ref<System::String> name);
    // The current list's new id count; 0, adding nothing, without a current list.
    static int32_t AppendToTrackList(Ref<System::String> entryID);
    static Ref<TrackList> AddTrackList(Ref<System::String> name, Ref<System::Array<System::String>> ids);
    static void ClearTrackLists();
    static void ClearTrackHistory();
    static void DropNewestHistoryEntry();
    Ref<TrackList> ActiveTrackList();
    Ref<TrackList> FindTrackList(Ref<System::String> name);
    Ref<AudioObject> BeginTrackList();
    // Records the index and starts its id on the music channel as a track (null below 0 or past the ids).
    Ref<AudioObject> StartTrack(int32_t index, float delay);
    Ref<AudioObject> GoToNextTrack(float delay);
    Ref<AudioObject> GoToPreviousTrack(float delay);
    // -1 when the list has run out (and, without a current list, a warning).
    int32_t ChooseNextTrack();
    // -1 at the start; stepping back drops the newest two history entries.
    int32_t ChoosePreviousTrack();
    // A track's object reports that it ended (or, overlapping, is about to): the next track, or the end.
    void OnTrackEnded(Ref<AudioObject> track);
    // The older single list of saved scenes becomes the first track list.
    void MigrateFormerTrackIDs();
    void SelectFirstTrackList();
    void OnBeforeSerialize() override {}
    void OnAfterDeserialize() override { MigrateFormerTrackIDs(); }

    // Stores the index of the audio state and logs it.
    static void SetAudioState(int32_t index);
    static int32_t get_AudioState() { return audioState; }

    // ---- the play log, for tests (not for scripts) ----
    // Each object the play core started (entry id, world position, channel, frame) and each stop asked
    // of an object that played.
    struct PlayRecord
    {
        std::string entryID;
        QuarnEngine::Vector3 position;
        int32_t channel = 0;
        int32_t frame = 0;
    };
    SCRIPT_HIDDEN static const std::vector<PlayRecord>& PlayLog() { return playLog; }
    // The ids of the plays, oldest first; of the stops; the position of the last play.
    SCRIPT_HIDDEN static Ref<System::Collections::Generic::List<System::String>> get_PlayedItems();
    SCRIPT_HIDDEN static Ref<System::Collections::Generic::List<System::String>> get_StoppedItems();
    SCRIPT_HIDDEN static QuarnEngine::Vector3 get_LastPosition();
    SCRIPT_HIDDEN static void RecordStop(AudioObject& stopped);
    // Every audio object still alive stopped and given back, the log and the audio state forgotten.
    SCRIPT_HIDDEN static void ClearPlayed();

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
    // The clock reads the audio DSP clock (AudioSettings.dspTime) in place of the wall clock: a host that
    // mixes in steps (the headless player's stepped runs) sets it, so that repeat guards, fades and the
    // objects' times follow the mixed samples alone.
    SCRIPT_HIDDEN static inline bool clockFollowsDspTime = false;
    // Supplementary controllers enabled before the main one.
    static inline Ref<Controllers> waitingSupplementaries;
    // The track indices played (made when the main controller is set up) and whether a track list plays.
    static inline Ref<System::Collections::Generic::List<int32_t>> trackHistory;
    static inline bool trackListActive = false;

    // The channels' current objects (made on first use) and the transforms their sounds play under.
    static inline Ref<Ostrevan::PoolableReference<AudioObject>> musicHandle;
    static inline Ref<Ostrevan::PoolableReference<AudioObject>> ambientHandle;
    static inline Ref<QuarnEngine::Transform> musicAnchor;
    static inline Ref<QuarnEngine::Transform> ambientAnchor;

    static inline int32_t audioState = -1; // none set

private:
    SCRIPT_HIDDEN static inline std::vector<PlayRecord> playLog;
    SCRIPT_HIDDEN static inline std::vector<std::string> stopLog;

    // The main controller the static plays run on; none in a scene without one, where they play nothing
    // (and log nothing, as a scene without sound is no fault).
    SCRIPT_HIDDEN static Ref<AudioController> MainForPlays();
    // A play in front of the listener on the main controller.
    SCRIPT_HIDDEN static Ref<AudioObject> PlayAtListener(Ref<System::String> entryID, float volume, float delay,
                                                         float startTime);
    // The owning controller of an entry's category (this one without a category).
    SCRIPT_HIDDEN Ref<AudioController> OwnerOf(const Ref<SoundEntry>& entry);
};
} // namespace OstrevanAudio
