/*
 * Starts the validator's object checks on a click, if a validator is resolved.
 */
#include "Game/Validation/ValidateButton.h"

namespace Brenvik
{
void ValidateButton::OnClick()
{
    if (target)
        target->ValidateObjects(kThreshold);
}
} // namespace Brenvik
