/*
 * Passes the values and resets reported by a ValueEventSource on to the animator of the same
 * object. InitializeSteps fetches the animator before it waits for the lookup of the source, then
 * subscribes both handlers, so they run with the animator already looked up. OnDestroy takes the
 * handlers off again.
 */
#include "Game/SceneComponents/AnimatorValueFeedback.h"

#include "Game/SceneComponents/ValueEventSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

Ref<System::Object> AnimatorValueFeedback::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AnimatorValueFeedback::InitializeSteps()
{
    animator = GetComponent<QuarnEngine::Animator>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<ValueEventSource>(this, source)));
    if (!source)
        co_return;
    source->add_ValueReported(System::Action<float>::Bind<&AnimatorValueFeedback::OnValue>(this));
    source->add_ResetReported(System::Action<>::Bind<&AnimatorValueFeedback::OnReset>(this));
}

void AnimatorValueFeedback::OnDestroy()
{
    if (source)
    {
        // Bound to the same methods and object as in InitializeSteps, so that removal can match
        // the subscriptions.
        source->remove_ValueReported(System::Action<float>::Bind<&AnimatorValueFeedback::OnValue>(this));
        source->remove_ResetReported(System::Action<>::Bind<&AnimatorValueFeedback::OnReset>(this));
    }
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void AnimatorValueFeedback::OnValue(float value)
{
    animator->SetFloatString(SCRIPT_STR(kValueParameter), value);
    // The level depends on storedCount, not on the reported value: with threshold 3, a count of 2
    // gives 0 and a count of 7 gives 3.
    animator->SetIntegerString(SCRIPT_STR(kLevelParameter), storedCount < threshold ? 0 : threshold);
    animator->SetTriggerString(SCRIPT_STR(kReactTrigger));
    // Clears a reset that the animator has not consumed yet, so that it cannot follow this
    // reaction.
    animator->ResetTriggerString(SCRIPT_STR(kResetTrigger));
}

void AnimatorValueFeedback::OnReset()
{
    animator->SetTriggerString(SCRIPT_STR(kResetTrigger));
}
} // namespace Brenvik
