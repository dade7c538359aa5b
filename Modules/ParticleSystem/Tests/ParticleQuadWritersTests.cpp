/*
 * The fixture loads chosen particles into a real particle system, lets its renderer fill a job for
 * a test camera, and calls the chosen quad writer directly on a byte buffer. Write leaves the job
 * and the writer choice in the fixture, and the reference comparison reads them back, so it has to
 * follow the Write whose bytes it checks. Tests either compare whole buffers with the scalar
 * reference or check corners worked out by hand for limits, dead particles, roll, flips and
 * sprites. The last two tests need no fixture and compare four-lane arithmetic with scalar results
 * bit by bit.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadWriters.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleLanes4.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadGroup.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleSorting.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleQuadReference.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ParticleQuadWritersTests
{
using Reference = ParticleQuadReference::Particle;

struct Vertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
};

// Understands only the default 36-byte layout: six floats, the colour at byte 24 and two UV floats
// at byte 28. memcpy is used because the byte buffer promises no alignment for floats.
std::vector<Vertex> DefaultVertices(const std::vector<uint8_t>& bytes)
{
    std::vector<Vertex> vertices(bytes.size() / 36);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const uint8_t* v = bytes.data() + i * 36;
        float f[8];
        std::memcpy(f, v, 24);
        std::memcpy(&vertices[i].color, v + 24, 4);
        std::memcpy(f + 6, v + 28, 8);
        vertices[i].position = Vector3f(f[0], f[1], f[2]);
        vertices[i].normal = Vector3f(f[3], f[4], f[5]);
        vertices[i].u = f[6];
        vertices[i].v = f[7];
    }
    return vertices;
}

// The camera of a view as cameras make it: at `position`, turned by `rotation`, looking along its
// transform's z, which the view's -z is.
RendererTypeVisibilityView CameraView(const Vector3f& position, const Quaternionf& rotation, bool orthographic = false)
{
    // The camera looks along its own +z but view space looks along -z, so z is negated after the
    // inverse transform. From a camera at z = -10, a point at z = 2 is 12 ahead and gets depth
    // -12.
    RendererTypeVisibilityView view;
    Matrix4x4f worldToLocal;
    worldToLocal.SetTRInverse(position, rotation);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    view.worldToCameraMatrix = flip;
    view.worldToCameraMatrix *= worldToLocal;
    view.viewMatrix = view.worldToCameraMatrix;
    view.rotation = rotation;
    view.nearClip = 0.3f;
    view.farClip = 100.0f;
    // With the far plane at 100, a perspective view is 2 units wide per unit of distance, which
    // the expected size limits below build on.
    view.farPlaneWidth = 200.0f;
    view.orthographic = orthographic ? 1 : 0;
    return view;
}

// A quaternion holds the half angle, so the sine and cosine are taken of radians / 2.
Quaternionf AboutZ(float radians)
{
    return Quaternionf(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f));
}

// A particle system's snapshot, the job record its renderer fills for a test camera, and the writer
// called directly on a staging buffer.
class ParticleQuadWriterTest : public ParticleSystemObjectTest
{
protected:
    void SetUp() override
    {
        ParticleSystemObjectTest::SetUp();
        m_Renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(m_Renderer, nullptr);
        // Simulating in world space lets the tests give particle positions and expected corners in
        // the same coordinates.
        m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        m_View = CameraView(Vector3f(0, 0, -10), Quaternionf::Identity());
    }

    // Keeps the list beside the filled buffer, because Write takes frames from it and the
    // reference reads every value from it. Nothing here turns three-axis rotation or size off
    // again, so a system given them by one call still has them on the next.
    void SetParticles(const std::vector<Reference>& list, bool rotation3D = false, bool size3D = false)
    {
        m_Particles = list;
        ParticleSystemParticles& p = m_System->GetParticles();
        if (rotation3D)
            p.EnableRotation3D();
        if (size3D)
            p.EnableSize3D();
        p.Resize(list.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            const Reference& r = list[i];
            for (int a = 0; a < 3; ++a)
            {
                p.position[a][i] = r.position[a];
                p.velocity[a][i] = r.velocity[a];
                p.animatedVelocity[a][i] = 0.0f;
            }
            // The first rotation channel is z, with x and y in the second and third, unlike
            // positions and velocities.
            p.rotation[0][i] = r.rotationZ;
            if (rotation3D)
                p.rotation[1][i] = r.rotationX, p.rotation[2][i] = r.rotationY;
            // Without size3D only sizeX reaches the buffer, so a particle that is compared with
            // the reference needs sizeY equal to sizeX.
            p.startSize[0][i] = r.sizeX;
            if (size3D)
                p.startSize[1][i] = r.sizeY, p.startSize[2][i] = r.sizeX;
            p.age[i] = r.age;
            p.invStartLifetime[i] = 0.2f;
            p.randomSeed[i] = 1000u + static_cast<uint32_t>(i) * 7919u;
            // A different red value for each particle lets the colour check notice quads that were
            // swapped.
            p.color[i] = ColorRGBA32(static_cast<uint8_t>(10 + i), 20, 30, 255);
        }
    }

    // Sets up the job for the view and writes every quad.
    std::vector<uint8_t> Write(bool shadowPass = false)
    {
        // The order matters: the renderer fills the job, the derived parameters are completed, the
        // fixture's overrides and the test's edit go in, and only then are the writer chosen and
        // the scratch arrays sized from the finished job.
        ParticleSystemParticles& p = m_System->GetParticles();
        m_Renderer->UpdateVertexLayout(true);
        m_Job = ParticleGeometryJobData{};
        m_Renderer->SetupJobParameters(*m_System, m_View, p, m_Job, shadowPass);
        CompleteQuadRenderParams(m_Job.params, m_Job.settings);
        if (m_NoSizeLimits)
        {
            // Zero slopes and a zero minimum never enlarge a quad, and the maximum of -1 is
            // negative, which counts as no maximum, so the corners show the particle's own sizes.
            m_Job.params.minSlope = m_Job.params.maxSlope = m_Job.params.minOffset = 0.0f;
            m_Job.params.maxOffset = -1.0f;
        }
        // Runs after the limits are cleared, so a test's values win, and before the choice, so a
        // flag set here can change which writer runs.
        if (m_EditJob)
            m_EditJob(m_Job);
        m_Choice = ChooseParticleQuadWriter(m_Job, p);
        ParticleJobScratch scratch(p.Count(), m_Job.params.Has(ParticleRenderFlags::kTextureSheetActive),
                                   m_Job.settings.sortMode != ParticleSortMode::None);
        // The writer gets its colours through the scratch arrays, so they are copied there from
        // the particles first.
        for (size_t i = 0; i < p.Count(); ++i)
            scratch.colors[i] = p.color[i];
        // Frame values exist only when the job has an active texture sheet, and the draw order
        // only when a sort mode is set.
        if (scratch.frameValues != nullptr)
            for (size_t i = 0; i < p.Count(); ++i)
                scratch.frameValues[i] = m_Particles[i].frame;
        if (scratch.drawOrder != nullptr)
            SortParticles(m_Job.params, p, m_Job.settings.sortMode, scratch);
        // Writers work in groups of four particles, so room is made for the rounded-up count, with
        // four vertices a quad and some bytes to spare.
        std::vector<uint8_t> bytes(RoundUpParticles(p.Count(), 4) * 4 * m_Renderer->GetVertexStride() + 64, 0xCD);
        uint8_t* cursor = bytes.data();
        GetParticleQuadWriter(m_Choice)(cursor, m_Job, m_System->GetModules(), p, scratch);
        // Cutting the buffer at the cursor makes its size the writer's own account of what it
        // wrote, which the count test checks.
        bytes.resize(static_cast<size_t>(cursor - bytes.data()));
        return bytes;
    }

    // Takes the kind and rotation from the writer choice rather than the renderer's mode, so a
    // facing particle drawn as Axes in a shadow pass is compared as Axes.
    ParticleQuadReference::Quad ReferenceQuad(size_t i) const
    {
        return ParticleQuadReference::Corners(m_Choice.kind, m_Choice.rotation == ParticleRotationKind::Rotation3D, m_Job.params,
                                              m_Job.settings, m_Job.textureSheet, m_Particles[i]);
    }

    // Every drawn quad's positions, normals, colours and UVs against the reference.
    void ExpectMatchesReference(const std::vector<uint8_t>& bytes)
    {
        // Pairs quad i with particle i, so it suits unsorted draws only, and it does not look at
        // the padding quads after the last particle.
        const std::vector<Vertex> vertices = DefaultVertices(bytes);
        ASSERT_EQ(vertices.size(), RoundUpParticles(m_Particles.size(), 4) * 4);
        static constexpr float kU[4] = {0, 1, 1, 0};
        static constexpr float kV[4] = {1, 1, 0, 0};
        for (size_t i = 0; i < m_Particles.size(); ++i)
        {
            const ParticleQuadReference::Quad quad = ReferenceQuad(i);
            uint8_t expected[4 * 36];
            uint8_t* cursor = expected;
            ParticleQuadReference::WriteDefaultVertices(quad, m_Job.params.normalBlend, m_System->GetParticles().color[i], cursor);
            const std::vector<Vertex> want = DefaultVertices(std::vector<uint8_t>(expected, expected + sizeof(expected)));
            for (int k = 0; k < 4; ++k)
            {
                const Vertex& got = vertices[i * 4 + k];
                SCOPED_TRACE("particle " + std::to_string(i) + " corner " + std::to_string(k));
                // Positions and normals have a tolerance because the writers and the reference may
                // round differently, while colours must match byte for byte.
                EXPECT_NEAR(got.position.x, want[k].position.x, 1e-5f);
                EXPECT_NEAR(got.position.y, want[k].position.y, 1e-5f);
                EXPECT_NEAR(got.position.z, want[k].position.z, 1e-5f);
                EXPECT_NEAR(got.normal.x, want[k].normal.x, 1e-4f);
                EXPECT_NEAR(got.normal.y, want[k].normal.y, 1e-4f);
                EXPECT_NEAR(got.normal.z, want[k].normal.z, 1e-4f);
                EXPECT_EQ(std::memcmp(&got.color, &want[k].color, 4), 0);
                // Flips and sprites change the UVs, so tests that use them check the UVs
                // themselves.
                if (!m_Job.params.Has(ParticleRenderFlags::kFlipActive) && !m_Job.params.Has(ParticleRenderFlags::kTextureSheetActive))
                {
                    EXPECT_EQ(got.u, kU[k]);
                    EXPECT_EQ(got.v, kV[k]);
                }
            }
        }
    }

    // Corners 0 to 3 go round from the top left for upright quads. For stretched ones 0 and 3 are
    // at the head, 1 and 2 at the tail.
    Vector3f Corner(const std::vector<uint8_t>& bytes, size_t particle, int corner) const
    {
        return DefaultVertices(bytes)[particle * 4 + corner].position;
    }

    ParticleSystemRenderer* m_Renderer = nullptr;
    RendererTypeVisibilityView m_View;
    std::vector<Reference> m_Particles;
    // The job and choice of the latest Write, replaced by the next one.
    ParticleGeometryJobData m_Job;
    ParticleQuadWriterChoice m_Choice;
    // Set to false to keep the size limits the renderer derives from the view.
    bool m_NoSizeLimits = true;
    // Applies to every later Write until it is replaced or cleared, so tests with several parts
    // reset it.
    std::function<void(ParticleGeometryJobData&)> m_EditJob;
};

// Calls the renderer's set-up directly instead of Write, so the values are seen before the
// remaining parameters are completed or overridden.
TEST_F(ParticleQuadWriterTest, JobSetUpCopiesTheSettingsAndTakesItsLimitsFromTheView)
{
    m_Renderer->SetMinParticleSize(0.1f);
    m_Renderer->SetMaxParticleSize(0.4f);
    m_Renderer->SetSortMode(ParticleSortMode::ByDistance);
    m_Renderer->SetFlip(Vector3f(0.5f, 0, 0));
    m_Renderer->SetShadowBias(0.25f);
    m_System->GetState().emitterScale = Vector3f(2, 1, 1);
    SetParticles({Reference{}});
    ParticleSystemParticles& p = m_System->GetParticles();
    {
        SCOPED_TRACE("perspective: slopes only");
        ParticleGeometryJobData job;
        m_Renderer->SetupJobParameters(*m_System, m_View, p, job, true);
        EXPECT_EQ(job.settings.sortMode, ParticleSortMode::ByDistance);
        EXPECT_EQ(job.settings.flip, Vector3f(0.5f, 0, 0));
        EXPECT_EQ(job.settings.shadowBias, 0.25f);
        EXPECT_TRUE(job.params.Has(ParticleRenderFlags::kFlipActive));
        EXPECT_TRUE(job.params.Has(ParticleRenderFlags::kShadowCasterPass));
        EXPECT_FALSE(job.params.Has(ParticleRenderFlags::kOrthographic));
        // 0.05 is the minimum of 0.1 divided by the emitter scale of 2, which the quad's axes
        // multiply back in. The slope is -0.1, so at depth -10 the limit is 1 before scaling and 2
        // once drawn, a tenth of the 20 units visible there.
        EXPECT_FLOAT_EQ(job.params.minSlope, 0.05f * -200.0f / 100.0f);
        EXPECT_FLOAT_EQ(job.params.maxSlope, 0.2f * -200.0f / 100.0f);
        EXPECT_EQ(job.params.minOffset, 0.0f);
        EXPECT_EQ(job.params.maxOffset, 0.0f);
        EXPECT_EQ(job.params.nearClip, 0.3f);
        EXPECT_TRUE(CompareApproximately(job.params.cameraPosition, Vector3f(0, 0, -10), 1e-5f));
        EXPECT_TRUE(CompareApproximately(job.params.cameraBack, Vector3f(0, 0, -1), 1e-5f));
        EXPECT_FLOAT_EQ(job.params.depthRow.z * 2.0f + job.params.depthRow.w, -12.0f) << "depth of a point at z = 2";
    }
    {
        SCOPED_TRACE("orthographic: offsets only; a far plane of 0 gives no finite slope");
        RendererTypeVisibilityView view = CameraView(Vector3f(0, 0, -10), Quaternionf::Identity(), true);
        ParticleGeometryJobData job;
        m_Renderer->SetupJobParameters(*m_System, view, p, job, false);
        EXPECT_TRUE(job.params.Has(ParticleRenderFlags::kOrthographic));
        // An orthographic view is equally wide at every depth, so the limits become constants:
        // 0.05 x 200 = 10 and 0.2 x 200 = 40.
        EXPECT_FLOAT_EQ(job.params.minOffset, 0.05f * 200.0f);
        EXPECT_FLOAT_EQ(job.params.maxOffset, 0.2f * 200.0f);
        EXPECT_EQ(job.params.maxSlope, 0.0f);
        view = CameraView(Vector3f(0, 0, -10), Quaternionf::Identity());
        view.farClip = 0.0f;
        m_Renderer->SetupJobParameters(*m_System, view, p, job, false);
        EXPECT_EQ(job.params.minSlope, 0.0f);
        EXPECT_EQ(job.params.maxSlope, -1.0f);
    }
    {
        SCOPED_TRACE("a shape aligned to the direction draws locally");
        m_System->GetModules().shapeModule.SetEnabled(true);
        m_System->GetModules().shapeModule.alignToDirection = true;
        ParticleGeometryJobData job;
        m_Renderer->SetupJobParameters(*m_System, m_View, p, job, false);
        EXPECT_EQ(job.settings.alignment, ParticleRenderAlignment::Local);
        EXPECT_TRUE(job.params.Has(ParticleRenderFlags::kShapeAlignsToDirection));
        m_System->GetModules().shapeModule.SetEnabled(false);
    }
}

// Both sizes are equal, so the list also works without three-axis sizes. Age grows by 10 a
// particle, so at most ten of them are below 100; an eleventh would have zero area.
std::vector<Reference> MixedParticles(size_t count)
{
    std::vector<Reference> list;
    for (size_t i = 0; i < count; ++i)
    {
        Reference r;
        const float t = static_cast<float>(i);
        r.position = Vector3f(0.5f * t - 1.0f, 0.25f * t, -0.75f * t);
        r.velocity = Vector3f(1.0f + t, -0.5f * t, 0.3f);
        r.rotationZ = 0.4f * t;
        r.rotationX = 0.3f - 0.1f * t;
        r.rotationY = 0.2f * t;
        r.sizeX = 0.5f + 0.25f * t;
        r.sizeY = 0.5f + 0.25f * t;
        r.age = 10.0f * t;
        list.push_back(r);
    }
    return list;
}

// Seven particles fill one group of four and leave the second with a padding lane, so full and
// partial groups are both covered.
TEST_F(ParticleQuadWriterTest, EveryInstanceMatchesTheScalarReference)
{
    struct Case
    {
        const char* name;
        ParticleRenderMode mode;
        ParticleRenderAlignment alignment;
        bool rotation3D;
        Vector3f pivot;
        bool size3D;
        // The kind of writer that the mode and alignment should lead to, checked before the
        // corners are compared.
        ParticleQuadKind kind;
    };
    using M = ParticleRenderMode;
    using A = ParticleRenderAlignment;
    using K = ParticleQuadKind;
    const Vector3f none(0, 0, 0);
    const Vector3f pivot(0.3f, -0.2f, 0.1f);
    const std::vector<Case> cases = {
        {"view", M::Billboard, A::View, false, none, false, K::Axes},
        {"view 3D", M::Billboard, A::View, true, none, false, K::Axes},
        {"view 3D pivot", M::Billboard, A::View, true, pivot, false, K::Axes},
        {"view pivot", M::Billboard, A::View, false, pivot, false, K::Axes},
        {"world", M::Billboard, A::World, false, none, false, K::Axes},
        {"world 3D pivot sizes", M::Billboard, A::World, true, pivot, true, K::Axes},
        {"facing", M::Billboard, A::Facing, false, none, false, K::Facing},
        {"facing 3D", M::Billboard, A::Facing, true, none, false, K::Facing},
        {"facing pivot", M::Billboard, A::Facing, false, pivot, false, K::Facing},
        {"facing 3D pivot", M::Billboard, A::Facing, true, pivot, false, K::Facing},
        {"velocity", M::Billboard, A::Velocity, false, none, false, K::Velocity},
        {"velocity 3D", M::Billboard, A::Velocity, true, none, false, K::Velocity},
        {"velocity pivot", M::Billboard, A::Velocity, false, pivot, false, K::Velocity},
        {"velocity 3D pivot", M::Billboard, A::Velocity, true, pivot, false, K::Velocity},
        {"stretched", M::StretchedBillboard, A::View, false, none, false, K::Stretched},
        {"stretched pivot", M::StretchedBillboard, A::View, false, pivot, false, K::Stretched},
        {"horizontal", M::HorizontalBillboard, A::View, false, none, false, K::Horizontal},
        {"horizontal pivot", M::HorizontalBillboard, A::View, false, pivot, false, K::Horizontal},
        {"vertical", M::VerticalBillboard, A::View, false, none, false, K::Vertical},
        {"vertical pivot sizes", M::VerticalBillboard, A::View, false, pivot, true, K::Vertical},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture by hand, because three-axis arrays and renderer settings from one
        // case would otherwise carry into the next. The framework's own final TearDown then pairs
        // with the last SetUp.
        TearDown();
        SetUp();
        m_Renderer->SetRenderMode(c.mode);
        m_Renderer->SetRenderAlignment(c.alignment);
        m_Renderer->SetPivot(c.pivot);
        // A camera moved off the axes and turned about all three of them exposes swapped or
        // negated axes that a straight view would hide.
        m_View = CameraView(Vector3f(1, 2, -10), Quaternionf(0.1f, 0.2f, 0.05f, 0.9721111f));
        std::vector<Reference> list = MixedParticles(7);
        if (c.size3D)
            for (Reference& r : list)
                r.sizeY = r.sizeX * 1.5f;
        SetParticles(list, c.rotation3D, c.size3D);
        const std::vector<uint8_t> bytes = Write();
        EXPECT_EQ(m_Choice.kind, c.kind);
        const bool pivoted = SqrMagnitude(c.pivot) > 0.0f || c.size3D;
        EXPECT_EQ(m_Choice.pivot, pivoted ? ParticlePivotKind::Pivot : ParticlePivotKind::NoPivot);
        ExpectMatchesReference(bytes);
    }
}

// Runs the same finished job through both instances and compares bytes, so even a zero with the
// other sign would fail.
TEST_F(ParticleQuadWriterTest, NoPivotInstancesEqualPivotInstancesWithAZeroPivot)
{
    SetParticles(MixedParticles(6), true);
    for (ParticleRenderMode mode : {ParticleRenderMode::Billboard, ParticleRenderMode::StretchedBillboard,
                                    ParticleRenderMode::HorizontalBillboard, ParticleRenderMode::VerticalBillboard})
    {
        m_Renderer->SetRenderMode(mode);
        m_EditJob = nullptr;
        const std::vector<uint8_t> chosen = Write();
        ASSERT_EQ(m_Choice.pivot, ParticlePivotKind::NoPivot);
        ParticleQuadWriterChoice pivoted = m_Choice;
        pivoted.pivot = ParticlePivotKind::Pivot;
        // No texture sheet and no sorting here, so the scratch needs neither frames nor a draw
        // order, only the colours.
        ParticleJobScratch scratch(m_System->GetParticles().Count(), false, false);
        for (size_t i = 0; i < m_System->GetParticles().Count(); ++i)
            scratch.colors[i] = m_System->GetParticles().color[i];
        std::vector<uint8_t> other(chosen.size() + 64);
        uint8_t* cursor = other.data();
        GetParticleQuadWriter(pivoted)(cursor, m_Job, m_System->GetModules(), m_System->GetParticles(), scratch);
        other.resize(static_cast<size_t>(cursor - other.data()));
        EXPECT_EQ(other, chosen) << static_cast<int>(mode);
    }
}

// With no particles the cursor does not move and the result is empty. Five particles round up to
// eight quads, or 1152 bytes.
TEST_F(ParticleQuadWriterTest, CountsGroupsOfFourAndWritesNothingWithoutParticles)
{
    SetParticles({});
    EXPECT_TRUE(Write().empty());
    SetParticles(MixedParticles(5));
    const std::vector<uint8_t> bytes = Write();
    EXPECT_EQ(bytes.size(), 8u * 4u * 36u) << "five particles write eight quads";
    for (int k = 0; k < 4; ++k)
        for (size_t extra = 5; extra < 8; ++extra)
            EXPECT_EQ(Corner(bytes, extra, k), Corner(bytes, 4, k)) << "padding repeats the last particle";
}

// A collapsed quad still writes its four vertices, all at one point, so the vertex count does not
// depend on which particles are alive.
TEST_F(ParticleQuadWriterTest, DeadParticlesAndNegativeMinimumLimitsGiveZeroArea)
{
    struct Case
    {
        const char* name;
        ParticleRenderMode mode;
        float age;
        bool negativeMinimum;
    };
    const std::vector<Case> cases = {
        {"billboard at 100", ParticleRenderMode::Billboard, 100.0f, false},
        {"billboard discarded", ParticleRenderMode::Billboard, std::bit_cast<float>(0x42C80001u), false},
        {"horizontal at 100", ParticleRenderMode::HorizontalBillboard, 100.0f, false},
        {"vertical at 100", ParticleRenderMode::VerticalBillboard, 100.5f, false},
        {"negative minimum", ParticleRenderMode::Billboard, 10.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Renderer->SetRenderMode(c.mode);
        m_Renderer->SetPivot(Vector3f(0.5f, 0.25f, 0));
        Reference r;
        r.position = Vector3f(1, 2, 3);
        r.age = c.age;
        SetParticles({r});
        m_EditJob = [&c](ParticleGeometryJobData& job) {
            if (c.negativeMinimum)
                job.params.minOffset = -0.1f;
        };
        const std::vector<uint8_t> bytes = Write();
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(Corner(bytes, 0, k), Corner(bytes, 0, 0));
        // Only upright billboards are checked here, as flat quads turn the pivot onto other axes.
        // The pivot follows the particle's size of 1, not the collapsed one, so (1, 2, 3) moves by
        // (0.5, 0.25, 0).
        if (c.mode == ParticleRenderMode::Billboard)
        {
            EXPECT_TRUE(CompareApproximately(Corner(bytes, 0, 0), Vector3f(1.5f, 2.25f, 3.0f), 1e-5f)) << "the centre plus the pivot";
        }
    }
    {
        SCOPED_TRACE("stretched keeps its length");
        m_Renderer->SetRenderMode(ParticleRenderMode::StretchedBillboard);
        m_Renderer->SetPivot(Vector3f(0, 0, 0));
        Reference r;
        r.velocity = Vector3f(1, 0, 0);
        r.age = 100.0f;
        SetParticles({r});
        m_EditJob = nullptr;
        const std::vector<uint8_t> bytes = Write();
        EXPECT_EQ(Corner(bytes, 0, 0), Corner(bytes, 0, 3)) << "no width";
        // The stretch length comes from the reciprocal square root estimate: within its 0.2%.
        EXPECT_NEAR(Magnitude(Corner(bytes, 0, 1) - Corner(bytes, 0, 0)), 2.0f, 5e-3f) << "length 2 sy";
    }
}

TEST_F(ParticleQuadWriterTest, SizeLimitsScaleTheQuadAndKeepItsAspect)
{
    m_Renderer->SetPivot(Vector3f(0, 0, 0));
    Reference r;
    r.sizeX = 1.0f;
    r.sizeY = 2.0f;
    SetParticles({r}, false, true);
    // Width from corner 0 to 1 and height from corner 0 to 3, returned as x and y.
    const auto edge = [this](const std::vector<uint8_t>& bytes) {
        return Vector3f(Magnitude(Corner(bytes, 0, 1) - Corner(bytes, 0, 0)), Magnitude(Corner(bytes, 0, 0) - Corner(bytes, 0, 3)), 0);
    };
    // The larger side, 2, is raised to 4 and the other doubles with it, from 1 to 2.
    m_EditJob = [](ParticleGeometryJobData& job) { job.params.minOffset = 4.0f; };
    Vector3f grown = edge(Write());
    EXPECT_NEAR(grown.y, 4.0f, 1e-5f) << "the larger side grows to the limit";
    EXPECT_NEAR(grown.x, 2.0f, 1e-5f);
    // The larger side is cut from 2 to 1, so the width halves to 0.5.
    m_EditJob = [](ParticleGeometryJobData& job) { job.params.maxOffset = 1.0f; };
    Vector3f shrunk = edge(Write());
    EXPECT_NEAR(shrunk.y, 1.0f, 1e-5f);
    EXPECT_NEAR(shrunk.x, 0.5f, 1e-5f);
    {
        SCOPED_TRACE("the renderer's limits at the particle's depth");
        m_NoSizeLimits = false;
        m_EditJob = nullptr;
        m_Renderer->SetMaxParticleSize(0.01f);
        const Vector3f limited = edge(Write());
        // 10 units in front of a camera whose view is 200 wide at 100: 20 wide there, so 0.2.
        EXPECT_NEAR(limited.y, 0.2f, 1e-4f);
        EXPECT_NEAR(limited.x, 0.1f, 1e-4f);
    }
}

TEST_F(ParticleQuadWriterTest, VelocityFacingAndStretchedQuadsAtTheirSpecialCases)
{
    {
        SCOPED_TRACE("velocity quad at rest and along z");
        m_Renderer->SetRenderAlignment(ParticleRenderAlignment::Velocity);
        // Neither particle has a sideways direction of its own: one has no velocity, the other
        // moves along z. Both fall back to x as right and z as forward and look like plain upright
        // quads.
        Reference rest, alongZ;
        alongZ.velocity = Vector3f(0, 0, 5);
        alongZ.position = Vector3f(3, 0, 0);
        SetParticles({rest, alongZ});
        const std::vector<uint8_t> bytes = Write();
        for (size_t i = 0; i < 2; ++i)
        {
            const Vector3f base(3.0f * i, 0, 0);
            EXPECT_TRUE(CompareApproximately(Corner(bytes, i, 0), base + Vector3f(-0.5f, 0.5f, 0), 1e-5f)) << i;
            EXPECT_TRUE(CompareApproximately(Corner(bytes, i, 2), base + Vector3f(0.5f, -0.5f, 0), 1e-5f)) << i;
        }
    }
    {
        SCOPED_TRACE("facing quad at the camera position");
        m_Renderer->SetRenderAlignment(ParticleRenderAlignment::Facing);
        // The direction from the camera to the particle has zero length here, so the fallback
        // along z decides how the quad faces.
        Reference atCamera;
        atCamera.position = Vector3f(0, 0, -10);
        SetParticles({atCamera});
        const std::vector<uint8_t> bytes = Write();
        EXPECT_TRUE(CompareApproximately(Corner(bytes, 0, 1), Vector3f(0.5f, 0.5f, -10), 1e-5f));
        ExpectMatchesReference(bytes);
    }
    {
        SCOPED_TRACE("stretched quads");
        m_Renderer->SetRenderMode(ParticleRenderMode::StretchedBillboard);
        // The first has no velocity and the second moves along the line from the camera through
        // it, so neither has an across direction. The third is 2 x 1.5 = 3 long and 0.5 wide,
        // which tells sizeY as length from sizeX as width.
        Reference rest, lineOfSight, moving;
        lineOfSight.velocity = Vector3f(0, 0, -3);
        moving.velocity = Vector3f(0, 4, 0);
        moving.sizeX = 0.5f;
        moving.sizeY = 1.5f;
        moving.position = Vector3f(2, 0, 0);
        SetParticles({rest, lineOfSight, moving}, false, true);
        const std::vector<uint8_t> bytes = Write();
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(Corner(bytes, i, 0), Corner(bytes, i, 3)) << "no width: " << i;
        // The wide tolerance covers the reciprocal square root estimate, whose 0.2% of a length of
        // 3 is 0.006.
        EXPECT_TRUE(CompareApproximately(Corner(bytes, 2, 1) - Corner(bytes, 2, 0), Vector3f(0, -3.0f, 0), 1e-2f))
            << "length 2 sy reaching back against the motion";
        EXPECT_NEAR(Magnitude(Corner(bytes, 2, 0) - Corner(bytes, 2, 3)), 0.5f, 1e-5f) << "width sx";
    }
}

// The level view has no twist about z, so its result does not depend on the roll setting left by
// the previous pass.
TEST_F(ParticleQuadWriterTest, RollFollowsTheCameraOnlyWhenAllowed)
{
    Reference r;
    r.sizeX = r.sizeY = 1.0f;
    for (ParticleRenderAlignment alignment : {ParticleRenderAlignment::View, ParticleRenderAlignment::Facing})
    {
        m_Renderer->SetRenderAlignment(alignment);
        SetParticles({r});
        m_View = CameraView(Vector3f(0, 0, -10), Quaternionf::Identity());
        const std::vector<uint8_t> level = Write();
        m_View = CameraView(Vector3f(0, 0, -10), AboutZ(0.6f));
        m_Renderer->SetAllowRoll(true);
        const std::vector<uint8_t> rolled = Write();
        m_Renderer->SetAllowRoll(false);
        const std::vector<uint8_t> kept = Write();
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_TRUE(CompareApproximately(Corner(kept, 0, k), Corner(level, 0, k), 1e-5f)) << static_cast<int>(alignment) << k;
            EXPECT_FALSE(CompareApproximately(Corner(rolled, 0, k), Corner(level, 0, k), 1e-3f)) << static_cast<int>(alignment) << k;
        }
        // The stored job belongs to the last Write, so only the bytes of that one can be compared
        // here.
        ExpectMatchesReference(kept);
    }
}

TEST_F(ParticleQuadWriterTest, ShadowPassesDrawFacingAsAxesWithTheirBias)
{
    m_Renderer->SetRenderAlignment(ParticleRenderAlignment::Facing);
    m_Renderer->SetShadowBias(0.5f);
    Reference r;
    r.position = Vector3f(2, 1, 0);
    r.sizeX = r.sizeY = 2.0f;
    SetParticles({r});
    m_View = CameraView(Vector3f(0, 0, -10), AboutZ(0.3f));
    const std::vector<uint8_t> bytes = Write(true);
    EXPECT_EQ(m_Choice.kind, ParticleQuadKind::Axes);
    ExpectMatchesReference(bytes);
    // The midpoint of opposite corners is the quad's centre when the pivot is zero. The bias of
    // 0.5 times the size of 2 moves it by 1 along the back axis, from z = 0 to -1.
    const Vector3f center = (Corner(bytes, 0, 0) + Corner(bytes, 0, 2)) * 0.5f;
    EXPECT_TRUE(CompareApproximately(center, Vector3f(2, 1, -1.0f), 1e-5f)) << "moved by bias x sx along the back axis";
    // The same settings outside a shadow pass give Facing, so the pass alone made the difference.
    Write(false);
    EXPECT_EQ(m_Choice.kind, ParticleQuadKind::Facing);
}

// Half sizes of 0.5 at 45 degrees give 0.5 x 0.7071 = 0.3536 along x and z. The particle's size is
// therefore the diagonal of the quad, and its sides are 0.7071 long.
TEST_F(ParticleQuadWriterTest, HorizontalCornersLieAtAQuarterOfTheDiagonal)
{
    m_Renderer->SetRenderMode(ParticleRenderMode::HorizontalBillboard);
    SetParticles({Reference{}});
    const std::vector<uint8_t> bytes = Write();
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f c = Corner(bytes, 0, k);
        EXPECT_NEAR(std::fabs(c.x), 0.3535534f, 1e-5f);
        EXPECT_NEAR(std::fabs(c.z), 0.3535534f, 1e-5f);
        EXPECT_NEAR(c.y, 0.0f, 1e-6f);
    }
}

// The streams chosen here make a 40-byte vertex with the tangent at byte 12, the colour at 28 and
// the UVs at 32, so the bytes are read by hand instead of through DefaultVertices.
TEST_F(ParticleQuadWriterTest, FlippingChangesUVsAndTangentSignsOnly)
{
    const uint8_t streams[] = {0, 2, 3, 4};
    m_Renderer->SetUseCustomVertexStreams(true);
    m_Renderer->SetVertexStreams(streams, std::size(streams));
    SetParticles(MixedParticles(4));
    const std::vector<uint8_t> plain = Write();
    m_Renderer->SetFlip(Vector3f(1, 1, 0));
    const std::vector<uint8_t> flipped = Write();
    ASSERT_EQ(plain.size(), flipped.size());
    const size_t stride = 12 + 16 + 4 + 8;
    ASSERT_EQ(plain.size(), 16 * stride);
    for (size_t v = 0; v < 16; ++v)
    {
        const uint8_t* a = plain.data() + v * stride;
        const uint8_t* b = flipped.data() + v * stride;
        EXPECT_EQ(std::memcmp(a, b, 12), 0) << "positions unchanged";
        float ta[4], tb[4], uva[2], uvb[2];
        std::memcpy(ta, a + 12, 16);
        std::memcpy(tb, b + 12, 16);
        std::memcpy(uva, a + 32, 8);
        std::memcpy(uvb, b + 32, 8);
        EXPECT_EQ(ta[3], -1.0f);
        // Each flip changes the sign once, so two of them cancel and only the tangent's direction
        // is reversed.
        EXPECT_EQ(tb[3], -1.0f) << "both flips: sign -1";
        EXPECT_NEAR(tb[0], -ta[0], 1e-6f) << "the x flip reverses the tangent";
        EXPECT_EQ(std::memcmp(a + 28, b + 28, 4), 0) << "colours unchanged";
        const int corner = static_cast<int>(v % 4);
        static constexpr float kU[4] = {0, 1, 1, 0};
        static constexpr float kV[4] = {1, 1, 0, 0};
        EXPECT_EQ(uva[0], kU[corner]);
        // Corner 0 takes the UV of corner 2, so (0, 1) becomes (1, 0).
        EXPECT_EQ(uvb[0], kU[(corner + 2) % 4]) << "both flips turn the UVs half way round";
        EXPECT_EQ(uvb[1], kV[(corner + 2) % 4]);
    }
}

TEST_F(ParticleQuadWriterTest, SpriteScaleAndPivotChangeTheQuad)
{
    // Static storage lets the edit below name the array without capturing it, and keeps the
    // records alive while the fixture's job refers to them.
    static const ParticleSpriteRecord sprites[2] = {
        {0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f},
        {0.5f, 0.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f},
    };
    Reference r;
    r.sizeX = r.sizeY = 2.0f;
    r.frame = 0.75f; // sprite 1 of 2
    SetParticles({r});
    // The flag has to be set in the edit, since both the choice of the pivot instance and the
    // creation of the frame array depend on it.
    m_EditJob = [](ParticleGeometryJobData& job) {
        job.textureSheet = ParticleTextureSheetView{true, sprites, 2};
        job.params.frameCount = 2;
        job.params.flags |= ParticleRenderFlags::kTextureSheetActive;
    };
    const std::vector<uint8_t> bytes = Write();
    EXPECT_EQ(m_Choice.pivot, ParticlePivotKind::Pivot) << "sprite mode always takes the pivot instance";
    // Width 2 x 0.5 = 1, moved by 0.5 x 1 along x; height 2.
    EXPECT_TRUE(CompareApproximately(Corner(bytes, 0, 0), Vector3f(0.0f, 1.0f, 0.0f), 1e-5f));
    EXPECT_TRUE(CompareApproximately(Corner(bytes, 0, 2), Vector3f(1.0f, -1.0f, 0.0f), 1e-5f));
    const std::vector<Vertex> vertices = DefaultVertices(bytes);
    // The UVs span the second record's range from 0.5 to 1 instead of the unit square. They are
    // checked here because the reference comparison skips UVs for texture sheets.
    EXPECT_EQ(vertices[0].u, 0.5f);
    EXPECT_EQ(vertices[1].u, 1.0f);
    ExpectMatchesReference(bytes);
}

// Results are compared as bits, because comparing floats would accept a zero of the wrong sign and
// reject a matching NaN. Squaring 1e20 overflows a float, so an infinite squared length is covered
// as well.
TEST(ParticleLanes4, NormalizeOrGivesTheScalarBitsInEveryLane)
{
    // Ordinary lengths, a length at the fallback's edge, a zero vector and an infinite component.
    const Vector3f vectors[][4] = {
        {Vector3f(3.0f, 4.0f, 12.0f), Vector3f(-0.1f, 0.2f, -0.3f), Vector3f(1e-14f, 0.0f, 0.0f),
         Vector3f(0.0f, 0.0f, 0.0f)},
        {Vector3f(1e20f, -1e19f, 5.0f), Vector3f(INFINITY, 1.0f, 0.0f), Vector3f(-0.0f, -2.0f, 0.0f),
         Vector3f(7e-16f, 7e-16f, 7e-16f)},
    };
    const Vector3f fallback(0.0f, 1.0f, 0.0f);
    auto bits = [](float value) {
        uint32_t word = 0;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    for (const auto& group : vectors)
    {
        float rows[3][4];
        // Turns four vectors into three rows of one component each, the arrangement the lane type
        // loads.
        for (int lane = 0; lane < 4; ++lane)
            for (int axis = 0; axis < 3; ++axis)
                rows[axis][lane] = group[lane][axis];
        float wide[3][4];
        NormalizeOr(Vector3Lanes4::Load(rows), Vector3Lanes4::Splat(fallback.x, fallback.y, fallback.z)).Store(wide);
        for (int lane = 0; lane < 4; ++lane)
        {
            const Vector3f one = ParticleQuadGroupDetail::NormalizeOr(group[lane], fallback);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(bits(wide[axis][lane]), bits(one[axis])) << "group lane " << lane << " axis " << axis;
        }
    }
}
TEST(ParticleLanes4, MinMaxAndAnyAboveAnswerAsTheScalarComparisonsInEveryLane)
{
    // Signed zeros and NaNs on either side tell apart which operand a tie or an unordered pair keeps.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pairs[][2][4] = {
        {{1.0f, -2.0f, 0.0f, -0.0f}, {2.0f, -3.0f, -0.0f, 0.0f}},
        {{nan, 1.0f, INFINITY, -INFINITY}, {1.0f, nan, 5.0f, 5.0f}},
        {{100.0f, 100.00001f, 99.99999f, 3.0f}, {100.0f, 100.0f, 100.0f, 3.0f}},
    };
    auto bits = [](float value) {
        uint32_t word = 0;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    for (const auto& pair : pairs)
    {
        const Lanes4 a = Lanes4::Load(pair[0]), b = Lanes4::Load(pair[1]);
        float low[4], high[4];
        Lanes4::Min(a, b).Store(low);
        Lanes4::Max(a, b).Store(high);
        bool anyAbove = false;
        for (int lane = 0; lane < 4; ++lane)
        {
            // std::min and std::max return their first argument on a tie or when a NaN is
            // involved, so min(0, -0) keeps 0 and min(NaN, 1) keeps NaN. Swapping the operands in
            // the lane version would fail here.
            EXPECT_EQ(bits(low[lane]), bits(std::min(pair[0][lane], pair[1][lane]))) << "lane " << lane;
            EXPECT_EQ(bits(high[lane]), bits(std::max(pair[0][lane], pair[1][lane]))) << "lane " << lane;
            anyAbove = anyAbove || pair[0][lane] > 100.0f;
        }
        // The comparison is strict: exactly 100 is not above, 100.00001 is, and a NaN never
        // counts.
        EXPECT_EQ(Lanes4::AnyAbove(a, 100.0f), anyAbove);
    }
}
} // namespace ParticleQuadWritersTests
