/*
 * Settles which preset is current and tells listeners. Initialize resolves the settings, works out
 * a start name and passes it to SelectPreset, which either goes through SetCurrent, storing the
 * name, or sets the preset directly and leaves the settings alone.
 */
#include "Game/Screens/PresetSelector.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void PresetSelector::Ctor()
{
    defaultPreset = System::String::FromUtf8(PlatformPresetChoice::kDefaultPresetName);
    platformRecords = ScriptRuntime::New<List<PlatformPresetChoice>>();
    presets = ScriptRuntime::New<List<Preset>>();
    Singleton<PresetSelector>::Ctor();
}

Ref<System::Object> PresetSelector::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> PresetSelector::Initialize()
{
    // The settings must be resolved before their stored preset name is read below.
    co_yield Ostrevan::RoutineSet::Of(Singleton<PresetSelector>::OnInitialize(), ResolveComponent<GameSettings>(this, settings));
    Ref<PlatformPresetChoice> record = PlatformPresetChoice::FindForRunningPlatform(platformRecords);
    SelectPreset(PlatformPresetChoice::StartName(record, settings->get_presetName(), defaultPreset),
                 PlatformPresetChoice::Forces(record));
}

void PresetSelector::SetCurrent(Ref<Preset> preset)
{
    // Compared by object, not by name; choosing the current preset again neither stores nor
    // notifies.
    if (preset.Get() == currentPreset.Get())
        return;
    currentPreset = preset;
    settings->set_presetName(preset->name);
    // Notified last, so listeners find the new preset and its stored name in place.
    NotifyChanged();
}

Ref<Preset> PresetSelector::SelectPreset(Ref<System::String> name)
{
    return SelectPreset(name, false);
}

Ref<Preset> PresetSelector::SelectPreset(Ref<System::String> name, bool force)
{
    Ref<Preset> found = PlatformPresetChoice::FindNamed(presets, name);
    if (!found)
        return found;
    // With "high" stored, an unforced "low" is written to the settings; a forced "low" becomes
    // current while "high" stays stored.
    if (!System::String::Equals(settings->get_presetName().Get(), found->name.Get()) && !force)
        SetCurrent(found);
    else
    {
        currentPreset = found; // the stored name stays: it already names the preset, or a platform forces it
        NotifyChanged();
    }
    return found;
}
} // namespace Brenvik
