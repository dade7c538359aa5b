/*
 * Connects the validator to the screen in both directions. The buttons and the reset component act
 * on it: they start the checks or clear the results. The visibility controllers and the issue list
 * read from it whenever they are refreshed, the selection-based ones through SelectedObject. The
 * list hands each new item its issue bit through SetBit, and the label turns a bit into the
 * validator's text.
 */
#include "Game/Validation/ValidationUi.h"

#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Quaternion.h"

namespace Brenvik
{
using System::Collections::Generic::List;

namespace
{
// The status of a routine that has started and not ended.
constexpr int32_t kRoutineRunning = 1;

// Null stands for three cases alike: no selection manager, nothing selected, or a selection that
// is not a LevelEditorObject.
Ref<LevelEditorObject> SelectedObject(const Ref<Session::SelectionManager>& selection)
{
    if (!selection)
        return Ref<LevelEditorObject>();
    return ScriptRuntime::As<LevelEditorObject>(selection->get_Selected());
}
} // namespace

void ValidateButton::OnClick()
{
    if (target)
        target->ValidateObjects(kThreshold);
}

void ClearValidationButton::OnClick()
{
    if (target)
        target->Clear();
}

void ValidationIssueVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelValidator>::OnRefresh();
    bool visible = false;
    if (target && shownIssues)
    {
        // The null object asks for the issues of the level instead of those of one object.
        Ref<List<int32_t>> issues = target->GetIssueList(Ref<LevelEditorObject>());
        for (int32_t i = 0; i < shownIssues->Count() && !visible; ++i)
            visible = issues->Contains((*shownIssues)[i]);
    }
    SetVisible(visible);
}

void ValidationStateVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelValidator>::OnRefresh();
    // The tests run left to right, so a missing validator or list gives false before either is
    // used.
    SetVisible(target && shownStates && shownStates->Contains(target->get_State()));
}

// Adds the selection manager to what the base class initialises and returns both as one object.
Ref<System::Object> SelectionIssueVisibility::OnInitialize()
{
    Ref<System::Object> base = TypedUiVisibilityController<LevelValidator>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<Session::SelectionManager>(this, selection));
}

void SelectionIssueVisibility::OnRefresh()
{
    TypedUiVisibilityController<LevelValidator>::OnRefresh();
    Ref<LevelEditorObject> selected = SelectedObject(selection);
    if (!selected)
    {
        // Passing the flag itself makes the XOR false: hidden whichever way the controller is inverted.
        SetVisible(invert);
        return;
    }
    // The presence of an entry decides, whatever it holds, so an object that keeps an entry counts
    // as having issues.
    SetVisible(target && target->objectIssues && target->objectIssues->ContainsKey(selected));
}

// The bit is stored before SetValue because Compute returns it; a later computation then agrees
// with the value set here.
void IssueBitValue::SetBit(int32_t value)
{
    bit = value;
    SetValue(value);
}

// Zero is a value like any other and is passed to the validator; only a missing value or a missing
// validator gives the empty text.
Ref<System::String> IssueTextLabel::ValueToText(System::Nullable<int32_t> value)
{
    if (!value.get_HasValue())
        return System::String::Empty();
    Ref<LevelValidator> validator = LevelValidator::get_Instance();
    if (!validator)
        return System::String::Empty();
    return validator->GetIssueText(value.get_Value());
}

// Both lookups receive the field they are to fill, and their results are returned together with
// that of the base class.
Ref<System::Object> ValidationIssueList::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    auto validatorFound = ResolveComponent<LevelValidator>(this, validator);
    auto selectionFound = ResolveComponent<Session::SelectionManager>(this, selection);
    return Ostrevan::RoutineSet::Of3(base, validatorFound, selectionFound);
}

void ValidationIssueList::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    Rebuild();
}

// Without a container nothing happens. Otherwise the old items go first, so a missing selection or
// validator ends with an empty list.
void ValidationIssueList::Rebuild()
{
    if (!itemContainer)
        return;
    Ostrevan::PoolExtensions::DestroyChildrenImmediate(itemContainer);
    Ref<LevelEditorObject> selected = SelectedObject(selection);
    if (!selected || !validator)
        return;
    Ref<List<int32_t>> issues = validator->GetIssueList(selected);
    // Opened only after the early returns, so each batch that begins reaches one of the two
    // Dispose calls below.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    try
    {
        for (int32_t i = 0; i < issues->Count(); ++i)
        {
            Ref<QuarnEngine::GameObject> item = Ostrevan::ObjectPoolController::Instantiate(itemPrefab, itemContainer);
            Ref<QuarnEngine::Transform> placed = item->get_transform();
            placed->set_localPosition(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
            placed->set_localRotation(QuarnEngine::Quaternion::get_identity());
            placed->set_localScale(QuarnEngine::Vector3{1.0f, 1.0f, 1.0f});
            // An item whose prefab lacks an IssueBitValue is still created, but is given no bit.
            if (Ref<IssueBitValue> value = item->GetComponent<IssueBitValue>())
                value->SetBit((*issues)[i]);
        }
    }
    catch (...)
    {
        batch.Dispose();
        throw;
    }
    batch.Dispose();
}

// Enabling twice in quick succession leads to one clearing, as the running routine is kept.
void ValidationResetOnEnable::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (clearRoutine && clearRoutine->get_Status() == kRoutineRunning)
        return;
    clearRoutine = StartRoutine(ClearNextFrame());
}

// Ends the routine along with the component and forgets it, so the next enabling starts afresh.
void ValidationResetOnEnable::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    if (clearRoutine)
        clearRoutine->Finish();
    clearRoutine = Ref<Ostrevan::RoutineHandle>();
}

Ref<System::Collections::IEnumerator> ValidationResetOnEnable::ClearNextFrame()
{
    // Yielding a null object waits for the next frame; the validator is looked up only then.
    co_yield Ref<System::Object>();
    if (Ref<LevelValidator> validator = LevelValidator::get_Instance())
        validator->Clear();
}
} // namespace Brenvik
