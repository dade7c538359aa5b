// One view's particle geometry before the jobs run: the slices and descriptors of the shared buffers,
// the shared quad indices, the scratch a job allocates, the snapshot a job keeps of its system, and the
// draw ranges, stencil states and batching values the draw callbacks compute.
#include "Modules/ParticleSystem/ParticleSystemDrawRanges.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

namespace ParticleSystemGeometryJobTestsDetail
{
// The mesh fields are left at their defaults, so particle count and stride alone decide what the
// planner reserves for this request.
ParticleGeometryRequest Quads(uint32_t particles, uint32_t stride)
{
    return {.kind = ParticleGeometryKind::Quads, .particleCount = particles, .vertexStride = stride};
}

// The four values of a plan descriptor that the tests compare, ordered so an expected list reads
// as braces: {32, 0, 36, 2} is 32 vertices of 36 bytes and no indices, with an index size of 2
// bytes.
struct Descriptor
{
    uint32_t vertices;
    uint32_t indices;
    uint32_t stride;
    uint32_t indexSize;
};

// Keeps the plan's order, so a position in the result is the same number that a slice's descriptor
// field and sharedIndexDescriptor hold.
std::vector<Descriptor> Descriptors(const ParticleGeometryPlan& plan)
{
    std::vector<Descriptor> out;
    for (const DynamicVBOGeometryJobDescriptor& d : plan.descriptors)
        out.push_back({d.vertexCount, d.indexCount, d.vertexStride, d.indexStride});
    return out;
}

// Has to stay in the namespace of Descriptor: comparing two std::vector<Descriptor> finds this
// operator by argument-dependent lookup, which does not depend on the using directive below.
bool operator==(const Descriptor& a, const Descriptor& b)
{
    return a.vertices == b.vertices && a.indices == b.indices && a.stride == b.stride && a.indexSize == b.indexSize;
}

// Modules torn down since the counter was reset: a freed module block adds all of its modules.
std::atomic<int> s_TornDownModules{0};
// The observer is told of both construction and teardown, and built tells them apart. The counter
// is atomic because the last reference to a module block may be dropped on a job thread.
void CountTornDown(const ParticleSystemModule&, bool built)
{
    if (!built)
        s_TornDownModules.fetch_add(1);
}

// Takes the position from the first 12 bytes of a vertex. The copy avoids reading floats through a
// byte pointer that may not be aligned for them; the caller keeps vertex * stride + 12 inside the
// buffer.
Vector3f ReadPosition(const std::vector<uint8_t>& vertices, size_t vertex, uint32_t stride)
{
    float xyz[3];
    std::memcpy(xyz, vertices.data() + vertex * stride, sizeof(xyz));
    return Vector3f(xyz[0], xyz[1], xyz[2]);
}

std::atomic<int> s_GeometryJobsDone{0};
// Sleeps before it counts, so a caller that returns without waiting for the job sees a count that
// is too low.
void SlowGeometryJob(void*)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s_GeometryJobsDone.fetch_add(1);
}
} // namespace ParticleSystemGeometryJobTestsDetail

using namespace ParticleSystemGeometryJobTestsDetail;

TEST(ParticleGeometryPlan, SlicesAreRoundedToEachStrideAndQuadsShareOneIndexList)
{
    // 5 and 9 particles: 8 and 12 quads; the second offset 8 x 4 x 36 = 1152 rounded up to 40 is 1160.
    const ParticleGeometryRequest requests[] = {Quads(5, 36), {}, Quads(9, 40)};
    ParticleGeometryPlan plan;
    PlanParticleGeometry(requests, std::size(requests), plan);
    // Five particles round up to 8 quads, or 32 vertices, and nine to 12 quads, or 48. The index
    // descriptor comes last and is sized for the larger request: 12 quads x 6 = 72 indices. It
    // holds no vertices, and its vertex stride is 1.
    const std::vector<Descriptor> expected = {{32, 0, 36, 2}, {48, 0, 40, 2}, {0, 72, 1, 2}};
    EXPECT_EQ(Descriptors(plan), expected);
    ASSERT_EQ(plan.slices.size(), 3u);
    EXPECT_EQ(plan.slices[0].descriptor, 0);
    EXPECT_EQ(plan.slices[0].vertexOffset, 0u);
    // An empty request still gets a slice, marked -1, so slice i goes on matching request i.
    EXPECT_EQ(plan.slices[1].descriptor, -1);
    EXPECT_EQ(plan.slices[2].descriptor, 1);
    EXPECT_EQ(plan.slices[2].vertexOffset, 1160u);
    EXPECT_EQ(plan.slices[2].vertexOffset % 40u, 0u);
    EXPECT_EQ(plan.sharedIndexDescriptor, 2);
    // Both quad slices start at index byte 0 because they read the same list; the smaller one uses
    // just its beginning.
    EXPECT_EQ(plan.slices[0].indexOffset, 0u);
    EXPECT_EQ(plan.slices[2].indexOffset, 0u);
    // The total includes the 8 bytes of padding between the slices: 1160 + 1920 = 3080.
    EXPECT_EQ(plan.vertexBytes, 1160u + 48u * 40u);
    EXPECT_EQ(plan.indexBytes, 144u);
}

