// Skinning and blend shapes on compute, on the recording device through two recording built-in
// shaders: the kernel by bone count and channels, 64 vertices a group, one dispatch per mesh or
// blend shape with the job's values and buffers bound to the kernel, the GPU profile sample around
// it; nothing for a blend shape of no vertices, for channel flags without positions or with other
// bits, or while the shader is missing (looked up again on the next call). The pose upload sends
// bone count x 64 bytes and drops one reference.
#include "Runtime/GfxDevice/GPUSkinning.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingComputeShader.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace GPUSkinningTests
{
// The name IDs of RecordingComputeShaderScope's table.
constexpr int32_t kMatrices = 1;
constexpr int32_t kVertices = 2;
constexpr int32_t kSkin = 3;
constexpr int32_t kOutVertices = 4;
// Both shaders take their vertex count under this ID.
constexpr int32_t kVertCount = 5;
constexpr int32_t kMeshVertices = 6;
constexpr int32_t kShapeVertices = 7;
constexpr int32_t kFirstVert = 8;
constexpr int32_t kWeight = 9;

class GPUSkinning : public testing::Test
{
protected:
    // The recording device becomes the global one for the length of a test. The earlier device is
    // kept so that TearDown can put it back.
    void SetUp() override
    {
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&device);
    }
    // The shaders let go of what they made on the recording device while it still exists and is
    // still the current one.
    void TearDown() override
    {
        shaders.skinning.ReleaseOn(device);
        shaders.blendShape.ReleaseOn(device);
        SetGfxDevice(m_Previous);
    }

    // Each buffer gets an ID of its own, so a buffer bound under the wrong name shows up in the
    // checks.
    static SkinMeshInfo Job(uint32_t vertexCount, int32_t bones, uint32_t flags)
    {
        SkinMeshInfo job;
        job.sourceVertices = MakeComputeBufferID(11);
        job.skin = MakeComputeBufferID(12);
        job.poses = MakeComputeBufferID(13);
        job.output = MakeComputeBufferID(14);
        job.vertexCount = vertexCount;
        job.bonesPerVertex = bones;
        job.channelFlags = flags;
        return job;
    }
    static BlendShapeJob Shape(uint32_t firstVertex, uint32_t vertexCount, uint32_t flags, float weight)
    {
        BlendShapeJob job;
        job.meshVertices = MakeComputeBufferID(21);
        job.blendShapeVertices = MakeComputeBufferID(22);
        job.firstVertex = firstVertex;
        job.vertexCount = vertexCount;
        job.channelFlags = flags;
        job.weight = weight;
        return job;
    }
    size_t Dispatches() const
    {
        size_t count = 0;
        // Searching backwards from position 0 can only match at the start of the line, so this
        // counts the lines that begin with the word. Its trailing space keeps out longer names
        // with the same start.
        for (const std::string& line : device.computeLog)
            count += line.rfind("DispatchCompute ", 0) == 0;
        return count;
    }

    // Declared before the device and therefore destroyed after it.
    RecordingComputeShaderScope shaders;
    RecordingGfxDevice device;

private:
    GfxDevice* m_Previous = nullptr;
};

