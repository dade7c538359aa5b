// A mesh drawn for real: four coloured triangles (three in a triangle-list sub-mesh, one in a strip
// sub-mesh drawn from its uploaded triangle list) in the OpenGL ES device's buffers on Mesa's
// llvmpipe, bound through the mesh's cached declaration, drawn sub-mesh by sub-mesh with the mesh's
// draw ranges and read back; the same mesh read from a file through the upload manager; two cubes
// combined into one mesh draw the pixels of the two drawn one after the other. With the device as the
// real one, streamed meshes' buffers filled by its loader's thread hold the file's bytes; storage set
// aside and never committed, filled or still filling, goes with the device.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESFirstFrame.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/TestFolders.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace MeshDrawGLESTestsCpp
{
constexpr int32_t kSize = GLESFirstFrame::kSize;

uint32_t At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    const size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
    return (uint32_t{pixels[i]} << 24) | (uint32_t{pixels[i + 1]} << 16) | (uint32_t{pixels[i + 2]} << 8) |
           pixels[i + 3];
}

class MeshDrawTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        SetShaderPropertySheetLookup(&ShaderPropertyTestSheet::LookUp);
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        for (Mesh* made : {mesh, streamed})
            if (made != nullptr)
            {
                made->ReleaseDeviceBuffers(); // while the device lives
                DestroySingleObject(made);
            }
        if (m_Installed)
        {
            if (m_MadeUploadManager)
                CleanupAsyncUploadManager();
            CleanupAsyncReadManager();
            SetGfxDevice(nullptr);
        }
        if (device != nullptr)
            programs.DestroyAll(*device);
        GLESDeviceTest::TearDown();
        SetShaderPropertySheetLookup(nullptr);
        EndGlslProgramTests();
    }

    // The first frame's program: a flat vertex colour, or the tint where the colour's alpha is 0.
    bool BindProgram()
    {
        programs.DestroyAll(*device); // a second draw of the test: made again for the fresh state
        GlslGpuProgramGLES* program = programs.TryMake(GLESFirstFrame::kProgram, "MeshDraw");
        if (program == nullptr || !program->IsSupported())
            return false;
        ShaderPropertyTestSheet sheet;
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), GLESFirstFrame::kTint, 1);
        BindGlslTestProgram(*device, program, programs.programs.back().record->params, sheet);
        return true;
    }
    void SetStates()
    {
        DepthStateDesc depth;
        depth.depthWrite = true;
        depth.depthFunc = CompareFunction::LessEqual;
        device->SetDepthState(device->CreateDepthState(depth));
        BlendStateDesc blend;
        device->SetBlendState(device->CreateBlendState(blend));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off;
        device->SetRasterState(device->CreateRasterState(raster));
    }

    // The device as the main thread's, the reader and the upload manager running, as in the player.
    void InstallUploads()
    {
        SetGfxDevice(device);
        InitializeAsyncReadManager();
        m_MadeUploadManager = GetAsyncUploadManager() == nullptr; // the runtime statics usually made it
        InitializeAsyncUploadManager();
        m_Installed = true;
    }

    // The mesh's sub-meshes drawn over the clear colour, and the frame read back.
    std::vector<uint8_t> DrawMesh(Mesh& drawn) { return DrawMeshes({&drawn}); }
    // The meshes one after the other, each sub-mesh by sub-mesh, over one clear.
    std::vector<uint8_t> DrawMeshes(std::initializer_list<Mesh*> meshes)
    {
        device->InvalidateState();
        if (!BindProgram())
            return {};
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        device->SetViewport(RectInt{0, 0, kSize, kSize});
        SetStates();
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        for (Mesh* drawn : meshes)
            if (!DrawSubMeshes(*drawn))
                return {};
        return Read(0, 0, kSize, kSize);
    }
    bool DrawSubMeshes(Mesh& drawn)
    {
        MeshVertexStreams streams;
        if (!drawn.GetVertexBufferStreams(*device, streams) || streams.streamCount != 1)
            return false;
        const uint32_t channels = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color);
        VertexDeclaration* declaration = drawn.GetVertexFormatForChannels(*device, channels);
        if (declaration == nullptr)
            return false;
        for (int32_t s = 0; s < drawn.GetSubMeshCount(); ++s)
        {
            const SubMeshDrawRange range = drawn.GetSubMeshDrawRange(s, true); // strips from their triangle list
            DrawBuffersRange draw;
            draw.topology = range.topology;
            draw.firstIndexByte = range.firstByte;
            draw.indexCount = range.indexCount;
            draw.baseVertex = range.baseVertex;
            draw.firstVertex = range.firstVertex;
            draw.vertexCount = range.vertexCount;
            device->DrawBuffers(streams.indexBuffer, draw.topology, streams.vertexBuffers, streams.strides,
                                streams.streamCount, &draw, 1, declaration);
        }
        return true;
    }

    Mesh* mesh = nullptr;
    Mesh* streamed = nullptr;
    bool m_Installed = false;
    bool m_MadeUploadManager = false;
    GlslTestPrograms programs;
};

