// Trail geometry: the vertices a renderer reserves for trails and ribbons, what one trail or ribbon
// writes, and where a straight trail's vertices lie.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleTrailGeometry.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ParticleTrailGeometryTestsDetail
{
// The system's buffer made by hand: count particles at (x0 + i, 0, -10), at rest, half way through a
// 4 s life, white, size 1.
class ParticleTrailGeometryTest : public ParticleSystemObjectTest
{
protected:
    void SetUp() override
    {
        ParticleSystemObjectTest::SetUp();
        m_Trails = &m_System->GetModules().trailModule;
        m_Trails->SetEnabled(true);
        m_Job.params.worldToCamera = Matrix4x4f::Identity;
        m_Job.params.cameraToWorld = Matrix4x4f::Identity;
        m_Job.params.particleToWorld = Matrix4x4f::Identity;
    }
    void MakeParticles(size_t count, float x0 = 0.0f)
    {
        ParticleSystemParticles& particles = m_System->GetParticles();
        particles.Clear();
        particles.Reserve(count + ParticleSystemParticles::kCapacityGranule);
        particles.Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            particles.age[i] = 50.0f + static_cast<float>(i);
            particles.invStartLifetime[i] = 0.25f;
            particles.randomSeed[i] = static_cast<uint32_t>(11 * i + 1);
            particles.color[i] = ColorRGBA32(255, 255, 255, 255);
            particles.startSize[0][i] = 1.0f;
            particles.position[0][i] = x0 + static_cast<float>(i);
            particles.position[1][i] = 0.0f;
            particles.position[2][i] = -10.0f;
        }
    }
    // Particle i's history, oldest first, at times 0, 0.1, ...
    void Record(size_t i, const std::vector<Vector3f>& points)
    {
        ParticleSystemParticles& particles = m_System->GetParticles();
        particles.EnableTrails();
        particles.trails.ClearParticle(i);
        if (points.size() > particles.trails.GetMaxPointsPerParticle())
            particles.trails.Resize(particles.trails.GetParticleCapacity(), static_cast<int64_t>(points.size()));
        for (size_t k = 0; k < points.size(); ++k)
            particles.trails.RingSlot(i, k) = ParticleTrailPoint{points[k], 0.1f * static_cast<float>(k)};
        particles.trails.SetRing(i, points.empty() ? particles.trails.GetMaxPointsPerParticle() - 1 : points.size() - 1,
                                 0, points.size());
        m_Trails->trailClock = 0.1f * static_cast<float>(points.size());
    }
    ParticleSystemRenderer* Renderer() { return m_System->GetGameObject().QueryComponent<ParticleSystemRenderer>(); }
    // The trail record set up and run; the vertices it reserved and those the trails wrote.
    std::vector<LineVertex> Generate(uint32_t& written)
    {
        ParticleTrailJobData trail;
        ParticleSystemGeometryJob::SetupTrailJob(trail, m_System, Renderer(), m_Job, false);
        std::vector<LineVertex> vertices(trail.vertexCount, LineVertex{Vector3f(7.0f, 7.0f, 7.0f), {}, {}});
        written = ParticleSystemGeometryJob::GenerateTrailGeometry(trail, reinterpret_cast<uint8_t*>(vertices.data()));
        trail.snapshot.Release();
        return vertices;
    }

    TrailModule* m_Trails = nullptr;
    ParticleGeometryJobData m_Job;
};
} // namespace ParticleTrailGeometryTestsDetail

using namespace ParticleTrailGeometryTestsDetail;

