#pragma once
// The options of the multithreaded 2D world step and of the manager's pose jobs: whether to spread
// the step over job workers, and how much work each job of each phase takes. Stored with the 2D
// physics settings and published with their solver tunables; nothing in this build steps a world
// on workers. A plain record, copied by value.
#include "Modules/Physics2D/Public/Physics2DRanges.h"

#include <cstdint>

struct PhysicsJobOptions2D
{
    // The largest work count of a job; counts below 1 become 1.
    static constexpr int32_t kMaximumCount = 1000000;

    bool useMultithreading = false;
    bool useConsistencySorting = false;
    int32_t m_InterpolationPosesPerJob = 100;
    int32_t m_NewContactsPerJob = 30;
    int32_t m_CollideContactsPerJob = 100;
    int32_t m_ClearFlagsPerJob = 200;
    int32_t m_ClearBodyForcesPerJob = 200;
    int32_t m_SyncDiscreteFixturesPerJob = 50;
    int32_t m_SyncContinuousFixturesPerJob = 50;
    int32_t m_FindNearestContactsPerJob = 100;
    int32_t m_UpdateTriggerContactsPerJob = 100;
    int32_t m_IslandSolverCostThreshold = 100;
    int32_t m_IslandSolverBodyCostScale = 1;
    int32_t m_IslandSolverContactCostScale = 10;
    int32_t m_IslandSolverJointCostScale = 10;
    int32_t m_IslandSolverBodiesPerJob = 50;
    int32_t m_IslandSolverContactsPerJob = 50;

    static const char* GetTypeString() { return "PhysicsJobOptions2D"; }

    // Every count into [1, 1000000].
    void CheckConsistency()
    {
        for (int32_t* count : Counts())
            *count = RepairedCount(*count, kMaximumCount);
    }

    // Version 2: the two flags, padding to 4, then the fifteen counts in declaration order.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(useMultithreading, "useMultithreading");
        transfer.Transfer(useConsistencySorting, "useConsistencySorting");
        transfer.Align();
        transfer.Transfer(m_InterpolationPosesPerJob, "m_InterpolationPosesPerJob");
        transfer.Transfer(m_NewContactsPerJob, "m_NewContactsPerJob");
        transfer.Transfer(m_CollideContactsPerJob, "m_CollideContactsPerJob");
        transfer.Transfer(m_ClearFlagsPerJob, "m_ClearFlagsPerJob");
        transfer.Transfer(m_ClearBodyForcesPerJob, "m_ClearBodyForcesPerJob");
        transfer.Transfer(m_SyncDiscreteFixturesPerJob, "m_SyncDiscreteFixturesPerJob");
        transfer.Transfer(m_SyncContinuousFixturesPerJob, "m_SyncContinuousFixturesPerJob");
        transfer.Transfer(m_FindNearestContactsPerJob, "m_FindNearestContactsPerJob");
        transfer.Transfer(m_UpdateTriggerContactsPerJob, "m_UpdateTriggerContactsPerJob");
        transfer.Transfer(m_IslandSolverCostThreshold, "m_IslandSolverCostThreshold");
        transfer.Transfer(m_IslandSolverBodyCostScale, "m_IslandSolverBodyCostScale");
        transfer.Transfer(m_IslandSolverContactCostScale, "m_IslandSolverContactCostScale");
        transfer.Transfer(m_IslandSolverJointCostScale, "m_IslandSolverJointCostScale");
        transfer.Transfer(m_IslandSolverBodiesPerJob, "m_IslandSolverBodiesPerJob");
        transfer.Transfer(m_IslandSolverContactsPerJob, "m_IslandSolverContactsPerJob");
    }

private:
    struct CountList
    {
        int32_t* const* begin() const { return items; }
        int32_t* const* end() const { return items + 15; }
        int32_t* items[15];
    };
    CountList Counts()
    {
        return CountList{{&m_InterpolationPosesPerJob, &m_NewContactsPerJob, &m_CollideContactsPerJob,
                          &m_ClearFlagsPerJob, &m_ClearBodyForcesPerJob, &m_SyncDiscreteFixturesPerJob,
                          &m_SyncContinuousFixturesPerJob, &m_FindNearestContactsPerJob,
                          &m_UpdateTriggerContactsPerJob, &m_IslandSolverCostThreshold,
                          &m_IslandSolverBodyCostScale, &m_IslandSolverContactCostScale,
                          &m_IslandSolverJointCostScale, &m_IslandSolverBodiesPerJob, &m_IslandSolverContactsPerJob}};
    }
};
