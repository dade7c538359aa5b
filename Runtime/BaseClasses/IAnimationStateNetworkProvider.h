#pragma once
// What the animation module offers a networking layer for the legacy Animation component: the states'
// enabled flag, weight and time packed into fixed records and written back from them. The module's
// legacy animation manager publishes it in the GetAnimationStateNetworkProvider slot
// (ModuleInterfaceSlots.h) while it runs, null otherwise. Main thread.
#include <cstddef>
#include <cstdint>

class Animation;

// One state's record in a caller's buffer, as it travels: byte 0 is 1 for an enabled state, bytes 1 to 3
// are never written, then the weight and the time as 32-bit floats.
namespace AnimationStateNetworkRecord
{
inline constexpr size_t kSize = 12;
inline constexpr size_t kEnabledOffset = 0;
inline constexpr size_t kWeightOffset = 4;
inline constexpr size_t kTimeOffset = 8;
} // namespace AnimationStateNetworkRecord

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // The component's state count, its states built first.
    virtual int32_t GetStateCount(Animation& animation) = 0;
    // One record per state for the first count states, in state order, into count records of buffer.
    virtual void WriteStates(Animation& animation, uint8_t* buffer, int32_t count) = 0;
    // The first count states take enabled flag, weight and time from the records of buffer.
    virtual void ReadStates(Animation& animation, const uint8_t* buffer, int32_t count) = 0;
};
