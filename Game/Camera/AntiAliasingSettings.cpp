/*
 * Turns a preset name into an engine anti-aliasing level. Initialize picks the starting name once
 * the settings are resolved, SelectPreset maps a name to a preset object and decides whether the
 * player's settings are written, and Apply pushes the level to the engine. OnRefresh applies
 * again, so a level changed elsewhere is put back at the next refresh.
 */
#include "Game/Camera/AntiAliasingSettings.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/QualitySettings.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void AntiAliasingSettings::Ctor()
{
    defaultPreset = System::String::FromUtf8(PlatformPresetChoice::kDefaultPresetName);
    platformPresets = ScriptRuntime::New<List<PlatformPresetChoice>>();
    presets = ScriptRuntime::New<List<AntiAliasingPreset>>();
    Singleton<AntiAliasingSettings>::Ctor();
}

Ref<System::Object> AntiAliasingSettings::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> AntiAliasingSettings::Initialize()
{
    // The rest has to wait for this: settings is read below without a null test.
    co_yield Ostrevan::RoutineSet::Of(Singleton<AntiAliasingSettings>::OnInitialize(), ResolveComponent<GameSettings>(this, settings));
    Ref<PlatformPresetChoice> record = PlatformPresetChoice::FindForRunningPlatform(platformPresets);
    SelectPreset(PlatformPresetChoice::StartName(record, settings->get_presetName(), defaultPreset),
                 PlatformPresetChoice::Forces(record));
}

void AntiAliasingSettings::OnRefresh()
{
    Singleton<AntiAliasingSettings>::OnRefresh();
    Apply();
}

void AntiAliasingSettings::set_CurrentPreset(Ref<AntiAliasingPreset> value)
{
    // Presets are compared by object, not by name; setting the current one again writes and
    // announces nothing.
    if (value.Get() == CurrentPreset.Get())
        return;
    // Stored before the announcement, so listeners that read the current preset see the new one.
    CurrentPreset = value;
    settings->set_presetName(value->name);
    NotifyChanged();
}

void AntiAliasingSettings::SelectPreset(Ref<System::String> name)
{
    SelectPreset(name, false);
}

void AntiAliasingSettings::SelectPreset(Ref<System::String> name, bool force)
{
    Ref<AntiAliasingPreset> found = PlatformPresetChoice::FindNamed(presets, name);
    if (found)
    {
        // Only an unforced name that differs from the stored one goes to the setter, which writes
        // the settings. With A stored, a forced B becomes current and leaves A stored.
        if (!System::String::Equals(settings->get_presetName().Get(), found->name.Get()) && !force)
            set_CurrentPreset(found);
        else
        {
            // The settings already name it, or a platform forces it: the player's stored choice stays.
            CurrentPreset = found;
            NotifyChanged();
        }
    }
    Apply();
}

void AntiAliasingSettings::Apply()
{
    if (!CurrentPreset)
    {
        // Once: the refresh that follows the initialisation would repeat it.
        if (!missingPresetReported)
            QuarnEngine::Debug::LogError(System::String::FromUtf8("AntiAliasingSettings: no anti-aliasing preset to apply"));
        missingPresetReported = true;
        return;
    }
    if (QuarnEngine::QualitySettings::get_antiAliasing() != CurrentPreset->antiAliasing)
        QuarnEngine::QualitySettings::set_antiAliasing(CurrentPreset->antiAliasing);
}
} // namespace Brenvik
