/*
 * Clears the resolved validator's result on a click; without a target the click does nothing.
 */
#include "Game/Validation/ClearValidationButton.h"

namespace Brenvik
{
void ClearValidationButton::OnClick()
{
    if (target)
        target->Clear();
}
} // namespace Brenvik
