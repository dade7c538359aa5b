// Skinning and blend shapes through the base device's compute path on the OpenGL ES device (Mesa's
// llvmpipe, ES 3.2): the data builder's built-in compute shader assets, found through the installed
// resource lookup, deform a mesh whose vertices, read back from the device, equal the CPU skinning's.
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/GfxDevice/GPUSkinning.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Tests/RenderTextureGLESDeviceTest.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ComputeShaderBuiltins.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/ComputeShaderAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace ComputeSkinningGLESTests
{
// Absolute limit per float, not a relative one. It fits because the meshes keep skinned values
// near unit size, and it leaves room for the GPU and the CPU to round the same sums differently.
constexpr float kTolerance = 1e-5f;
constexpr int32_t kBoneCount = 6;

// Shared at file scope because the lookup is registered as a plain function pointer and has no
// fixture to read from. The map holds raw pointers and deletes nothing; SetUp fills it and
// TearDown empties it.
std::map<std::string, ComputeShader*> s_Assets;
ComputeShader* FindAsset(const char* name)
{
    // find rather than operator[], so a name that is not registered gives null and adds no empty
    // entry to the map.
    const auto found = s_Assets.find(name);
    return found != s_Assets.end() ? found->second : nullptr;
}

// A mesh of count vertices with floats floats each (3, 6 or 10), bones per vertex, and seeded
// rigid-ish bone matrices (rotation, translation, a mild scale), so skinned values stay near unit size.
struct SkinnedMesh
{
    // 1, 2, 4 or kVariableBonesPerVertex; it also decides how skin is laid out.
    int32_t bones;
    // Position is 3 floats, a normal adds 3 and a tangent adds 4, which gives 3, 6 or 10. The byte
    // stride is four times this.
    int32_t floats;
    int32_t vertexCount;
    std::vector<Matrix4x4f> matrices;
    std::vector<float> vertices;
    // One bone: a bare index per vertex. Two or four bones: all weights as float bits, then as
    // many indices, so two bones take 4 words a vertex. Variable: a table of offsets followed by
    // packed entries.
    std::vector<uint32_t> skin;

    SkinnedMesh(int32_t bonesPerVertex, int32_t floatsPerVertex, int32_t count, uint32_t seed)
        : bones(bonesPerVertex), floats(floatsPerVertex), vertexCount(count)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.8f, 1.25f);
        for (int32_t b = 0; b < kBoneCount; ++b)
        {
            // The fixed w of 1.5 keeps the quaternion away from zero length, so Normalize has
            // something to divide by. It also bounds the turn: x, y and z together reach at most
            // about 1.73, a half angle of about 49 degrees.
            const Quaternionf rotation = Normalize(Quaternionf(unit(random), unit(random), unit(random), 1.5f));
            Matrix4x4f m;
            m.SetTRS(Vector3f(unit(random), unit(random), unit(random)), rotation,
                     Vector3f(scale(random), scale(random), scale(random)));
            matrices.push_back(m);
        }
        vertices.resize(static_cast<size_t>(count) * floats);
        for (float& f : vertices)
            f = unit(random);
        std::uniform_int_distribution<uint32_t> bone(0, kBoneCount - 1);
        // The lower bound above zero keeps the sum of a vertex's shares positive for the division
        // below and gives each bone a weight that counts.
        std::uniform_real_distribution<float> share(0.05f, 1.0f);
        if (bones == kVariableBonesPerVertex)
        {
            // Start offsets (count + 1), then 0 to 3 entries a vertex.
            std::vector<uint32_t> entries;
            // The extra slot lets the entries of vertex v run from skin[v] up to skin[v + 1], for
            // the last vertex too.
            skin.resize(static_cast<size_t>(count) + 1);
            for (int32_t v = 0; v < count; ++v)
            {
                // Offsets count words from the start of skin, table included. With 100 vertices
                // the table is 101 words, so vertices 0 and 1 both start at 101, vertex 2 at 102,
                // vertex 3 at 104 and vertex 4 at 107.
                skin[v] = static_cast<uint32_t>(count + 1 + entries.size());
                // Every fourth vertex, beginning with vertex 0, gets an empty range, so the case
                // of no influences is covered as well.
                const int32_t n = v % 4;
                // Bone index in the low 16 bits, weight as a part of 65535 in the high 16. The
                // cast truncates: two entries get 32767 each, three get 21845 each. With n at 0
                // the body does not run, so nothing is divided by zero.
                for (int32_t k = 0; k < n; ++k)
                    entries.push_back(bone(random) | (static_cast<uint32_t>(65535.0f / static_cast<float>(n)) << 16));
            }
            // Closes the last vertex's range. For 100 vertices there are 150 entries, so this is
            // 251, which is also the final size of skin.
            skin[count] = static_cast<uint32_t>(count + 1 + entries.size());
            skin.insert(skin.end(), entries.begin(), entries.end());
            return;
        }
        for (int32_t v = 0; v < count; ++v)
        {
            // A single bone carries full weight, so only its index is stored.
            if (bones == 1)
            {
                skin.push_back(bone(random));
                continue;
            }
            std::vector<float> weights(static_cast<size_t>(bones));
            float total = 0.0f;
            // Stores each share and adds it up in one step; dividing by the total afterwards makes
            // the vertex's weights sum to one, up to rounding.
            for (float& w : weights)
                total += (w = share(random));
            for (float w : weights)
            {
                const float normalized = w / total;
                uint32_t bits = 0;
                // Copies the bit pattern, since skin is an array of words. A numeric cast would
                // turn a weight below one into 0.
                std::memcpy(&bits, &normalized, sizeof(bits));
                skin.push_back(bits);
            }
            // Indices come after all of the vertex's weights, in the same order. The same bone may
            // be drawn twice for a vertex, in which case both weights apply to it.
            for (int32_t k = 0; k < bones; ++k)
                skin.push_back(bone(random));
        }
    }

    uint32_t ChannelFlags() const
    {
        return kGPUSkinPositions | (floats >= 6 ? kGPUSkinNormals : 0u) | (floats == 10 ? kGPUSkinTangents : 0u);
    }

    // Gives the expected values. The job points straight at this mesh's vectors and at out, so
    // they have to stay alive and unresized until SkinGeneric returns; only the matrices are
    // copied into the job.
    std::vector<float> SkinOnCPU() const
    {
        std::vector<float> out(vertices.size());
        SkinJobData* job = SkinJobData::Allocate(kBoneCount, 0);
        job->sourceVertices = vertices.data();
        job->destinationVertices = out.data();
        job->stride = floats * 4;
        job->boneInfluences = skin.data();
        job->bonesPerVertex = bones;
        job->boneCount = kBoneCount;
        job->vertexCount = vertexCount;
        job->skinNormals = floats >= 6;
        job->skinTangents = floats == 10;
        // The copy is as long as matrices, which the constructor fills with exactly kBoneCount
        // entries, the count the job was allocated for.
        std::memcpy(job->skinMatrices, matrices.data(), matrices.size() * sizeof(Matrix4x4f));
        SkinGeneric(*job);
        job->Release();
        return out;
    }
};

