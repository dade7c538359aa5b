#pragma once
// Job function types and the flag values of the scheduling and waiting calls.
#include <cstdint>

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned index);

// One job of a job array: its own function and user data.
struct JobArrayItem
{
    JobFunc* m_Function;
    void* m_UserData;
};

// Scheduling flags. Bit 0 is the kick mode: the group travels through the group queue and its jobs
// are taken first in, first out by whole groups (kJobKickViaGroupQueue), or its jobs go straight
// onto the ready stack (kJobKickDirect). Bit 1 drops the queue's default dependency.
constexpr int kJobKickViaGroupQueue = 0;
constexpr int kJobKickDirect = 1;
constexpr int kJobNoDefaultDependency = 2;

// Waiting flags. kSyncFenceHelp: the waiting thread runs jobs until the fence completes.
// kSyncFenceSleep: a thread that is not a job worker wakes workers and sleeps instead of helping.
constexpr int kSyncFenceHelp = 0;
constexpr int kSyncFenceSleep = 1;
