/*
 * Turns sound definitions read from scene data into a form that can be queried and played.
 * RegisterEntries binds a category's entries through Attach, which normalises their variants'
 * weights, and then files them in the id map it was given. Inherited values and ancestry questions
 * go through WalkUp, which climbs by get_Parent; that resolves parentName through the controller
 * and keeps what it finds, so a category naming a parent needs its controller set before the first
 * climb. Entries and variants made by the copying Ctor carry the definition alone and have no
 * usable weight line until they are attached.
 */
#include "Libraries/AudioToolkit/SoundModel.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioMessages.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"

namespace OstrevanAudio
{
namespace SoundModelCpp
{
using AudioMessages::Naming;

// Scene data may name parents in a loop; a chain longer than this is taken for one and cut there.
constexpr int32_t kLongestParentChain = 64;

// Calls visit with the category and each parent upwards until visit answers true or the chain ends; the
// last category visited. A looping chain is cut after a warning naming the category it started from.
template <class Visit> Ref<SoundCategory> WalkUp(Ref<SoundCategory> start, Visit&& visit)
{
    Ref<SoundCategory> current = start;
    for (int32_t hops = 0; current; ++hops)
    {
        // The visit comes before the parent lookup, so the start category is tested too and a hit
        // ends the walk without resolving a further parent.
        if (visit(current))
            return current;
        Ref<SoundCategory> parent = current->get_Parent();
        if (!parent)
            return current;
        // Checked once a further parent is known: at hops 63 the 64th category has been visited
        // and the walk stops there. A chain of exactly 64 has no parent left at that point and
        // returns above without the warning.
        if (hops + 1 >= kLongestParentChain)
        {
            QuarnEngine::Debug::LogWarning(
                Naming("Audio: the parents of category ", start->name,
                       " form a loop; the chain is cut"));
            return current;
        }
        current = parent;
    }
    // Reached with a null start alone, since a pass over a live category either returns or moves
    // on to a live parent.
    return current;
}
} // namespace SoundModelCpp

void AudioVariant::Ctor()
{
    textEntries = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

void AudioVariant::Ctor(Ref<AudioVariant> source, Ref<SoundEntry> owner)
{
    Ctor();
    kind = source->kind;
    if (kind == static_cast<int32_t>(AudioVariantKind::EntryReference))
        referencedEntryID = source->referencedEntryID;
    clip = source->clip;
    weight = source->weight;
    solo = source->solo;
    volume = source->volume;
    pitchSemitones = source->pitchSemitones;
    pan = source->pan;
    delay = source->delay;
    pitchJitter = source->pitchJitter;
    volumeJitter = source->volumeJitter;
    delayJitter = source->delayJitter;
    endAt = source->endAt;
    startAt = source->startAt;
    fadeInLength = source->fadeInLength;
    fadeOutLength = source->fadeOutLength;
    startAnywhere = source->startAnywhere;
    // A source without a list fails here, after the plain fields have already been copied.
    const Ref<System::Collections::Generic::List<System::String>> entries = source->textEntries;
    for (int32_t i = 0; i < entries->Count(); ++i)
        textEntries->Add((*entries)[i]);
    // The index and cumulative weight keep their defaults, 0 and -1, until the owner runs
    // NormalizeWeights.
    entry = owner;
}

Ref<System::String> AudioVariant::ToString()
{
    if (kind == static_cast<int32_t>(AudioVariantKind::EntryReference))
        return System::String::Concat(System::String::FromUtf8("Entry: ").Get(), referencedEntryID.Get());
    return System::String::Concat(System::String::FromUtf8("Clip: ").Get(),
                                  clip ? clip->get_name().Get() : System::String::FromUtf8("none").Get());
}

void SoundEntry::Ctor(Ref<SoundEntry> source)
{
    entryID = source->entryID;
    repeatMode = source->repeatMode;
    chainCount = source->chainCount;
    chainOverlap = source->chainOverlap;
    chainOverlapJitter = source->chainOverlapJitter;
    pitchJitter = source->pitchJitter;
    volumeJitter = source->volumeJitter;
    endsWithScene = source->endsWithScene;
    volume = source->volume;
    pickRule = source->pickRule;
    replayGuard = source->replayGuard;
    instanceLimit = source->instanceLimit;
    delay = source->delay;
    overrideSpatialSettings = source->overrideSpatialSettings;
    minDistance = source->minDistance;
    maxDistance = source->maxDistance;
    spatialBlend = source->spatialBlend;
    // A source without an array leaves the copy without one, which the other methods here accept
    // as having no variants.
    if (!source->variants)
        return;
    const int32_t count = source->variants->Length();
    variants = System::Array<AudioVariant>::New(count);
    Ref<SoundEntry> self(this);
    // An empty slot stays empty in the copy, so the variants keep the indices they had in the
    // source.
    for (int32_t i = 0; i < count; ++i)
        if (Ref<AudioVariant> original = (*source->variants)[i])
            (*variants)[i] = ScriptRuntime::New<AudioVariant>(original, self);
}

void SoundEntry::Attach(Ref<SoundCategory> owner)
{
    category = owner;
    NormalizeWeights();
}

bool SoundEntry::IsUsableVariant(Ref<AudioVariant> variant)
{
    if (!variant)
        return false;
    if (variant->kind == static_cast<int32_t>(AudioVariantKind::EntryReference))
        return !System::String::IsNullOrEmpty(variant->referencedEntryID.Get());
    return variant->kind == static_cast<int32_t>(AudioVariantKind::Clip) && static_cast<bool>(variant->clip);
}

void SoundEntry::NormalizeWeights()
{
    if (!variants)
        return;
    const int32_t count = variants->Length();
    // A solo flag on an unusable variant does not count, otherwise it would silence the usable
    // ones and leave nothing to pick.
    bool soloOnly = false;
    for (int32_t i = 0; i < count; ++i)
        if (Ref<AudioVariant> variant = (*variants)[i]; IsUsableVariant(variant) && variant->solo)
            soloOnly = true;
    Ref<SoundEntry> self(this);
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<AudioVariant> variant = (*variants)[i];
        if (!variant)
            continue;
        // Owner and index are set before the sum is judged, so they are right even for unusable
        // variants and for an entry whose weights add up to nothing.
        variant->set_entry(self);
        variant->index = i;
        if (IsUsableVariant(variant) && (!soloOnly || variant->solo))
            sum += variant->weight;
    }
    // Guards the division below; the cumulative weights stay as they were.
    if (sum <= 0.0f)
        return;
    // A variant that does not count keeps the running value reached before it: an empty share.
    float running = 0.0f;
    // Weights 1 and 3 sum to 4 and give the ends 0.25 and 1.0. With the second one solo the sum is
    // 3, and the ends become 0.0 and 1.0, so the first has no share.
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<AudioVariant> variant = (*variants)[i];
        // An unusable variant is passed over entirely and its stored value is not touched, which
        // is -1 on a new variant.
        if (!IsUsableVariant(variant))
            continue;
        if (!soloOnly || variant->solo)
            running += variant->weight / sum;
        variant->cumulativeWeight = running;
    }
}