TEST_F(ParticleTrailGeometryTest, ReservedVerticesFollowTheModeAndTheRibbonOptions)
{
    struct Case
    {
        const char* name;
        int32_t ribbonCount;
        bool attach, split;
        uint32_t vertices;
    };
    const Case cases[] = {
        {"one ribbon", 1, false, false, 2 * 1 + 2 * 10},
        {"three ribbons", 3, false, false, 2 * 3 + 2 * 10},
        {"attached", 3, true, false, 2 * 3 + 2 * 10 + 2 * 3},
        {"attached and split", 3, true, true, 2 * (2 * 3 + 2 * 10 + 2 * 3)},
        {"more ribbons than particles", 40, false, false, 2 * 10 + 2 * 10},
    };
    MakeParticles(10);
    m_Trails->mode = static_cast<int32_t>(TrailMode::Ribbon);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Trails->ribbonCount = c.ribbonCount;
        m_Trails->attachRibbonsToTransform = c.attach;
        m_Trails->splitSubEmitterRibbons = c.split;
        EXPECT_EQ(CalculateTrailVertexCount(*m_Trails, m_System->GetParticles()), c.vertices);
    }

    // Particle trails: 2h + 4 for each particle of h > 0 points; none without the channel.
    m_Trails->mode = static_cast<int32_t>(TrailMode::PerParticle);
    MakeParticles(3);
    EXPECT_EQ(CalculateTrailVertexCount(*m_Trails, m_System->GetParticles()), 0u);
    Record(0, {Vector3f(0, 0, 0)});
    Record(2, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)});
    EXPECT_EQ(CalculateTrailVertexCount(*m_Trails, m_System->GetParticles()), 6u + 10u);
}

TEST_F(ParticleTrailGeometryTest, TrailsWriteTwoVerticesAPointAndTwoMoreForTheJoins)
{
    MakeParticles(2);
    Record(0, {Vector3f(-1.0f, 0.0f, -10.0f)});
    Record(1, {});
    uint32_t written = 0;
    std::vector<LineVertex> vertices = Generate(written);
    EXPECT_EQ(vertices.size(), 6u);
    EXPECT_EQ(written, 6u);
    // The strip's ends repeat a vertex: the joins to other trails are degenerate.
    EXPECT_EQ(vertices[0].position, vertices[1].position);
    EXPECT_EQ(vertices[4].position, vertices[5].position);

    // A ribbon of one point writes nothing; its reserved vertices are zero.
    m_Trails->mode = static_cast<int32_t>(TrailMode::Ribbon);
    MakeParticles(1);
    vertices = Generate(written);
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(written, 0u);
    for (const LineVertex& vertex : vertices)
        EXPECT_EQ(vertex.position, Vector3f(0.0f, 0.0f, 0.0f));

    // Ten particles in three ribbons of 4, 3 and 3 points: 2p + 2 each.
    MakeParticles(10);
    m_Trails->ribbonCount = 3;
    vertices = Generate(written);
    EXPECT_EQ(written, 10u + 8u + 8u);
    EXPECT_EQ(vertices.size(), 26u);
}

