/*
 * Wraps a load function and its arguments in an operation queued in the preload manager. The
 * function runs when the main thread integrates the operation, and only the result's instance ID
 * is kept, to be looked up on each request.
 */
#include "Runtime/Misc/PreloadManager/AssetBundleLoadOperations.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"

#include <new>

AssetBundleLoadOperation* AssetBundleLoadOperation::Create(Load load, const char* text, int32_t sourceInstanceID,
                                                           const TypeRecord* type)
{
    void* memory = AllocateWithLabel(sizeof(AssetBundleLoadOperation), kMemResource, alignof(AssetBundleLoadOperation),
                                     __FILE__, __LINE__);
    auto* operation = new (memory)
        AssetBundleLoadOperation(kMemResource, load, text != nullptr ? text : "", sourceInstanceID, type);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void AssetBundleLoadOperation::IntegrateMainThread()
{
    // A load that gives null leaves the ID at 0; progress still reaches 1.
    if (Object* object = m_Load(m_Text.c_str(), m_SourceInstanceID, m_Type))
        m_LoadedInstanceID = object->GetInstanceID();
    SetProgress(1.0f);
}

Object* AssetBundleLoadOperation::GetLoadedObject()
{
    return IsDone() ? FindLiveObject(m_LoadedInstanceID) : nullptr;
}
