#pragma once
// The sound model the audio controller is configured with in scene data: named categories (SoundCategory)
// of playable entries (SoundEntry), each with its variants (AudioVariant: a clip, or a reference to another
// entry). Categories form a hierarchy by parent name, through which volume, fade, audio-object prefab and
// mixer group are inherited; entries register under their ids in the controller's id map, and each entry
// turns its variants' weights into the cumulative weight line the variant picker samples. Plain
// serializable objects owned by the controller's category array; main thread.
#include "Libraries/AudioToolkit/FadeEnvelope.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;
class AudioController;
class SoundCategory;
class SoundEntry;

// What a variant plays.
enum class AudioVariantKind : int32_t
{
    Clip = 0,
    EntryReference = 1,
};

// How an entry repeats: chains play variant after variant on the audio object's two sources.
enum class RepeatMode : int32_t
{
    Once = 0,
    Loop = 1,
    Chain = 2,
    ChainLooped = 3, // each chained variant also loops its source; stored entries read it as Chain
    ChainLoopLast = 4,
    ChainLoopNextToLast = 5,
};

class SCRIPT_ATTR(Serializable) AudioVariant final : public System::Object
{
    SCRIPT_CLASS(AudioVariant, System::Object)

public:
    void Ctor();
    // A copy of source owned by owner: the reference only for a reference variant, the clip and every
    // other definition field, the source's text entries in a list of its own; the weight line is left
    // for the owner to normalise. No source, or one without its text entries, raises
    // NullReferenceException.
    void Ctor(Ref<AudioVariant> source, Ref<SoundEntry> owner);

    int32_t get_kind() { return kind; }
    float get_cumulativeWeight() { return cumulativeWeight; }
    void set_cumulativeWeight(float value) { cumulativeWeight = value; }
    Ref<SoundEntry> get_entry() { return entry; }
    void set_entry(Ref<SoundEntry> value) { entry = value; }
    // "Entry: " and the referenced id, or "Clip: " and the clip's name.
    Ref<System::String> ToString() override;

    int32_t kind = 0; // an AudioVariantKind
    float weight = 1.0f;
    bool solo = false;
    Ref<System::String> referencedEntryID;
    Ref<QuarnEngine::AudioClip> clip;
    float volume = 1.0f;
    float pitchSemitones = 0.0f;
    float pan = 0.0f;
    float delay = 0.0f;
    float pitchJitter = 0.0f;
    float volumeJitter = 0.0f;
    float delayJitter = 0.0f;
    float endAt = 0.0f; // 0: to the clip's end
    float startAt = 0.0f;
    float fadeInLength = 0.0f;
    float fadeOutLength = 0.0f;
    bool startAnywhere = false;
    // Notes kept with the variant; the toolkit only creates and copies them.
    Ref<System::Collections::Generic::List<System::String>> textEntries;
    float cumulativeWeight = -1.0f; // upper end of the variant's share in its entry's line
    int32_t index = 0;

private:
    Ref<SoundEntry> entry; // the owner, set by normalisation; not stored
};

class SCRIPT_ATTR(Serializable) SoundEntry final : public System::Object, public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(SoundEntry, System::Object)

