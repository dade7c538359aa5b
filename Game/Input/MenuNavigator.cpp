/*
 * Keeps the menu's controls in a list in reading order and holds currentSelection on a usable one.
 * CollectNextFrame fills the list and sets ready; until then Update and Select change nothing.
 * Update repairs a lost selection, OnDeviceChanged shows or hides it, and OnAction moves it or
 * works the selected control. They pick a control with FindDefaultSelectable or Step and pass it
 * to Select. With a pad the event system's selection must match currentSelection; otherwise only
 * currentSelection is kept and the event system's is cleared.
 */
#include "Game/Input/MenuNavigator.h"

#include "Game/Input/InputModeController.h"
#include "Game/Input/SelectableUtility.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/Toggle.h"

#include <algorithm>
#include <vector>

namespace Brenvik
{
using QuarnEngine::UI::Selectable;
using Selectables = System::Collections::Generic::List<Selectable>;

namespace MenuNavigatorDetail
{
// A held direction moves a slider without whole numbers this far each frame.
constexpr float kSliderStep = 0.015f;

// The position is read once per control, so the sort compares fixed values.
struct Placed
{
    Ref<Selectable> control;
    QuarnEngine::Vector3 position;
};
} // namespace MenuNavigatorDetail

void MenuNavigator::Ctor()
{
    toggleOnSelect = true;
    selectables = ScriptRuntime::New<Selectables>();
    InputReceiver::Ctor();
}

Ref<System::Object> MenuNavigator::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> MenuNavigator::InitializeSteps()
{
    // The base class's steps finish before deviceTracker and eventSystem are filled in. OnAction
    // is hooked up last, when both lookups are done.
    co_yield InputReceiver::OnInitialize();
    co_yield Ref<System::Object>(ResolveComponent<InputModeController>(this, deviceTracker));
    eventSystem = QuarnEngine::UI::EventSystem::get_current();
    add_ActionTriggered(ActionHandler::Bind<&MenuNavigator::OnAction>(this));
}

void MenuNavigator::OnActivate()
{
    InputReceiver::OnActivate();
    if (deviceTracker)
        deviceTracker->add_ModeChanged(System::Action<>::Bind<&MenuNavigator::OnDeviceChanged>(this));
    // The device may have changed while this was not listening, so the selection is brought up to
    // date at once.
    OnDeviceChanged();
}

void MenuNavigator::OnDeactivate()
{
    InputReceiver::OnDeactivate();
    if (deviceTracker)
        deviceTracker->remove_ModeChanged(System::Action<>::Bind<&MenuNavigator::OnDeviceChanged>(this));
    currentSelection = nullptr;
}

void MenuNavigator::Update()
{
    // Before its controls are collected it has nothing to select: the selection stays as others made it.
    if (!ready || !IsActive || IsSelectionValid())
        return;
    // Stored before Select, so a null result also replaces a selection that is no longer usable;
    // Select leaves currentSelection alone when given none.
    currentSelection = FindDefaultSelectable();
    Select(currentSelection);
    // Select has just highlighted the control. For touch or mouse the highlight is taken away
    // again, while currentSelection stays as the starting point for a pad.
    if (!UsesGamepad() && eventSystem)
        eventSystem->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
}

void MenuNavigator::RestartCollection()
{
    // Ready drops at once, not when the routine runs, so nothing is selected from the old list
    // during the frame between.
    ready = false;
    StartRoutine(CollectNextFrame());
}

Ref<System::Collections::IEnumerator> MenuNavigator::CollectNextFrame()
{
    co_yield nullptr;
    CollectSelectables();
    ready = true;
}

void MenuNavigator::CollectSelectables()
{
    using MenuNavigatorDetail::Placed;
    std::vector<Placed> placed;
    auto take = [&placed](Ref<Selectable> control)
    {
        // Controls without navigation are left out here, so neither Step nor the default choice
        // can land on them.
        if (control && control->get_navigationMode() != Selectable::NavigationMode::None)
            placed.push_back(Placed{control, control->get_transform()->get_position()});
    };
    if (searchRoot)
    {
        Ref<System::Array<Selectable>> found = searchRoot->GetComponentsInChildren<Selectable>(true);
        for (int32_t i = 0; i < found->Length(); ++i)
            take((*found)[i]);
    }
    else
    {
        Ref<Selectables> found = Selectable::get_allSelectables();
        for (int32_t i = 0; i < found->Count(); ++i)
            take((*found)[i]);
    }
    // Higher y comes first, then smaller x: (10, 200), (50, 200), (0, 100) is the resulting order.
    // Being stable, the sort leaves controls at the same position in the order they were found.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b)
                     { return a.position.y != b.position.y ? a.position.y > b.position.y : a.position.x < b.position.x; });
    selectables->Clear();
    for (const Placed& entry : placed)
        selectables->Add(entry.control);
}

bool MenuNavigator::UsesGamepad()
{
    return deviceTracker && deviceTracker->get_Mode() == InputDevice::Gamepad;
}

bool MenuNavigator::IsSelectionValid()
{
    if (!SelectableUtility::IsUsable(currentSelection))
        return false;
    // Without a pad nothing is shown as selected, so a usable control is enough. With a pad the
    // event system must agree, or be in the middle of changing its selection.
    if (!UsesGamepad())
        return true;
    return eventSystem && (eventSystem->get_currentSelectedGameObject() == currentSelection->get_gameObject() ||
                           eventSystem->get_alreadySelecting());
}