struct Triangle
{
    float x, y; // centre in clip space
    ColorRGBA32 color;
};
const Triangle kTriangles[4] = {{-0.5f, -0.5f, {255, 0, 0, 255}},
                                {0.5f, -0.5f, {0, 255, 0, 255}},
                                {-0.5f, 0.5f, {0, 0, 255, 255}},
                                {0.5f, 0.5f, {255, 255, 0, 255}}};

// Four coloured triangles: three in a triangle-list sub-mesh, one in a strip sub-mesh.
bool BuildTriangles(Mesh& built)
{
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    for (const Triangle& t : kTriangles)
    {
        positions.insert(positions.end(), {Vector3f(t.x - 0.3f, t.y - 0.3f, 0), Vector3f(t.x + 0.3f, t.y - 0.3f, 0),
                                           Vector3f(t.x, t.y + 0.3f, 0)});
        colors.insert(colors.end(), {t.color, t.color, t.color});
    }
    built.Reset();
    built.SetVertices(positions.data(), positions.size());
    if (!built.SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colors.data(),
                          colors.size()))
        return false;
    built.SetSubMeshCount(2);
    const uint32_t list[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t strip[3] = {9, 10, 11}; // uploaded as its triangle list
    return built.SetIndices(list, 9, 0, MeshTopology::Triangles) &&
           built.SetIndices(strip, 3, 1, MeshTopology::TriangleStrip);
}

