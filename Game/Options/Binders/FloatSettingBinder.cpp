/*
 * Carries one float between a control and FloatSettings in both directions: a push fills the
 * control from the field, and a value event writes the field and notifies.
 */
#include "Game/Options/Binders/FloatSettingBinder.h"

#include "Game/Settings/Values/RangeSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"

#include <cmath>

namespace Brenvik
{
void FloatSettingBinder::TakeSettings()
{
    settings = provider->GetSettingsHolder()->GetComponent<FloatSettings>();
}

void FloatSettingBinder::OnValueChanged(float value)
{
    // Selector 0 means second here but first in IntSettingBinder; keep this mapping equal to the
    // one in PushValue.
    if (selector == 0)
        settings->second = value;
    else if (selector == 1)
        settings->first = value;
    settings->NotifyChanged();
}

void FloatSettingBinder::PushValue()
{
    if (selector == 0)
        control->set_Value(settings->second);
    else if (selector == 1)
        control->set_Value(settings->first);
}
} // namespace Brenvik