TEST(ParticleGeometryPlan, MeshesTakeTheirOwnIndicesBeforeTheSharedQuadListAndLargeCountsCapIt)
{
    const ParticleGeometryRequest requests[] = {
        {.kind = ParticleGeometryKind::Meshes, .particleCount = 3, .vertexStride = 24, .meshVertexTotal = 10,
         .meshIndexTotal = 15, .meshIndex32 = false},
        {.kind = ParticleGeometryKind::Meshes, .particleCount = 2, .vertexStride = 20, .meshVertexTotal = 4,
         .meshIndexTotal = 6, .meshIndex32 = true},
        Quads(20000, 36),
        {.kind = ParticleGeometryKind::None, .particleCount = 50, .vertexStride = 36},
    };
    ParticleGeometryPlan plan;
    PlanParticleGeometry(requests, std::size(requests), plan);
    // 20000 quads need 80000 vertices, but the shared list stops at 16384 quads x 6 = 98304
    // indices, since a 16-bit index reaches no further than vertex 65535. Each mesh request keeps
    // its own indices in its own descriptor, with its own index size.
    const std::vector<Descriptor> expected = {{10, 15, 24, 2}, {4, 6, 20, 4}, {80000, 0, 36, 2}, {0, 98304, 1, 2}};
    EXPECT_EQ(Descriptors(plan), expected);
    // 15 16-bit indices end at 30, rounded up to 4 for the 32-bit mesh; the shared quad list follows its 24 bytes.
    EXPECT_EQ(plan.slices[0].indexOffset, 0u);
    EXPECT_EQ(plan.slices[1].indexOffset, 32u);
    EXPECT_EQ(plan.slices[1].indexSize, 4u);
    // 10 vertices x 24 bytes end at 240, already a multiple of the next stride, 20, so no padding
    // is added.
    EXPECT_EQ(plan.slices[1].vertexOffset, 240u);
    EXPECT_EQ(plan.slices[2].indexOffset, 56u);
    // The second mesh ends at 240 + 4 x 20 = 320, which rounds up to 324, the next multiple of 36.
    EXPECT_EQ(plan.slices[2].vertexOffset, 324u);
    // The kind decides here: 50 particles of kind None still reserve nothing.
    EXPECT_EQ(plan.slices[3].descriptor, -1);
    EXPECT_EQ(plan.indexBytes, 56u + 98304u * 2u);

    // With no requests there is no quad to index, so not even the shared index descriptor is made.
    ParticleGeometryPlan empty;
    PlanParticleGeometry(requests, 0, empty);
    EXPECT_TRUE(empty.descriptors.empty());
    EXPECT_EQ(empty.sharedIndexDescriptor, -1);
}