TEST_F(ParticleTrailGeometryTest, AStraightTrailLiesOnItsPathWithinItsWidth)
{
    MakeParticles(1, 5.0f);
    m_Trails->widthOverTrail.Reset(MinMaxCurveState::Constant, 0.5f);
    Record(0, {Vector3f(1, 0, -10), Vector3f(2, 0, -10), Vector3f(3, 0, -10), Vector3f(4, 0, -10)});
    m_Trails->trailClock = 0.3f; // nothing expiring: the oldest point stays where it was recorded
    uint32_t written = 0;
    const std::vector<LineVertex> vertices = Generate(written);
    ASSERT_EQ(written, 2u * 5u + 2u);
    float lowest = 10.0f, highest = -10.0f;
    for (const LineVertex& vertex : vertices)
    {
        EXPECT_GE(vertex.position.x, 1.0f - 1e-4f);
        EXPECT_LE(vertex.position.x, 5.0f + 1e-4f);
        EXPECT_NEAR(std::fabs(vertex.position.y), 0.25f, 1e-4f);
        EXPECT_NEAR(vertex.position.z, -10.0f, 1e-4f);
        lowest = std::min(lowest, vertex.position.x);
        highest = std::max(highest, vertex.position.x);
        EXPECT_GE(vertex.uv.x, 0.0f);
        EXPECT_LE(vertex.uv.x, 1.0f);
    }
    EXPECT_NEAR(lowest, 1.0f, 1e-4f);
    EXPECT_NEAR(highest, 5.0f, 1e-4f);
    // The newest point (the particle) starts the strip at u 0; the oldest ends it at u 1.
    EXPECT_NEAR(vertices[0].position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(vertices.back().uv.x, 1.0f, 1e-5f);
    EXPECT_EQ(vertices[0].uv.y, 1.0f);
    EXPECT_EQ(vertices.back().uv.y, 0.0f);

    // An expiring oldest point slides toward the next: with the clock past its lifetime share it
    // has moved part of the way.
    m_Trails->lifetime.Reset(MinMaxCurveState::Constant, 0.5f); // 2 s
    m_Trails->trailClock = 2.05f;                               // half way between the first two stamps
    const std::vector<LineVertex> sliding = Generate(written);
    float tail = 10.0f;
    for (const LineVertex& vertex : sliding)
        tail = std::min(tail, vertex.position.x);
    EXPECT_NEAR(tail, 1.5f, 1e-3f);
}

TEST_F(ParticleTrailGeometryTest, SplitRibbonsBreakWhereTheRibbonGroupChanges)
{
    m_Trails->mode = static_cast<int32_t>(TrailMode::Ribbon);
    m_Trails->splitSubEmitterRibbons = true;
    MakeParticles(6);
    ParticleSystemParticles& particles = m_System->GetParticles();
    particles.EnableTrailData();
    const uint32_t groups[] = {5, 7, 5, 7, 5, 7};
    for (size_t i = 0; i < 6; ++i)
        particles.trailData[i] = groups[i];
    uint32_t written = 0;
    std::vector<LineVertex> vertices = Generate(written);
    // Two ribbons of three points each; the rest of the doubled reservation is zero.
    EXPECT_EQ(vertices.size(), 2u * (2u * 1u + 2u * 6u));
    EXPECT_EQ(written, 8u + 8u);
    for (size_t k = written; k < vertices.size(); ++k)
        EXPECT_EQ(vertices[k].position, Vector3f(0.0f, 0.0f, 0.0f));
    // Group 7 first (the higher word sorts first), each group's particles oldest first: 5, 3, 1.
    EXPECT_NEAR(vertices[0].position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(vertices[7].position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(vertices[8].position.x, 4.0f, 1e-4f);

    // Unsplit, the same particles make one ribbon through all six, oldest first.
    m_Trails->splitSubEmitterRibbons = false;
    vertices = Generate(written);
    EXPECT_EQ(written, 2u * 6u + 2u);
    EXPECT_NEAR(vertices[0].position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(vertices.back().position.x, 0.0f, 1e-4f);
}

TEST_F(ParticleSystemObjectTest, NewParticlesTakeTheRibbonGroupOverride)
{
    TrailModule& trails = m_System->GetModules().trailModule;
    trails.SetEnabled(true);
    trails.mode = static_cast<int32_t>(TrailMode::Ribbon);
    trails.splitSubEmitterRibbons = true;
    // Rebuilt in closed form, particles take the default group.
    m_System->Simulate(0.5f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
    const ParticleSystemParticles& particles = m_System->GetParticles();
    ASSERT_GT(particles.Count(), 0u);
    ASSERT_TRUE(particles.usesTrailData);
    for (size_t i = 0; i < particles.Count(); ++i)
        EXPECT_EQ(particles.trailData[i], 0u);
    // Stepped, they take the group a sub-emitter spawn sets (the parent particle's seed).
    m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    InitialModuleEmissionOverrides overrides;
    overrides.ribbonGroup = 42;
    m_System->GetModules().initialModule.SetEmissionOverrides(overrides);
    m_System->Simulate(0.5f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
    ASSERT_GT(particles.Count(), 0u);
    for (size_t i = 0; i < particles.Count(); ++i)
        EXPECT_EQ(particles.trailData[i], 42u);
}
