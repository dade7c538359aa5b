/*
 * Connects PhysX to the engine's job system, log and allocator, and holds the shared physics
 * context and statics. Kit tasks become engine jobs that run and then release the task. A thread
 * waits for kit work through a completion task, which has to be armed before each use and which
 * runs queued jobs while it waits.
 */
#include "Modules/Physics/PhysXContext.h"

#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstdio>
#include <thread>

namespace PhysXContextCpp
{
constinit RuntimeStatic<PhysXContext> s_Context(kMemPhysics);
constinit RuntimeStatic<PhysicsStatics> s_Statics(kMemPhysics);

constexpr int kAllocationLine = 80;
constexpr int kDebugInfoLine = 81;

void RunKitTask(void* userData)
{
    physx::PxBaseTask& task = *static_cast<physx::PxBaseTask*>(userData);
    task.run();
    // Has to come last: once released, the task may be reused or destroyed by its owner.
    task.release();
}
} // namespace PhysXContextCpp

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    // The kit's own reference counts order its tasks; nothing waits on the job itself.
    JobFence unkept;
    ScheduleJob(unkept, &PhysXContextCpp::RunKitTask, &task, kJobKickDirect);
}

physx::PxU32 PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<physx::PxU32>(GetJobWorkerCount()) + 1;
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == physx::PxErrorCode::eDEBUG_WARNING || code == physx::PxErrorCode::ePERF_WARNING)
        return;
    char text[kBufferSize];
    std::snprintf(text, sizeof(text), "[Physics.PhysX] %s", message != nullptr ? message : "");
    if (code == physx::PxErrorCode::eDEBUG_INFO)
        LogWithMode(kLogMessage, text, kPhysicsManagerSourceFile, PhysXContextCpp::kDebugInfoLine);
    LogWithMode(kModeError, text, file != nullptr ? file : "", line, 0, "", -1);
}

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    // PhysX requires 16-byte alignment; the label has to match the one deallocate frees with.
    return AllocateWithLabel(size, kMemPhysics, 16, kPhysicsManagerSourceFile, PhysXContextCpp::kAllocationLine);
}

void NovodexAllocator::deallocate(void* ptr)
{
    FreeWithLabel(ptr, kMemPhysics);
}

void CompletionTask::Arm(physx::PxScene& scene)
{
    mTm = scene.getTaskManager();
    // PhysX submits a task when its count falls to zero, so this one reference holds it back until
    // removed.
    mRefCount.store(1, std::memory_order_release);
    mCont = nullptr;
    m_Scene = &scene;
    m_Ran = false;
    m_Done.store(false, std::memory_order_release);
}

void CompletionTask::release()
{
    physx::PxLightCpuTask::release();
    // Set last, because a waiter that sees it may arm the task again and overwrite mCont, which
    // the base release uses.
    if (m_Ran)
        m_Done.store(true, std::memory_order_release);
}

bool CompletionTask::Wait()
{
    while (!IsDone())
    {
        // Running queued jobs here keeps work moving even when no worker is free.
        if (!RunOneQueuedJob())
            std::this_thread::yield();
    }
    return true;
}

PhysXContext& GetPhysXContext()
{
    return *PhysXContextCpp::s_Context;
}

PhysicsStatics& GetPhysicsStatics()
{
    return *PhysXContextCpp::s_Statics;
}

void RegisterPhysicsStatics()
{
    using namespace PhysXContextCpp;
    s_Context.SetAllocationNames("Physics", "PhysXContext");
    s_Context.Register();
    s_Statics.SetAllocationNames("Physics", "PhysicsStatics");
    s_Statics.Register();
}
