/*
 * Implements several editor components that work independently of each other. A contributor
 * resolves a shared list at initialisation, adds its items on activation and takes them out on
 * deactivation. The touch scaler records its scale and switches its colliders off in Awake,
 * switches them on once a body exists, and sets the width anew at each refresh. The kind
 * visibility looks the selected object's kind number up in a list.
 */
#include "Game/EditorControls/SmallEditorComponents.h"

#include "Game/Input/InputModeController.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void SharedObjectList::Ctor()
{
    objects = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

void ObjectListContributor::Ctor()
{
    items = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> ObjectListContributor::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<SharedObjectList>(this, target));
}

void ObjectListContributor::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    if (!target)
        return;
    // Nothing tests for duplicates: an object named by two contributors is listed twice, and when
    // one of them deactivates, the other's entry stays.
    for (int32_t i = 0; i < items->Count(); ++i)
        target->objects->Add((*items)[i]);
    // One notification after the loop lets the listeners see the whole contribution instead of a
    // part of it.
    target->NotifyChanged();
}

void ObjectListContributor::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    if (!target)
        return;
    for (int32_t i = 0; i < items->Count(); ++i)
        target->objects->Remove((*items)[i]);
    target->NotifyChanged();
}

void TouchTargetScaler::Awake()
{
    Ostrevan::ExtendedBehaviour::Awake();
    // The widening starts from this stored scale and not from the current one, so repeated
    // refreshes do not add up: a base x of 2 gives 3 at every touch refresh and 2 again otherwise.
    baseScale = get_transform()->get_localScale();
    colliders = get_gameObject()->GetComponentsInChildren<FarseerBoxCollider>(true);
    for (int32_t i = 0; i < colliders->Length(); ++i)
        (*colliders)[i]->set_enabled(false);
}

Ref<System::Object> TouchTargetScaler::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> TouchTargetScaler::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<InputModeController>(this, inputMode));
    // The colliders need a body of their own when none is above them.
    if (!GetComponentInParent<FarseerRigidbody>())
        get_gameObject()->AddComponent<FarseerRigidbody>()->bodyType = 0; // static
    // This comes after the body step, so that no collider is enabled without a body.
    for (int32_t i = 0; i < colliders->Length(); ++i)
        (*colliders)[i]->set_enabled(true);
}

void TouchTargetScaler::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // An input mode that was not found counts as no touch and leaves the base width.
    const bool touch = inputMode && inputMode->get_Mode() == InputDevice::Touch;
    get_transform()->set_localScale(
        QuarnEngine::Vector3{touch ? baseScale.x * kTouchWidening : baseScale.x, baseScale.y, baseScale.z});
    for (int32_t i = 0; i < colliders->Length(); ++i)
        (*colliders)[i]->RefreshShape();
}

void SelectionKindVisibility::Ctor()
{
    kinds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    TypedUiVisibilityController<IEditorSelectionSource>::Ctor();
}

void SelectionKindVisibility::OnRefresh()
{
    TypedUiVisibilityController<IEditorSelectionSource>::OnRefresh();
    Ref<LevelEditorObject> selected = target && target->get_IsInitialized() ? target->get_SelectedObject() : nullptr;
    SetVisible(selected && kinds->Contains(EditorObjectKinds::ToNumber(selected->kind)));
}
} // namespace Brenvik
