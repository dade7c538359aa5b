// CPU skinning records: the active blend-shape frames under both clamp ranges, blend shapes alone and
// before bones, the kernel and generic paths giving the same vertices, variable-count influences,
// the last generic vertex written exactly, and records deformed as jobs and through the job callback.
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Quaternionf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace MeshSkinningTestsCpp
{
// Passed as both clamp bounds, -kInfinity and kInfinity, it lets a blend-shape weight through
// unchanged, so 150 of 100 gives 1.5.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Output buffers are filled with this byte before a deform; a guard byte that no longer reads 0xCD
// shows a write past the last vertex.
constexpr uint8_t kGuard = 0xCD;

// One channel "c" whose frames have the given full weights; each frame moves vertex 0 by (frame + 1)
// along x.
BlendShapeData MakeChannel(std::initializer_list<float> fullWeights)
{
    // All frames belong to one channel, which finds them through frameIndex and frameCount:
    // fullWeights[i] and shapes[i] must describe the same frame, so both are pushed once per turn
    // of the loop.
    BlendShapeData shapes;
    MeshBlendShapeChannel channel;
    channel.name = "c";
    channel.frameIndex = 0;
    channel.frameCount = static_cast<int32_t>(fullWeights.size());
    shapes.channels.push_back(channel);
    uint32_t frame = 0;
    for (float full : fullWeights)
    {
        shapes.fullWeights.push_back(full);
        MeshBlendShape shape;
        // Each frame owns one entry of the vertices array, so the frame number is also the index
        // of its first delta.
        shape.firstVertex = frame;
        shape.vertexCount = 1;
        shape.hasNormals = true;
        shapes.shapes.push_back(shape);
        BlendShapeVertex v;
        v.vertex = Vector3f(static_cast<float>(frame + 1), 0.0f, 0.0f);
        v.normal = Vector3f(0.0f, 1.0f, 0.0f);
        // Every frame moves the same mesh vertex 0; any other vertex has no delta and must come
        // out unchanged.
        v.index = 0;
        shapes.vertices.push_back(v);
        ++frame;
    }
    return shapes;
}

// One row of the clamp table. The expected list holds frame and weight pairs in the order
// ComputeActiveBlendShapes must return them, and an empty list means that no frame is active.
struct ActiveCase
{
    const char* name;
    std::vector<float> fullWeights;
    float weight;
    bool legacyClamp;
    std::vector<BlendShapeFrameWeight> expected;
};

TEST(MeshSkinning, ActiveBlendShapeFramesFollowTheWeightAndTheClamp)
{
    // Weights are on the scale of the full weights. Between two frames the weight is split by
    // distance: 75 lies (75 - 50) / (100 - 50) = 0.5 of the way, so both frames get 0.5. Below the
    // first frame it is a plain ratio, 25 / 50 = 0.5. Past a single frame the ratio goes on to 150
    // / 100 = 1.5 unless the clamp holds it at 1, and -50 either gives -0.5 or, clamped, no frame
    // at all.
    const ActiveCase cases[] = {
        {"full weight of the first frame", {50.0f, 100.0f}, 50.0f, false, {{0, 1.0f}}},
        {"full weight of the last frame", {50.0f, 100.0f}, 100.0f, false, {{1, 1.0f}}},
        {"between two frames", {50.0f, 100.0f}, 75.0f, false, {{0, 0.5f}, {1, 0.5f}}},
        {"below the first frame", {50.0f, 100.0f}, 25.0f, false, {{0, 0.5f}}},
        {"legacy clamp above one", {100.0f}, 150.0f, true, {{0, 1.0f}}},
        {"no clamp above one", {100.0f}, 150.0f, false, {{0, 1.5f}}},
        {"legacy clamp negative", {100.0f}, -50.0f, true, {}},
        {"no clamp negative", {100.0f}, -50.0f, false, {{0, -0.5f}}},
        {"zero weight", {100.0f}, 0.0f, false, {}},
    };
    for (const ActiveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlendShapeData shapes;
        // The channel gets only a frame count and full weights, with no shapes or vertices, as the
        // choice of active frames does not depend on the deltas.
        shapes.channels.push_back(MeshBlendShapeChannel{});
        shapes.channels[0].frameCount = static_cast<int32_t>(c.fullWeights.size());
        for (float full : c.fullWeights)
            shapes.fullWeights.push_back(full);
        dynamic_array<BlendShapeFrameWeight> active;
        ComputeActiveBlendShapes(shapes, &c.weight, 1, c.legacyClamp ? kLegacyBlendShapeClampMin : -kInfinity,
                                 c.legacyClamp ? kLegacyBlendShapeClampMax : kInfinity, active);
        // This must stop the test on a mismatch, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(active.size(), c.expected.size());
        for (size_t i = 0; i < active.size(); ++i)
        {
            EXPECT_EQ(active[i].frame, c.expected[i].frame);
            EXPECT_FLOAT_EQ(active[i].weight, c.expected[i].weight);
        }
    }
}

// The count is one past the last weight that matters, not the number of weights that are non-zero,
// so a caller can cut off the tail of the array.
TEST(MeshSkinning, TrailingSmallWeightsAreNotActiveUnlessAFrameWeightIsNegative)
{
    BlendShapeData shapes = MakeChannel({100.0f});
    // The copies keep the first channel's frameIndex and frameCount, so all three channels share
    // the single frame and one change to fullWeights[0] reaches each of them.
    shapes.channels.push_back(shapes.channels[0]);
    shapes.channels.push_back(shapes.channels[0]);
    // Only the 10 at index 0 counts: 0 and 0.00005 are too small to be active, and the 7 at index
    // 3 lies beyond the three channels.
    const float weights[4] = {10.0f, 0.0f, 0.00005f, 7.0f};
    EXPECT_EQ(GetActiveBlendShapeWeightCount(shapes, weights, 3), 1);
    EXPECT_EQ(GetActiveBlendShapeWeightCount(shapes, weights, 4), 1); // the fourth weight has no channel
    // With a negative full weight the small weights can no longer be dropped, so the count goes
    // from 1 to all three channels.
    shapes.fullWeights[0] = -100.0f;
    EXPECT_EQ(GetActiveBlendShapeWeightCount(shapes, weights, 3), 3);
    // Without any delta there is nothing to apply, whatever the weights are.
    shapes.vertices.clear();
    EXPECT_EQ(GetActiveBlendShapeWeightCount(shapes, weights, 3), 0);
}

// A record over caller-owned arrays (the record's own matrices and weights are in its block).
struct Record
{
    // Allocate hands over one reference, which the destructor gives back, so a test using this
    // type must not pass the job to a callback that also releases it.
    SkinJobData* job;
    explicit Record(int32_t bones, int32_t weights = 0) : job(SkinJobData::Allocate(bones, weights)) {}
    ~Record() { job->Release(); }
    SkinJobData* operator->() { return job; }
};

// Runs the path without bones through Deform, with interleaved positions and normals of six
// floats, which makes the stride 24 bytes.
TEST(MeshSkinning, BlendShapesWithoutBonesAddWeightedDeltas)
{
    const BlendShapeData shapes = MakeChannel({50.0f, 100.0f});
    const float source[2 * 6] = {1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 0, 1};
    float out[2 * 6] = {};
    Record r(0, 1);
    r->sourceVertices = source;
    r->destinationVertices = out;
    r->stride = 24;
    r->vertexCount = 2;
    r->skinNormals = true;
    // The record keeps a pointer to the shapes and does not own them; they must outlive Deform, as
    // must the source and destination arrays.
    r->blendShapes = &shapes;
    r->blendShapeWeights[0] = 75.0f; // half of each frame: x += 0.5 * 1 + 0.5 * 2
    r->weightClampMin = -kInfinity;
    r->weightClampMax = kInfinity;
    r->Deform();
    // Vertex 0 moves from x = 1 to 1 + 1.5 = 2.5. Its normal gets 0.5 + 0.5 along y and becomes
    // (0, 1, 1), which shows that the sum is not normalised on this path. Vertex 1 has no delta
    // and is copied.
    const float expected[2 * 6] = {2.5f, 2, 3, 0, 1, 1, 4, 5, 6, 0, 0, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

// The scale of 2 makes the order visible: blending first gives (1 + 1) x 2 = 4, while skinning
// first would give 1 x 2 + 1 = 3.
TEST(MeshSkinning, BlendShapesComeBeforeBones)
{
    const BlendShapeData shapes = MakeChannel({100.0f});
    const float source[3] = {1, 0, 0};
    const uint32_t bone = 0;
    float out[3] = {};
    Record r(1, 1);
    r->sourceVertices = source;
    r->destinationVertices = out;
    r->stride = 12;
    r->vertexCount = 1;
    r->boneInfluences = &bone;
    // With one bone per vertex the influence is a bare uint32_t bone index without a weight.
    r->bonesPerVertex = 1;
    r->skinMatrices[0].SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    r->blendShapes = &shapes;
    r->blendShapeWeights[0] = 100.0f;
    r->weightClampMin = kLegacyBlendShapeClampMin;
    r->weightClampMax = kLegacyBlendShapeClampMax;
    r->Deform();
    EXPECT_FLOAT_EQ(out[0], 4.0f); // (1 + 1) x 2
    // The blended position must not be written back into the caller's source array.
    EXPECT_FLOAT_EQ(source[0], 1.0f);
}

// Seeded matrices, vertices and influences for one bone count and channel set.
struct SkinFixture
{
    int32_t bones;
    int32_t floats;
    int32_t vertexCount;
    std::vector<Matrix4x4f> matrices;
    std::vector<float> source;
    std::vector<uint8_t> influences;

    SkinFixture(int32_t bonesPerVertex, int32_t floatsPerVertex, int32_t count, uint32_t seed)
        : bones(bonesPerVertex), floats(floatsPerVertex), vertexCount(count)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        // Five matrices match the bone indices drawn below, 0 to 4, and the five bones that the
        // tests allocate for their records.
        matrices.resize(5);
        for (Matrix4x4f& m : matrices)
            for (float& e : m.m_Data)
                e = value(random);
        source.resize(static_cast<size_t>(count) * floats);
        for (float& f : source)
            f = value(random);
        std::uniform_int_distribution<uint32_t> bone(0, 4);
        for (int32_t v = 0; v < count; ++v)
        {
            // The byte layout of an influence depends on the bone count: a bare index for one,
            // BoneWeights2 for two, BoneWeights4 otherwise. The weights of a vertex add up to 1,
            // and the same bone may be drawn twice for it.
            if (bones == 1)
                Append(bone(random));
            else if (bones == 2)
            {
                BoneWeights2 w;
                w.weight[0] = 0.75f;
                w.weight[1] = 0.25f;
                w.boneIndex[0] = bone(random);
                w.boneIndex[1] = bone(random);
                Append(w);
            }
            else
            {
                BoneWeights4 w;
                const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
                for (int k = 0; k < 4; ++k)
                {
                    w.weight[k] = weights[k];
                    w.boneIndex[k] = bone(random);
                }
                Append(w);
            }
        }
    }
    // Appends the raw bytes of one influence, so the buffer is tightly packed as the record's
    // bonesPerVertex implies. Copying with memcpy avoids writing a T through a byte pointer.
    template <class T> void Append(const T& value)
    {
        const size_t at = influences.size();
        influences.resize(at + sizeof(T));
        std::memcpy(influences.data() + at, &value, sizeof(T));
    }
    // Points the record at the fixture's arrays but copies the matrices, so the record must have
    // been allocated with at least five bones; with fewer, the memcpy would run past its matrix
    // area.
    void Fill(SkinJobData& job, float* destination) const
    {
        job.sourceVertices = source.data();
        job.destinationVertices = destination;
        job.stride = floats * 4;
        job.boneInfluences = influences.data();
        job.bonesPerVertex = bones;
        job.vertexCount = vertexCount;
        // The float count stands for the layout: 3 is a position, 6 adds a normal and 10 adds a
        // four-float tangent.
        job.skinNormals = floats >= 6;
        job.skinTangents = floats == 10;
        std::memcpy(job.skinMatrices, matrices.data(), matrices.size() * sizeof(Matrix4x4f));
    }
};

TEST(MeshSkinning, KernelsAndGenericLoopsGiveTheSameVerticesAndWriteExactlyTheCount)
{
    for (int32_t bones : {1, 2, 4})
        for (int32_t floats : {3, 6, 10})
        {
            SCOPED_TRACE(testing::Message() << bones << " bones, " << floats << " floats");
            // 37 is no multiple of 2 or 4, so a loop that takes vertices in such groups has a
            // remainder to handle. The seed differs for each pair, from 13 for one bone and three
            // floats to 50 for four and ten.
            const SkinFixture fixture(bones, floats, 37, static_cast<uint32_t>(bones * 10 + floats));
            const size_t count = fixture.source.size();
            // The four extra floats give 16 guard bytes behind the last vertex.
            std::vector<float> kernel(count + 4);
            std::vector<float> generic(count + 4);
            std::memset(kernel.data(), kGuard, kernel.size() * 4);
            std::memset(generic.data(), kGuard, generic.size() * 4);
            Record r(5);
            fixture.Fill(*r.job, kernel.data());
            EXPECT_TRUE(SkinWithNEONKernels(*r.job));
            // Only the destination changes between the two runs, so both read the same matrices,
            // influences and source.
            r->destinationVertices = generic.data();
            SkinGeneric(*r.job);
            // The comparison is by bytes: the kernels must round exactly as the generic loops do,
            // and a change in the order of their additions can break this.
            EXPECT_EQ(std::memcmp(kernel.data(), generic.data(), count * 4), 0);
            for (size_t i = count * 4; i < generic.size() * 4; ++i)
            {
                ASSERT_EQ(reinterpret_cast<const uint8_t*>(generic.data())[i], kGuard) << "byte " << i;
                ASSERT_EQ(reinterpret_cast<const uint8_t*>(kernel.data())[i], kGuard) << "byte " << i;
            }
            if (floats == 10)
                for (int32_t v = 0; v < fixture.vertexCount; ++v)
                    EXPECT_EQ(generic[v * 10 + 9], fixture.source[v * 10 + 9]); // tangent w kept
        }
}

// A false return tells the caller to take the generic path. The one record is changed step by
// step, so each check depends on the fields set before it.
TEST(MeshSkinning, KernelsDeclineVariableInfluencesAndTangentsWithoutNormals)
{
    const SkinFixture fixture(4, 6, 3, 7);
    std::vector<float> out(fixture.source.size(), 0.0f);
    Record r(5);
    fixture.Fill(*r.job, out.data());
    r->bonesPerVertex = kVariableBonesPerVertex;
    EXPECT_FALSE(SkinWithNEONKernels(*r.job));
    // Back to the fixture's real count, so that the next refusal can only come from the missing
    // normals.
    r->bonesPerVertex = 4;
    r->skinNormals = false;
    r->skinTangents = true;
    EXPECT_FALSE(SkinWithNEONKernels(*r.job));
    r->skinTangents = false;
    r->skinNormals = true; // normals without tangents: the plain kernel
    EXPECT_TRUE(SkinWithNEONKernels(*r.job));
    std::vector<float> generic(out.size(), 0.0f);
    r->destinationVertices = generic.data();
    SkinGeneric(*r.job);
    EXPECT_EQ(out, generic);
}

TEST(MeshSkinning, VariableInfluencesBlendEveryEntryOfTheVertex)
{
    // Vertex 0: three influences (bones 0, 1, 2); vertex 1: one, bone 3, full weight.
    const uint16_t weights[3] = {32768, 16384, 16383}; // 0.5, 0.25, 0.25 as UNorm16
    // The first three words are offsets in words from the start of the buffer: vertex 0 owns
    // entries 3 to 5, vertex 1 owns entry 6, and 7 is the end. Entries start at 3 because two
    // vertices need 2 + 1 offsets.
    std::vector<uint32_t> buffer = {3, 6, 7};
    for (uint32_t k = 0; k < 3; ++k)
        buffer.push_back(k | (static_cast<uint32_t>(weights[k]) << 16));
    buffer.push_back(3u | (65535u << 16));
    const float source[2 * 3] = {1, 2, 3, -1, 0, 1};
    // The seventh float is a guard behind the last vertex, where a write of four floats instead of
    // three would land.
    float out[2 * 3 + 1];
    std::memset(out, kGuard, sizeof(out));
    Record r(4);
    for (int i = 0; i < 4; ++i)
        r->skinMatrices[i].SetTranslate(Vector3f(static_cast<float>(i + 1), 0.0f, 0.0f));
    r->sourceVertices = source;
    r->destinationVertices = out;
    r->stride = 12;
    r->vertexCount = 2;
    r->boneInfluences = buffer.data();
    r->bonesPerVertex = kVariableBonesPerVertex;
    r->Deform();
    const float w0 = 32768.0f / 65535.0f, w1 = 16384.0f / 65535.0f, w2 = 16383.0f / 65535.0f;
    // The three weights add up to 65535, so sum is 1 up to rounding. tx is about 0.5 + 0.5 + 0.75
    // = 1.75, which puts out[0] near 2.75.
    const float sum = w0 + w1 + w2;
    const float tx = 1.0f * w0 + 2.0f * w1 + 3.0f * w2;
    EXPECT_NEAR(out[0], 1.0f * sum + tx, 1e-5f);
    EXPECT_NEAR(out[1], 2.0f * sum, 1e-5f);
    EXPECT_NEAR(out[2], 3.0f * sum, 1e-5f);
    EXPECT_FLOAT_EQ(out[3], 3.0f); // -1 + 4
    EXPECT_FLOAT_EQ(out[5], 1.0f);
    uint8_t after[4];
    std::memcpy(after, out + 6, 4);
    for (uint8_t b : after)
        EXPECT_EQ(b, kGuard);
}

TEST(MeshSkinning, NoBonesAndNoBlendShapesCopyOrApplyTheRootRotationAndScale)
{
    const float source[2 * 6] = {1, 2, 3, 0, 0, 1, 4, 5, 6, 1, 0, 0};
    float out[2 * 6] = {};
    Record r(0);
    r->sourceVertices = source;
    r->destinationVertices = out;
    r->stride = 24;
    r->vertexCount = 2;
    r->skinNormals = true;
    r->Deform();
    // Until a root matrix is set, the vertices are copied byte for byte.
    EXPECT_EQ(std::memcmp(out, source, sizeof(out)), 0);
    Matrix4x4f root;
    // The translation of 10 is there to show that it is left out: x = 1 becomes 2, not 12.
    root.SetTRS(Vector3f(10, 10, 10), Quaternionf::Identity(), Vector3f(2, 2, 2));
    r->SetRootMatrix(root);
    // The second run starts again from the source, so its result does not build on the first.
    r->Deform();
    EXPECT_FLOAT_EQ(out[0], 2.0f); // scaled, no translation
    EXPECT_FLOAT_EQ(out[8], 12.0f);
    EXPECT_FLOAT_EQ(out[5], 1.0f); // normals as copied
}

TEST(MeshSkinning, RecordBlockIsAlignedAndTheCallbackWritesTheDeviceDestination)
{
    SkinJobData* job = SkinJobData::Allocate(5, 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(job->skinMatrices) % 64, 0u);
    // The blend-shape weights follow the last matrix directly in the same block, so a change to
    // the matrix count moves them.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(job->blendShapeWeights), reinterpret_cast<uint8_t*>(job->skinMatrices + 5));
    EXPECT_EQ(job->referenceCount.load(), 1);
    EXPECT_TRUE(job->releaseAfterDeform);
    EXPECT_EQ(job->deviceDestination.vertexData, nullptr);
    SkinJobData* empty = SkinJobData::Allocate(0, 0);
    // Without bones there is no matrix pointer, but the matrix area still has an address aligned
    // to 64 bytes.
    EXPECT_EQ(empty->skinMatrices, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(empty->GetMatrixArea()) % 64, 0u);
    empty->Release();
    const SkinFixture fixture(2, 10, 5, 3);
    float unused[50] = {};
    float mapped[50] = {};
    fixture.Fill(*job, unused);
    std::vector<float> expected(50);
    {
        Record reference(5);
        fixture.Fill(*reference.job, expected.data());
        SkinGeneric(*reference.job);
    }
    // Once vertexData is set it takes the place of destinationVertices, which is why the unused
    // array must still be all zero at the end.
    job->deviceDestination.vertexData = mapped;
    SharedMeshData* data = SharedMeshData::Create(kMemGeometry);
    job->AttachSharedMeshData(data);
    // The record holds its own reference to the mesh data, beside the one from Create. It is given
    // up together with the record, so the count falls back to 1 after the callback.
    EXPECT_EQ(data->GetRefCount(), 2);
    // The record is gone after this call, because releaseAfterDeform is set and the test held its
    // only reference; job must not be touched again.
    SkinJobCallback(&job->deviceDestination); // deforms and drops the last reference
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release();
    EXPECT_EQ(std::memcmp(mapped, expected.data(), sizeof(mapped)), 0);
    for (float f : unused)
        EXPECT_EQ(f, 0.0f);
}

TEST(MeshSkinning, RecordsDeformedAsJobsEqualThoseDeformedInPlace)
{
    constexpr int kRecords = 12;
    std::vector<SkinFixture> fixtures;
    // Even records use four influences and odd ones two, with 200 to 211 vertices, so the jobs
    // differ in kind and length.
    for (int i = 0; i < kRecords; ++i)
        fixtures.emplace_back(i % 2 == 0 ? 4 : 2, 10, 200 + i, static_cast<uint32_t>(100 + i));
    // Sized before any job is scheduled, because the jobs write into these inner vectors while the
    // loop still prepares the next records.
    std::vector<std::vector<float>> jobs(kRecords), serial(kRecords);
    std::vector<JobFence> fences(kRecords);
    for (int i = 0; i < kRecords; ++i)
    {
        jobs[i].assign(fixtures[i].source.size(), 0.0f);
        serial[i].assign(fixtures[i].source.size(), 0.0f);
        Record reference(5);
        fixtures[i].Fill(*reference.job, serial[i].data());
        reference->Deform();
        SkinJobData* job = SkinJobData::Allocate(5, 0);
        fixtures[i].Fill(*job, jobs[i].data());
        // The callback releases the record after the deform, so there is no Release here and job
        // must not be used after this call.
        ScheduleJob(fences[i], static_cast<JobFunc*>(&SkinJobCallback), job);
    }
    // The results may be read, and the fixtures and vectors freed, only after all the fences have
    // completed.
    SyncFences(fences.data(), static_cast<uint32_t>(fences.size()));
    for (int i = 0; i < kRecords; ++i)
        EXPECT_EQ(jobs[i], serial[i]) << "record " << i;
}

TEST(MeshSkinning, SampleVerticesGetTheActiveFramesDeltas)
{
    const BlendShapeData shapes = MakeChannel({50.0f, 100.0f});
    // No source or destination is set: the samples come from the vertex list and the results go to
    // the arrays passed in.
    Record r(0, 1);
    r->blendShapes = &shapes;
    r->blendShapeWeights[0] = 75.0f;
    r->skinNormals = true;
    r->weightClampMin = -kInfinity;
    r->weightClampMax = kInfinity;
    // Vertex 0 appears twice and both samples must get its delta, while vertices 3 and 1 have
    // none.
    const int32_t vertices[4] = {0, 3, 0, 1};
    // Four samples are laid out by component: floats 0 to 3 are the x values, 4 to 7 the y and 8
    // to 11 the z. So positions[2] is x of the third sample and normals[4] is y of the first.
    float positions[12] = {};
    float normals[12] = {};
    ApplyBlendShapesToSamples(*r.job, vertices, positions, normals);
    EXPECT_FLOAT_EQ(positions[0], 1.5f); // x of sample 0: 0.5 x 1 + 0.5 x 2
    EXPECT_FLOAT_EQ(positions[1], 0.0f);
    EXPECT_FLOAT_EQ(positions[2], 1.5f);
    EXPECT_FLOAT_EQ(normals[4], 1.0f); // y of sample 0
    EXPECT_FLOAT_EQ(normals[5], 0.0f);
}
} // namespace MeshSkinningTestsCpp
