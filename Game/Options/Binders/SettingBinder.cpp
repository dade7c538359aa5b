/*
 * Runs the shared life of a setting binder: it resolves provider and control, and on activation
 * takes the settings, shows them, then subscribes. Subclasses supply the field access through the
 * virtual methods.
 */
#include "Game/Options/Binders/SettingBinder.h"

#include "Game/Settings/Values/RangeSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"

#include <cmath>

namespace Brenvik
{
Ref<System::Object> SettingBinder::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     Ref<System::Object>(ResolveComponent<SettingsProvider>(this, provider)),
                                     Ref<System::Object>(ResolveComponent<ValueControl>(this, control)));
}

void SettingBinder::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    TakeSettings();
    PushValue();
    Subscribe();
}

void SettingBinder::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    Unsubscribe();
}

void SettingBinder::Subscribe()
{
    // The flag keeps the handler attached at most once, as both activation and
    // RangeSettingBinder's refresh end in this call.
    if (subscribed)
        return;
    // The bound method is virtual, so naming the base one still runs the subclass's override.
    control->add_ValueChanged(System::Action<float>::Bind<&SettingBinder::OnValueChanged>(this));
    subscribed = true;
}

void SettingBinder::Unsubscribe()
{
    if (!subscribed)
        return;
    control->remove_ValueChanged(System::Action<float>::Bind<&SettingBinder::OnValueChanged>(this));
    subscribed = false;
}
} // namespace Brenvik
