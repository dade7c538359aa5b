#pragma once
// Turns the three volume settings into the audio categories' volumes: each category keeps the volume the
// scene data gave it (read once, when the applier initialises, after the settings) as its base, and a
// setting f sets base x f on every category of its list, in order (an unknown category is warned of by
// the audio controller and skipped). VolumeA and VolumeB apply and notify only when the value changes;
// VolumeC always does. It also keeps the items of its platform entries that name the running platform,
// and raises the two menu requests of the menu buttons. Main thread.
#include "Game/Settings/GameSettings.h"
#include "Game/Settings/PlatformCategoryEntry.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"

namespace Brenvik
{
using StringArray = System::Array<System::String>;

class AudioVolumeApplier final : public Ostrevan::Singleton<AudioVolumeApplier>
{
    SCRIPT_CLASS(AudioVolumeApplier, Ostrevan::Singleton<AudioVolumeApplier>)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // The settings resolved, then the base volumes read, the stored settings applied and the running
    // platform's items taken.
    Ref<System::Collections::IEnumerator> Initialize();

    float get_VolumeA();
    void set_VolumeA(float value);
    float get_VolumeB();
    void set_VolumeB(float value);
    float get_VolumeC();
    void set_VolumeC(float value);
    float get_ScrollSpeed();
    void set_ScrollSpeed(float value);
    bool get_FlagA();
    void set_FlagA(bool value);
    Ref<System::String> get_PresetName();
    void set_PresetName(Ref<System::String> value);
    Ref<System::Collections::Generic::List<QuarnEngine::Object>> get_PlatformItems() { return platformItems; }

    // The event when it has subscribers, then the change notification.
    void RaiseMenuRequestA();
    void RaiseMenuRequestB();

    SCRIPT_EVENT(MenuRequestA, System::Action<>)
    SCRIPT_EVENT(MenuRequestB, System::Action<>)
    Ref<GameSettings> settings;
    Ref<System::Collections::Generic::List<PlatformCategoryEntry>> platformEntries;
    Ref<System::Collections::Generic::List<QuarnEngine::Object>> platformItems;
    Ref<StringArray> categoriesB;
    Ref<StringArray> categoriesA;
    Ref<StringArray> categoriesC;
    Ref<System::Array<float>> baseVolumesB;
    Ref<System::Array<float>> baseVolumesA;
    Ref<System::Array<float>> baseVolumesC;
    // The option controls of the options page, cloned by its panel in this order.
    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> optionControls;

private:
    static Ref<System::Array<float>> BaseVolumes(const Ref<StringArray>& categories);
    static void Apply(const Ref<StringArray>& categories, const Ref<System::Array<float>>& baseVolumes, float factor);
    void TakePlatformItems();
};
} // namespace Brenvik
