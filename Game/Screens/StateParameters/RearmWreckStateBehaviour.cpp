/*
 * Finds the wreck effects through the animator's parents at each state entry and runs their enable
 * set-up, raising if none exist.
 */
#include "Game/Screens/StateParameters/RearmWreckStateBehaviour.h"

#include "Game/Vehicles/Wrecks/VehicleWreckEffects.h"

namespace Brenvik
{
void RearmWreckStateBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    Ref<VehicleWreckEffects> effects = animator->GetComponentInParent<VehicleWreckEffects>();
    if (!effects)
        ScriptRuntime::ThrowNullReference();
    effects->OnEnable();
}
} // namespace Brenvik
