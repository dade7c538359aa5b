/*
 * Draws a new number between the two limits at each state entry and writes it to the float
 * parameter.
 */
#include "Game/Screens/StateParameters/RandomFloatParameterBehaviour.h"

#include "ScriptAPI/Core/Random.h"

namespace Brenvik
{
void RandomFloatParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    animator->SetFloatString(parameterName, QuarnEngine::Random::Range(minValue, maxValue));
}
} // namespace Brenvik