TEST(ParticleGeometryPlan, TheSharedQuadIndicesWalkTwoTrianglesAQuad)
{
    // One element more than the list needs, filled with a marker, shows a write past the end.
    std::vector<uint16_t> indices(6 * kMaxSharedQuads + 1, 0xABCD);
    WriteSharedQuadIndices(indices.data(), kMaxSharedQuads);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
              std::vector<uint16_t>({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The last quad starts at vertex 4 x 16383 = 65532 and ends at 65535, the largest value a
    // uint16_t holds. One more quad would wrap around to vertex 0.
    const size_t last = 6 * (kMaxSharedQuads - 1);
    EXPECT_EQ(indices[last], 65532);
    EXPECT_EQ(indices[last + 5], 65535);
    EXPECT_EQ(indices.back(), 0xABCD);
}

TEST_F(ParticleSystemObjectTest, ASystemDestroyedWhileAJobReadsItIsFreedByTheLastRelease)
{
    m_System->EmitParticlesExternal(5);
    const size_t count = m_System->GetParticleCount();
    ASSERT_GT(count, 0u);
    ParticleGeometrySnapshot first = ParticleGeometrySnapshot::Acquire(m_System);
    ParticleGeometrySnapshot second = first.Share();
    // One reference belongs to the system and one to each snapshot; Share adds a reference to the
    // same arrays, not a copy of them.
    EXPECT_EQ(first.particles->refCount.load(), 3);

    ParticleSystemModule::SetLifetimeObserver(&CountTornDown);
    // Reset just before the destruction, so the count covers this system's modules and nothing
    // torn down earlier.
    s_TornDownModules = 0;
    DestroyObjectHighLevel(m_Object);
    const char* const components[] = {"Transform", nullptr};
    // The fixture's pointer would otherwise go on naming the destroyed object.
    m_Object = &CreateActiveGameObjectWithComponents("Other", components);
    // Destroying the system drops its own reference and no more. The two snapshots still hold the
    // particles and the modules, so the count stays 0.
    EXPECT_EQ(s_TornDownModules.load(), 0);
    // The job's arrays are still there after their system is gone (the sanitizer build flags a freed one).
    EXPECT_LE(first.particles->Count(), count);
    EXPECT_EQ(first.particles->refCount.load(), 2);

    // Released on another thread, as a job would do it. The join comes before the checks, so they
    // read a finished release.
    std::thread job([&first] { first.Release(); });
    job.join();
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(s_TornDownModules.load(), 0);
    second.Release();
    // The last release frees the whole module block at once, so the count jumps from 0 to the full
    // number of modules.
    EXPECT_EQ(s_TornDownModules.load(), static_cast<int>(ParticleSystemModules::kModuleCount));
    // The observer is set through a static function and would otherwise outlive this test and
    // count modules of later ones.
    ParticleSystemModule::SetLifetimeObserver(nullptr);
    second.Release(); // a released snapshot is empty: nothing happens
    EXPECT_TRUE(ParticleGeometrySnapshot::Acquire(nullptr).IsEmpty());
}

TEST_F(ParticleSystemObjectTest, SyncJobsWithGeometryReturnsOnlyAfterTheDeferredGeometryFences)
{
    ParticleSystemManager* manager = GetParticleSystemManager();
    ASSERT_NE(manager, nullptr);
    s_GeometryJobsDone = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Each job gets its own fence, and the manager takes over the waiting: the test keeps no
        // fence it could sync by itself.
        JobFence fence;
        ScheduleJob(fence, &SlowGeometryJob, nullptr);
        manager->DeferFence(fence);
    }
    m_System->SyncJobs(true);
    // Read straight after SyncJobs, with no other wait. Each job sleeps 20 ms before it counts, so
    // an early return would show fewer than 3.
    EXPECT_EQ(s_GeometryJobsDone.load(), 3);
    EXPECT_FALSE(manager->HasDeferredFences());
}

TEST(ParticleDrawRanges, QuadsDrawInChunksOf16384AndBaseVerticesRoundUpToTheStride)
{
    dynamic_array<DrawBuffersRange> ranges(kMemTempAlloc);
    // 20000 quads split into 16384 and 3616. Both draws read the same indices from byte 8; the
    // second reaches its own vertices through a base vertex of 16384 x 4 = 65536.
    AppendQuadDrawRanges(20000, 0, 36, 8, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].indexCount, 98304u);
    EXPECT_EQ(ranges[0].vertexCount, 65536u);
    EXPECT_EQ(ranges[0].baseVertex, 0u);
    EXPECT_EQ(ranges[0].firstIndexByte, 8u);
    EXPECT_EQ(ranges[1].indexCount, 6u * 3616u);
    EXPECT_EQ(ranges[1].vertexCount, 4u * 3616u);
    EXPECT_EQ(ranges[1].baseVertex, 65536u);
    EXPECT_EQ(ranges[1].firstIndexByte, 8u);

    // 100 / 36 is about 2.8 and rounds up to 3, byte 108. This matches the planner, which rounds a
    // slice's start up to its stride.
    EXPECT_EQ(BaseVertexAtOffset(100, 36), 3u);
    ranges.clear();
    AppendQuadDrawRanges(2, 100, 36, 0, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].baseVertex, 3u);

    ranges.clear();
    // No quads and no mesh indices append no range at all, so the callbacks issue no empty draw.
    // The mesh call passes 10 vertices, yet its 0 indices decide.
    AppendQuadDrawRanges(0, 0, 36, 0, ranges);
    AppendMeshDrawRange(0, 10, 0, 24, 0, ranges);
    EXPECT_TRUE(ranges.empty());
    // The mesh starts at byte 50, which rounds up to vertex 3 of 24 bytes. The trail starts at
    // byte 100 and rounds up to vertex 5; it is drawn without indices, so its start goes into
    // firstVertex and not baseVertex.
    AppendMeshDrawRange(30, 10, 50, 24, 4, ranges);
    AppendTrailDrawRange(7, 100, 24, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].baseVertex, 3u);
    EXPECT_EQ(ranges[0].indexCount, 30u);
    EXPECT_EQ(ranges[1].topology, GfxPrimitiveType::TriangleStrip);
    EXPECT_EQ(ranges[1].indexCount, 0u);
    EXPECT_EQ(ranges[1].firstVertex, 5u);
    EXPECT_EQ(ranges[1].vertexCount, 7u);
}

