#pragma once
// CameraCursor: what camera moves do to the on-screen cursor: pulse it once per move or zoom, and carry
// the shared pointer position along with a pan. Both reach the scene's cursor and pointer position
// when they exist. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class CameraCursor final : public System::Object
{
    SCRIPT_CLASS(CameraCursor, System::Object)

public:
    // The cursor's screen position; the screen origin without a cursor.
    static QuarnEngine::Vector2 ScreenPosition();
    static void PulseForCameraMove();
    static void MovePointerBy(QuarnEngine::Vector2 delta);
};
} // namespace Brenvik
