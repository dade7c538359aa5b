/*
 * Queries the object's hierarchy anew on each Transform and returns at the first match, so an
 * Update picks up targets added or flags changed since the last one.
 */
#include "Game/EditorControls/SwitchTargetFinder.h"

#include <cstdint>

namespace Brenvik
{
Ref<SwitchTargetHighlight> SwitchTargetFinder::Transform(Ref<LevelEditorObject> object)
{
    if (!object)
        return nullptr;
    Ref<System::Array<SwitchTargetHighlight>> found =
        object->get_gameObject()->GetComponentsInChildren<SwitchTargetHighlight>(true);
    for (int32_t i = 0; i < found->Length(); ++i)
        if (Ref<SwitchTargetHighlight> target = (*found)[i]; target && target->listensToOn == matchListensToOn)
            return target;
    return nullptr;
}

void SwitchTargetFinder::Update()
{
    // The base recomputes first, so that listeners called by the notification read the new value.
    ObjectTargetNode::Update();
    NotifyChanged();
}
} // namespace Brenvik