TEST_F(GPUSkinning, TheEdgeCasesDispatchTheKernelAndGroupsTheyNeedOrNothing)
{
    struct Case
    {
        const char* name;
        bool blendShape;
        uint32_t vertexCount;
        int32_t bones;
        uint32_t flags;
        int32_t kernel; // -1: nothing dispatched
        uint32_t groups;
    };
    // Groups are the vertex count over 64, rounded up: 100 gives 2, 64 gives 1 and 65 gives 2. In
    // the flags 1 is positions, 2 normals and 4 tangents, so 6 lacks positions and 9 has the
    // unknown bit 8. Two bones with normals give kernel 2 x 4 + 1 = 9.
    const Case cases[] = {
        {"100 vertices, 2 bones with normals", false, 100, 2, 3, 9, 2},
        {"64 vertices fill one group", false, 64, 2, 1, 8, 1},
        {"65 vertices begin a second group", false, 65, 2, 1, 8, 2},
        {"channel flags 6 name no positions", false, 100, 2, 6, -1, 0},
        {"channel flags with a bit above tangents", false, 100, 2, 9, -1, 0},
        {"a blend shape of 0 vertices", true, 0, 0, 1, -1, 0},
        {"a blend shape with channel flags 6", true, 10, 0, 6, -1, 0},
        {"a blend shape of 65 vertices with normals", true, 65, 0, 3, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingComputeShader& shader = c.blendShape ? shaders.blendShape : shaders.skinning;
        // The shader's record and the device's log grow over all the cases, so each case is
        // measured against the counts before it.
        const size_t before = shader.dispatches.size();
        const size_t dispatchesBefore = Dispatches();
        if (c.blendShape)
            device.ApplyBlendShapesOnGPU(Shape(0, c.vertexCount, c.flags, 0.5f));
        else
            device.SkinOnGPU(Job(c.vertexCount, c.bones, c.flags));
        if (c.kernel < 0)
        {
            EXPECT_EQ(shader.dispatches.size(), before);
            EXPECT_EQ(Dispatches(), dispatchesBefore) << "nothing reached the device";
            continue;
        }
        ASSERT_EQ(shader.dispatches.size(), before + 1) << "one dispatch";
        const RecordingComputeShader::Dispatched& d = shader.dispatches.back();
        EXPECT_EQ(d.kernel, c.kernel);
        EXPECT_EQ(d.groups[0], c.groups);
        EXPECT_EQ(d.groups[1], 1u);
        EXPECT_EQ(d.groups[2], 1u);
        EXPECT_EQ(Dispatches(), dispatchesBefore + 1) << "and on the device";
    }
}

TEST_F(GPUSkinning, KernelsFollowTheBoneCountAndChannelsAndTheJobsValuesAndBuffersAreBound)
{
    // Four groups of four: variable, 1, 2 and 4 bones; in each, positions, normals, tangents, both.
    const int32_t bones[] = {kGPUSkinVariableBones, 1, 2, 4};
    const uint32_t flags[] = {1, 3, 5, 7};
    // Flags 1, 3, 5 and 7 stand for channels 0 to 3 within a group. Two bones are group 2, so with
    // tangents, flags 5, the kernel is 2 x 4 + 2 = 10.
    for (int32_t group = 0; group < 4; ++group)
        for (int32_t channels = 0; channels < 4; ++channels)
            EXPECT_EQ(GPUSkinningKernel(bones[group], flags[channels]), group * 4 + channels);
    // Blend shapes have three kernels: positions, with normals, and with normals and tangents.
    EXPECT_EQ(GPUBlendShapeKernel(1), 0);
    EXPECT_EQ(GPUBlendShapeKernel(3), 1);
    EXPECT_EQ(GPUBlendShapeKernel(5), 0) << "tangents alone blend as positions";
    EXPECT_EQ(GPUBlendShapeKernel(7), 2);

    // Four bones with every channel take the last kernel, 3 x 4 + 3 = 15, and 130 vertices need 3
    // groups, as two cover only 128.
    device.SkinOnGPU(Job(130, 4, 7));
    ASSERT_EQ(shaders.skinning.dispatches.size(), 1u);
    const RecordingComputeShader::Dispatched& skin = shaders.skinning.dispatches[0];
    EXPECT_EQ(skin.kernel, 15);
    EXPECT_EQ(skin.groups[0], 3u);
    EXPECT_EQ(skin.ints.at(kVertCount), 130);
    EXPECT_EQ(skin.buffers.at(kMatrices), MakeComputeBufferID(13));
    EXPECT_EQ(skin.buffers.at(kVertices), MakeComputeBufferID(11));
    EXPECT_EQ(skin.buffers.at(kSkin), MakeComputeBufferID(12));
    EXPECT_EQ(skin.buffers.at(kOutVertices), MakeComputeBufferID(14));

    // The first vertex reaches the shader as a value of its own. The groups are counted from the
    // 20 vertices of the shape, which fit into one.
    device.ApplyBlendShapesOnGPU(Shape(40, 20, 7, 0.25f));
    ASSERT_EQ(shaders.blendShape.dispatches.size(), 1u);
    const RecordingComputeShader::Dispatched& shape = shaders.blendShape.dispatches[0];
    EXPECT_EQ(shape.kernel, 2);
    EXPECT_EQ(shape.groups[0], 1u);
    EXPECT_EQ(shape.ints.at(kFirstVert), 40);
    EXPECT_EQ(shape.ints.at(kVertCount), 20);
    EXPECT_EQ(shape.floats.at(kWeight), 0.25f);
    EXPECT_EQ(shape.buffers.at(kMeshVertices), MakeComputeBufferID(21));
    EXPECT_EQ(shape.buffers.at(kShapeVertices), MakeComputeBufferID(22));

    // On the device: the program made once per kernel, the dispatch inside the GPU profile sample
    // of the skinning marker.
    char marker[64];
    // The marker is identified by its address, printed here with %p to be compared with the
    // recorded text.
    std::snprintf(marker, sizeof(marker), "%p", static_cast<const void*>(&GetComputeSkinningDispatchMarker()));
    // A reference, so the dispatch made further down appears in it as well.
    const std::vector<std::string>& log = device.computeLog;
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log.front(), std::string("BeginGpuProfileSample ") + marker);
    EXPECT_EQ(log[1], "CreateComputeProgram 1 Internal-Skinning.compute Internal-Skinning.compute kernel 15");
    // The last entry comes from the blend shape, so blend shapes are sampled under the skinning
    // marker too.
    EXPECT_EQ(log.back(), std::string("EndGpuProfileSample ") + marker);
    // Four bones and flags 7 give kernel 15 again, whose program exists already. The two programs
    // counted are this one and the blend shape's kernel 2.
    device.SkinOnGPU(Job(10, 4, 7));
    size_t programs = 0;
    for (const std::string& line : log)
        programs += line.rfind("CreateComputeProgram", 0) == 0;
    EXPECT_EQ(programs, 2u) << "one for each kernel used, none for a second dispatch of one";
}