// A cube of half-size 0.25 about the origin, each face its own colour, moved by the matrix (identity:
// as the combiner's input).
void BuildCube(Mesh& built, const Matrix4x4f& move)
{
    const ColorRGBA32 faces[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                  {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<uint32_t> indices;
    for (int32_t face = 0; face < 6; ++face)
    {
        const int32_t axis = face / 2;
        const float side = face % 2 == 0 ? 0.25f : -0.25f;
        const uint32_t first = static_cast<uint32_t>(positions.size());
        const float corners[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
        for (const auto& corner : corners)
        {
            float p[3];
            p[axis] = side;
            p[(axis + 1) % 3] = corner[0];
            p[(axis + 2) % 3] = corner[1];
            positions.push_back(move.MultiplyPoint3(Vector3f(p[0], p[1], p[2])));
            colors.push_back(faces[face]);
        }
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    built.Reset();
    built.SetVertices(positions.data(), positions.size());
    built.SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colors.data(), colors.size());
    built.SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles);
}

// Turned so that three faces show, and moved left or right.
Matrix4x4f CubePlacement(float x)
{
    Matrix4x4f turn;
    turn.SetTRS(Vector3f(x, 0.1f, 0.0f), EulerToQuaternion(Vector3f(0.6f, 0.7f, 0.0f), EulerOrder::ZXY), Vector3f(1, 1, 1));
    return turn;
}
} // namespace MeshDrawGLESTestsCpp

using namespace MeshDrawGLESTestsCpp;

TEST_F(MeshDrawTest, FourColouredTrianglesShowTheirColoursAndTheClearColourAround)
{
    mesh = Object::Produce<Mesh>();
    ASSERT_TRUE(BuildTriangles(*mesh));
    const std::vector<uint8_t> frame = DrawMesh(*mesh);
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(device->GetStats().drawCalls, 2u) << "one draw a sub-mesh";
    for (const Triangle& t : kTriangles)
    {
        SCOPED_TRACE(testing::Message() << "triangle at " << t.x << ", " << t.y);
        const int32_t px = static_cast<int32_t>((t.x * 0.5f + 0.5f) * kSize);
        const int32_t py = static_cast<int32_t>((t.y * 0.5f + 0.5f) * kSize);
        const uint32_t want =
            (uint32_t{t.color.r} << 24) | (uint32_t{t.color.g} << 16) | (uint32_t{t.color.b} << 8) | 0xFF;
        EXPECT_EQ(At(frame, px, py), want);
    }
    EXPECT_EQ(At(frame, 32, 32), 0x336699FFu) << "between the triangles: the clear colour";
    EXPECT_EQ(At(frame, 1, 62), 0x336699FFu);
    EXPECT_TRUE(device->GetApi().CheckErrors("mesh draw", __FILE__, __LINE__));
}

TEST_F(MeshDrawTest, StreamedMeshUploadedAsynchronouslyDrawsThePixelsOfOneUploadedOnTheMainThread)
{
    mesh = Object::Produce<Mesh>();
    ASSERT_TRUE(BuildTriangles(*mesh));
    const std::vector<uint8_t> synchronous = DrawMesh(*mesh);
    ASSERT_FALSE(synchronous.empty());

    // The same vertex bytes stored in a resource file behind 16 other bytes.
    const ScopedTestFolder folder("mesh-async");
    const std::string path = folder / "meshes.resS";
    const VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("sixteen  bytes. ", file);
        std::fwrite(vertices.GetData(), 1, static_cast<size_t>(vertices.GetDataSize()), file);
        std::fclose(file);
    }
    InstallUploads();
    streamed = Object::Produce<Mesh>();
    ASSERT_TRUE(BuildTriangles(*streamed));
    streamed->SetIsReadable(false);
    StreamingInfo where;
    where.path.assign(path.c_str());
    where.offset = 16;
    where.size = static_cast<uint32_t>(vertices.GetDataSize());
    streamed->SetStreamData(where);
    ASSERT_EQ(streamed->GetSharedMeshData().m_VertexData.GetData(), nullptr);
    streamed->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    const AsyncUploadRequestHandle handle = GetAsyncUploadHandle(streamed);
    ASSERT_TRUE(handle.IsValid()) << "the upload runs through the manager";
    EXPECT_EQ(streamed->GetSharedMeshData().m_VertexData.GetData(), nullptr) << "no CPU copy is built";

    const std::vector<uint8_t> asynchronous = DrawMesh(*streamed); // the draw waits for the upload
    EXPECT_TRUE(AsyncUploadManager::IsDone(handle));
    EXPECT_FALSE(GetAsyncUploadHandle(streamed).IsValid()) << "nothing pending once the buffers are taken";
    ASSERT_EQ(asynchronous.size(), synchronous.size());
    EXPECT_TRUE(asynchronous == synchronous) << "the same pixels as the mesh uploaded on the main thread";
    EXPECT_TRUE(streamed->GetStreamData().path.empty());
    EXPECT_EQ(streamed->GetSharedMeshData().GetIndexCount(), 0u) << "a mesh that is not readable keeps no indices";
    EXPECT_FALSE(GetAsyncUploadHandle(nullptr).IsValid());
    EXPECT_TRUE(device->GetApi().CheckErrors("asynchronous mesh draw", __FILE__, __LINE__));
}

