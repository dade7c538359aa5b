/*
 * Passes the typed model field to OptionModelResolution and returns what that gives.
 */
#include "Game/Options/FrameRateDropdown.h"

#include "Game/Options/OptionModelResolution.h"

namespace Brenvik
{
Ref<System::Object> FrameRateDropdown::ResolveModel()
{
    return OptionModelResolution::ResolveOptionModel(this, model);
}
} // namespace Brenvik
