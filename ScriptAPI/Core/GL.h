#pragma once
// QuarnEngine.GL as far as clearing the current target: GL.Clear (a depth clear clears stencil too).
// Main thread.
#include "ScriptAPI/Core/Color.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class GL : public System::Object
{
    SCRIPT_CLASS(GL, System::Object)

public:
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor);
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth);
};
} // namespace QuarnEngine
