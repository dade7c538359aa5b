/*
 * Stores the origin as given and the direction after normalising it.
 */
#include "ScriptAPI/Ray.h"

namespace QuarnEngine
{
void Ray::Ctor(Vector3 origin, Vector3 direction)
{
    m_Origin = origin;
    m_Direction = direction.get_normalized();
}
} // namespace QuarnEngine
