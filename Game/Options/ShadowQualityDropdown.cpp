/*
 * Leaves finding the model to a shared resolver and puts the dropdown back on CurrentIndex when
 * reverting.
 */
#include "Game/Options/ShadowQualityDropdown.h"

#include "Game/Options/OptionModelResolution.h"

namespace Brenvik
{
Ref<System::Object> ShadowQualityDropdown::ResolveModel()
{
    return OptionModelResolution::ResolveOptionModel(this, model);
}

void ShadowQualityDropdown::Revert()
{
    dropdown->set_value(CurrentIndex());
}
} // namespace Brenvik
