#include "Runtime/Misc/PreloadManager/AssetBundleLoadOperations.h"

#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"

#include <new>

namespace AssetBundleLoadOperationsCpp
{
template <class T> void* MemoryFor()
{
    return AllocateWithLabel(sizeof(T), kMemResource, alignof(T), __FILE__, __LINE__);
}
} // namespace AssetBundleLoadOperationsCpp

LoadAssetBundleOperation* LoadAssetBundleOperation::Create(const char* path)
{
    void* memory = AssetBundleLoadOperationsCpp::MemoryFor<LoadAssetBundleOperation>();
    auto* operation = new (memory) LoadAssetBundleOperation(kMemResource, path != nullptr ? path : "");
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void LoadAssetBundleOperation::IntegrateMainThread()
{
    if (AssetBundle* bundle = OpenAssetBundleFile(m_Path.c_str()))
        m_BundleInstanceID = bundle->GetInstanceID();
    SetProgress(1.0f);
}

AssetBundle* LoadAssetBundleOperation::GetBundle()
{
    return IsDone() ? DynamicObjectCast<AssetBundle>(FindLiveObject(m_BundleInstanceID)) : nullptr;
}

LoadBundleAssetOperation* LoadBundleAssetOperation::Create(AssetBundle& bundle, const char* name, const TypeRecord* type)
{
    void* memory = AssetBundleLoadOperationsCpp::MemoryFor<LoadBundleAssetOperation>();
    auto* operation =
        new (memory) LoadBundleAssetOperation(kMemResource, bundle.GetInstanceID(), name != nullptr ? name : "", type);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void LoadBundleAssetOperation::IntegrateMainThread()
{
    if (AssetBundle* bundle = DynamicObjectCast<AssetBundle>(FindLiveObject(m_BundleInstanceID)))
        if (Object* asset = bundle->FindAsset(m_Name.c_str(), m_Type))
            m_AssetInstanceID = asset->GetInstanceID();
    SetProgress(1.0f);
}

Object* LoadBundleAssetOperation::GetAsset()
{
    return IsDone() ? FindLiveObject(m_AssetInstanceID) : nullptr;
}
