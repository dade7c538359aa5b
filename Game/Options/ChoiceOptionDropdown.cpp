/*
 * Delegates resolving this dropdown's own model field to the shared OptionModelResolution helper.
 */
#include "Game/Options/ChoiceOptionDropdown.h"

#include "Game/Options/OptionModelResolution.h"

namespace Brenvik
{
Ref<System::Object> ChoiceOptionDropdown::ResolveModel()
{
    return OptionModelResolution::ResolveOptionModel(this, model);
}
} // namespace Brenvik
