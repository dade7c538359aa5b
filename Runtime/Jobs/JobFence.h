#pragma once
// The handle engine code keeps for scheduled work, copied by value: a job group and the version of
// the group's use it stands for. A null group means no work. Groups are pooled and reused; a fence
// kept after its group was reused reads as complete, because every use hands out a new version.
// A fence must not outlive the job system.
#include <cstdint>

struct JobGroup;

struct JobFence
{
    JobFence() : m_Group(nullptr), m_Version(0) {}
    JobFence(JobGroup* group, uint32_t version) : m_Group(group), m_Version(version) {}

    bool HasJob() const { return m_Group != nullptr; }
    void Clear()
    {
        m_Group = nullptr;
        m_Version = 0;
    }

    friend bool operator==(const JobFence& a, const JobFence& b)
    {
        return a.m_Group == b.m_Group && a.m_Version == b.m_Version;
    }

    JobGroup* m_Group;
    uint32_t m_Version;
};
