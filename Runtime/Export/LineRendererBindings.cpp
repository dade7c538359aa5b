// The natives of the script class QuarnEngine.LineRenderer: the position count, one position, the
// first positions from an array, and the start and end colours. A null receiver or a destroyed
// renderer raises NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include <algorithm>

namespace LineRendererBindings
{
void set_positionCount(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<LineRenderer>(self).SetPositionsCount(value);
}

void SetPosition_Injected(ScriptingObjectPtr self, int32_t index, const Vector3f* position)
{
    GetNativeOfScriptObject<LineRenderer>(self).SetPosition(index, *position);
}

void SetPositions(ScriptingObjectPtr self, ScriptingArrayPtr positions)
{
    LineRenderer& renderer = GetNativeOfScriptObject<LineRenderer>(self);
    const int32_t length = ScriptingArrayLength(positions);
    const auto* values = length > 0 ? static_cast<const Vector3f*>(ScriptingArrayGetElementAddress(positions, sizeof(Vector3f), 0))
                                     : nullptr;
    renderer.SetPositions(values, length);
}

void set_startColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    GetNativeOfScriptObject<LineRenderer>(self).SetStartColor(*value);
}

void set_endColor_Injected(ScriptingObjectPtr self, const ColorRGBAf* value)
{
    GetNativeOfScriptObject<LineRenderer>(self).SetEndColor(*value);
}
} // namespace LineRendererBindings
