#pragma once
// The animation module's IAnimationStateNetworkProvider: packs a legacy Animation component's states
// into the network records and writes them back. It has no fields; the legacy animation manager makes
// it at Initialize, publishes it and frees it at Cleanup. Main thread.
#include "Runtime/BaseClasses/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetStateCount(Animation& animation) override;
    // A count above the state count (or a null buffer for a positive count) is refused with an error
    // and writes nothing.
    void WriteStates(Animation& animation, uint8_t* buffer, int32_t count) override;
    // Refused as WriteStates is, before any state changes.
    void ReadStates(Animation& animation, const uint8_t* buffer, int32_t count) override;
};