TEST_F(MeshDrawTest, FailedStreamedReadLogsTheMeshAndLeavesItWithoutBuffers)
{
    const ScopedTestFolder folder("mesh-async-bad");
    const std::string shortFile = folder / "short.resS";
    {
        FILE* file = std::fopen(shortFile.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("0123456789", file);
        std::fclose(file);
    }
    struct Case
    {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"a missing file", folder / "missing.resS"},
        {"a range beyond the end of the file", shortFile},
    };
    InstallUploads();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        streamed = Object::Produce<Mesh>();
        ASSERT_TRUE(BuildTriangles(*streamed));
        streamed->SetIsReadable(false);
        StreamingInfo where;
        where.path.assign(c.path.c_str());
        where.size = static_cast<uint32_t>(streamed->GetSharedMeshData().m_VertexData.GetDataSize());
        streamed->SetStreamData(where);
        streamed->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
        ASSERT_TRUE(GetAsyncUploadHandle(streamed).IsValid());
        LogCapture log;
        MeshVertexStreams streams;
        streamed->GetVertexBufferStreams(*device, streams);
        EXPECT_TRUE(log.HasEntryContaining("Failed loading async data for mesh"));
        EXPECT_EQ(streams.streamCount, 0) << "no buffers from a failed read";
        EXPECT_TRUE(streamed->GetBuffers().IsEmpty());
        EXPECT_FALSE(GetAsyncUploadHandle(streamed).IsValid());
        DestroySingleObject(streamed);
        streamed = nullptr;
    }
    EXPECT_EQ(GetAsyncUploadManager()->GetUnfinishedCount(), 0);
}