TEST_F(GPUSkinning, AMissingShaderDispatchesNothingAndIsLookedUpAgainOnTheNextCall)
{
    shaders.missing = true;
    device.SkinOnGPU(Job(100, 2, 3));
    device.SkinOnGPU(Job(100, 2, 3));
    EXPECT_EQ(shaders.lookups, 2) << "a failed lookup is tried again";
    // Not even a profile sample is opened while the shader is missing.
    EXPECT_TRUE(device.computeLog.empty());
    shaders.missing = false;
    device.SkinOnGPU(Job(100, 2, 3));
    device.SkinOnGPU(Job(100, 2, 3));
    // Two failed lookups and the one that succeeded make 3; the fourth call uses the shader
    // already found.
    EXPECT_EQ(shaders.lookups, 3) << "a found shader is kept";
    EXPECT_EQ(shaders.skinning.dispatches.size(), 2u);
}

TEST_F(GPUSkinning, APoseUploadSendsItsBoneMatricesAndDropsOneReference)
{
    // Allocated on the heap because dropping the last reference frees it.
    GPUSkinPoseData* pose = QUARN_NEW_ARGS(GPUSkinPoseData, kMemGfxDevice, kMemGfxDevice);
    pose->boneCount = 3;
    pose->boneMatrices.resize(4, Matrix4x4f::Identity); // one more than the bones
    pose->boneMatrices[1].Get(0, 3) = 7.0f;
    pose->pendingUploads.push_back(MakeComputeBufferID(5));
    // One reference for each of the two upload calls in this test.
    pose->referenceCount.store(2);
    device.UpdateComputeSkinPoseBuffer(MakeComputeBufferID(5), pose);
    ASSERT_EQ(device.computeUploads.size(), 1u);
    EXPECT_EQ(device.computeUploads[0].buffer, MakeComputeBufferID(5));
    EXPECT_EQ(device.computeUploads[0].offset, 0u);
    // The size follows the bone count, 3 x 64 = 192 bytes, and not the four matrices in the array,
    // which would make 256.
    ASSERT_EQ(device.computeUploads[0].bytes.size(), 3u * 64u) << "bone count x 64 bytes";
    float value = 0.0f;
    // Matrices are stored column by column, so row 0 of column 3 is float 12. In the second matrix
    // that is byte 64 + 48 = 112.
    std::memcpy(&value, device.computeUploads[0].bytes.data() + 64 + 12 * sizeof(float), sizeof(value));
    EXPECT_EQ(value, 7.0f);
    // The upload takes its buffer off the pending list.
    EXPECT_TRUE(pose->pendingUploads.empty());
    EXPECT_EQ(pose->referenceCount.load(), 1) << "the renderer's reference is left";
    // The last reference frees the pose (the sanitizer sees a leak or a second free).
    device.UpdateComputeSkinPoseBuffer(MakeComputeBufferID(5), pose);
    // The second call uploads again although its buffer was no longer pending. The pose is freed
    // by now, so only the device's record may be read.
    EXPECT_EQ(device.computeUploads.size(), 2u);
}
} // namespace GPUSkinningTests
