/*
 * Queues a resource lookup in the preload manager and does all of its work on the main thread at
 * integration, keeping just the found object's instance ID.
 */
#include "Runtime/Misc/PreloadManager/LoadResourceOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"

#include <new>

LoadResourceOperation* LoadResourceOperation::Create(const char* path, const TypeRecord* type)
{
    void* memory = AllocateWithLabel(sizeof(LoadResourceOperation), kMemResource, alignof(LoadResourceOperation),
                                     __FILE__, __LINE__);
    auto* operation = new (memory) LoadResourceOperation(kMemResource, path != nullptr ? path : "", type);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void LoadResourceOperation::IntegrateMainThread()
{
    // The manager may be gone by now (a player shutting down); then nothing is found.
    if (ResourceManager* manager = GetResourceManagerFromContext())
        if (Object* found = manager->FindResourceOfType(m_Path.c_str(), m_Type))
            m_FoundInstanceID = found->GetInstanceID();
    // Reached also when the manager is gone or nothing matched, so the operation completes either
    // way, with the ID still 0.
    SetProgress(1.0f);
}
