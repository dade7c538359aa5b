/*
 * Chooses which variants of a sound entry one play uses and remembers the choice for the next one.
 * Pick reads the last index from one slot, derives a new index by rule and stores it back in that
 * slot. The weighted rules go through WeightedPick, which compares one random draw with the
 * cumulative weights, so these must not fall as the index rises.
 */
#include "Libraries/AudioToolkit/VariantPicker.h"

#include "Libraries/AudioToolkit/AudioObject.h"
#include "ScriptAPI/Core/Random.h"

namespace OstrevanAudio
{
namespace
{
float CumulativeWeight(const Ref<System::Array<AudioVariant>>& variants, int32_t index)
{
    const Ref<AudioVariant>& variant = (*variants)[index];
    return variant ? variant->cumulativeWeight : 0.0f;
}

// The index's share of the line: its cumulative weight less the one before it.
float ShareOf(const Ref<System::Array<AudioVariant>>& variants, int32_t index)
{
    if (index < 0)
        return 0.0f;
    const float upper = CumulativeWeight(variants, index);
    // With cumulative weights 0.25, 0.5 and 1, index 0 owns 0.25 and index 2 owns 1 - 0.5 = 0.5.
    return index == 0 ? upper : upper - CumulativeWeight(variants, index - 1);
}

// The index after previous, wrapping; 0 when nothing was picked (a slot below 0).
int32_t NextAfter(int32_t previous, int32_t count)
{
    // With 3 variants, 2 wraps to 0; the modulo also brings a slot beyond this count back into
    // range.
    return previous < 0 ? 0 : (previous + 1) % count;
}

// The low bit works for negative values too: -1 counts as odd, so with no previous pick the even
// indices stay open.
bool SameParity(int32_t a, int32_t b)
{
    return (a & 1) == (b & 1);
}

Ref<System::Array<AudioVariant>> Holding(const Ref<AudioVariant>& variant)
{
    Ref<System::Array<AudioVariant>> chosen = System::Array<AudioVariant>::New(1);
    (*chosen)[0] = variant;
    return chosen;
}
} // namespace

Ref<VariantPicker::Variants> VariantPicker::Pick(Ref<SoundEntry> entry, Ref<AudioObject> audioObject)
{
    return Pick(entry, entry->pickRule, audioObject);
}

Ref<VariantPicker::Variants> VariantPicker::Pick(Ref<SoundEntry> entry, int32_t rule, Ref<AudioObject> audioObject)
{
    const Ref<Variants>& variants = entry->variants;
    if (!variants || variants->Length() == 0)
        return Variants::New(0);
    const int32_t count = variants->Length();
    // Held by reference, so the store at the end reaches whichever owner was chosen here.
    int32_t& slot = audioObject ? audioObject->lastVariantIndex : entry->lastVariantIndex;
    const int32_t previous = slot;
    int32_t chosen = 0;
    // A lone variant skips the switch, so even None gives it and the slot becomes 0.
    if (count >= 2)
    {
        switch (static_cast<PickRule>(rule))
        {
        case PickRule::None:
            return Variants::New(0);
        case PickRule::Weighted:
            chosen = WeightedPick(entry, true, previous, false);
            break;
        case PickRule::WeightedNoRepeat:
            chosen = WeightedPick(entry, false, previous, false);
            break;
        case PickRule::InOrder:
            chosen = NextAfter(previous, count);
            break;
        case PickRule::InOrderRandomFirst:
            chosen = previous == -1 ? QuarnEngine::Random::RandomRangeInt(0, count) : NextAfter(previous, count);
            break;
        case PickRule::Together:
        {
            Ref<Variants> all = Variants::New(count);
            for (int32_t i = 0; i < count; ++i)
                (*all)[i] = (*variants)[i];
            return all;
        }
        case PickRule::PairNoRepeat:
        {
            // Each PickOne stores its result in the same slot, so the second pick avoids the
            // first. Returning from here keeps the second pick in the slot instead of overwriting
            // it with chosen.
            Ref<Variants> pair = Variants::New(2);
            (*pair)[0] = PickOne(entry, static_cast<int32_t>(PickRule::WeightedNoRepeat), audioObject);
            (*pair)[1] = PickOne(entry, static_cast<int32_t>(PickRule::WeightedNoRepeat), audioObject);
            return pair;
        }
        case PickRule::InOrderPerObject:
            chosen = audioObject ? NextAfter(previous, count) : 0;
            break;
        case PickRule::WeightedAlternating:
            chosen = WeightedPick(entry, false, previous, true);
            break;
        default: // an unknown rule plays the first variant
            break;
        }
    }
    slot = chosen;
    return Holding((*variants)[chosen]);
}

Ref<AudioVariant> VariantPicker::PickOne(Ref<SoundEntry> entry, int32_t rule, Ref<AudioObject> audioObject)
{
    Ref<Variants> picked = Pick(entry, rule, audioObject);
    if (picked->Length() == 0)
        ScriptRuntime::ThrowInvalidOperation("PickOne needs a pick rule that gives a variant");
    return (*picked)[0];
}

Ref<AudioVariant> VariantPicker::PickOne(Ref<SoundEntry> entry)
{
    return PickOne(entry, entry->pickRule, Ref<AudioObject>());
}

int32_t VariantPicker::WeightedPick(Ref<SoundEntry> entry, bool allowRepeat, int32_t previous, bool alternating)
{
    const Ref<Variants>& variants = entry->variants;
    const int32_t count = variants ? variants->Length() : 0;
    const float excluded = allowRepeat ? 0.0f : ShareOf(variants, previous < count ? previous : -1);
    // Example: cumulative weights 0.25, 0.5 and 1 with previous 1 exclude a share of 0.25, so the
    // draw spans 0 to 0.75. Index 0 wins below 0.25, index 1 is skipped and index 2 takes the
    // rest.
    const float drawn = QuarnEngine::Random::Range(0.0f, 1.0f - excluded);
    if (count < 2)
        return 0;
    // The draw may land on the line's very end (both ends are drawn), which no earlier index wins.
    // When the last index is the one to avoid, that end goes to the last index that could have won.
    int32_t lastEligible = -1;
    for (int32_t i = 0; i < count - 1; ++i)
    {
        // With five equal variants and previous 2, index 1 wins below 0.4, index 3 below 0.8 - 0.2
        // = 0.6, and the last index gets the rest whatever its parity.
        if (alternating && SameParity(previous, i))
            continue;
        float weight = CumulativeWeight(variants, i);
        if (!allowRepeat)
        {
            // A solo variant whose cumulative weight is exactly 1 is exempt from the exclusion and
            // may repeat.
            if (i == previous && !(weight == 1.0f && (*variants)[i] && (*variants)[i]->solo))
                continue;
            if (i > previous)
                weight -= excluded;
        }
        if (weight > drawn)
            return i;
        if (ShareOf(variants, i) > 0.0f)
            lastEligible = i;
    }
    if (!allowRepeat && previous == count - 1 && lastEligible >= 0)
        return lastEligible;
    return count - 1;
}
} // namespace OstrevanAudio
