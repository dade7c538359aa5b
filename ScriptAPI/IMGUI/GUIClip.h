#pragma once
// QuarnEngine.GUIClip: the script side of the clip stack of the running GUI pass (the native stack of
// the display being dispatched, Modules/IMGUI/GUIClip.h): pushing and popping clip rectangles, the
// visible rectangle of the innermost clip in its own coordinates, and the GUI matrix. Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class GUIClip final : public System::Object
{
    SCRIPT_CLASS(GUIClip, System::Object)

public:
    static Rect get_visibleRect();
    static void PushClip(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void PopClip();
    static Matrix4x4 GetMatrix();
    static void SetMatrix(Matrix4x4 matrix);

    static void Internal_Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Internal_Pop();
};
} // namespace QuarnEngine
