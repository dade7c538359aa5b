/*
 * Draws an integer at each state entry, by weight or evenly, and writes it to the animator.
 */
#include "Game/Screens/StateParameters/RandomIntParameterBehaviour.h"

#include "Libraries/StandardScripts/Utilities/RandomUtility.h"
#include "ScriptAPI/Core/Random.h"

namespace Brenvik
{
void RandomIntParameterBehaviour::Ctor()
{
    weights = ScriptRuntime::New<System::Collections::Generic::List<float>>();
    weightedChoices = ScriptRuntime::New<Ostrevan::WeightedRandomList<int32_t>>();
    QuarnEngine::StateMachineBehaviour::Ctor();
}

void RandomIntParameterBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    // Each weight's index becomes the value to draw; the list is filled even when useWeights is
    // off.
    if (weightedChoices->get_Count() == 0 && weights)
        for (int32_t i = 0; i < weights->Count(); ++i)
            weightedChoices->Add(i, (*weights)[i]);
    // With maxExclusive at 3 the even draw gives 0, 1 or 2.
    const int32_t chosen = useWeights ? weightedChoices->PickValue(Ostrevan::RandomUtility::get_Generator())
                                      : QuarnEngine::Random::RandomRangeInt(0, maxExclusive);
    lastValue = chosen;
    animator->SetIntegerString(parameterName, chosen);
}
} // namespace Brenvik
