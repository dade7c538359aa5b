#pragma once
// NumberRounding: the display form of large numbers (scores and costs shown in the menus). Numbers below
// 10000 stay as they are; above, the last two digits are replaced by a repeatable 0 to 99 drawn from the
// hundreds above them, so a shown figure does not change while the player watches it, yet does not look
// rounded. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class NumberRounding final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(NumberRounding, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr int64_t kUnchangedBelow = 10000;

    // h = the value cut to a multiple of 100; h plus the first two decimals of the square root of h / 100,
    // computed in single precision (the stored figures were made that way, so near 2^24 the float steps
    // show in the result).
    static int64_t RoundForDisplay(int64_t value);
    void OnRefresh() override;
};
} // namespace Brenvik
