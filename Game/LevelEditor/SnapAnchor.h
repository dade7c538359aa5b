#pragma once
// SnapAnchor: where an editor object (or one of its movable parts) is held and snapped: the grid step
// (0 reads as 1, and the 1 is stored), the pivot transform (may be null) and the anchor point's offset
// from the object's position, turned into a world direction by the pivot when there is one, with what
// the move tool does with it: movable at all; snapToSurface onto the nearest terrain edge, keepOnSurface
// following the edge's line (else only its angle; the validator also wants such an object on terrain);
// snapToHolder onto a free holder's top edge wider than minHolderWidth, moved by holderOffset in the
// pivot's space (the validator leaves an attached one untested); angleOffset added to an edge's angle;
// uprightOnSnap turning an object that ended upside down; keepFacing keeping the side it faced on a
// level edge. changed is raised whenever the editor moves the object through its anchor and snapping
// pulled it from the pointer (a drag, a cancelled drag, a snap to the grid), so that what is drawn from
// the object's place can follow it. Scene data; main thread.
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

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
    bool movable = true;
    bool snapToSurface = false;
    bool keepOnSurface = true;
    bool snapToHolder = false;
    bool uprightOnSnap = false;
    bool keepFacing = false;
    QuarnEngine::Vector2 holderOffset{};
    float minHolderWidth = 0.0f;
    float angleOffset = 0.0f;
    SCRIPT_EVENT(changed, System::Action<>)
};
} // namespace Brenvik
