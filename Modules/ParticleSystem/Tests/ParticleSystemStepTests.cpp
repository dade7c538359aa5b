// A particle's step is its own: ageing, movement, spin and death give it the same bits whichever
// particles share the system with it and wherever it sits among them, in every ring buffer mode.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <vector>

namespace ParticleSystemStepTests
{
using namespace ParticleRecordWord;

constexpr float kStep = 0.1f;

// The particle `k` of a group, with its own position, velocity, spin and life (its key: no two
// share it); a short-lived one ends inside the step.
ParticleExplicitRecord Particle(int k, bool shortLived)
{
    ParticleExplicitRecord record;
    const float f = static_cast<float>(k);
    for (int c = 0; c < 3; ++c)
    {
        record.SetFloat(kPosition + c, 0.5f * f - static_cast<float>(c));
        record.SetFloat(kVelocity + c, 0.25f + 0.375f * f * static_cast<float>(c + 1));
        record.SetFloat(kStartSize + c, 1.0f);
    }
    record.SetFloat(kAngularVelocity, 0.7f + 0.1f * f);
    const float life = (shortLived ? 0.05f : 1.0f) + 0.01f * f;
    record.SetFloat(kRemainingLifetime, life);
    record.SetFloat(kStartLifetime, life);
    record.words[kRandomSeed] = 1000u + static_cast<uint32_t>(k);
    return record;
}

// What the step left of a particle, as bits.
struct Left
{
    uint32_t age = 0;
    uint32_t position[3] = {};
    uint32_t rotation = 0;
    bool operator==(const Left&) const = default;
};

class ParticleSystemStepTest : public ParticleSystemObjectTest
{
protected:
    // The particles left after one step of the group, by their start lifetime's bits.
    std::map<uint32_t, Left> StepGroup(const std::vector<ParticleExplicitRecord>& group, ParticleSystemRingBufferMode mode)
    {
        m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        m_System->EditSettings().ringBufferMode = static_cast<int32_t>(mode);
        for (const ParticleExplicitRecord& record : group)
            m_System->EmitParticleExternal(record);
        m_System->Simulate(kStep, ParticleSystemSimulateFlags::kFixedStep);
        const ParticleSystemParticles& particles = m_System->GetParticles();
        std::map<uint32_t, Left> left;
        for (size_t i = 0; i < particles.Count(); ++i)
        {
            Left& one = left[std::bit_cast<uint32_t>(particles.invStartLifetime[i])];
            one.age = std::bit_cast<uint32_t>(particles.age[i]);
            for (int c = 0; c < 3; ++c)
                one.position[c] = std::bit_cast<uint32_t>(particles.position[c][i]);
            one.rotation = std::bit_cast<uint32_t>(particles.rotation[0][i]);
        }
        return left;
    }
};

TEST_F(ParticleSystemStepTest, AParticleStepsAsItWouldAloneInAnyGroupAndRingBufferMode)
{
    const ParticleSystemRingBufferMode modes[] = {ParticleSystemRingBufferMode::Disabled,
                                                  ParticleSystemRingBufferMode::PauseUntilReplaced,
                                                  ParticleSystemRingBufferMode::LoopUntilReplaced};
    // Groups that fill whole fours, leave one to three over, and fewer than four.
    for (int count : {1, 3, 4, 5, 8, 11})
        for (ParticleSystemRingBufferMode mode : modes)
        {
            SCOPED_TRACE(testing::Message() << count << " particles, ring buffer mode " << static_cast<int>(mode));
            std::vector<ParticleExplicitRecord> group;
            for (int k = 0; k < count; ++k)
                group.push_back(Particle(k, k % 3 == 1));
            const std::map<uint32_t, Left> together = StepGroup(group, mode);
            std::map<uint32_t, Left> alone;
            for (const ParticleExplicitRecord& record : group)
                alone.merge(StepGroup({record}, mode));
            EXPECT_EQ(together.size(), alone.size()) << "the same particles live on";
            EXPECT_TRUE(together == alone);
            if (mode == ParticleSystemRingBufferMode::Disabled && count > 1)
                EXPECT_LT(together.size(), group.size()) << "the short-lived died in the step";
        }
}
} // namespace ParticleSystemStepTests