TEST_F(MeshDrawTest, StreamedMeshesKeepTheirCpuCopyAndTakeTheDevicesFormatsAsTheMainThreadUploadDoes)
{
    // Without four-component 8-bit normalised vertices the colour channel is converted for the device.
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t unorm8 = caps.m_VertexFormatDimensions[static_cast<int32_t>(VertexFormat::UNorm8)];
    struct RestoreCaps
    {
        uint32_t& slot;
        uint32_t value;
        ~RestoreCaps() { slot = value; }
    } restore{caps.m_VertexFormatDimensions[static_cast<int32_t>(VertexFormat::UNorm8)], unorm8};
    struct Case
    {
        const char* name;
        bool readable;
        bool keepVertices;
        bool skinned;
        bool converted;
        bool cpuCopy;
        bool indicesKept;
    };
    const Case cases[] = {
        {"readable", true, false, false, false, true, true},
        {"kept vertices", false, true, false, false, true, false},
        {"skinned", false, false, true, false, true, true},
        {"converted formats", false, false, false, true, false, false},
        {"readable and converted", true, false, false, true, true, true},
    };
    InstallUploads();
    const ScopedTestFolder folder("mesh-async-kinds");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        restore.slot = c.converted ? (unorm8 & ~(1u << 3)) : unorm8;
        // The reference: the same mesh uploaded on the main thread, readable so its converted bytes stay.
        auto build = [&c](Mesh& built)
        {
            if (!BuildTriangles(built))
                return false;
            if (!c.skinned)
                return true;
            std::vector<BoneWeights4> weights(built.GetVertexCount());
            for (BoneWeights4& w : weights)
                w.weight[0] = 1.0f;
            return built.SetBoneWeights(weights.data(), weights.size());
        };
        mesh = Object::Produce<Mesh>();
        ASSERT_TRUE(build(*mesh));
        mesh->SetIsReadable(true);
        mesh->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
        const VertexData& reference = mesh->GetSharedMeshData().m_VertexData;

        streamed = Object::Produce<Mesh>();
        ASSERT_TRUE(build(*streamed));
        const std::string path = folder / (std::string(c.name) + ".resS");
        const VertexData& stored = streamed->GetSharedMeshData().m_VertexData;
        {
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(stored.GetData(), 1, static_cast<size_t>(stored.GetDataSize()), file);
            std::fclose(file);
        }
        const uint8_t storedColorFormat = stored.GetChannel(VertexAttribute::Color).format;
        streamed->SetIsReadable(c.readable);
        streamed->SetKeepVertices(c.keepVertices);
        StreamingInfo where;
        where.path.assign(path.c_str());
        where.size = static_cast<uint32_t>(stored.GetDataSize());
        streamed->SetStreamData(where);
        streamed->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
        ASSERT_TRUE(GetAsyncUploadHandle(streamed).IsValid()) << "every kind of mesh uploads through the manager";
        EXPECT_EQ(stored.GetData(), nullptr) << "no CPU copy before the upload finished";
        EXPECT_TRUE(stored.SameLayoutAs(reference)) << "the mesh takes the device's layout when the upload starts";
        EXPECT_EQ(stored.GetChannel(VertexAttribute::Color).format != storedColorFormat, c.converted);

        MeshVertexStreams streams;
        ASSERT_TRUE(streamed->GetVertexBufferStreams(*device, streams)); // waits for the upload
        EXPECT_FALSE(GetAsyncUploadHandle(streamed).IsValid());
        EXPECT_EQ(streams.streamCount, c.skinned ? 3 : 1) << "skinned: position, the other channels, the bones";
        EXPECT_EQ(stored.GetData() != nullptr, c.cpuCopy);
        if (c.cpuCopy && stored.GetData() != nullptr)
        {
            ASSERT_EQ(stored.GetDataSize(), reference.GetDataSize());
            EXPECT_EQ(std::memcmp(stored.GetData(), reference.GetData(), static_cast<size_t>(stored.GetDataSize())), 0)
                << "the copy holds the bytes the main-thread upload keeps";
        }
        EXPECT_EQ(streamed->GetSharedMeshData().GetIndexCount() != 0, c.indicesKept);
        if (!c.skinned)
        {
            const std::vector<uint8_t> synchronous = DrawMesh(*mesh);
            ASSERT_FALSE(synchronous.empty());
            const std::vector<uint8_t> asynchronous = DrawMesh(*streamed);
            EXPECT_TRUE(asynchronous == synchronous) << "the same pixels as the mesh uploaded on the main thread";
        }
        for (Mesh** made : {&mesh, &streamed})
        {
            (*made)->ReleaseDeviceBuffers();
            DestroySingleObject(*made);
            *made = nullptr;
        }
    }
    EXPECT_EQ(GetAsyncUploadManager()->GetUnfinishedCount(), 0);
    EXPECT_TRUE(device->GetApi().CheckErrors("streamed mesh kinds", __FILE__, __LINE__));
}

TEST_F(MeshDrawTest, TwoCombinedCubesDrawThePixelsOfTheTwoDrawnSeparately)
{
    const Matrix4x4f placements[2] = {CubePlacement(-0.45f), CubePlacement(0.4f)};
    Mesh* cube = Object::Produce<Mesh>();
    Mesh* left = Object::Produce<Mesh>();
    Mesh* right = Object::Produce<Mesh>();
    mesh = Object::Produce<Mesh>(); // the combined one
    mesh->Reset();
    BuildCube(*cube, Matrix4x4f());
    BuildCube(*left, placements[0]);
    BuildCube(*right, placements[1]);
    dynamic_array<MeshCombineInstance> instances(kMemTempAlloc);
    for (const Matrix4x4f& placement : placements)
    {
        MeshCombineInstance instance;
        instance.mesh = cube;
        instance.transform = placement;
        instances.push_back(instance);
    }
    CombineMeshes(instances, *mesh, true, true);
    ASSERT_EQ(mesh->GetVertexCount(), 48);

    const std::vector<uint8_t> separate = DrawMeshes({left, right});
    const std::vector<uint8_t> combined = DrawMesh(*mesh);
    for (Mesh* made : {cube, left, right})
    {
        made->ReleaseDeviceBuffers();
        DestroySingleObject(made);
    }
    ASSERT_FALSE(separate.empty());
    ASSERT_EQ(combined.size(), separate.size());
    size_t differing = 0;
    for (size_t i = 0; i < combined.size(); ++i)
        differing += combined[i] != separate[i];
    EXPECT_EQ(differing, 0u);
    size_t cubePixels = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
            cubePixels += At(combined, x, y) != 0x336699FFu;
    EXPECT_GT(cubePixels, static_cast<size_t>(kSize * kSize / 8)) << "both cubes show";
}

