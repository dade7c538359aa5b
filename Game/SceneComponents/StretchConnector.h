#pragma once
// StretchConnector: an object spanning two end objects. It sits between them (its offsets from the ends taken at
// initialisation: along the line from A to B, scaled with the length, and across it, not scaled), points from A to B
// and stretches along that line (local x scale = length x lengthScale). While one end is dragged, UpdateStretch
// keeps the length within minLength and maxLength (0 or less: no limit) by putting the dragged end on the corner of
// its grid cell that best keeps the drag's direction within the limits (0.005 of slack); when no corner meets them
// the dragged end stays where it was last. Ends closer than 0.01 send the dragged end back to its last position;
// ends that coincide at initialisation measure the offsets along (1, 0) with a length of 1. Main thread.
#include "Game/SceneComponents/StretchDrag.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StretchConnector final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(StretchConnector, QuarnEngine::MonoBehaviour)

public:
    void Start() { Initialize(); }
    void Initialize();
    // True when the ends were within the limits, false when the dragged end was put on a grid corner.
    bool UpdateStretch(Ref<StretchDrag> drag);
    static void SetXY(Ref<QuarnEngine::Transform> transform, float x, float y);
    // The grid corner around target best in line with the drag, at fixedEnd's z.
    QuarnEngine::Vector3 SnapEnd(Ref<StretchDrag> drag, QuarnEngine::Vector3 fixedEnd, QuarnEngine::Vector3 target);

    Ref<QuarnEngine::Component> endA;
    Ref<QuarnEngine::Component> endB;
    float lengthScale = 1.0f;
    float maxLength = 0.0f;
    float minLength = 1.0f;
    QuarnEngine::Vector2 offsetFromA;
    QuarnEngine::Vector2 offsetFromB;
    QuarnEngine::Vector3 lastA;
    QuarnEngine::Vector3 lastB;
    float initialLength = 0.0f;
    bool initialized = false;

    SCRIPT_HIDDEN static constexpr float kCoincident = 0.01f;
    SCRIPT_HIDDEN static constexpr float kLengthSlack = 0.005f;

private:
    bool IsDraggingA(const Ref<StretchDrag>& drag);
};
} // namespace Brenvik
