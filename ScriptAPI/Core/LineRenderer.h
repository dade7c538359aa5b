#pragma once
// QuarnEngine.LineRenderer: the script face of an engine line renderer: its position count, one
// position or the first positions at once, and the colours at its start and end. Out-of-range
// requests are logged by the engine and change nothing. A destroyed renderer raises
// NullReferenceException. Main thread.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace QuarnEngine
{
class LineRenderer : public Renderer
{
    SCRIPT_CLASS(LineRenderer, Renderer)

public:
    void set_positionCount(int32_t value);
    void SetPosition(int32_t index, Vector3 position);
    // The first min(positionCount, length) positions; the count stays.
    void SetPositions(ScriptRuntime::Ref<System::Array<Vector3>> positions);
    void set_startColor(Color value);
    void set_endColor(Color value);
};
} // namespace QuarnEngine
