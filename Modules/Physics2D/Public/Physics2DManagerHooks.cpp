/*
 * Forwards requests to the 2D physics manager through one shared pointer to a table of functions.
 * SetPhysics2DManagerHooks installs or clears the table, and the requests look it up on each call,
 * so one made before installation is dropped, not queued.
 */
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"

namespace Physics2DManagerHooksCpp
{
const Physics2DManagerHooks* s_Hooks = nullptr;
} // namespace Physics2DManagerHooksCpp

void SetPhysics2DManagerHooks(const Physics2DManagerHooks* hooks)
{
    Physics2DManagerHooksCpp::s_Hooks = hooks;
}

bool HasPhysics2DManager()
{
    return Physics2DManagerHooksCpp::s_Hooks != nullptr;
}

void InitializePhysics2DManager()
{
    using Physics2DManagerHooksCpp::s_Hooks;
    // The entries default to null and a table may fill in only some, so the entry is tested as
    // well as the table.
    if (s_Hooks != nullptr && s_Hooks->initialize != nullptr)
        s_Hooks->initialize();
}

void CleanupPhysics2DManager()
{
    using Physics2DManagerHooksCpp::s_Hooks;
    if (s_Hooks != nullptr && s_Hooks->cleanup != nullptr)
        s_Hooks->cleanup();
}

void SetPhysics2DManagerGravity(const Vector2f& gravity)
{
    using Physics2DManagerHooksCpp::s_Hooks;
    if (s_Hooks != nullptr && s_Hooks->setGravity != nullptr)
        s_Hooks->setGravity(gravity);
}

void PublishPhysics2DManagerSolverTunables(const Physics2DSolverTunables& tunables)
{
    using Physics2DManagerHooksCpp::s_Hooks;
    if (s_Hooks != nullptr && s_Hooks->solverTunablesPublished != nullptr)
        s_Hooks->solverTunablesPublished(tunables);
}