namespace MeshDrawGLESTestsCpp
{
// The device as the real one, as the player has it unthreaded: streamed meshes' buffers are filled
// by the device's loader off its thread.
class MeshLoaderDrawTest : public MeshDrawTest
{
protected:
    void SetUp() override
    {
        MeshDrawTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_PreviousReal = GetUncheckedRealGfxDevice();
        SetRealGfxDevice(device);
    }
    void TearDown() override
    {
        if (device != nullptr)
            SetRealGfxDevice(m_PreviousReal);
        MeshDrawTest::TearDown();
    }
    // The GL buffer's bytes, mapped for reading in the device's context.
    std::vector<uint8_t> ReadBuffer(GfxBuffer* buffer)
    {
        const DataBufferGLES* storage = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
        if (storage == nullptr)
            return {};
        std::vector<uint8_t> bytes = ReadRawBuffer(storage->GetName(), buffer->GetSize());
        device->InvalidateState();
        return bytes;
    }
    static uint32_t NameOf(GfxBuffer* buffer)
    {
        const DataBufferGLES* storage = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
        return storage != nullptr ? storage->GetName() : 0;
    }

    GfxDevice* m_PreviousReal = nullptr;
    std::vector<uint8_t> m_FillBytes; // read by fills in flight until the device goes, after TearDown
};
} // namespace MeshDrawGLESTestsCpp

TEST_F(MeshLoaderDrawTest, AStreamedMeshFilledByTheLoaderHoldsTheFileAndDrawsAsTheMainThreadOne)
{
    mesh = Object::Produce<Mesh>();
    ASSERT_TRUE(BuildTriangles(*mesh));
    const std::vector<uint8_t> synchronous = DrawMesh(*mesh);
    ASSERT_FALSE(synchronous.empty());
    const std::vector<uint8_t> indices = ReadBuffer(mesh->GetBuffers().GetIndexBuffer());
    ASSERT_FALSE(indices.empty());
    const ScopedTestFolder folder("mesh-loader");
    // The mesh's vertex bytes, and the same inverted for the second round: a fill of part of the
    // storage shows as bytes of the first round left over.
    const VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
    std::vector<uint8_t> files[2];
    files[0].assign(vertices.GetData(), vertices.GetData() + vertices.GetDataSize());
    for (uint8_t byte : files[0])
        files[1].push_back(static_cast<uint8_t>(~byte));
    const std::string paths[2] = {folder / "meshes.resS", folder / "inverted.resS"};
    for (int32_t i = 0; i < 2; ++i)
    {
        FILE* out = std::fopen(paths[i].c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(files[i].data(), 1, files[i].size(), out);
        std::fclose(out);
    }
    InstallUploads();
    struct Case
    {
        bool readable; // its bytes go through the job that keeps a CPU copy, not the reading thread
        bool dynamic;  // buffers of the dynamic kind (exact sizes in the pool)
        bool draw;
    };
    // Each streamed twice: the second time the pool's storage of the first is filled in place (unless
    // the first was drawn).
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.readable ? "readable" : "not readable")
                                        << (c.dynamic ? ", dynamic" : "") << (c.draw ? ", drawn" : ""));
        uint32_t firstName = 0;
        for (int32_t round = 0; round < 2; ++round)
        {
            streamed = Object::Produce<Mesh>();
            ASSERT_TRUE(BuildTriangles(*streamed));
            streamed->SetIsReadable(c.readable);
            if (c.dynamic)
                streamed->MarkDynamic();
            StreamingInfo where;
            where.path.assign(paths[round].c_str());
            where.size = static_cast<uint32_t>(files[round].size());
            streamed->SetStreamData(where);
            streamed->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
            ASSERT_TRUE(GetAsyncUploadHandle(streamed).IsValid());
            if (c.draw && round == 0)
            {
                const std::vector<uint8_t> pixels = DrawMesh(*streamed); // waits for the upload
                EXPECT_TRUE(pixels == synchronous) << "the pixels of the mesh uploaded on the main thread";
            }
            MeshVertexStreams streams;
            ASSERT_TRUE(streamed->GetVertexBufferStreams(*device, streams));
            EXPECT_EQ(ReadBuffer(streamed->GetBuffers().GetVertexBuffer(0)), files[round]) << "round " << round;
            EXPECT_EQ(ReadBuffer(streamed->GetBuffers().GetIndexBuffer()), indices) << "round " << round;
            const uint32_t name = NameOf(streamed->GetBuffers().GetVertexBuffer(0));
            if (round == 0)
                firstName = name;
            else if (!c.draw) // a drawn buffer stays in flight until its frame is done
            {
                EXPECT_EQ(name, firstName) << "the released storage filled again in place";
            }
            streamed->ReleaseDeviceBuffers();
            DestroySingleObject(streamed);
            streamed = nullptr;
        }
    }
    EXPECT_TRUE(device->GetApi().CheckErrors("meshes filled by the loader", __FILE__, __LINE__));
}

