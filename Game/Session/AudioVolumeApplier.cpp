/*
 * Joins storing a setting to its effect: a volume setter writes the shared settings object, scales
 * its group's base volumes and then calls the listeners, while the remaining setters store and
 * notify without touching audio. Initialize must run before a volume setter, because it fills the
 * base arrays that Apply indexes. Getters read straight from the settings, so no second copy can
 * drift.
 */
#include "Game/Session/AudioVolumeApplier.h"

#include "Libraries/AudioToolkit/AudioController.h"

namespace Brenvik
{
using OstrevanAudio::AudioController;

void AudioVolumeApplier::Ctor(Ref<GameSettings> settings_, Ref<StringArray> categoriesA_, Ref<StringArray> categoriesB_,
                              Ref<StringArray> categoriesC_)
{
    Object::Ctor();
    // Must not be null, as the getters and setters use it unchecked. A missing category list, by
    // contrast, becomes an empty one, over which the loops do nothing.
    settings = settings_;
    categoriesA = categoriesA_ ? categoriesA_ : StringArray::New(0);
    categoriesB = categoriesB_ ? categoriesB_ : StringArray::New(0);
    categoriesC = categoriesC_ ? categoriesC_ : StringArray::New(0);
}

// Entry i belongs to category i, the pairing Apply relies on.
Ref<System::Array<float>> AudioVolumeApplier::BaseVolumes(const Ref<StringArray>& categories)
{
    Ref<System::Array<float>> volumes = System::Array<float>::New(categories->Length());
    for (int32_t i = 0; i < categories->Length(); ++i)
        (*volumes)[i] = AudioController::GetCategoryVolume((*categories)[i]);
    return volumes;
}

// Scales from the base, not from the current volume, so changes do not add up: with a base of 0.8,
// a factor of 0.5 gives 0.4 and a later 1.0 gives 0.8 again.
void AudioVolumeApplier::Apply(const Ref<StringArray>& categories, const Ref<System::Array<float>>& baseVolumes, float factor)
{
    for (int32_t i = 0; i < categories->Length(); ++i)
        AudioController::SetCategoryVolume((*categories)[i], (*baseVolumes)[i] * factor);
}

void AudioVolumeApplier::Initialize()
{
    // All bases are read before anything is applied. Otherwise a category in two lists would have
    // its already scaled volume taken as the second base.
    baseVolumesB = BaseVolumes(categoriesB);
    baseVolumesA = BaseVolumes(categoriesA);
    baseVolumesC = BaseVolumes(categoriesC);
    Apply(categoriesA, baseVolumesA, settings->get_VolumeA());
    Apply(categoriesB, baseVolumesB, settings->get_VolumeB());
    Apply(categoriesC, baseVolumesC, settings->get_VolumeC());
}

float AudioVolumeApplier::get_VolumeA()
{
    return settings->get_VolumeA();
}

void AudioVolumeApplier::set_VolumeA(float value)
{
    if (value == settings->get_VolumeA())
        return;
    settings->set_VolumeA(value);
    Apply(categoriesA, baseVolumesA, value);
    NotifyChanged();
}

float AudioVolumeApplier::get_VolumeB()
{
    return settings->get_VolumeB();
}

void AudioVolumeApplier::set_VolumeB(float value)
{
    if (value == settings->get_VolumeB())
        return;
    settings->set_VolumeB(value);
    Apply(categoriesB, baseVolumesB, value);
    NotifyChanged();
}

float AudioVolumeApplier::get_VolumeC()
{
    return settings->get_VolumeC();
}

// Without the equality test: setting the same value applies it again (the scene's volumes may have
// been changed meanwhile).
void AudioVolumeApplier::set_VolumeC(float value)
{
    settings->set_VolumeC(value);
    Apply(categoriesC, baseVolumesC, value);
    NotifyChanged();
}

float AudioVolumeApplier::get_ScrollSpeed()
{
    return settings->get_scrollSpeed();
}

void AudioVolumeApplier::set_ScrollSpeed(float value)
{
    // Notifies even when the value is unchanged.
    settings->set_scrollSpeed(value);
    NotifyChanged();
}

bool AudioVolumeApplier::get_FlagA()
{
    return settings->get_flagA();
}

void AudioVolumeApplier::set_FlagA(bool value)
{
    if (value == settings->get_flagA())
        return;
    settings->set_flagA(value);
    NotifyChanged();
}

Ref<System::String> AudioVolumeApplier::get_PresetName()
{
    return settings->get_presetName();
}

void AudioVolumeApplier::set_PresetName(Ref<System::String> value)
{
    if (System::String::Equals(value.Get(), settings->get_presetName().Get()))
        return;
    settings->set_presetName(value);
    NotifyChanged();
}

void AudioVolumeApplier::add_Changed(Ref<System::Action<>> listener)
{
    changed += listener;
}

void AudioVolumeApplier::remove_Changed(Ref<System::Action<>> listener)
{
    changed -= listener;
}

void AudioVolumeApplier::NotifyChanged()
{
    // The local reference keeps the listeners being called alive if one of them unsubscribes
    // meanwhile; it is null when there are none.
    if (Ref<System::Action<>> listeners = changed)
        listeners->Invoke();
}
} // namespace Brenvik
