#pragma once
// SnapAnchor: where an editor object (or one of its movable parts) is held and snapped: the grid step
// (0 reads as 1, and the 1 is stored), the pivot transform (may be null) and the anchor point's offset
// from the object's position, turned into a world direction by the pivot when there is one. snapToHolder:
// the object may sit on a holder, where the validator leaves it untested; keepOnSurface: the object must
// stand on terrain. changed is raised whenever the editor moves the object through its anchor (a drag, a
// cancelled drag, a snap to the grid), so that what is drawn from the object's place can follow it.
// Scene data; main thread.
#include "ScriptAPI/Transform.h"
#include "ScriptAPI/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SnapAnchor final : public System::Object
{
    SCRIPT_CLASS(SnapAnchor, System::Object)

public:
    float GetStep();
    QuarnEngine::Vector3 GetWorldOffset();
    void RaiseChanged();

    float step = 1.0f;
    Ref<QuarnEngine::Transform> pivot;
    QuarnEngine::Vector3 offset{};
    bool snapToHolder = false;
    bool keepOnSurface = false;
    SCRIPT_EVENT(changed, System::Action<>)
};
} // namespace Brenvik
