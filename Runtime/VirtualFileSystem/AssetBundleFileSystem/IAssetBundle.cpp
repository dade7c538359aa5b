/*
 * Holds one atomic pointer to the registered implementation, without owning it; the release store
 * and acquire load let readers see a fully built object.
 */
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

#include <atomic>

namespace IAssetBundleDetail
{
std::atomic<IAssetBundle*> s_Registered{nullptr};
} // namespace IAssetBundleDetail

IAssetBundle::~IAssetBundle() = default;

IAssetBundle* GetIAssetBundle()
{
    return IAssetBundleDetail::s_Registered.load(std::memory_order_acquire);
}

void SetIAssetBundle(IAssetBundle* assetBundle)
{
    IAssetBundleDetail::s_Registered.store(assetBundle, std::memory_order_release);
}
