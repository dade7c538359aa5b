#pragma once
// An animator state behaviour that sets an integer parameter drawn at random. Main thread.
#include "Libraries/StandardScripts/Collections/WeightedRandomList.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

// 0 to maxExclusive - 1 evenly, or with useWeights the index of a weight drawn by weight. The weights
// are read once, at the first entry.
class RandomIntParameterBehaviour final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomIntParameterBehaviour, QuarnEngine::StateMachineBehaviour)

public:
    void Ctor();
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> parameterName;
    int32_t maxExclusive = 0;
    bool useWeights = false;
    Ref<System::Collections::Generic::List<float>> weights;
    Ref<Ostrevan::WeightedRandomList<int32_t>> weightedChoices;
    int32_t lastValue = 0;
};
} // namespace Brenvik
