#pragma once
// AntiAliasingSettings: chooses the engine's multisample anti-aliasing level from named presets. At start
// a forcing platform record wins (and is not written to the settings), then the player's stored preset
// name, then a suggesting platform record, then defaultPreset; the chosen preset's level is written to the
// quality settings when it differs, again at every refresh. Changes of the current preset are announced
// through the change listeners. Main thread.
#include "Game/Camera/AntiAliasingPreset.h"
#include "Game/Settings/GameSettings.h"
#include "Game/Settings/PlatformPresetChoice.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class AntiAliasingSettings final : public Ostrevan::Singleton<AntiAliasingSettings>
{
    SCRIPT_CLASS(AntiAliasingSettings, Ostrevan::Singleton<AntiAliasingSettings>)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> Initialize();
    void OnRefresh() override;

    Ref<AntiAliasingPreset> get_CurrentPreset() { return CurrentPreset; }
    // Another preset (one of presets) is stored, its name written to the settings, and announced.
    void set_CurrentPreset(Ref<AntiAliasingPreset> value);
    void SelectPreset(Ref<System::String> name);
    // A name matching no preset keeps the current one; the current preset is applied in every case.
    void SelectPreset(Ref<System::String> name, bool force);
    // The current preset's level to the engine when it differs; without a current preset, one error in the
    // component's life.
    void Apply();

    Ref<System::String> defaultPreset;
    Ref<AntiAliasingPreset> CurrentPreset;
    Ref<System::Collections::Generic::List<PlatformPresetChoice>> platformPresets;
    Ref<System::Collections::Generic::List<AntiAliasingPreset>> presets;
    Ref<GameSettings> settings;

private:
    SCRIPT_HIDDEN bool missingPresetReported = false;
};
} // namespace Brenvik
