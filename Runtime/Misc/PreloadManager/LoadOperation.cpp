/*
 * Loads a list of instance IDs on the loading thread and passes the objects to the main thread
 * through m_AwakeQueue. Perform fills that queue, IntegrateTimeSliced works it off within a
 * budget, and IntegrateMainThread releases it.
 */
#include "Runtime/Misc/PreloadManager/LoadOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"

#include <new>

LoadOperation* LoadOperation::Create(MemLabelId label)
{
    void* memory = AllocateWithLabel(sizeof(LoadOperation), label, alignof(LoadOperation), __FILE__, __LINE__);
    return new (memory) LoadOperation(label);
}

LoadOperation::LoadOperation(MemLabelId label) : PreloadManagerOperation(label), m_InstanceIDs(label), m_Name(label)
{
}

LoadOperation::~LoadOperation()
{
    m_AwakeQueue.Release();
}

void LoadOperation::InitializeProgress(LoadProgress& progress, float scale, float total)
{
    // The record keeps pointers to this operation's float, its queue and the operation itself, so
    // it must not outlive the operation.
    progress.progress = &m_ThreadProgress;
    progress.scale = scale;
    progress.total = total;
    progress.listeners.push_back(LoadProgress::Listener{&OnObjectLoadedThreaded, &m_AwakeQueue});
    progress.listeners.push_back(LoadProgress::Listener{
        [](Object*, void* operation) { static_cast<LoadOperation*>(operation)->PublishProgress(); }, this});
}

void LoadOperation::QueueHeldObjects(uint32_t lockFlags)
{
    dynamic_array<int32_t> held(kMemTempAlloc);
    GetPersistentManager().CollectActivationQueueInstanceIDs(held, lockFlags);
    for (int32_t id : held)
        m_AwakeQueue.PushReady(id);
}

void LoadOperation::Perform()
{
    LoadProgress progress;
    InitializeProgress(progress, 1.0f, static_cast<float>(m_InstanceIDs.size()));
    PersistentManager& manager = GetPersistentManager();
    manager.LoadObjects(m_InstanceIDs.data(), m_InstanceIDs.size(), !m_KeepOrder, 0, &progress);
    PublishProgress();
    // Perform holds no lock of the manager here, hence 0; the scene load passes kLockFlagStream
    // when it calls this under its own lock.
    QueueHeldObjects(0);
    m_InstanceIDs.clear();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int32_t budgetMilliseconds)
{
    return m_AwakeQueue.IntegrateTimeSliced(budgetMilliseconds);
}

void LoadOperation::IntegrateMainThread()
{
    m_AwakeQueue.Release();
}
