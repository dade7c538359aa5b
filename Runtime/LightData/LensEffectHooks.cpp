/*
 * Keeps the installed hook table as a bare pointer, so the table must outlive its installation;
 * null means none.
 */
#include "Runtime/LightData/LensEffectHooks.h"

namespace LensEffectHooksCpp
{
const LensEffectHooks* s_Hooks = nullptr;
} // namespace LensEffectHooksCpp

void SetLensEffectHooks(const LensEffectHooks* hooks)
{
    LensEffectHooksCpp::s_Hooks = hooks;
}

const LensEffectHooks* GetLensEffectHooks()
{
    return LensEffectHooksCpp::s_Hooks;
}
