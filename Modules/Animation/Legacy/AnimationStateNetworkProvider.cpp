/*
 * Copies the enabled switch, weight and time of animation states into fixed-size byte records, and
 * applies such records back to states. Both directions run the same count and buffer check before
 * touching anything, then pair record i with state i. A record holds no name, so writer and reader
 * must list their states in the same order.
 */
#include "Modules/Animation/Legacy/AnimationStateNetworkProvider.h"

#include "Modules/Animation/Legacy/Animation.h"
#include "Modules/Animation/Legacy/AnimationState.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <cstring>

namespace AnimationStateNetworkProviderCpp
{
// The caller sized its buffer from GetStateCount; a larger count would read or write states that do not
// exist.
bool CountFits(Animation& animation, const void* buffer, int32_t count)
{
    const size_t states = animation.GetStateCount();
    // The negative test runs first, so the cast to size_t sees only values from 0 up.
    QUARN_FAIL_RETURN_IF(count < 0 || static_cast<size_t>(count) > states, false,
                         Format("Animation state records: %d asked, the component has %d states", count,
                                static_cast<int>(states))
                             .c_str(),
                         animation.GetInstanceID());
    // A null buffer passes with a count of 0, since the loops then touch no record.
    QUARN_FAIL_RETURN_IF(buffer == nullptr && count > 0, false, "Animation state records: no buffer",
                         animation.GetInstanceID());
    return true;
}
} // namespace AnimationStateNetworkProviderCpp

int32_t AnimationStateNetworkProvider::GetStateCount(Animation& animation)
{
    return static_cast<int32_t>(animation.GetStateCount());
}

void AnimationStateNetworkProvider::WriteStates(Animation& animation, uint8_t* buffer, int32_t count)
{
    using namespace AnimationStateNetworkRecord;
    if (!AnimationStateNetworkProviderCpp::CountFits(animation, buffer, count))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const AnimationState& state = *animation.GetStateAtIndex(static_cast<size_t>(i));
        uint8_t* record = buffer + static_cast<size_t>(i) * kSize;
        record[kEnabledOffset] = state.IsEnabled() ? 1 : 0;
        const float weight = state.GetWeight();
        // The state keeps its time as a double; the record has room for a float, so a long running
        // time loses fine precision here.
        const float time = static_cast<float>(state.GetTime());
        // memcpy, because a field's offset in the byte buffer need not be aligned for a float.
        std::memcpy(record + kWeightOffset, &weight, sizeof weight);
        std::memcpy(record + kTimeOffset, &time, sizeof time);
    }
}

void AnimationStateNetworkProvider::ReadStates(Animation& animation, const uint8_t* buffer, int32_t count)
{
    using namespace AnimationStateNetworkRecord;
    if (!AnimationStateNetworkProviderCpp::CountFits(animation, buffer, count))
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(static_cast<size_t>(i));
        const uint8_t* record = buffer + static_cast<size_t>(i) * kSize;
        float weight = 0;
        float time = 0;
        std::memcpy(&weight, record + kWeightOffset, sizeof weight);
        std::memcpy(&time, record + kTimeOffset, sizeof time);
        // Any non-zero byte counts as enabled.
        state.SetEnabled(record[kEnabledOffset] != 0, animation.CurrentTime());
        state.SetWeight(weight);
        state.SetTime(time);
    }
}
