#pragma once
// What the level editor's move tool tells a connector about a drag: the transform it moves and the
// grid step it snaps to (its snap anchor's step; 0 counts as 1).
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StretchDrag final : public System::Object
{
    SCRIPT_CLASS(StretchDrag, System::Object)

public:
    static Ref<StretchDrag> Of(Ref<QuarnEngine::Transform> dragged, float gridSize)
    {
        Ref<StretchDrag> drag = ScriptRuntime::New<StretchDrag>();
        drag->dragged = dragged;
        drag->gridSize = gridSize;
        return drag;
    }
    float GridSize() const { return gridSize == 0.0f ? 1.0f : gridSize; }

    Ref<QuarnEngine::Transform> dragged;
    float gridSize = 1.0f;
};
} // namespace Brenvik
