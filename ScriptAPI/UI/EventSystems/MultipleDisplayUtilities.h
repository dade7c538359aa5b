#pragma once
// Two small helpers of the canvas UI. Misc destroys engine objects as the running environment suits:
// deferred to the frame's end while playing (a game object leaves its parent first), at once otherwise.
// MultipleDisplayUtilities maps pointer positions when the game renders to several displays or at a
// resolution other than the display's: the input source reads the mouse through it, dragging controls
// ask it for the drag position on the display of the press. Main thread.
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::UI
{
class PointerEventData;

class Misc : public System::Object
{
    SCRIPT_CLASS(Misc, System::Object)

public:
    static void Destroy(ScriptRuntime::Ref<QuarnEngine::Object> obj);
    // Immediate only inside the editor: a player defers it to the frame's end.
    static void DestroyImmediate(ScriptRuntime::Ref<QuarnEngine::Object> obj);
};

class MultipleDisplayUtilities : public System::Object
{
    SCRIPT_CLASS(MultipleDisplayUtilities, System::Object)

public:
    // False, the position unchanged, when the pointer is on another display than its press; on display
    // 0 the event's own position.
    static bool GetRelativeMousePositionForDrag(ScriptRuntime::Ref<PointerEventData> eventData, Vector2& position);
    // The mouse position, moved up by the height the rendering leaves unused when it lies outside the
    // rendered area.
    static Vector2 GetMousePositionRelativeToMainDisplayResolution();
};
} // namespace QuarnEngine::UI
