/*
 * Writes the fixed value to the named integer parameter at each state entry.
 */
#include "Game/Screens/StateParameters/IntParameterBehaviour.h"

namespace Brenvik
{
void IntParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    animator->SetIntegerString(parameterName, value);
}
} // namespace Brenvik
