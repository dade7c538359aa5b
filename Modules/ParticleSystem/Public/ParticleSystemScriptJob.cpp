// The user particle job: a script job struct the system copies into a buffer of its own and runs over
// its particle arrays at the end of each update, inside the update itself, so that whatever waits for the
// update waits for the job too.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/ScriptJobs/ExecuteScriptJob.h"

#include <cstring>

namespace ParticleSystemScriptJobCpp
{
constexpr size_t kBufferAlignment = 16;

float* Data(dynamic_array<float>& array)
{
    return array.empty() ? nullptr : array.data();
}
} // namespace ParticleSystemScriptJobCpp

void ParticleSystem::SetScriptJob(const ParticleScriptJobData& job)
{
    using namespace ParticleSystemScriptJobCpp;
    if (job.jobStruct == nullptr || job.reflection == nullptr || job.structSize <= 0)
    {
        ClearScriptJob();
        return;
    }
    const size_t size = static_cast<size_t>(job.structSize);
    if (m_ScriptJobBuffer == nullptr || m_ScriptJobBufferSize < size)
    {
        QUARN_FREE(GetMemoryLabel(), m_ScriptJobBuffer);
        m_ScriptJobBuffer = QUARN_MALLOC_ALIGNED(GetMemoryLabel(), size, kBufferAlignment);
        m_ScriptJobBufferSize = size;
    }
    // The job runs on the system's copy: the script side's struct may change or go while the update runs.
    std::memcpy(m_ScriptJobBuffer, job.jobStruct, size);
    m_ScriptJob = job;
    m_ScriptJob.jobStruct = nullptr;
    m_ScriptJobData = &m_ScriptJob;
}

void ParticleSystem::ClearScriptJob()
{
    if (m_ScriptJobBuffer != nullptr)
        std::memset(m_ScriptJobBuffer, 0, m_ScriptJobBufferSize);
    // A zeroed job struct has no arrays to run over: the job is detached with it.
    m_ScriptJobData = nullptr;
}

void ParticleSystem::FreeScriptJob()
{
    m_ScriptJobData = nullptr;
    QUARN_FREE(GetMemoryLabel(), m_ScriptJobBuffer);
    m_ScriptJobBuffer = nullptr;
    m_ScriptJobBufferSize = 0;
}

void ParticleSystem::ScheduleScriptJob(ParticleSystemParticles& particles)
{
    using namespace ParticleSystemScriptJobCpp;
    if (m_ScriptJobData == nullptr || particles.Count() == 0)
        return;
    ParticleScriptJobArrays arrays;
    arrays.count = static_cast<int32_t>(particles.Count());
    for (int c = 0; c < 3; ++c)
    {
        arrays.position[c] = Data(particles.position[c]);
        arrays.velocity[c] = Data(particles.velocity[c]);
        // Sizes without their own y and z share x's array; the current size stands in for the start size.
        dynamic_array<float>* sizes = particles.usesCurrentSize ? particles.currentSize : particles.startSize;
        arrays.size[c] = Data(sizes[particles.usesSize3D ? c : 0]);
    }
    // Rotations are kept z first, then x and y (with 3D rotation only).
    const int xyz[3] = {1, 2, 0};
    for (int c = 0; c < 3; ++c)
    {
        const bool present = c == 2 || particles.usesRotation3D;
        arrays.rotation[c] = present ? Data(particles.rotation[xyz[c]]) : nullptr;
        arrays.angularVelocity[c] =
            present && particles.usesAngularVelocity ? Data(particles.angularVelocity[xyz[c]]) : nullptr;
    }
    arrays.color = particles.color.data();
    arrays.age = Data(particles.age);
    arrays.invStartLifetime = Data(particles.invStartLifetime);
    arrays.randomSeed = particles.randomSeed.data();
    for (int stream = 0; stream < kCustomDataStreamCount; ++stream)
        for (int c = 0; c < 4; ++c)
            arrays.customData[stream][c] = particles.usesCustomData[stream] ? Data(particles.customData[stream][c]) : nullptr;
    const ScriptJobInstance instance{m_ScriptJobBuffer, m_ScriptJobData->reflection};
    ExecuteScriptJob(&instance, 1, 0, &arrays, nullptr, nullptr);
}
