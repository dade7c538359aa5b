#pragma once
// LoadOperation: loads a list of objects on the loading thread and hands them to the main thread
// through its time-sliced awake queue; the base of the scene load and of asset loads.
//
// Threads: Perform on the loading thread; the rest on the main thread (PreloadManagerOperation).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/BaseClasses/Serialize/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct LoadProgress;

class LoadOperation : public PreloadManagerOperation
{
public:
    // Reference count 1 (the caller's); freed under `label` at the last release.
    static LoadOperation* Create(MemLabelId label);

    dynamic_array<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }
    // False lets the persistent manager sort the IDs by file and position before loading.
    void SetKeepOrder(bool keep) { m_KeepOrder = keep; }

    void Perform() override;
    bool IntegrateTimeSliced(int32_t budgetMilliseconds) override;
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_Name; }

protected:
    explicit LoadOperation(MemLabelId label);
    ~LoadOperation() override;

    // A progress record over this operation's progress (scale `scale`, the given total) whose
    // object-loaded callback feeds the awake queue.
    void InitializeProgress(LoadProgress& progress, float scale, float total);
    // Every object the persistent manager still holds as loaded but not integrated goes into the
    // ready queue, in awake order (objects already queued appear twice; the second is a no-op).
    void QueueHeldObjects(uint32_t lockFlags);

    // The loading thread's progress record writes here; each loaded object publishes it.
    void PublishProgress() { SetProgress(m_ThreadProgress); }

    float m_ThreadProgress = 0.0f; // loading thread
    dynamic_array<int32_t> m_InstanceIDs;
    bool m_KeepOrder = true;
    TimeSliceAwakeFromLoadQueue m_AwakeQueue;
    core::string m_Name;
};
