#pragma once
// The normalisation of a mixer's input weights: inputs whose weights sum below 1 are scaled up to a sum
// of 1, so that a partly faded set of clips still plays at full strength. Main thread.
#include "ScriptAPI/Core/Playables/Playable.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Timeline
{
class WeightUtility final : public System::Object
{
    SCRIPT_CLASS(WeightUtility, System::Object)

public:
    // The sum of the input weights before the scaling, clamped to 0..1; 0 for an invalid playable.
    static float NormalizeMixerWeights(Playables::Playable mixer);
};
} // namespace QuarnEngine::Timeline