TEST(ParticleDrawRanges, BatchingKeysMixTheFourWordsAndClassesFollowTheMeshAndIndexSize)
{
    EXPECT_EQ(ComputeParticleBatchingKey(0, 0, 0, 0), 0u);
    // The key multiplies by 33 and XORs in the next word, three times over. The first word is thus
    // multiplied three times and the last not at all; the product wraps at 32 bits.
    EXPECT_EQ(ComputeParticleBatchingKey(1, 0, 0, 0), 33u * 33u * 33u);
    EXPECT_EQ(ComputeParticleBatchingKey(0, 0, 0, 5), 5u);
    EXPECT_EQ(ComputeParticleBatchingKey(0xFFFFFFFFu, 2, 3, 4), ((((0xFFFFFFFFu * 33u) ^ 2u) * 33u ^ 3u) * 33u) ^ 4u);
    // The same words in another order give another key, which a plain sum or XOR would not.
    EXPECT_NE(ComputeParticleBatchingKey(7, 1, 2, 0), ComputeParticleBatchingKey(7, 2, 1, 0));

    // With the first flag clear the class is 1, even with both others set. With it set, a clear
    // second flag adds 1 and a set third flag adds 12, so 13 has both.
    EXPECT_EQ(ComputeParticleBatchingClass(false, true, true), 1);
    EXPECT_EQ(ComputeParticleBatchingClass(true, true, false), 0);
    EXPECT_EQ(ComputeParticleBatchingClass(true, false, false), 1);
    EXPECT_EQ(ComputeParticleBatchingClass(true, true, true), 12);
    EXPECT_EQ(ComputeParticleBatchingClass(true, false, true), 13);
}

