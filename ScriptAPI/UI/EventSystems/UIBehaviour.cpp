/*
 * Answers both component queries from the engine object's present state, keeping nothing itself.
 */
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::UI
{
bool UIBehaviour::IsActive()
{
    return get_isActiveAndEnabled();
}

bool UIBehaviour::IsDestroyed()
{
    return !ScriptRuntime::Ref<QuarnEngine::Object>(this);
}
} // namespace QuarnEngine::UI