void SoundEntry::UnloadClips()
{
    if (!variants)
        return;
    for (int32_t i = 0; i < variants->Length(); ++i)
    {
        Ref<AudioVariant> variant = (*variants)[i];
        if (!variant || !variant->clip)
            continue;
        if (variant->clip->get_preloadAudioData())
            QuarnEngine::Resources::UnloadAsset(variant->clip);
        else
            variant->clip->UnloadAudioData();
    }
}

void SoundEntry::OnAfterDeserialize()
{
    // Mode 3 (chain and loop the source) is played as mode 2 since the chain itself repeats.
    if (repeatMode == 3)
        repeatMode = 2;
    lastVariantIndex = -1;
}

void SoundEntry::OnBeforeSerialize()
{
    // Serializing resets the live object as well, so an entry saved while in use forgets its last
    // pick.
    lastVariantIndex = -1;
}

Ref<FadeEnvelope> SoundCategory::Fade()
{
    if (!fade)
        fade = ScriptRuntime::New<FadeEnvelope>();
    return fade;
}

// Factor, FadeIn and FadeOut are reached through here, so the envelope has the current clock
// before it computes or starts a fade.
Ref<FadeEnvelope> SoundCategory::FadeAtClock()
{
    Ref<FadeEnvelope> envelope = Fade();
    envelope->set_clock(AudioController::get_clockTime());
    return envelope;
}

float SoundCategory::EffectiveVolume()
{
    // The product down the chain: each level's fade factor and own volume.
    float product = 1.0f;
    // Answering false at each level carries the walk to the top. With fade factors of 1, an own
    // volume of 0.5 under a parent of 0.8 gives 0.4.
    SoundModelCpp::WalkUp(Ref<SoundCategory>(this), [&product](const Ref<SoundCategory>& level) {
        product *= level->FadeAtClock()->Factor() * level->volume;
        return false;
    });
    return product;
}

