#include "Runtime/BaseClasses/ObjectScriptHandle.h"

namespace ObjectScriptHandleCpp
{
const ObjectScriptingHooks* s_Hooks = nullptr;
} // namespace ObjectScriptHandleCpp

void SetObjectScriptingHooks(const ObjectScriptingHooks* hooks)
{
    ObjectScriptHandleCpp::s_Hooks = hooks;
}

const ObjectScriptingHooks* GetObjectScriptingHooks()
{
    return ObjectScriptHandleCpp::s_Hooks;
}
