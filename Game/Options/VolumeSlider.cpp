/*
 * Ties a slider to one float of the options page for as long as the control is shown. Showing
 * copies the page's value to the slider, each later move is written straight to the page, and
 * deactivation ends the link. Reading and writing choose the value by channel in separate
 * switches, which must agree.
 */
#include "Game/Options/VolumeSlider.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void VolumeSlider::OnShown()
{
    switch (channel)
    {
    case 0:
        slider->set_value(optionsPage->get_VolumeB());
        break;
    case 1:
        slider->set_value(optionsPage->get_VolumeA());
        break;
    case 2:
        slider->set_value(optionsPage->get_VolumeC());
        break;
    case 3:
        slider->set_value(optionsPage->get_ScrollSpeed());
        break;
    default:
        break;
    }
    // Added after the slider has its value, so that showing it does not write back to the page.
    slider->onValueChanged->AddListener(System::Action<float>::Bind<&VolumeSlider::OnVolumeChanged>(this));
}

void VolumeSlider::OnVolumeChanged(float value)
{
    switch (channel)
    {
    case 0:
        optionsPage->set_VolumeB(value);
        break;
    case 1:
        optionsPage->set_VolumeA(value);
        break;
    case 2:
        optionsPage->set_VolumeC(value);
        break;
    case 3:
        optionsPage->set_ScrollSpeed(value);
        break;
    default:
        break;
    }
}

void VolumeSlider::OnDeactivate()
{
    OptionDropdown::OnDeactivate();
    // The callback is built anew, so removal relies on it being equal to the added one by object
    // and method.
    if (slider)
        slider->onValueChanged->RemoveListener(System::Action<float>::Bind<&VolumeSlider::OnVolumeChanged>(this));
}
} // namespace Brenvik