// Fixture that puts the built-in compute shaders within the device's reach. SetUp builds each one,
// sends it through its serialized form and registers the result by resource name; the tests then
// upload buffers, call the device and compare what Read returns with CPU results through
// ExpectNear.
class ComputeSkinningGLES : public RenderTextureGLESDeviceTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp runs, since that is where the device comes from.
        m_SelectedAPI = 6;
        RenderTextureGLESDeviceTest::SetUp();
        if (m_Device == nullptr)
            return;
        // A fatal failure in SetUp keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(GetGraphicsCaps().m_HasComputeShaders);
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        // The built-in assets as the data builder writes them into the resource file, read and woken.
        for (const BuiltinComputeShaderSource& source : GetBuiltinComputeShaderSources())
        {
            // Only a source for the bytes. The object registered below is the second one, filled
            // by ReadObject, so the tests run what survives writing and reading.
            ComputeShader& built = MakeLoose<ComputeShader>();
            AddGlslComputeVariant(built, BuiltinComputeKernels(source));
            const ByteBuffer bytes = WriteComputeShaderData(built);
            ComputeShader& shader = MakeLoose<ComputeShader>();
            ReadObject(shader, bytes);
            shader.AwakeFromLoad(AwakeFromLoadMode::Default);
            ASSERT_EQ(shader.GetKernelCount(), static_cast<int32_t>(source.kernels.size()));
            s_Assets[source.resourceName] = &shader;
        }
        SetComputeShaderResourceLookup(&FindAsset);
    }
    void TearDown() override
    {
        // Unhooked before the map is emptied and before the base tears down, so the lookup does
        // not outlast the shaders it points to.
        SetComputeShaderResourceLookup(nullptr);
        s_Assets.clear();
        SetGfxPropertyNameResolver(nullptr);
        RenderTextureGLESDeviceTest::TearDown();
    }

    std::vector<float> Read(const ComputeBuffer& buffer, size_t count)
    {
        // count is in floats, the device call takes bytes. The prefill means that floats the
        // readback leaves alone show up as -7 and not as plausible zeros.
        std::vector<float> values(count, -7.0f);
        m_Device->GetComputeBufferData(buffer.GetBufferHandle(), values.data(), count * sizeof(float), 0);
        return values;
    }
    // The pose buffer filled through the device's pose upload, as the renderer hands it over.
    void UploadPoses(const ComputeBuffer& poses, const std::vector<Matrix4x4f>& matrices)
    {
        GPUSkinPoseData* data = QUARN_NEW_ARGS(GPUSkinPoseData, kMemGfxDevice, kMemGfxDevice);
        data->boneMatrices.assign(matrices.begin(), matrices.end());
        data->boneCount = static_cast<int32_t>(matrices.size());
        m_Device->UpdateComputeSkinPoseBuffer(poses.GetBufferHandle(), data);
    }
    // Sizes are checked first because the loop indexes cpu by gpu's length. An ASSERT here leaves
    // only this helper, so a calling loop goes on to its next case. The printed index locates the
    // value: with 6 floats a vertex, float 13 is the y position of vertex 2.
    static void ExpectNear(const std::vector<float>& gpu, const std::vector<float>& cpu)
    {
        ASSERT_EQ(gpu.size(), cpu.size());
        for (size_t i = 0; i < gpu.size(); ++i)
            ASSERT_NEAR(gpu[i], cpu[i], kTolerance) << "float " << i;
    }
};

