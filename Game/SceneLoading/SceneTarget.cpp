/*
 * Keeps the chosen destination and the one before it, written by setters as they are enabled.
 */
#include "Game/SceneLoading/SceneTarget.h"

namespace Brenvik
{
void SceneTarget::set_Current(int32_t value)
{
    // Without this, setting 2 twice would make previous 2 as well.
    if (value == current)
        return;
    previous = current;
    current = value;
}

void SceneTargetSetter::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    if (sceneTarget)
        sceneTarget->set_Current(target);
}
} // namespace Brenvik
