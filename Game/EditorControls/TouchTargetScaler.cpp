/*
 * Stretches an object's x scale while touch is the input mode and keeps its box colliders in step.
 * Awake records the original scale and switches the colliders off; initialisation waits for the
 * input mode controller, makes sure there is a body, and switches them on. Each refresh then
 * scales from the recorded value.
 */
#include "Game/EditorControls/TouchTargetScaler.h"

#include "Game/Input/InputModeController.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

#include <cstdint>

namespace Brenvik
{
void TouchTargetScaler::Awake()
{
    Ostrevan::ExtendedBehaviour::Awake();
    // Recorded once, so refreshes do not build on each other: a width of 2 becomes 3 on touch,
    // stays 3 on the next refresh and returns to 2.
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
    for (int32_t i = 0; i < colliders->Length(); ++i)
        (*colliders)[i]->set_enabled(true);
}

void TouchTargetScaler::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Without a controller the object keeps its normal width.
    const bool touch = inputMode && inputMode->get_Mode() == InputDevice::Touch;
    get_transform()->set_localScale(
        QuarnEngine::Vector3{touch ? baseScale.x * kTouchWidening : baseScale.x, baseScale.y, baseScale.z});
    for (int32_t i = 0; i < colliders->Length(); ++i)
        (*colliders)[i]->RefreshShape();
}
} // namespace Brenvik
