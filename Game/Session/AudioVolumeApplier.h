#pragma once
// Turns the three volume settings into the audio categories' volumes: each category keeps the volume the
// scene data gave it (read once, at Initialize) as its base, and a setting f sets base x f on every
// category of its list, in order (an unknown category is warned of by the audio controller and
// skipped). VolumeA and VolumeB apply and notify only when the value changes; VolumeC always does.
// Main thread.
#include "Game/Session/GameSettings.h"

namespace Brenvik
{
using StringArray = System::Array<System::String>;

class AudioVolumeApplier final : public System::Object
{
    SCRIPT_CLASS(AudioVolumeApplier, System::Object)

public:
    void Ctor(Ref<GameSettings> settings, Ref<StringArray> categoriesA, Ref<StringArray> categoriesB, Ref<StringArray> categoriesC);

    // Reads the base volumes, then applies the three stored settings.
    void Initialize();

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

    void add_Changed(Ref<System::Action<>> listener);
    void remove_Changed(Ref<System::Action<>> listener);

private:
    static Ref<System::Array<float>> BaseVolumes(const Ref<StringArray>& categories);
    static void Apply(const Ref<StringArray>& categories, const Ref<System::Array<float>>& baseVolumes, float factor);
    void NotifyChanged();

    Ref<GameSettings> settings;
    Ref<StringArray> categoriesB;
    Ref<StringArray> categoriesA;
    Ref<StringArray> categoriesC;
    Ref<System::Array<float>> baseVolumesB;
    Ref<System::Array<float>> baseVolumesA;
    Ref<System::Array<float>> baseVolumesC;
    Ref<System::Action<>> changed;
};
} // namespace Brenvik
