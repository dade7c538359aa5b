/*
 * Keeps the process's one foundation object, sends Bullet's allocations through its allocator, and
 * counts task references so that a task starts when its last one goes. PxCreateFoundation
 * publishes the object before it hooks Bullet, and release unhooks Bullet before it withdraws the
 * object, because the hooks read the shared pointer unchecked. A task holds a reference on its
 * continuation from setContinuation until its own release, so finishing one task can start the
 * next.
 */
#include "StandIns/PhysicsKit/PxFoundation.h"
#include "StandIns/PhysicsKit/PxTask.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace physx
{
namespace
{
std::atomic<PxFoundation*> s_Foundation{nullptr};

void* BulletAllocate(size_t size)
{
    return s_Foundation.load(std::memory_order_acquire)->getAllocatorCallback().allocate(size, "Bullet", __FILE__,
                                                                                          __LINE__);
}

void BulletFree(void* block)
{
    if (block != nullptr)
        s_Foundation.load(std::memory_order_acquire)->getAllocatorCallback().deallocate(block);
}

} // namespace

PxFoundation::PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors)
    : m_Allocator(allocator), m_Errors(errors)
{
}

void PxFoundation::release()
{
    // Bullet goes back to its default allocator here, so its objects must be freed before this:
    // their blocks came from the foundation's allocator.
    btAlignedAllocSetCustom(nullptr, nullptr);
    s_Foundation.store(nullptr, std::memory_order_release);
    // Taken out first, as the member cannot be read once the destructor has run.
    PxAllocatorCallback& allocator = m_Allocator;
    this->~PxFoundation();
    allocator.deallocate(this);
}

void PxFoundation::error(PxErrorCode::Enum code, const char* file, int line, const char* format, ...) const
{
    // Only codes that share a bit with m_ErrorLevel are reported.
    if ((static_cast<PxI32>(code) & static_cast<PxI32>(m_ErrorLevel)) == 0)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_Errors.reportError(code, text, file, line);
}

PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errors)
{
    if (version != PX_FOUNDATION_VERSION)
    {
        errors.reportError(PxErrorCode::eINVALID_PARAMETER, "Wrong version: foundation version is 0x01000000",
                           __FILE__, __LINE__);
        return nullptr;
    }
    if (s_Foundation.load(std::memory_order_acquire) != nullptr)
    {
        errors.reportError(PxErrorCode::eINVALID_OPERATION, "Foundation object exists already. Only one instance "
                           "per process can be created.", __FILE__, __LINE__);
        return nullptr;
    }
    void* block = allocator.allocate(sizeof(PxFoundation), "PxFoundation", __FILE__, __LINE__);
    if (block == nullptr)
        return nullptr;
    PxFoundation* foundation = new (block) PxFoundation(allocator, errors);
    s_Foundation.store(foundation, std::memory_order_release);
    // Bullet aligns within these blocks itself.
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    return foundation;
}

PxFoundation* PxGetFoundation()
{
    return s_Foundation.load(std::memory_order_acquire);
}

void PxLightCpuTask::setContinuation(PxTaskManager& manager, PxBaseTask* continuation)
{
    mTm = &manager;
    // The first reference is the task's own: with two tasks leading to it the count is 3, and it
    // starts only after both have released and removeReference has dropped this one.
    mRefCount.store(1, std::memory_order_release);
    mCont = continuation;
    if (mCont != nullptr)
        mCont->addReference();
}

void PxLightCpuTask::setContinuation(PxBaseTask* continuation)
{
    // The manager comes from the continuation, which therefore must not be null here.
    setContinuation(*continuation->getTaskManager(), continuation);
}

void PxLightCpuTask::addReference()
{
    if (mTm != nullptr)
        mTm->addReference(*this, mRefCount);
    else
        mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void PxLightCpuTask::removeReference()
{
    if (mTm != nullptr)
        mTm->decrReference(*this, mRefCount);
    else
        mRefCount.fetch_sub(1, std::memory_order_acq_rel);
}

void PxLightCpuTask::release()
{
    if (mCont != nullptr)
        mCont->removeReference();
}

void PxTaskManager::addReference(PxBaseTask&, std::atomic<PxI32>& count)
{
    count.fetch_add(1, std::memory_order_acq_rel);
}

void PxTaskManager::decrReference(PxBaseTask& task, std::atomic<PxI32>& count)
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference.
    if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        submit(task);
}

void PxTaskManager::submit(PxBaseTask& task)
{
    if (m_Dispatcher != nullptr)
    {
        m_Dispatcher->submitTask(task);
        return;
    }
    // With no dispatcher the task runs at once on the calling thread, and its release may start
    // the continuation within this same call.
    task.run();
    task.release();
}
} // namespace physx