TEST_F(MeshLoaderDrawTest, StorageSetAsideFilledOrStillFillingWhenTheDeviceGoesIsGivenBack)
{
    // Kinds other than the static vertex and index ones, and buffers under the pool's smallest, are
    // refused: their bytes go through SetBufferData.
    struct Refused
    {
        uint32_t target;
        uint32_t mode;
        uint32_t size;
    };
    const Refused refused[] = {{kBufferTargetConstantGLES, kGfxBufferModeImmutable, 4096},
                               {kGfxBufferTargetVertex, 3, 4096}, // allocated when acquired
                               {kGfxBufferTargetVertex, kGfxBufferModeDynamic, 4096},
                               {kGfxBufferTargetIndex, kGfxBufferModeStream, 4096},
                               {kGfxBufferTargetVertex, kGfxBufferModeImmutable, 16}};
    for (const Refused& r : refused)
    {
        GfxBufferDesc desc;
        desc.target = r.target;
        desc.mode = r.mode;
        desc.size = r.size;
        EXPECT_EQ(device->CreateBufferAsyncResource(desc), nullptr) << "target " << r.target << " mode " << r.mode;
    }
    // Fills queued on another thread and never committed (filled, being filled or still queued when
    // the device goes), storage set aside and never filled: the device stops its loader and gives
    // the storage back to its pool (the leak check at exit sees what would be left).
    GfxBufferDesc desc;
    desc.target = kGfxBufferTargetIndex;
    desc.size = 1024 * 1024;
    m_FillBytes.assign(desc.size, 0x5A);
    constexpr int32_t kMade = 12;
    BufferAsyncResource* made[kMade] = {};
    for (BufferAsyncResource*& resource : made)
    {
        resource = device->CreateBufferAsyncResource(desc);
        ASSERT_NE(resource, nullptr);
    }
    bool queued[kMade - 1] = {};
    std::thread filler(
        [&]
        {
            for (int32_t i = 0; i < kMade - 1; ++i)
                queued[i] = device->FillBufferAsyncResource(made[i], m_FillBytes.data());
        });
    filler.join();
    for (bool q : queued)
        EXPECT_TRUE(q);
    // A commit without a buffer withdraws or waits for the fill, frees the resource and takes nothing.
    EXPECT_FALSE(device->CommitBufferAsyncResource(nullptr, made[kMade - 2]));
    // The fixture destroys the device with the rest in flight and made[kMade - 1] set aside.
}
