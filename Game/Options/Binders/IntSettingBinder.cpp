/*
 * Carries one whole number between a control working in floats and IntSettings, storing and
 * applying a change before listeners hear of it.
 */
#include "Game/Options/Binders/IntSettingBinder.h"

#include "Game/Settings/Values/RangeSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"

#include <cmath>

namespace Brenvik
{
void IntSettingBinder::TakeSettings()
{
    settings = provider->GetSettingsHolder()->GetComponent<IntSettings>();
}

void IntSettingBinder::OnValueChanged(float value)
{
    // The fraction is dropped toward zero: 2.9 is stored as 2 and -2.9 as -2.
    const int32_t whole = static_cast<int32_t>(std::trunc(value));
    if (selector == 0)
        settings->first = whole;
    else if (selector == 1)
        settings->second = whole;
    // With another selector no field changes, yet Apply and the notification still run.
    settings->Apply();
    settings->NotifyChanged();
}

void IntSettingBinder::PushValue()
{
    if (selector == 0)
        control->set_Value(static_cast<float>(settings->first));
    else if (selector == 1)
        control->set_Value(static_cast<float>(settings->second));
}
} // namespace Brenvik