Ref<Selectable> MenuNavigator::FindDefaultSelectable()
{
    // The present control is preferred, then the one the event system has selected, then the first
    // usable one in the list, or the last with selectLastByDefault. The first two must also be in
    // the list, so a control of another menu is not taken.
    if (SelectableUtility::IsUsable(currentSelection) && selectables->Contains(currentSelection))
        return currentSelection;
    if (eventSystem)
        if (Ref<QuarnEngine::GameObject> selected = eventSystem->get_currentSelectedGameObject())
            if (Ref<Selectable> control = selected->GetComponent<Selectable>();
                control && selectables->Contains(control) && SelectableUtility::IsUsable(control))
                return control;
    const int32_t count = selectables->Count();
    for (int32_t i = 0; i < count; ++i)
        if (Ref<Selectable> control = (*selectables)[selectLastByDefault ? count - 1 - i : i];
            SelectableUtility::IsUsable(control))
            return control;
    return Ref<Selectable>();
}

Ref<Selectable> MenuNavigator::Step(int32_t direction)
{
    // With no valid selection the step is counted from the default control.
    Ref<Selectable> start = IsSelectionValid() ? currentSelection : FindDefaultSelectable();
    const int32_t count = selectables->Count();
    const int32_t from = selectables->IndexOf(start);
    if (count == 0 || from < 0)
        return start;
    // Adding count before the second remainder keeps the index from going negative: from 0,
    // direction -1 and count 4 give -1, then 3. Unusable controls are passed over, and k stops
    // short of count so the start is not tried again. If no other control is usable, the start is
    // returned.
    for (int32_t k = 1; k < count; ++k)
        if (Ref<Selectable> control = (*selectables)[((from + direction * k) % count + count) % count];
            SelectableUtility::IsUsable(control))
            return control;
    return start;
}

Ref<Selectable> MenuNavigator::SelectNext()
{
    return Step(1);
}

Ref<Selectable> MenuNavigator::SelectPrevious()
{
    return Step(-1);
}

void MenuNavigator::Select(Ref<Selectable> control)
{
    if (!ready)
        return;
    // Cleared first even when a control follows, so selecting the same control again still counts
    // as a change of selection.
    if (eventSystem)
        eventSystem->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
    if (!control)
        return;
    currentSelection = control;
    control->Select();
    if (toggleOnSelect)
        if (Ref<QuarnEngine::UI::Toggle> toggle = ScriptRuntime::As<QuarnEngine::UI::Toggle>(control))
            toggle->set_isOn(true);
}

void MenuNavigator::OnDeviceChanged()
{
    if (!IsSelectionValid())
        Select(FindDefaultSelectable());
    // Passing none clears only the event system's selection; currentSelection survives and is what
    // a pad takes up later.
    if (!UsesGamepad())
        Select(Ref<Selectable>());
}

void MenuNavigator::OnAction(int32_t, InputAction action, InputPhase phase)
{
    if (!IsSelectionValid())
    {
        // An action that finds no valid selection only brings the selection back. It is used up by
        // that, so the first press does not also move or submit.
        Select(FindDefaultSelectable());
        return;
    }
    if (phase == InputPhase::Held && (action == InputAction::Left || action == InputAction::Right))
    {
        // Left and Right on a control that is not a slider do nothing. A slider from 0 to 1 takes
        // about 67 frames from end to end at 0.015 a frame.
        if (Ref<QuarnEngine::UI::Slider> slider = ScriptRuntime::As<QuarnEngine::UI::Slider>(currentSelection))
        {
            const float step = slider->get_wholeNumbers() ? 1.0f : MenuNavigatorDetail::kSliderStep;
            slider->set_value(slider->get_value() + (action == InputAction::Right ? step : -step));
        }
        return;
    }
    if (phase != InputPhase::Pressed)
        return;
    if (action == InputAction::Down)
        Select(SelectNext());
    else if (action == InputAction::Up)
        Select(SelectPrevious());
    else if (action == InputAction::Submit)
        Submit();
}

void MenuNavigator::Submit()
{
    if (Ref<QuarnEngine::UI::Button> button = ScriptRuntime::As<QuarnEngine::UI::Button>(currentSelection))
        button->Press();
    else if (Ref<QuarnEngine::UI::Toggle> toggle = ScriptRuntime::As<QuarnEngine::UI::Toggle>(currentSelection))
    {
        // With toggleOnSelect, Select has already switched the toggle on, so flipping it here
        // would switch it off again.
        if (!toggleOnSelect)
            toggle->set_isOn(!toggle->get_isOn());
    }
    else if (Ref<Veldtype::VLD_Dropdown> dropdown = ScriptRuntime::As<Veldtype::VLD_Dropdown>(currentSelection))
    {
        const int32_t count = dropdown->get_options()->Count();
        const int32_t next = dropdown->get_value() + 1;
        // Past the last option it returns to the first: with 3 options, value 2 gives next 3 and
        // so 0.
        dropdown->set_value(count > 0 && next >= count ? 0 : next);
    }
}
} // namespace Brenvik
