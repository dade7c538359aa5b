/*
 * Publishes one hook table through an atomic pointer. The pointer is stored without a copy, so the
 * table must outlive its use.
 */
#include "Modules/AssetBundle/AssetBundleOperationHooks.h"

#include <atomic>

namespace AssetBundleOperationHooksCpp
{
std::atomic<const AssetBundleOperationHooks*> s_Hooks{nullptr};
} // namespace AssetBundleOperationHooksCpp

void SetAssetBundleOperationHooks(const AssetBundleOperationHooks* hooks)
{
    AssetBundleOperationHooksCpp::s_Hooks.store(hooks, std::memory_order_release);
}

const AssetBundleOperationHooks* GetAssetBundleOperationHooks()
{
    // Pairs with the release store: a thread that sees the pointer also sees the entries written
    // before it.
    return AssetBundleOperationHooksCpp::s_Hooks.load(std::memory_order_acquire);
}
