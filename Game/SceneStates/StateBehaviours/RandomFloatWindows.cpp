/*
 * Gives the animator's shared float a random value while the state's loop is inside a window, and
 * 1 otherwise. One inWindow flag serves the whole list, and leaving a window is judged against the
 * start of the next, so the windows need to be in ascending order.
 */
#include "Game/SceneStates/StateBehaviours/RandomFloatWindows.h"

#include "Game/SceneStates/StateBehaviours/StateBehaviourTargets.h"
#include "ScriptAPI/Core/Random.h"

#include <cmath>

namespace Brenvik
{
void RandomFloatWindows::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    StateBehaviourTargets::SetSharedFloat(animator, 1.0f);
}

void RandomFloatWindows::OnStateUpdate(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t)
{
    if (!windows)
        return;
    const float time = stateInfo.get_normalizedTime();
    const int32_t count = windows->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<RandomFloatWindow>& window = (*windows)[i];
        // A normalized time of 2.25 gives fraction 0.25 and loop 2.
        fraction = time - std::floor(time);
        previousLoop = loop;
        loop = static_cast<int32_t>(time - fraction);
        if (!window)
            continue;
        if (!inWindow)
        {
            if (window->start <= fraction && fraction <= window->end)
            {
                // Setting the flag keeps later updates out of this branch, so the value is drawn
                // once per visit, not every frame.
                inWindow = true;
                StateBehaviourTargets::SetSharedFloat(animator,
                                                           QuarnEngine::Random::Range(window->min, window->max));
            }
            continue;
        }
        const bool last = i == count - 1;
        // With windows 0.2 to 0.4 and 0.6 to 0.8, fraction 0.5 is past the first and before the
        // second, so the visit ends; at 0.7 the first window no longer ends it.
        const bool beforeNext = !last && (*windows)[i + 1] && fraction < (*windows)[i + 1]->start;
        if (loop != previousLoop || (fraction > window->end && (last || beforeNext)))
        {
            inWindow = false;
            StateBehaviourTargets::SetSharedFloat(animator, 1.0f);
        }
    }
}
} // namespace Brenvik
