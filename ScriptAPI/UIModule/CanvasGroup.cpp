/*
 * Forwards a group's settings to the engine and answers, for any component, whether the groups on
 * its object and its ancestors permit interaction or ray casts. Both questions share one walk up
 * the transforms, which takes the getter to ask as a template argument. Nothing is cached, so each
 * question repeats the walk.
 */
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace QuarnEngine
{
namespace CanvasGroupNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

#define QUARN_CANVAS_GROUP_NATIVE(variable, method, signature)                                                        \
    constinit InternalCall<QuarnEngine_CanvasGroup__##method> variable("QuarnEngine.CanvasGroup::" #method signature)

QUARN_CANVAS_GROUP_NATIVE(s_GetAlpha, get_alpha, "()");
QUARN_CANVAS_GROUP_NATIVE(s_SetAlpha, set_alpha, "(System.Single)");
QUARN_CANVAS_GROUP_NATIVE(s_GetInteractable, get_interactable, "()");
QUARN_CANVAS_GROUP_NATIVE(s_SetInteractable, set_interactable, "(System.Boolean)");
QUARN_CANVAS_GROUP_NATIVE(s_GetBlocksRaycasts, get_blocksRaycasts, "()");
QUARN_CANVAS_GROUP_NATIVE(s_SetBlocksRaycasts, set_blocksRaycasts, "(System.Boolean)");
QUARN_CANVAS_GROUP_NATIVE(s_GetIgnoreParentGroups, get_ignoreParentGroups, "()");
#undef QUARN_CANVAS_GROUP_NATIVE

// Whether every counting group from the component's object up lets through what `allows` asks of it.
template <bool (CanvasGroup::*Allows)()> bool EveryGroupAbove(ScriptRuntime::Ref<Component> component)
{
    // No component means no group to refuse, so the answer is yes.
    if (!component)
        return true;
    // Starts at the component's own object and ends past the root, where the parent is null.
    for (ScriptRuntime::Ref<Transform> at = component->get_transform(); at; at = at->get_parent())
    {
        ScriptRuntime::Ref<CanvasGroup> group = at->GetComponent<CanvasGroup>();
        // A disabled or inactive group is passed over entirely, so its ignore-parent setting does
        // not end the walk either.
        if (!group || !group->get_isActiveAndEnabled())
            continue;
        if (!(group.Get()->*Allows)())
            return false;
        // Tested after the group's own answer, so a group that ignores its parents can still
        // refuse. If it allows, a refusing group above it is not reached and the result is true;
        // without the setting, that same parent would make it false.
        if (group->get_ignoreParentGroups())
            break;
    }
    return true;
}
} // namespace CanvasGroupNatives

using namespace CanvasGroupNatives;

float CanvasGroup::get_alpha()
{
    return s_GetAlpha(this);
}

void CanvasGroup::set_alpha(float value)
{
    // The range is not checked here, so get_alpha may return a different number from the one set.
    s_SetAlpha(this, value);
}

bool CanvasGroup::get_interactable()
{
    return s_GetInteractable(this);
}

void CanvasGroup::set_interactable(bool value)
{
    s_SetInteractable(this, value);
}

bool CanvasGroup::get_blocksRaycasts()
{
    return s_GetBlocksRaycasts(this);
}

void CanvasGroup::set_blocksRaycasts(bool value)
{
    s_SetBlocksRaycasts(this, value);
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return s_GetIgnoreParentGroups(this);
}

bool CanvasGroup::AllowsInteraction(ScriptRuntime::Ref<Component> component)
{
    return EveryGroupAbove<&CanvasGroup::get_interactable>(component);
}

bool CanvasGroup::AllowsRaycasts(ScriptRuntime::Ref<Component> component)
{
    return EveryGroupAbove<&CanvasGroup::get_blocksRaycasts>(component);
}
} // namespace QuarnEngine
