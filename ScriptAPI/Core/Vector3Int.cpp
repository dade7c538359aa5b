/*
 * Writes the three ints as plain numbers in parentheses, in field order.
 */
#include "ScriptAPI/Core/Vector3Int.h"

#include "ScriptAPI/Core/ValueTypeText.h"

namespace QuarnEngine
{
ScriptRuntime::Ref<System::String> Vector3Int::ToString() const
{
    return FormatValueText(SCRIPT_STR("({0}, {1}, {2})"), m_X, m_Y, m_Z);
}
} // namespace QuarnEngine
