/*
 * Keeps a full-screen choice in a toggle until Apply writes it to the screen. A change of the
 * toggle only notifies listeners. IsModified compares with the screen's present flag, not with a
 * remembered value, so a change made elsewhere counts too. With readOnly set, Apply leaves the
 * screen alone and Revert leaves the toggle alone.
 */
#include "Game/Options/FullScreenToggle.h"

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

Ref<System::Object> FullScreenToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> FullScreenToggle::InitializeSteps()
{
    // The listener is added after the base routine, so earlier changes of the toggle do not notify
    // through it.
    co_yield OptionDropdown::OnInitialize();
    toggle->onValueChanged->AddListener(System::Action<bool>::Bind<&FullScreenToggle::OnToggleChanged>(this));
}

void FullScreenToggle::OnUninitialize()
{
    OptionDropdown::OnUninitialize();
    if (toggle)
        toggle->onValueChanged->RemoveListener(System::Action<bool>::Bind<&FullScreenToggle::OnToggleChanged>(this));
}

void FullScreenToggle::Apply()
{
    if (!readOnly)
        Screen::set_fullScreen(toggle->get_isOn());
}

void FullScreenToggle::Revert()
{
    if (!readOnly)
        toggle->set_isOn(Screen::get_fullScreen());
}

bool FullScreenToggle::IsModified()
{
    return toggle->get_isOn() != Screen::get_fullScreen();
}
} // namespace Brenvik
