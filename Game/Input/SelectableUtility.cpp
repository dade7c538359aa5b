/*
 * Decides whether a menu may select one canvas control; null is tested first, so it yields false
 * without a call.
 */
#include "Game/Input/SelectableUtility.h"

#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
bool SelectableUtility::IsUsable(ScriptRuntime::Ref<QuarnEngine::UI::Selectable> control)
{
    return control && control->get_interactable() && control->get_gameObject()->get_activeInHierarchy();
}
} // namespace Brenvik