public:
    void Ctor() {}
    // A copy of every definition field (entryID to spatialBlend) with a copy of each variant owned by the
    // copy; the pick slot, the last play time and the category keep their defaults.
    void Ctor(Ref<SoundEntry> source);

    Ref<SoundCategory> get_category() { return category; }
    void set_category(Ref<SoundCategory> value) { category = value; }
    // Joins the category and normalises the weights.
    void Attach(Ref<SoundCategory> owner);
    // The cumulative weight line over the usable variants (only the solo ones when any usable one is
    // solo); an entry whose counted weights sum to 0 or less keeps its line.
    void NormalizeWeights();
    // A reference variant naming an entry, or a clip variant with a live clip.
    static bool IsUsableVariant(Ref<AudioVariant> variant);
    // Unloads each variant's clip: as an asset when it preloads its data, else only its audio data.
    void UnloadClips();

    // A stored repeat mode 3 reads as 2; the pick slot starts empty.
    void OnAfterDeserialize() override;
    void OnBeforeSerialize() override;

    Ref<System::String> entryID;
    int32_t repeatMode = 0;
    int32_t chainCount = 0;
    float chainOverlap = 0.0f;
    float chainOverlapJitter = 0.0f;
    float pitchJitter = 0.0f;
    float volumeJitter = 0.0f;
    bool endsWithScene = true;
    float volume = 1.0f;
    int32_t pickRule = 2; // WeightedNoRepeat
    float replayGuard = 0.1f;
    int32_t instanceLimit = 0; // 0: no limit
    float delay = 0.0f;
    bool overrideSpatialSettings = false;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float spatialBlend = 0.0f;
    Ref<System::Array<AudioVariant>> variants;
    int32_t lastVariantIndex = -1; // -1: no pick
    double lastPlayTime = -1.0;

private:
    Ref<SoundCategory> category; // set at registration; not stored
};

class SCRIPT_ATTR(Serializable) SoundCategory final : public System::Object
{
    SCRIPT_CLASS(SoundCategory, System::Object)

public:
    using EntryMap = System::Collections::Generic::Dictionary<System::String, SoundEntry>;

    void Ctor() {}
    void Ctor(Ref<AudioController> owner) { controller = owner; }

    float get_volume() { return volume; }
    void set_volume(float value) { volume = value; }
    // The fade factor at the controller's clock times the own volume times the parent's effective volume.
    float EffectiveVolume();
    // The category named parentName, found once through the controller and kept (also when none);
    // none without a name, and none after a warning without a controller.
    Ref<SoundCategory> get_Parent();
    void set_Parent(Ref<SoundCategory> value);
    Ref<AudioController> get_controller() { return controller; }
    void set_controller(Ref<AudioController> value) { controller = value; }
    // The own prefab, else the parent's, else the top category's controller's default; none for a top
    // category without a controller.
    Ref<QuarnEngine::GameObject> EffectiveObjectPrefab();
    Ref<QuarnEngine::Audio::AudioMixerGroup> EffectiveMixerGroup();
    // Binds each entry to this category and normalises its weights; with a map, enters each under its id,
    // the first of an id winning (a later one is warned of, with the controller as context).
    void RegisterEntries(Ref<EntryMap> map);
    // The entry's index, -1 when absent.
    int32_t IndexOfEntry(Ref<SoundEntry> entry);
    // Whether ancestor is the category or one of its parents.
    static bool IsWithin(Ref<SoundCategory> category, Ref<SoundCategory> ancestor);
    // Whether the category or one of its parents has that name.
    SCRIPT_HIDDEN static bool IsWithinNamed(Ref<SoundCategory> category, Ref<System::String> name);
    void UnloadClips();
    // The envelope's operations on the controller's clock.
    void FadeIn(float length, bool cancelFadeOut);
    void FadeOut(float length, float startAfter);
    bool IsFadingIn() { return Fade()->IsFadingIn(); }
    bool IsFadingOut() { return Fade()->IsFadingOut(); }
    bool IsFadeOutFinished() { return Fade()->IsFadeOutFinished(); }

    Ref<System::String> name;

private:
    Ref<SoundCategory> parentCache; // resolved from parentName; not stored
    Ref<FadeEnvelope> fade;         // made on first use; not stored

    // The envelope, made on first use, its clock at the controller's.
    SCRIPT_HIDDEN Ref<FadeEnvelope> Fade();
    // The envelope brought to the controller's clock.
    SCRIPT_HIDDEN Ref<FadeEnvelope> FadeAtClock();

public:
    Ref<System::String> parentName; // empty: no parent
    Ref<AudioController> controller;
    Ref<QuarnEngine::GameObject> objectPrefab; // none: inherited
    Ref<System::Array<SoundEntry>> entries;
    float volume = 1.0f;
    Ref<QuarnEngine::Audio::AudioMixerGroup> mixerGroup; // none: inherited
};
} // namespace OstrevanAudio