TEST_F(ParticleSystemObjectTest, AJobWritesOneQuadAroundEachParticleAndReleasesItsSnapshot)
{
    m_System->EmitParticlesExternal(5);
    ParticleSystemParticles& particles = m_System->GetParticles();
    ASSERT_EQ(particles.Count(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        // Each particle gets its own x and y, so a quad written in the wrong slot shows up in the
        // centre check.
        particles.position[0][i] = static_cast<float>(i);
        particles.position[1][i] = 0.5f * static_cast<float>(i);
        particles.position[2][i] = -10.0f;
    }
    ParticleSystemRenderer* renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    ParticleGeometryJobData job;
    FillParticleGeometrySnapshot(job, m_System);
    // One reference for the system and one for the job, which has to give it back through
    // ReleaseJobData.
    EXPECT_EQ(particles.refCount.load(), 2);
    // Done before the stride is read below, since the buffer size and the vertex offsets are
    // worked out from it.
    renderer->UpdateVertexLayout(true);
    // A stored texture-sheet flip goes over to the renderer once.
    UVModule& sheet = m_System->GetModules().uVModule;
    sheet.flipU = 1.0f;
    renderer->SetupJobParameters(*m_System, ParticleTestView(), particles, job, false);
    EXPECT_EQ(renderer->GetFlip().x, 1.0f);
    EXPECT_EQ(renderer->GetFlip().y, 0.0f);
    EXPECT_EQ(sheet.flipU, 0.0f);
    // Cleared by hand so the second setup can show whether it hands the flip over again; the
    // sheet's own value is already 0.
    renderer->SetFlip(Vector3f(0.0f, 0.0f, 0.0f));
    renderer->SetupJobParameters(*m_System, ParticleTestView(), particles, job, false);
    EXPECT_EQ(renderer->GetFlip().x, 0.0f) << "taken once";
    const uint32_t stride = renderer->GetVertexStride();
    ASSERT_GT(stride, 12u);
    // Five particles fill two groups of four: eight quads, nothing past them.
    const size_t written = 8u * 4u * stride;
    // One vertex more than the eight quads need, filled with a marker that the last loop looks
    // for.
    std::vector<uint8_t> vertices(written + stride, 0xCD);
    ParticleSystemGeometryJob::GenerateGeometry(job, vertices.data(), nullptr);
    for (size_t i = 0; i < 5; ++i)
    {
        Vector3f centre(0.0f, 0.0f, 0.0f);
        // The mean of a quad's four corners is its centre, whatever its size or its rotation about
        // that centre, so it can be compared with the particle's position.
        for (size_t corner = 0; corner < 4; ++corner)
            centre = centre + ReadPosition(vertices, 4 * i + corner, stride) * 0.25f;
        EXPECT_NEAR(centre.x, particles.position[0][i], 1e-4f) << "particle " << i;
        EXPECT_NEAR(centre.y, particles.position[1][i], 1e-4f) << "particle " << i;
        EXPECT_NEAR(centre.z, particles.position[2][i], 1e-4f) << "particle " << i;
        // Corners 0 and 2 lie across the diagonal, as in the index order 0, 1, 2, 0, 2, 3. The !=
        // gives a bool, so the check asks for true > 0, meaning that their x values differ.
        EXPECT_GT(ReadPosition(vertices, 4 * i, stride).x - ReadPosition(vertices, 4 * i + 2, stride).x != 0.0f, 0)
            << "a quad of some size";
    }
    for (size_t b = written; b < vertices.size(); ++b)
        ASSERT_EQ(vertices[b], 0xCD) << "byte " << b;
    // Gives back the job's reference and clears its pointer, which leaves the system as the sole
    // holder.
    ParticleSystemGeometryJob::ReleaseJobData(job);
    EXPECT_EQ(job.particles, nullptr);
    EXPECT_EQ(particles.refCount.load(), 1);
}

TEST_F(ParticleSystemObjectTest, AViewWithoutADeviceDrawsNothingAndKeepsNoSnapshot)
{
    // The precondition of the test: with a device present, scheduling could take another path.
    ASSERT_EQ(GetUncheckedGfxDevice(), nullptr);
    m_System->EmitParticlesExternal(5);
    ParticleSystemRenderer* renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    BaseRenderer* const visible[] = {renderer};
    ParticleSystemGeometryJob::ScheduleGeometryJobs(visible, 1, ParticleTestView());
    EXPECT_EQ(renderer->GetRenderData().particleCount, 0);
    EXPECT_EQ(renderer->GetRenderData().jobSlot, kNoGeometryJob);
    // The count is back at the system's own reference, so scheduling left no snapshot behind that
    // would keep the particles alive.
    EXPECT_EQ(m_System->GetParticles().refCount.load(), 1);
}

TEST_F(ParticleSystemObjectTest, AnInstanceJobWritesOneRecordPerParticleAndFreesItsRecord)
{
    m_System->EmitParticlesExternal(3);
    ParticleSystemParticles& particles = m_System->GetParticles();
    ASSERT_EQ(particles.Count(), 3u);
    for (size_t i = 0; i < 3; ++i)
        particles.position[0][i] = static_cast<float>(i + 1);
    ParticleSystemRenderer* renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    ParticleGeometryJobData job;
    FillParticleGeometrySnapshot(job, m_System);
    renderer->SetupJobParameters(*m_System, ParticleTestView(), particles, job, false);
    // Position, colour and frame: 56 bytes an instance.
    const uint8_t streams[] = {0, 3, 9, kParticleStreamEnd};
    // Set after SetupJobParameters, so these values replace whatever that call chose. The stream
    // list ends at its marker, which is copied along with it.
    std::memcpy(job.settings.streams, streams, sizeof(streams));
    job.settings.useCustomVertexStreams = false;
    job.settings.alignment = ParticleRenderAlignment::World;
    job.meshTable.meshCount = 1;
    job.meshTable.instanced = true;
    job.meshTable.instanceStride = 56;
    job.meshTable.meshes[0].instanceCount = 3;
    EXPECT_EQ(particles.refCount.load(), 2);

    // The particle reference moves from job into the record. From here RunInstanceJob releases it,
    // and job must not.
    GeometryJobData* data = ParticleSystemGeometryJob::CreateInstanceRecord(job);
    EXPECT_EQ(job.particles, nullptr) << "taken over";
    std::vector<uint8_t> instances(3 * 56 + 1, 0xCD);
    // The output address is set before the run, because the record is made without knowing where
    // the instances go.
    data->vertexData = instances.data();
    ParticleSystemGeometryJob::RunInstanceJob(data);
    for (size_t i = 0; i < 3; ++i)
    {
        float translation[3];
        // The translation takes bytes 36 to 47 of each 56-byte record, so record 1 has it at byte
        // 92.
        std::memcpy(translation, instances.data() + 56 * i + 36, sizeof(translation));
        EXPECT_EQ(translation[0], static_cast<float>(i + 1)) << "instance " << i;
    }
    EXPECT_EQ(instances.back(), 0xCD) << "nothing past the last record";
    EXPECT_EQ(particles.refCount.load(), 1) << "the job's reference released";
}
