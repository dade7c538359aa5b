/*
 * Collects the objects that a loading thread has finished and integrates them on the main thread
 * within a time budget. The load callback sorts them: one with a pending upload goes to the upload
 * queue, one of the costly asset classes to the ready queue, and others are not queued. The main
 * thread empties the upload queue first and removes an entry only after its integration went
 * through, so an interrupted slice resumes at the same entry.
 */
#include "Runtime/BaseClasses/Serialize/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"

#include <chrono>

namespace TimeSliceAwakeFromLoadQueueCpp
{
// Null means no query is installed. The release store and the acquire load let a loading thread
// that sees the pointer also see what was set up before it was installed.
std::atomic<PendingUploadQuery> s_UploadQuery{nullptr};

// The classes whose integration is costly enough to spread over the loading: clips, textures,
// audio clips and meshes (and what derives from them).
bool IsExpensiveAsset(const Object& object)
{
    static const char* const kNames[] = {"AnimationClip", "Texture", "AudioClip", "Mesh"};
    TypeManager* types = GetTypeManagerPtr();
    if (types == nullptr)
        return false;
    for (const char* name : kNames)
    {
        const TypeRecord* type = types->FindTypeByName(name);
        if (type != nullptr && object.IsDerivedFrom(type))
            return true;
    }
    return false;
}

// Integrates the head of `queue` when the integration lock is free; false when it is held.
bool IntegrateOne(int32_t instanceID)
{
    PersistentManager& manager = GetPersistentManager();
    if (!manager.TryLockIntegrationMutex())
        return false;
    // The call takes over the lock acquired above and releases it, so it must not be unlocked here
    // again.
    manager.IntegrateObjectAndUnlockIntegrationMutex(instanceID);
    return true;
}
} // namespace TimeSliceAwakeFromLoadQueueCpp

uint64_t NowNanoseconds()
{
    // The steady clock never runs backwards, which the unsigned subtraction of two readings needs.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

int64_t ElapsedMillisecondsRounded(uint64_t startNanoseconds)
{
    // Adding 0.5 before the cut rounds to the nearest: 3.4 ms gives 3 and 3.5 ms gives 4, so a
    // budget of 4 ends at 3.5 ms.
    return static_cast<int64_t>(static_cast<double>(NowNanoseconds() - startNanoseconds) / 1000000.0 + 0.5);
}

void SetPendingUploadQuery(PendingUploadQuery query)
{
    TimeSliceAwakeFromLoadQueueCpp::s_UploadQuery.store(query, std::memory_order_release);
}

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue()
    : m_Ready(kMemSerialization, kInitialBlockSize), m_Upload(kMemSerialization, kInitialBlockSize)
{
}

void TimeSliceAwakeFromLoadQueue::PushReady(int32_t instanceID)
{
    m_Ready.push_back(instanceID);
}

void TimeSliceAwakeFromLoadQueue::PushWaitingForUpload(const AsyncUploadHandle* handle, uint64_t version,
                                                       int32_t instanceID)
{
    m_Upload.push_back(Upload{handle, version, instanceID});
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int32_t budgetMilliseconds)
{
    using namespace TimeSliceAwakeFromLoadQueueCpp;
    const uint64_t start = NowNanoseconds();
    // The time is checked between objects, so a slow one can overrun the budget. A budget of 0
    // integrates nothing.
    while (ElapsedMillisecondsRounded(start) < budgetMilliseconds)
    {
        const Upload* upload = m_Upload.front();
        if (upload == nullptr)
            break;
        // An equal version means the upload still runs. The handle is read here long after the
        // push, so it must outlive its entry.
        if (upload->handle != nullptr && upload->handle->version.load(std::memory_order_acquire) == upload->version)
            return false;
        if (!IntegrateOne(upload->instanceID))
            return false;
        m_Upload.pop_front();
    }
    // Uses the same start time, so the ready queue gets only what the uploads left over.
    while (ElapsedMillisecondsRounded(start) < budgetMilliseconds)
    {
        const int32_t* instanceID = m_Ready.front();
        if (instanceID == nullptr)
            break;
        if (!IntegrateOne(*instanceID))
            return false;
        m_Ready.pop_front();
    }
    return m_Upload.empty() && m_Ready.empty();
}

void TimeSliceAwakeFromLoadQueue::Release()
{
    m_Ready.release();
    m_Upload.release();
}

void OnObjectLoadedThreaded(Object* object, void* userData)
{
    using namespace TimeSliceAwakeFromLoadQueueCpp;
    if (object == nullptr || userData == nullptr)
        return;
    auto& queue = *static_cast<TimeSliceAwakeFromLoadQueue*>(userData);
    const AsyncUploadHandle* handle = nullptr;
    uint64_t version = 0;
    const PendingUploadQuery query = s_UploadQuery.load(std::memory_order_acquire);
    // A version of 0 counts as no pending upload, and the object is then judged by its class.
    if (query != nullptr && query(*object, &handle, &version) && version != 0)
        queue.PushWaitingForUpload(handle, version, object->GetInstanceID());
    else if (IsExpensiveAsset(*object))
        queue.PushReady(object->GetInstanceID());
}
