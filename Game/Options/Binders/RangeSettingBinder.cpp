/*
 * Edits one field of the shared RangeSettings instance through a control whose limits can depend
 * on the low count or on a switch. Activation and refresh both set the limits first, then the
 * value, and subscribe last. A change from the control is clamped, stored and applied, then
 * announced through the provider, so that sibling binders recompute their own limits.
 */
#include "Game/Options/Binders/RangeSettingBinder.h"

#include "Game/Settings/Values/RangeSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Mathf;

Ref<System::Object> RangeSettingBinder::OnInitialize()
{
    ResolveOptions optional;
    // Having no level source is a normal case, so its lookup must not log an error, and
    // OnValueChanged checks for null.
    optional.logError = false;
    return Ostrevan::RoutineSet::Of(SettingBinder::OnInitialize(),
                                    Ref<System::Object>(ResolveComponent<ICurrentLevelSource>(this, levelSource, {}, optional)));
}

void RangeSettingBinder::TakeSettings()
{
    settings = provider->GetSettingsHolder()->GetComponent<SwitchSetting>();
}

void RangeSettingBinder::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    TakeSettings();
    ConfigureRange();
    PushValue();
    Subscribe();
}

void RangeSettingBinder::OnRefresh()
{
    SettingBinder::OnRefresh();
    // While detached, value events caused by the new limits or the pushed value cannot reach
    // OnValueChanged. Otherwise a 0 reported for selector 2 would be stored as 0.5.
    Unsubscribe();
    ConfigureRange();
    PushValue();
    Subscribe();
}

void RangeSettingBinder::SetRange(float min, float max)
{
    control->set_Min(min);
    control->set_Max(max);
}

void RangeSettingBinder::ConfigureRange()
{
    Ref<RangeSettings> range = RangeSettings::get_Instance();
    switch (selector)
    {
    case 0:
        SetRange(static_cast<float>(kCountLowMin), static_cast<float>(kCountLowMax));
        break;
    case 1:
        SetRange(static_cast<float>(kCountHighMin), static_cast<float>(kCountHighMax));
        break;
    case 2:
        // At the lowest low count the control is pinned to 0, matching what PushValue shows, while
        // sizeLow keeps its stored value.
        if (range->countLow == kCountLowMin)
            SetRange(0.0f, 0.0f);
        else
            SetRange(kSizeMin, kSizeMax);
        break;
    case 3:
        // The upper limit stays as the control has it; OnValueChanged still caps the stored value
        // at 10.
        control->set_Min(kSizeMin);
        break;
    case 4:
    case 5:
        if (SwitchOn())
            SetRange(kExtentMin, kExtentMax);
        else
            SetRange(0.0f, 0.0f);
        break;
    default:
        break;
    }
}

void RangeSettingBinder::OnValueChanged(float value)
{
    Ref<RangeSettings> range = RangeSettings::get_Instance();
    const int32_t whole = static_cast<int32_t>(std::trunc(value));
    switch (selector)
    {
    case 0:
        range->countLow = Mathf::Clamp(whole, kCountLowMin, kCountLowMax);
        // Lifts the high count to stay above the low one: with counts 5 and 6, a value of 8.7
        // gives 8 and 9. The low maximum of 15 keeps a lifted count within 16.
        range->countHigh = Mathf::Max(range->countHigh, range->countLow + 1);
        break;
    case 1:
        range->countHigh = Mathf::Clamp(whole, kCountHighMin, kCountHighMax);
        // The mirror case: with counts 5 and 6, a value of 3 gives a high of 3 and a low of 2.
        range->countLow = Mathf::Min(range->countLow, range->countHigh - 1);
        break;
    case 2:
        range->sizeLow = Mathf::Clamp(value, kSizeMin, kSizeMax);
        break;
    case 3:
        range->sizeHigh = Mathf::Clamp(value, kSizeMin, kSizeMax);
        break;
    case 4:
        range->extentLow = Mathf::Clamp(value, kExtentMin, kExtentMax);
        break;
    case 5:
        range->extentHigh = Mathf::Clamp(value, kExtentMin, kExtentMax);
        break;
    default:
        break;
    }
    range->Apply();
    range->NotifyChanged();
    if (settings)
        settings->NotifyChanged();
    // Every binder depends on the provider, so the other range binders reconfigure their controls.
    if (Ref<Ostrevan::ExtendedBehaviour> source = ScriptRuntime::As<Ostrevan::ExtendedBehaviour>(provider))
        source->NotifyChanged();
    if (levelSource)
        if (Ref<PlayableEntry> level = levelSource->GetCurrentLevel())
            level->Refresh();
}

void RangeSettingBinder::PushValue()
{
    Ref<RangeSettings> range = RangeSettings::get_Instance();
    switch (selector)
    {
    case 0:
        control->set_Value(static_cast<float>(range->countLow));
        break;
    case 1:
        control->set_Value(static_cast<float>(range->countHigh));
        break;
    case 2:
        control->set_Value(range->countLow == kCountLowMin ? 0.0f : Mathf::Clamp(range->sizeLow, kSizeMin, kSizeMax));
        break;
    case 3:
        control->set_Value(range->sizeHigh);
        break;
    case 4:
        // Showing 0 leaves the stored extent untouched, so it reappears at the next push with the
        // switch on.
        control->set_Value(SwitchOn() ? range->extentLow : 0.0f);
        break;
    case 5:
        control->set_Value(SwitchOn() ? range->extentHigh : 0.0f);
        break;
    default:
        break;
    }
}
} // namespace Brenvik
