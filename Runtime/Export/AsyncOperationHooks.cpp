#include "Runtime/Export/AsyncOperationHooks.h"

#include <atomic>

namespace AsyncOperationHooksCpp
{
// Read from the finaliser thread as well as the main thread.
std::atomic<const AsyncOperationHooks*> s_Hooks{nullptr};
} // namespace AsyncOperationHooksCpp

void SetAsyncOperationHooks(const AsyncOperationHooks* hooks)
{
    AsyncOperationHooksCpp::s_Hooks.store(hooks, std::memory_order_release);
}

const AsyncOperationHooks* GetAsyncOperationHooks()
{
    return AsyncOperationHooksCpp::s_Hooks.load(std::memory_order_acquire);
}
