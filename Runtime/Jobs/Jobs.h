#pragma once
// Scheduling and waiting on the main job queue (JobSystem.h). Any thread.
//
// Every scheduling call stores or returns a JobFence; a null fence means nothing was scheduled.
// Where a fence is passed in to be filled and still holds a job, that job is waited for first
// (wait-and-help) and the fence cleared. Without a main queue (before start-up or after cleanup)
// jobs run at once on the calling thread and the fence stays null.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstdint>

// One job depending on the queue's default dependency (none with kJobNoDefaultDependency); bit 0
// of flags is the kick mode.
void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags = 0);
JobFence ScheduleJobAndGetFence(JobFunc* function, void* userData, int flags = 0);
// As ScheduleJob, running only after dependsOn; a null dependsOn falls back as ScheduleJob.
void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn, int flags = 0);
// One group of count jobs, job i calling items[i]; nothing for count 0.
void ScheduleJobArray(JobFence& fence, const JobArrayItem* items, uint32_t count, const JobFence& dependsOn,
                      int flags = 0);
// One group of count jobs calling function(userData, i); combine(userData), when given, runs once
// after all of them. Nothing for count 0.
void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, uint32_t count,
                        JobFunc* combine = nullptr, int flags = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, uint32_t count,
                               JobFunc* combine, const JobFence& dependsOn, int flags = 0);

// A fence that completes once every fence of the array has; the array is copied under label.
JobFence CombineFences(const JobFence* fences, uint32_t count, MemLabelId label);

// Waits until the fence is complete, then clears it. kSyncFenceHelp: the thread runs jobs while it
// waits. kSyncFenceSleep: a thread that is not a job worker wakes workers and sleeps instead.
void SyncFence(JobFence& fence, int flags = kSyncFenceHelp);
// SyncFence with kSyncFenceHelp, leaving the fence as it is.
void WaitForFence(const JobFence& fence);
// Waits for every fence of the array (combined under a temporary job label).
void SyncFences(const JobFence* fences, uint32_t count);
// True when the fence is null, complete, or no job queue exists.
bool IsFenceDone(const JobFence& fence);
// Runs one ready job or starts one queued group on the calling thread; true when it did. (A
// for-each group's job nodes claim its jobs by index: one such node may run several jobs.)
bool RunOneQueuedJob();

// A fence that only CompleteManualJobFence completes (null without a main queue).
JobFence CreateManualJobFence();
// Completes a manual fence and clears it; false, after logging, for any other fence.
bool CompleteManualJobFence(JobFence& fence);

// Workers of the main queue; 0 without one.
int GetJobWorkerCount();
