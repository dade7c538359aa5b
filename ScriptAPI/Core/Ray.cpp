#include "ScriptAPI/Core/Ray.h"

#include "ScriptAPI/Core/ValueTypeText.h"

namespace QuarnEngine
{
void Ray::Ctor(Vector3 origin, Vector3 direction)
{
    m_Origin = origin;
    m_Direction = direction.get_normalized();
}

// The runtime formats a boxed struct by its class name, so each vector goes in as its own text.
ScriptRuntime::Ref<System::String> Ray::ToString() const
{
    return FormatValueText(SCRIPT_STR("(origin {0}, direction {1})"), m_Origin.ToString(), m_Direction.ToString());
}
} // namespace QuarnEngine
