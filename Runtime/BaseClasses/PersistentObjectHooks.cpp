/*
 * Keeps one process-wide pointer to the caller's hook table without copying it, so the table must
 * outlive its installation.
 */
#include "Runtime/BaseClasses/PersistentObjectHooks.h"

namespace PersistentObjectHooksCpp
{
const PersistentObjectHooks* s_Hooks = nullptr;
} // namespace PersistentObjectHooksCpp

void SetPersistentObjectHooks(const PersistentObjectHooks* hooks)
{
    PersistentObjectHooksCpp::s_Hooks = hooks;
}

const PersistentObjectHooks* GetPersistentObjectHooks()
{
    return PersistentObjectHooksCpp::s_Hooks;
}
