#include "Modules/QuarnWebRequest/WebRequestOperationHooks.h"

#include <atomic>

namespace WebRequestOperationHooksCpp
{
std::atomic<const WebRequestOperationHooks*> s_Hooks{nullptr};
} // namespace WebRequestOperationHooksCpp

void SetWebRequestOperationHooks(const WebRequestOperationHooks* hooks)
{
    WebRequestOperationHooksCpp::s_Hooks.store(hooks, std::memory_order_release);
}

const WebRequestOperationHooks* GetWebRequestOperationHooks()
{
    return WebRequestOperationHooksCpp::s_Hooks.load(std::memory_order_acquire);
}