TEST_F(ComputeSkinningGLES, AMeshSkinnedOnComputeEqualsTheCPUSkinningForEveryBoneCountAndChannelSet)
{
    struct Case
    {
        int32_t bones;
        int32_t floats;
        int32_t vertexCount;
    };
    // 100 vertices of two bones with normals is kernel 9 in two groups; 64 and 65 end a group exactly
    // and one vertex past it.
    const Case cases[] = {
        {2, 6, 100},
        {1, 3, 64},
        {1, 6, 65},
        {1, 10, 100},
        {2, 3, 100},
        {2, 10, 100},
        {4, 3, 100},
        {4, 6, 100},
        {4, 10, 130},
        {kVariableBonesPerVertex, 3, 100},
        {kVariableBonesPerVertex, 6, 100},
        {kVariableBonesPerVertex, 10, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("bones " + std::to_string(c.bones) + ", floats " + std::to_string(c.floats) + ", vertices " +
                     std::to_string(c.vertexCount));
        // The seed differs for each pair of bones and floats, and is the same on each run; two
        // bones with 6 floats give 68.
        const SkinnedMesh mesh(c.bones, c.floats, c.vertexCount, static_cast<uint32_t>(c.bones * 31 + c.floats));
        ComputeBuffer source(mesh.vertices.size(), 4, kComputeBufferRaw, 0);
        source.SetData(mesh.vertices.data(), mesh.vertices.size() * sizeof(float), 0);
        ComputeBuffer skin(mesh.skin.size(), 4, kComputeBufferRaw, 0);
        skin.SetData(mesh.skin.data(), mesh.skin.size() * sizeof(uint32_t), 0);
        // Structured with one matrix per element, unlike the raw buffers of 4-byte words around
        // it.
        ComputeBuffer poses(kBoneCount, sizeof(Matrix4x4f), kComputeBufferStructured, 0);
        UploadPoses(poses, mesh.matrices);
        ComputeBuffer output(mesh.vertices.size(), 4, kComputeBufferRaw, 0);
        // A value skinning cannot reach here: a position is at most about 1.73 long, scaled by up
        // to 1.25 and moved by up to 1 per axis, so it stays under 3.2. A vertex the dispatch
        // misses, such as the 65th of 65, therefore fails the comparison.
        const std::vector<float> marker(mesh.vertices.size(), -7.0f);
        output.SetData(marker.data(), marker.size() * sizeof(float), 0);

        SkinMeshInfo job;
        // The job carries handles only, so the ComputeBuffer objects must live until the result
        // has been read back.
        job.sourceVertices = source.GetBufferHandle();
        job.skin = skin.GetBufferHandle();
        job.poses = poses.GetBufferHandle();
        job.output = output.GetBufferHandle();
        job.vertexCount = static_cast<uint32_t>(c.vertexCount);
        job.bonesPerVertex = c.bones;
        // No stride is set on the job; the flags are what tells the device the vertex layout, so
        // they must agree with the mesh's floats.
        job.channelFlags = mesh.ChannelFlags();
        m_Device->SkinOnGPU(job);
        ExpectNear(Read(output, mesh.vertices.size()), mesh.SkinOnCPU());
    }
}

TEST_F(ComputeSkinningGLES, ABlendShapeAddedOnComputeEqualsTheCPUsForEachChannelSet)
{
    constexpr int32_t kVertices = 100;
    for (const int32_t floats : {3, 6, 10})
    {
        SCOPED_TRACE("floats " + std::to_string(floats));
        // Only the vertices and the channel flags of this mesh are used; its bones play no part in
        // the test.
        const SkinnedMesh mesh(1, floats, kVertices, 7u + static_cast<uint32_t>(floats));
        // One channel of one frame at full weight 100 over every third vertex; weight 40 adds 0.4 of it.
        BlendShapeData shapes;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> delta(-0.5f, 0.5f);
        // Touches vertices 1, 4 and so on up to 97, which is 33 of the 100. The others, among them
        // the first and the last, must come out unchanged.
        for (uint32_t v = 1; v < kVertices; v += 3)
        {
            BlendShapeVertex vertex;
            vertex.index = v;
            vertex.vertex = Vector3f(delta(random), delta(random), delta(random));
            vertex.normal = Vector3f(delta(random), delta(random), delta(random));
            vertex.tangent = Vector3f(delta(random), delta(random), delta(random));
            shapes.vertices.push_back(vertex);
        }
        MeshBlendShape shape;
        shape.firstVertex = 0;
        shape.vertexCount = static_cast<uint32_t>(shapes.vertices.size());
        shape.hasNormals = floats >= 6;
        shape.hasTangents = floats == 10;
        shapes.shapes.push_back(shape);
        MeshBlendShapeChannel channel;
        channel.frameIndex = 0;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        // The weight at which the frame applies in full; the CPU path is given 40 against it,
        // which makes 0.4.
        shapes.fullWeights.push_back(100.0f);

        std::vector<float> cpu(mesh.vertices.size());
        // No bones and room for one blend shape weight, the reverse of the allocation in
        // SkinOnCPU.
        SkinJobData* job = SkinJobData::Allocate(0, 1);
        job->sourceVertices = mesh.vertices.data();
        job->stride = floats * 4;
        job->vertexCount = kVertices;
        job->skinNormals = floats >= 6;
        job->skinTangents = floats == 10;
        job->blendShapes = &shapes;
        job->blendShapeWeights[0] = 40.0f;
        job->blendShapeWeightCount = 1;
        job->weightClampMin = kLegacyBlendShapeClampMin;
        job->weightClampMax = kLegacyBlendShapeClampMax;
        ApplyBlendShapesCPU(*job, cpu.data());
        job->Release();

        // The kernels' shape stream: the vertex index's bits, then the deltas the channel set adds.
        std::vector<float> stream;
        for (const BlendShapeVertex& vertex : shapes.vertices)
        {
            float index = 0.0f;
            // Keeps the integer's bits inside a float stream. Converting index 1 to 1.0f would
            // store the bits 0x3F800000 instead of 1.
            std::memcpy(&index, &vertex.index, sizeof(index));
            stream.push_back(index);
            for (const Vector3f* d : {&vertex.vertex, &vertex.normal, &vertex.tangent})
            {
                // Leaving the loop is enough because a set without normals has no tangents either.
                // An entry is thus 4, 7 or 10 words; the tangent delta has three floats although
                // the mesh's tangent has four.
                if ((d == &vertex.normal && floats < 6) || (d == &vertex.tangent && floats < 10))
                    break;
                stream.insert(stream.end(), {d->x, d->y, d->z});
            }
        }
        // Blended in place: this buffer is both the input and the result, so it starts with the
        // undeformed vertices. The CPU path writes to a separate array.
        ComputeBuffer meshVertices(mesh.vertices.size(), 4, kComputeBufferRaw, 0);
        meshVertices.SetData(mesh.vertices.data(), mesh.vertices.size() * sizeof(float), 0);
        ComputeBuffer shapeVertices(stream.size(), 4, kComputeBufferRaw, 0);
        shapeVertices.SetData(stream.data(), stream.size() * sizeof(float), 0);
        BlendShapeJob blend;
        blend.meshVertices = meshVertices.GetBufferHandle();
        blend.blendShapeVertices = shapeVertices.GetBufferHandle();
        blend.firstVertex = 0;
        blend.vertexCount = shape.vertexCount;
        blend.channelFlags = mesh.ChannelFlags();
        // The device takes the fraction already divided by the full weight, not the 40 the CPU job
        // gets.
        blend.weight = 0.4f;
        m_Device->ApplyBlendShapesOnGPU(blend);
        ExpectNear(Read(meshVertices, mesh.vertices.size()), cpu);
    }
}

TEST_F(ComputeSkinningGLES, WithoutTheAssetsNothingIsSkinnedAndTheNextCallLooksThemUpAgain)
{
    const SkinnedMesh mesh(2, 6, 100, 5);
    ComputeBuffer source(mesh.vertices.size(), 4, kComputeBufferRaw, 0);
    source.SetData(mesh.vertices.data(), mesh.vertices.size() * sizeof(float), 0);
    ComputeBuffer skin(mesh.skin.size(), 4, kComputeBufferRaw, 0);
    skin.SetData(mesh.skin.data(), mesh.skin.size() * sizeof(uint32_t), 0);
    ComputeBuffer poses(kBoneCount, sizeof(Matrix4x4f), kComputeBufferStructured, 0);
    UploadPoses(poses, mesh.matrices);
    ComputeBuffer output(mesh.vertices.size(), 4, kComputeBufferRaw, 0);
    const std::vector<float> marker(mesh.vertices.size(), -7.0f);
    output.SetData(marker.data(), marker.size() * sizeof(float), 0);
    SkinMeshInfo job;
    job.sourceVertices = source.GetBufferHandle();
    job.skin = skin.GetBufferHandle();
    job.poses = poses.GetBufferHandle();
    job.output = output.GetBufferHandle();
    job.vertexCount = 100;
    job.bonesPerVertex = 2;
    job.channelFlags = mesh.ChannelFlags();

    // A lookup that finds nothing leaves the output as it was and is asked again on the next call.
    const std::map<std::string, ComputeShader*> assets = s_Assets;
    // FindAsset reads this map on every call, so emptying it makes each name miss. The copy above
    // keeps the pointers, and the shaders themselves stay alive.
    s_Assets.clear();
    SetComputeShaderResourceLookup(&FindAsset);
    // Opened just before the call so that it holds only what the call logs; a missing asset is
    // expected to be silent.
    LogCapture log;
    m_Device->SkinOnGPU(job);
    // Exact comparison is right here, as the uploaded marker values should come back untouched.
    EXPECT_EQ(Read(output, marker.size()), marker);
    EXPECT_TRUE(log.GetEntries().empty());

    // The map is refilled without registering the lookup again, so the second call succeeds only
    // if the device did not remember the earlier miss. The same job and buffers are used, which
    // also shows the first call left the inputs usable.
    s_Assets = assets;
    m_Device->SkinOnGPU(job);
    ExpectNear(Read(output, marker.size()), mesh.SkinOnCPU());
}
} // namespace ComputeSkinningGLESTests
