/*
 * Scales the levels of three lists of audio categories by the stored volume settings.
 * Initialisation waits for the settings, records the levels found as bases, applies the stored
 * factors and then collects the platform's items. Later changes go through the setters, which
 * store the value, scale from the recorded bases and notify. The getters read the settings
 * directly, so they must be resolved before a property is used.
 */
#include "Game/Settings/AudioVolumeApplier.h"

#include "Game/Settings/PlatformCategoryEntry.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using OstrevanAudio::AudioController;
using System::Collections::Generic::List;

void AudioVolumeApplier::Ctor()
{
    // Created here, so TakePlatformItems can add to the list without a null test.
    platformItems = ScriptRuntime::New<List<QuarnEngine::Object>>();
    optionControls = ScriptRuntime::New<List<QuarnEngine::GameObject>>();
    Singleton<AudioVolumeApplier>::Ctor();
}

Ref<System::Object> AudioVolumeApplier::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> AudioVolumeApplier::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(Singleton<AudioVolumeApplier>::OnInitialize(), ResolveComponent<GameSettings>(this, settings));
    // The bases must be read before Apply changes any level. Read afterwards, a level of 0.8
    // scaled by 0.5 would become a base of 0.4, and the next Apply would make it 0.2.
    baseVolumesB = BaseVolumes(categoriesB);
    baseVolumesA = BaseVolumes(categoriesA);
    baseVolumesC = BaseVolumes(categoriesC);
    // Without settings the levels stay as they are, but the bases are kept and the platform items
    // still taken.
    if (settings)
    {
        Apply(categoriesA, baseVolumesA, settings->get_VolumeA());
        Apply(categoriesB, baseVolumesB, settings->get_VolumeB());
        Apply(categoriesC, baseVolumesC, settings->get_VolumeC());
    }
    TakePlatformItems();
}

// The result runs parallel to the list, one level for each index; a null list gives an empty
// array, not null.
Ref<System::Array<float>> AudioVolumeApplier::BaseVolumes(const Ref<StringArray>& categories)
{
    const int32_t count = categories ? categories->Length() : 0;
    Ref<System::Array<float>> volumes = System::Array<float>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*volumes)[i] = AudioController::GetCategoryLevel((*categories)[i]);
    return volumes;
}

void AudioVolumeApplier::Apply(const Ref<StringArray>& categories, const Ref<System::Array<float>>& baseVolumes, float factor)
{
    for (int32_t i = 0; categories && baseVolumes && i < categories->Length(); ++i)
        AudioController::SetCategoryLevel((*categories)[i], (*baseVolumes)[i] * factor);
}

// Appends without clearing or looking for duplicates, so a second call would add the items again.
// An entry without a platform list matches nothing.
void AudioVolumeApplier::TakePlatformItems()
{
    if (!platformEntries)
        return;
    const Ostrevan::Platform running = Ostrevan::PlatformUtility::FromRuntimePlatform(QuarnEngine::Application::get_platform());
    for (int32_t i = 0; i < platformEntries->Count(); ++i)
        if (Ref<PlatformCategoryEntry> entry = (*platformEntries)[i]; entry && entry->platforms && entry->platforms->Contains(running))
            platformItems->Add(entry->item);
}

float AudioVolumeApplier::get_VolumeA()
{
    return settings->get_VolumeA();
}

void AudioVolumeApplier::set_VolumeA(float value)
{
    if (value == settings->get_VolumeA())
        return;
    // The settings notify their own listeners inside this call, before the levels change; this
    // object's listeners are told after both steps.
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

// Unlike the flag and the preset name, the same speed set again still notifies.
void AudioVolumeApplier::set_ScrollSpeed(float value)
{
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
    // The settings make the same test but do not report its result, so it is repeated here to hold
    // back this object's notification too.
    if (System::String::Equals(value.Get(), settings->get_presetName().Get()))
        return;
    settings->set_presetName(value);
    NotifyChanged();
}

void AudioVolumeApplier::RaiseMenuRequestA()
{
    // The handlers are loaded once into a local, so the reference tested is the one invoked, even
    // if the event changes in between.
    if (Ref<System::Action<>> handlers = MenuRequestA.LoadAtomic())
        handlers->Invoke();
    NotifyChanged();
}

void AudioVolumeApplier::RaiseMenuRequestB()
{
    if (Ref<System::Action<>> handlers = MenuRequestB.LoadAtomic())
        handlers->Invoke();
    NotifyChanged();
}
} // namespace Brenvik
