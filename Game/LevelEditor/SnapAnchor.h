#pragma once
// SnapAnchor: where an editor object (or one of its movable parts) is held and snapped, with what the move
// tool does with it. Scene data; main thread.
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
    // The grid step: 0 reads as 1, and the 1 is stored.
    float GetStep();
    // offset turned into a world direction by the pivot when there is one.
    QuarnEngine::Vector3 GetWorldOffset();
    void RaiseChanged();

    float step = 1.0f;
    // May be null.
    Ref<QuarnEngine::Transform> pivot;
    // The anchor point's offset from the object's position.
    QuarnEngine::Vector3 offset{};
    // Whether the move tool moves it at all.
    bool movable = true;
    // Onto the nearest terrain edge; keepOnSurface follows the edge's line (else only its angle; the
    // validator also wants such an object on terrain).
    bool snapToSurface = false;
    bool keepOnSurface = true;
    // Onto a free holder's top edge wider than minHolderWidth, moved by holderOffset in the pivot's space
    // (the validator leaves an attached one untested).
    bool snapToHolder = false;
    // Turns an object that ended upside down.
    bool uprightOnSnap = false;
    // Keeps the side it faced on a level edge.
    bool keepFacing = false;
    QuarnEngine::Vector2 holderOffset{};
    float minHolderWidth = 0.0f;
    // Added to an edge's angle.
    float angleOffset = 0.0f;
    // Raised whenever the editor moves the object through its anchor and snapping pulled it from the pointer
    // (a drag, a cancelled drag, a snap to the grid), so that what is drawn from the object's place can
    // follow it.
    SCRIPT_EVENT(changed, System::Action<>)
};
} // namespace Brenvik
