/*
 * Mirrors the settings' resolution list in a dropdown, row for row: the option at index i stands
 * for choices[i]. Fill builds both together, and Apply and IsModified use the dropdown's value as
 * an index into choices, so the two must keep the same order and length. Revert and Fill go the
 * other way, from the screen's state to a row.
 */
#include "Game/Options/ResolutionDropdown.h"

#include "Game/Options/ResolutionOptionsDetail.h"
#include "Game/Options/ResolutionSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Brenvik
{
using QuarnEngine::FullScreenMode;
using QuarnEngine::Resolution;
using QuarnEngine::Screen;

namespace ResolutionOptionsDetail
{
// Linear search on size and refresh rate; -1 when no entry is equal.
int32_t IndexOf(const Ref<ResolutionList>& list, const Resolution& wanted)
{
    for (int32_t i = 0; i < list->Count(); ++i)
        if (ResolutionSettings::Same((*list)[i], wanted))
            return i;
    return -1;
}
} // namespace ResolutionOptionsDetail

Ref<System::Object> ResolutionDropdown::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ResolutionDropdown::InitializeSteps()
{
    // Fill reads settings, so the component is resolved before it runs.
    co_yield Ostrevan::RoutineSet::Of(OptionDropdown::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<ResolutionSettings>(this, settings)));
    Fill();
    // Added after Fill, so the selection made there does not reach OnDropdownChanged.
    dropdown->get_onValueChanged()->AddListener(System::Action<int32_t>::Bind<&ResolutionDropdown::OnDropdownChanged>(this));
}

void ResolutionDropdown::Fill()
{
    choices = settings->GetResolutions();
    dropdown->ClearOptions();
    for (int32_t i = 0; i < choices->Count(); ++i)
    {
        const Resolution entry = (*choices)[i];
        // A zero rate is left out of the text: 1920 x 1080 instead of 1920 x 1080 @ 60Hz.
        Ref<System::String> text =
            entry.m_RefreshRate != 0
                ? ResolutionSettings::ResolutionText(entry)
                : System::String::FromUtf8(std::to_string(entry.m_Width) + kSizeSeparator + std::to_string(entry.m_Height));
        dropdown->get_options()->Add(ScriptRuntime::New<Veldtype::VLD_DropdownOption>(text));
    }
    dropdown->set_value(ResolutionOptionsDetail::IndexOf(choices, CurrentEntry()));
    dropdown->RefreshShownValue();
}

void ResolutionDropdown::OnUninitialize()
{
    OptionDropdown::OnUninitialize();
    if (dropdown)
        dropdown->get_onValueChanged()->RemoveListener(
            System::Action<int32_t>::Bind<&ResolutionDropdown::OnDropdownChanged>(this));
}

void ResolutionDropdown::OnDropdownChanged(int32_t)
{
    NotifyChanged();
}

Resolution ResolutionDropdown::CurrentEntry()
{
    const int32_t width = Screen::get_width();
    const int32_t height = Screen::get_height();
    const int32_t rate = Screen::get_currentResolution().m_RefreshRate;
    // Fallback for a size that is listed only at other rates: the first such entry, which is the
    // highest rate because the settings sort rates downwards. With 1920x1080 listed at 144 and 60
    // and a current rate of 75, the 144 entry is returned. An unlisted size gives the zeroed
    // value.
    Resolution sized{};
    bool anySized = false;
    for (int32_t i = 0; i < choices->Count(); ++i)
    {
        const Resolution entry = (*choices)[i];
        if (entry.m_Width != width || entry.m_Height != height)
            continue;
        if (entry.m_RefreshRate == rate)
            return entry;
        if (!anySized)
            sized = entry;
        anySized = true;
    }
    return sized;
}

void ResolutionDropdown::Apply()
{
    ResolutionOptionsDetail::SetScreen((*choices)[dropdown->get_value()]);
}

void ResolutionDropdown::Revert()
{
    dropdown->set_value(ResolutionOptionsDetail::IndexOf(choices, CurrentEntry()));
    dropdown->RefreshShownValue();
}

bool ResolutionDropdown::IsModified()
{
    // Before Fill has run there is no choice that could differ from the screen.
    if (!choices)
        return false;
    return !ResolutionSettings::Same((*choices)[dropdown->get_value()], CurrentEntry());
}
} // namespace Brenvik
