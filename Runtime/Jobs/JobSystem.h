#pragma once
// Start-up and shutdown of the job system: the main job queue (one worker per processor but one),
// the background job queue and the global batch dispatcher. Main thread.
class JobQueue;

// The main queue's worker count for a requested count (-1 = the processor count minus one), clamped
// to 0..kMaxJobQueueWorkers and then raised to at least 1.
constexpr int kMaxJobQueueWorkers = 128;
int JobQueueWorkerCount(int requested, int processorCount);

// The main queue's requested worker count: the boot option "job-worker-count" (boot.config or the
// command line), -1 (one per processor but one) when it is absent or not a number. CreateJobQueue
// then keeps it within 1..kMaxJobQueueWorkers.
int ConfiguredJobWorkerCount();

// Creates the main job queue (ConfiguredJobWorkerCount workers), the background job queue and the
// global batch dispatcher. Once, at player start.
void InitializeJobSystem();
// Kicks the global batch dispatcher, stops the main queue at once and lets the background queue
// finish its work.
void ShutdownJobSystem();
// Deletes the batch dispatcher, the background queue and the main queue, in that order.
void CleanupJobSystem();

// Creates the main queue ("<prefix>.<workerName> <i>" workers; count as JobQueueWorkerCount) and
// stores it as the global queue. Its workers get a 256 KB temporary allocator each.
void CreateJobQueue(const char* prefix, const char* workerName, int workerCount);
// Shuts the main queue down at once and deletes it; the node pools go with the last queue.
void DestroyJobQueue();

// The main queue; null before CreateJobQueue and after DestroyJobQueue. Any thread.
JobQueue* GetJobQueue();
