#pragma once
// The kit's tasks. A task runs once its reference count drops to zero: its task manager then hands it
// to the CPU dispatcher, which runs it (`run`) and then calls `release`; a light task's release drops
// one reference of its continuation, so a chain of tasks ends in the continuation the caller gave.
// References may be taken and dropped on any thread.
#include "StandIns/PhysicsKit/PxFoundation.h"

#include <atomic>

namespace physx
{
class PxTaskManager;

class PxBaseTask
{
public:
    virtual ~PxBaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual PxI32 getReference() const = 0;
    virtual void release() = 0;

    PxTaskManager* getTaskManager() const { return mTm; }
    void setTaskManager(PxTaskManager* manager) { mTm = manager; }

protected:
    PxTaskManager* mTm = nullptr;
};

// Hands ready tasks to the host's threads; each submitted task is run and then released.
class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() = default;
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual PxU32 getWorkerCount() const = 0;
};

class PxLightCpuTask : public PxBaseTask
{
public:
    // The continuation gains a reference; this task starts with one (dropped by removeReference).
    void setContinuation(PxTaskManager& manager, PxBaseTask* continuation);
    // The same under the continuation's task manager.
    void setContinuation(PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return mCont; }

    void addReference() override;
    // The last reference submits the task through its task manager.
    void removeReference() override;
    PxI32 getReference() const override { return mRefCount.load(std::memory_order_acquire); }
    // Drops one reference of the continuation, when there is one.
    void release() override;

protected:
    PxBaseTask* mCont = nullptr;
    std::atomic<PxI32> mRefCount{0};
};

// One per scene: the scene's CPU dispatcher and the submission of tasks whose count reached zero.
class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    void addReference(PxBaseTask& task, std::atomic<PxI32>& count);
    void decrReference(PxBaseTask& task, std::atomic<PxI32>& count);
    // Hands a ready task to the dispatcher; without one it runs and releases it here.
    void submit(PxBaseTask& task);

private:
    PxCpuDispatcher* m_Dispatcher;
};
} // namespace physx
