/*
 * Splits the unload between two threads: Perform closes idle streams on the loading thread, then
 * IntegrateMainThread collects with the two flags captured at creation.
 */
#include "Runtime/Misc/PreloadManager/UnloadUnusedAssetsOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"

#include <new>

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool firstFlag, bool nonPersistentObjectsAreRoots)
{
    // The same label goes to the allocation and to the constructor, so change both together.
    void* memory = AllocateWithLabel(sizeof(UnloadUnusedAssetsOperation), kMemDefault,
                                     alignof(UnloadUnusedAssetsOperation), __FILE__, __LINE__);
    auto* operation = new (memory) UnloadUnusedAssetsOperation(kMemDefault, firstFlag, nonPersistentObjectsAreRoots);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GarbageCollectSharedAssets(m_FirstFlag, m_NonPersistentObjectsAreRoots);
    // Set after the collection, so full progress means it has finished.
    SetProgress(1.0f);
}
