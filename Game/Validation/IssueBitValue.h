#pragma once
// The issue bit an item of the validator's issue list shows. Main thread.
#include "Libraries/StandardScripts/Values/ValueNode.h"

#include <cstdint>

namespace Brenvik
{
class IssueBitValue final : public Ostrevan::ValueNode<int32_t>
{
    SCRIPT_CLASS(IssueBitValue, Ostrevan::ValueNode<int32_t>)

public:
    int32_t Compute() override { return bit; }
    void SetBit(int32_t value);

    int32_t bit = 0;
};
} // namespace Brenvik
