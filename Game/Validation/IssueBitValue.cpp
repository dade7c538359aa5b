/*
 * Stores the bit first, so that Compute agrees with the value passed to SetValue.
 */
#include "Game/Validation/IssueBitValue.h"

namespace Brenvik
{
void IssueBitValue::SetBit(int32_t value)
{
    bit = value;
    SetValue(value);
}
} // namespace Brenvik
