/*
 * Works in two passes on state entry: an optional one that enables renderers in bulk, then one
 * that shows or hides parts by name. The named parts come second so that Hide acts after the bulk
 * pass and is not undone by it. The bulk pass only enables renderers and leaves those it does not
 * reach as they were.
 */
#include "Game/SceneStates/StateBehaviours/PartVisibilityOnState.h"

#include "Game/SceneStates/NamedPartVisibility.h"
#include "Game/SceneStates/SceneStateNames.h"
#include "Game/StageParticipants/StageParticipant.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
namespace PartVisibilityOnStateCpp
{
// The true argument includes components on inactive objects, so these are already enabled when
// their object is activated later.
void EnableRenderersUnder(const Ref<QuarnEngine::Component>& root)
{
    Ref<System::Array<QuarnEngine::Component>> renderers =
        root->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::Renderer>(), true);
    if (renderers)
        for (const Ref<QuarnEngine::Component>& component : *renderers)
            if (Ref<QuarnEngine::Renderer> renderer = ScriptRuntime::As<QuarnEngine::Renderer>(component.Get()))
                renderer->set_enabled(true);
}
} // namespace PartVisibilityOnStateCpp

void PartVisibilityOnState::Ctor()
{
    StateMachineBehaviour::Ctor();
    revealRenderers = true;
}

void PartVisibilityOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    if (revealRenderers)
    {
        if (mode != 0)
            PartVisibilityOnStateCpp::EnableRenderersUnder(animator);
        else
        {
            // This is the parameter that StateAnimatedObject::SetStateNumber writes, so the choice
            // follows the number last set on this animator.
            const int32_t state = animator->GetInteger(SceneStateNames::Text(SceneStateNames::kStateParameter));
            Ref<System::Array<QuarnEngine::Component>> participants =
                animator->GetComponentsInChildren(ScriptRuntime::TypeOf<StageParticipant>(), true);
            if (participants)
                for (const Ref<QuarnEngine::Component>& component : *participants)
                {
                    Ref<StageParticipant> participant = ScriptRuntime::As<StageParticipant>(component.Get());
                    // Each match reveals its whole subtree, so a participant nested under a
                    // visible one is revealed too, even if its own check fails.
                    if (participant && participant->IsVisibleInState(state))
                        PartVisibilityOnStateCpp::EnableRenderersUnder(participant);
                }
        }
    }
    animatorTransform = animator->get_transform();
    Ref<NamedPartVisibility> parts = animatorTransform->GetComponent<NamedPartVisibility>();
    if (!parts || !partNames)
        return;
    for (const Ref<System::String>& name : *partNames)
    {
        if (show)
            parts->Show(name);
        else
            parts->Hide(name);
    }
}
} // namespace Brenvik
