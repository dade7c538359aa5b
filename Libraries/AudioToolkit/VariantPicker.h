#pragma once
// VariantPicker: which variants of a sound entry one play uses, by the entry's pick rule, sampling the
// entry's cumulative weight line with the engine's shared random generator. It keeps no state: the last
// pick lives in the audio object's slot when a play reuses one, else in the entry's. Main thread.
#include "Libraries/AudioToolkit/SoundModel.h"

#include <cstdint>

namespace OstrevanAudio
{
class AudioObject;

enum class PickRule : int32_t
{
    None = 0,                // nothing plays
    Weighted = 1,            // one weighted variant; the previous may repeat
    WeightedNoRepeat = 2,    // one weighted variant, never the previous
    InOrder = 3,             // the next in order, wrapping; the first pick is 0
    InOrderRandomFirst = 4,  // as InOrder, the first pick uniformly random
    Together = 5,            // every variant at once
    PairNoRepeat = 6,        // two WeightedNoRepeat picks in a row
    InOrderPerObject = 7,    // the next after the audio object's pick; 0 without an object
    WeightedAlternating = 8, // WeightedNoRepeat among indices of the other parity than the previous
};

class VariantPicker final : public System::Object
{
    SCRIPT_CLASS(VariantPicker, System::Object)

public:
    using Variants = System::Array<AudioVariant>;

    // The variants for one play by the entry's own rule.
    static Ref<Variants> Pick(Ref<SoundEntry> entry, Ref<AudioObject> audioObject);
    // The variants for one play by rule (an empty array for an entry without variants or for rule None
    // from two variants on); audioObject may be null.
    static Ref<Variants> Pick(Ref<SoundEntry> entry, int32_t rule, Ref<AudioObject> audioObject);
    // The first variant Pick gives; a rule giving none raises InvalidOperationException.
    static Ref<AudioVariant> PickOne(Ref<SoundEntry> entry, int32_t rule, Ref<AudioObject> audioObject);
    static Ref<AudioVariant> PickOne(Ref<SoundEntry> entry);
    // A weighted index; without allowRepeat the previous index is excluded by drawing below 1 minus its
    // share and shifting the later ones down; alternating skips the previous index's parity. The last
    // index takes whatever no earlier one wins.
    static int32_t WeightedPick(Ref<SoundEntry> entry, bool allowRepeat, int32_t previous, bool alternating);
};
} // namespace OstrevanAudio
