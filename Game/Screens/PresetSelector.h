#pragma once
// PresetSelector: keeps the named presets on offer and the one chosen. At start a forcing platform record
// wins (and is not written to the settings), then the player's stored preset name, then a suggesting
// platform record, then defaultPreset; a name matching no preset leaves none chosen. The settings menu
// chooses through SetCurrent, which stores the name. Every change is announced through the change
// listeners. Main thread.
#include "Game/Screens/Preset.h"
#include "Game/Settings/GameSettings.h"
#include "Game/Settings/PlatformPresetChoice.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class PresetSelector final : public Ostrevan::Singleton<PresetSelector>
{
    SCRIPT_CLASS(PresetSelector, Ostrevan::Singleton<PresetSelector>)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();

    // None before the initialisation ran.
    Ref<Preset> get_CurrentPreset() { return currentPreset; }
    // Nothing for the current preset; else stores it, writes its name to the settings and notifies.
    void SetCurrent(Ref<Preset> preset);
    Ref<Preset> SelectPreset(Ref<System::String> name);
    // None, and nothing changes, when no preset has the name.
    Ref<Preset> SelectPreset(Ref<System::String> name, bool force);

    Ref<System::String> defaultPreset;
    Ref<Preset> currentPreset;
    Ref<System::Collections::Generic::List<PlatformPresetChoice>> platformRecords;
    Ref<System::Collections::Generic::List<Preset>> presets;
    Ref<GameSettings> settings;
};
} // namespace Brenvik
