/*
 * Scales a mixer's input weights in place through its handle when they sum below 1, and returns
 * the clamped earlier sum.
 */
#include "Packages/Timeline/WeightUtility.h"

#include "ScriptAPI/Core/Mathf.h"

#include <limits>

namespace QuarnEngine::Timeline
{
float WeightUtility::NormalizeMixerWeights(Playables::Playable mixer)
{
    const Playables::PlayableHandle handle = mixer.GetHandle();
    if (!handle.IsValid())
        return 0.0f;
    const int32_t count = handle.GetInputCount();
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        sum += handle.GetInputWeight(i);
    // The single-precision epsilon: the smallest positive float.
    if (sum < 1.0f && sum > std::numeric_limits<float>::denorm_min())
        for (int32_t i = 0; i < count; ++i)
            handle.SetInputWeight(i, handle.GetInputWeight(i) / sum);
    // Weights 0.25 and 0.25 become 0.5 each, yet 0.5 is returned.
    return Mathf::Clamp01(sum);
}
} // namespace QuarnEngine::Timeline