Ref<SoundCategory> SoundCategory::get_Parent()
{
    // The name decides before the cache does: with an empty name there is no parent, whatever was
    // resolved earlier.
    if (System::String::IsNullOrEmpty(parentName.Get()))
        return {};
    // Only a found parent is answered from here; when the controller finds none, the next call
    // asks it again.
    if (parentCache)
        return parentCache;
    if (!controller)
    {
        QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: category ", name,
                                              " has no controller to find its parent in"));
        return {};
    }
    parentCache = controller->FindOwnCategory(parentName);
    return parentCache;
}

void SoundCategory::set_Parent(Ref<SoundCategory> value)
{
    parentCache = value;
    // Name and cache change together, so clearing the parent also stops get_Parent from looking
    // the old name up again.
    parentName = value ? value->name : Ref<System::String>();
}

Ref<QuarnEngine::GameObject> SoundCategory::EffectiveObjectPrefab()
{
    Ref<SoundCategory> top = SoundModelCpp::WalkUp(Ref<SoundCategory>(this), [](const Ref<SoundCategory>& level) {
        return static_cast<bool>(level->objectPrefab);
    });
    // WalkUp returns the top category when no level matched, so its result has to be tested again
    // before the fallback to the controller's default.
    if (top->objectPrefab)
        return top->objectPrefab;
    return top->controller ? top->controller->defaultObjectPrefab : Ref<QuarnEngine::GameObject>();
}

Ref<QuarnEngine::Audio::AudioMixerGroup> SoundCategory::EffectiveMixerGroup()
{
    // Without a match this reads the top category's own empty group, so none is returned; unlike
    // the prefab there is no controller default.
    return SoundModelCpp::WalkUp(Ref<SoundCategory>(this), [](const Ref<SoundCategory>& level) {
               return static_cast<bool>(level->mixerGroup);
           })->mixerGroup;
}

void SoundCategory::RegisterEntries(Ref<EntryMap> map)
{
    if (!entries)
        return;
    Ref<SoundCategory> self(this);
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        Ref<SoundEntry> entry = (*entries)[i];
        if (!entry)
            continue;
        // Attaching precedes the map checks, so an entry left out as a duplicate, or registered
        // without a map, still has its category and weights.
        entry->Attach(self);
        if (!map)
            continue;
        if (map->ContainsKey(entry->entryID))
        {
            QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: the entry id ", entry->entryID,
                                                  " is taken; this later entry is left out"),
                                           controller);
            continue;
        }
        map->Add(entry->entryID, entry);
    }
}

int32_t SoundCategory::IndexOfEntry(Ref<SoundEntry> entry)
{
    if (!entries || !entry)
        return -1;
    // Compares identity, not ids, so a copy of an entry with the same id is not found.
    for (int32_t i = 0; i < entries->Length(); ++i)
        if ((*entries)[i].Get() == entry.Get())
            return i;
    return -1;
}

bool SoundCategory::IsWithin(Ref<SoundCategory> category, Ref<SoundCategory> ancestor)
{
    if (!category || !ancestor)
        return false;
    // The walk ends either on the ancestor or on the last category of the chain, and comparing
    // once more tells the two apart.
    return SoundModelCpp::WalkUp(category, [&ancestor](const Ref<SoundCategory>& level) { return level.Get() == ancestor.Get(); }).Get() ==
           ancestor.Get();
}

bool SoundCategory::IsWithinNamed(Ref<SoundCategory> category, Ref<System::String> name)
{
    if (!category)
        return false;
    const auto named = [&name](const Ref<SoundCategory>& level) { return System::String::Equals(level->name.Get(), name.Get()); };
    // The test runs again on the category the walk ended at, because a walk without a match also
    // returns one.
    return named(SoundModelCpp::WalkUp(category, named));
}

void SoundCategory::UnloadClips()
{
    if (!entries)
        return;
    for (int32_t i = 0; i < entries->Length(); ++i)
        if (Ref<SoundEntry> entry = (*entries)[i])
            entry->UnloadClips();
}

void SoundCategory::FadeIn(float length, bool cancelFadeOut)
{
    FadeAtClock()->FadeIn(length, cancelFadeOut);
}

void SoundCategory::FadeOut(float length, float startAfter)
{
    FadeAtClock()->FadeOut(length, startAfter);
}
} // namespace OstrevanAudio
