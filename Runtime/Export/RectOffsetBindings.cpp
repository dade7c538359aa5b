// The natives of the script class QuarnEngine.RectOffset: the four edges of the native value behind
// the script object (its own, or one inside a GUI style that the script object borrows). Main thread.
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace RectOffsetBindings
{
int32_t get_left(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RectOffset>(self).m_Left;
}

void set_left(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<RectOffset>(self).m_Left = value;
}

int32_t get_right(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RectOffset>(self).m_Right;
}

void set_right(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<RectOffset>(self).m_Right = value;
}

int32_t get_top(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RectOffset>(self).m_Top;
}

void set_top(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<RectOffset>(self).m_Top = value;
}

int32_t get_bottom(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RectOffset>(self).m_Bottom;
}

void set_bottom(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<RectOffset>(self).m_Bottom = value;
}

int32_t get_horizontal(ScriptingObjectPtr self)
{
    const RectOffset& offset = GetNativeOfScriptObject<RectOffset>(self);
    return offset.m_Left + offset.m_Right;
}

int32_t get_vertical(ScriptingObjectPtr self)
{
    const RectOffset& offset = GetNativeOfScriptObject<RectOffset>(self);
    return offset.m_Top + offset.m_Bottom;
}
} // namespace RectOffsetBindings
