/*
 * Keeps one process-wide record and hands out a reference to it, so a later publish shows through
 * references already taken.
 */
#include "Modules/Physics2D/Public/Physics2DSolverTunables.h"

namespace Physics2DSolverTunablesCpp
{
Physics2DSolverTunables s_Tunables;
} // namespace Physics2DSolverTunablesCpp

const Physics2DSolverTunables& GetPhysics2DSolverTunables()
{
    return Physics2DSolverTunablesCpp::s_Tunables;
}

void PublishPhysics2DSolverTunables(const Physics2DSolverTunables& tunables)
{
    Physics2DSolverTunablesCpp::s_Tunables = tunables;
}
