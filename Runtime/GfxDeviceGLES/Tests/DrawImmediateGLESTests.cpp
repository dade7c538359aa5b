// Immediate mode and geometry jobs on the OpenGL ES device over Mesa's llvmpipe: triangles, a strip
// across the chunk boundary, quads and lines drawn into a 64 x 64 render texture read back equal byte
// for byte to the same vertices drawn straight through GL; vertices written by geometry jobs on 7
// job workers into a device buffer give the image of the same vertices written on the main thread.
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESFirstFrame.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"

#include <cstring>
#include <string>
#include <vector>

namespace DrawImmediateGLESTestsLocal
{
using GLESFirstFrame::kSize;

// Starts from zeroed fields, so z and whatever is not set here are 0. The raw and the device
// drawing are fed from the same records.
ImmediateVertexRecord Record(float x, float y, float r, float g, float b)
{
    ImmediateVertexRecord v{};
    v.position[0] = x;
    v.position[1] = y;
    v.color[0] = r;
    v.color[1] = g;
    v.color[2] = b;
    v.color[3] = 1.0f;
    return v;
}

std::vector<ImmediateVertexRecord> Triangles()
{
    return {Record(-0.9f, -0.9f, 1, 0, 0), Record(0.1f, -0.9f, 0, 1, 0), Record(-0.4f, 0.2f, 0, 0, 1),
            Record(0.0f, 0.0f, 1, 1, 0),   Record(0.9f, 0.1f, 0, 1, 1),  Record(0.5f, 0.9f, 1, 0, 1)};
}

// 1,000 vertices zig-zagging across the target: the chunk of 768 fills inside it.
std::vector<ImmediateVertexRecord> Strip()
{
    std::vector<ImmediateVertexRecord> vertices;
    for (int i = 0; i < 1000; ++i)
    {
        // Vertices go in pairs that share an x: 0 and 1 sit at -0.95, 998 and 999 at 0.95.
        const float x = -0.95f + 1.9f * static_cast<float>(i / 2) / 499.0f;
        // Even vertices form an uneven lower edge, with vertex 6 at about -0.43, and odd ones a
        // straight upper edge at 0.6.
        const float y = i % 2 == 0 ? -0.6f + 0.2f * static_cast<float>(i % 7) / 7.0f : 0.6f;
        // Red starts again every 256 vertices while green climbs slowly, so a vertex lost or
        // repeated wrongly at the chunk boundary changes the image.
        vertices.push_back(Record(x, y, static_cast<float>(i % 256) / 255.0f, static_cast<float>(i) / 1000.0f, 0.5f));
    }
    return vertices;
}

// Two quads with their corners in order around the edge. The corners differ in colour, so the
// image depends on which diagonal splits the quad.
std::vector<ImmediateVertexRecord> Quads()
{
    return {Record(-0.8f, -0.8f, 1, 0, 0), Record(-0.1f, -0.8f, 0, 1, 0), Record(-0.1f, -0.1f, 0, 0, 1),
            Record(-0.8f, -0.1f, 1, 1, 1), Record(0.1f, 0.1f, 1, 1, 0),   Record(0.9f, 0.2f, 0, 1, 1),
            Record(0.8f, 0.9f, 1, 0, 1),   Record(0.2f, 0.8f, 0.5f, 0.5f, 0.5f)};
}

std::vector<ImmediateVertexRecord> Lines()
{
    std::vector<ImmediateVertexRecord> vertices;
    for (int i = 0; i < 6; ++i)
    {
        const float y = -0.8f + 0.3f * static_cast<float>(i);
        vertices.push_back(Record(-0.9f, y, 1, 0, 0));
        // Line i rises by 0.1 * i. The last one runs from 0.7 to 1.2 and leaves the target at the
        // top, so clipping is covered as well.
        vertices.push_back(Record(0.9f, y + 0.1f * static_cast<float>(i), 0, 0, 1));
    }
    return vertices;
}

// The vertices drawn straight through GL, read back bottom row first.
std::vector<uint8_t> DrawRaw(GfxPrimitiveType type, const std::vector<ImmediateVertexRecord>& vertices)
{
    RawTargetGLES target(kSize);
    GLuint array = 0, buffer = 0, indices = 0;
    // The same program text as the device uses, so a difference between the images has to come
    // from the way the vertices were drawn.
    const std::string vertexText = GlslStageText(kVertexColorProgram, "VERTEX");
    const std::string fragmentText = GlslStageText(kVertexColorProgram, "FRAGMENT");
    const GLuint program = LinkRawProgramGLES(vertexText.c_str(), fragmentText.c_str(), "_glesVertex", "_glesColor");
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ImmediateVertexRecord)),
                 vertices.data(), GL_STATIC_DRAW);
    // Slots 0 and 1 follow the order of the attribute names passed to LinkRawProgramGLES:
    // position, then colour.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ImmediateVertexRecord), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ImmediateVertexRecord),
                          reinterpret_cast<const void*>(offsetof(ImmediateVertexRecord, color)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    target.Clear();
    glUseProgram(program);
    const GLsizei count = static_cast<GLsizei>(vertices.size());
    switch (type)
    {
    case GfxPrimitiveType::Quads:
    {
        // OpenGL ES has no quad primitive, so each quad becomes the triangles 0, 1, 2 and 0, 2, 3.
        // The second quad gives 4, 5, 6 and 4, 6, 7. The device must choose the same diagonal for
        // the images to match.
        std::vector<uint16_t> quadIndices;
        for (uint16_t q = 0; q < count / 4; ++q)
            for (uint16_t i : {0, 1, 2, 0, 2, 3})
                quadIndices.push_back(static_cast<uint16_t>(q * 4 + i));
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 2), quadIndices.data(),
                     GL_STATIC_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadIndices.size()), GL_UNSIGNED_SHORT, nullptr);
        break;
    }
    case GfxPrimitiveType::TriangleStrip:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        break;
    case GfxPrimitiveType::Lines:
        glDrawArrays(GL_LINES, 0, count);
        break;
    default:
        glDrawArrays(GL_TRIANGLES, 0, count);
        break;
    }
    std::vector<uint8_t> pixels = target.Read();
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteBuffers(1, &buffer);
    // Stays 0 for the primitive types drawn without an index buffer.
    if (indices != 0)
        glDeleteBuffers(1, &indices);
    glDeleteVertexArrays(1, &array);
    glDeleteProgram(program);
    return pixels;
}

// Pixels of the image not of the clear colour.
size_t DrawnPixels(const std::vector<uint8_t>& pixels)
{
    size_t drawn = 0;
    // The bytes 33, 66 and 99 are the clear colour 0.2, 0.4 and 0.6 times 255. Alpha is not
    // compared.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (pixels[i] != 0x33 || pixels[i + 1] != 0x66 || pixels[i + 2] != 0x99)
            ++drawn;
    return drawn;
}

// Keeps the programs and buffers a test makes and gives them back to the device in TearDown.
// StartFrame and Bind together prepare a draw.
class ImmediateGLESTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // The device is null when SetUp left early. Otherwise programs and buffers are released
        // before the base TearDown ends the device's use.
        if (device != nullptr)
        {
            programs.DestroyAll(*device);
            for (GfxBuffer* buffer : buffers)
                device->ReleaseBuffer(buffer);
        }
        buffers.clear();
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
    }
    void Bind(GlslGpuProgramGLES& program, const GpuProgramParams* params)
    {
        // The sheet is empty because the programs used here take their colours from the vertices.
        BindGlslTestProgram(*device, &program, params, ShaderPropertyTestSheet());
    }
    // A cleared 64 x 64 colour and depth target with the first frame's states.
    void StartFrame()
    {
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        DepthStateDesc depth;
        depth.depthWrite = true;
        depth.depthFunc = CompareFunction::LessEqual;
        device->SetDepthState(device->CreateDepthState(depth));
        BlendStateDesc blend;
        device->SetBlendState(device->CreateBlendState(blend));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off;
        device->SetRasterState(device->CreateRasterState(raster));
        // Depth 1 lets the draws at z 0 pass the LessEqual test, and the colour is the one
        // DrawnPixels treats as background.
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    }

    GlslTestPrograms programs;
    std::vector<GfxBuffer*> buffers;
};
} // namespace DrawImmediateGLESTestsLocal

using namespace DrawImmediateGLESTestsLocal;

TEST_F(ImmediateGLESTest, TrianglesAStripAcrossTheChunkQuadsAndLinesEqualGLsOwnDrawing)
{
    struct Case
    {
        const char* what;
        GfxPrimitiveType type;
        std::vector<ImmediateVertexRecord> vertices;
        // Draw calls expected from the device. The strip needs two because its 1,000 vertices do
        // not fit the chunk of 768.
        uint32_t draws;
    };
    const Case cases[] = {
        {"triangles", GfxPrimitiveType::Triangles, Triangles(), 1},
        {"a strip of 1,000 vertices", GfxPrimitiveType::TriangleStrip, Strip(), 2},
        {"quads", GfxPrimitiveType::Quads, Quads(), 1},
        {"lines", GfxPrimitiveType::Lines, Lines(), 1},
    };
    std::vector<std::vector<uint8_t>> expected;
    for (const Case& c : cases)
        expected.push_back(DrawRaw(c.type, c.vertices));
    // The raw drawing changed GL bindings behind the device's back. Without this call the device
    // could skip a state change that it believes is already in place.
    device->InvalidateState();
    GlslGpuProgramGLES& program = programs.Make(kVertexColorProgram, "Immediate");
    ASSERT_TRUE(program.IsSupported());
    const uint32_t mask = (1u << static_cast<int>(ShaderChannel::Vertex)) | (1u << static_cast<int>(ShaderChannel::Color));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        StartFrame();
        Bind(program, programs.programs.back().record->params);
        // The counters keep running across the cases, so the check uses the difference from here.
        const GfxDeviceStats before = device->GetStats();
        device->ImmediateBegin(c.type, mask);
        for (const ImmediateVertexRecord& v : c.vertices)
        {
            // The colour goes first: ImmediateVertex completes a vertex with the colour that is
            // current at that moment.
            device->ImmediateColor(v.color[0], v.color[1], v.color[2], v.color[3]);
            device->ImmediateVertex(v.position[0], v.position[1], v.position[2]);
        }
        device->ImmediateEnd();
        EXPECT_EQ(device->GetStats().drawCalls - before.drawCalls, c.draws);
        const std::vector<uint8_t> frame = Read(0, 0, kSize, kSize);
        // For the strip this also proves the join: the second draw has to start with the last two
        // vertices of the first, or a gap would show.
        EXPECT_EQ(frame, expected[i]);
        // Two empty images would be equal too, so this makes sure that there is a drawing to
        // compare.
        EXPECT_GT(DrawnPixels(frame), 20u) << "something was drawn";
        EXPECT_TRUE(device->GetApi().CheckErrors(c.what, __FILE__, __LINE__));
    }
}

namespace DrawImmediateGLESTestsLocal
{
using GLESFirstFrame::Vertex;
constexpr uint32_t kJobs = 8;
// 24 vertices are 8 whole triangles, so no triangle is shared between jobs. Eight jobs write 192
// vertices, the grid's 64 triangles.
constexpr uint32_t kJobVertices = 24;

// A grid of 64 small triangles, each of its own colour.
std::vector<Vertex> GridTriangles()
{
    std::vector<Vertex> vertices;
    for (int i = 0; i < static_cast<int>(kJobs * kJobVertices / 3); ++i)
    {
        // Column i % 8 and row i / 8. The last column starts at 0.73 and ends at 0.93, still
        // inside the target.
        const float x = -0.95f + 0.24f * static_cast<float>(i % 8);
        const float y = -0.95f + 0.24f * static_cast<float>(i / 8);
        const uint8_t r = static_cast<uint8_t>(i * 4);
        const uint8_t g = static_cast<uint8_t>(255 - i * 3);
        vertices.push_back({x, y, 0.0f, r, g, 40, 255});
        vertices.push_back({x + 0.2f, y, 0.0f, r, g, 40, 255});
        vertices.push_back({x + 0.1f, y + 0.2f, 0.0f, r, g, 40, 255});
    }
    return vertices;
}

// The job function gets no pointer to the test's data, so the source is reached through this
// variable. It is set before the jobs are scheduled and the workers only read it.
const std::vector<Vertex>* s_Source = nullptr;
// Job 2 copies vertices 48 to 71 of the source into its own descriptor's memory. The ranges do not
// overlap, so the jobs need no lock. A descriptor without vertex memory is left alone.
void CopyTriangles(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    DynamicVBOGeometryJobDescriptor& d = descriptors[index];
    if (d.vertexData != nullptr)
        memcpy(d.vertexData, s_Source->data() + static_cast<size_t>(index) * kJobVertices,
               static_cast<size_t>(d.vertexCount) * d.vertexStride);
}
} // namespace DrawImmediateGLESTestsLocal

// Draws the grid from a buffer filled by SetBufferData, then from one filled by jobs, and compares
// the images. The same lambda draws both, so just the way the vertices were written differs.
TEST_F(ImmediateGLESTest, GeometryJobsOnSevenWorkersGiveTheImageOfTheSameVerticesWrittenOnTheMainThread)
{
    const std::vector<Vertex> source = GridTriangles();
    s_Source = &source;
    const size_t bytes = source.size() * sizeof(Vertex);
    GlslGpuProgramGLES& program = programs.Make(GLESFirstFrame::kProgram, "FirstFrame");
    ASSERT_TRUE(program.IsSupported());
    VertexChannelsInfo channels{};
    // Channel 0 is the position, three floats at offset 0; channel 3 is the colour, four
    // normalised bytes at offset 12, right after them.
    channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
    channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    VertexDeclaration* declaration = device->GetVertexDeclaration(channels);
    auto draw = [&](GfxBuffer* vertices) {
        StartFrame();
        Bind(program, programs.programs.back().record->params);
        DrawBuffersRange range;
        range.vertexCount = static_cast<uint32_t>(source.size());
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {sizeof(Vertex)};
        device->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, declaration);
        return Read(0, 0, kSize, kSize);
    };

    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(bytes);
    desc.target = kGfxBufferTargetVertex;
    desc.stride = sizeof(Vertex);
    GfxBuffer* written = device->CreateBuffer(desc);
    buffers.push_back(written);
    device->SetBufferData(written, source.data(), bytes);
    const std::vector<uint8_t> expected = draw(written);

    CreateJobQueue("GeometryJobsGLES", "GeometryJobWorker", 7);
    SetGfxDevice(device);
    ReleaseGeometryJobTasks();
    desc.mode = kGfxBufferModeDynamic;
    GfxBuffer* filled = device->CreateBuffer(desc);
    buffers.push_back(filled);
    // Passes the full size without data, so the contents are left to the jobs.
    device->SetBufferData(filled, nullptr, bytes);
    DynamicVBOGeometryJobDescriptor descriptors[kJobs];
    for (DynamicVBOGeometryJobDescriptor& d : descriptors)
    {
        d.vertexCount = kJobVertices;
        d.vertexStride = sizeof(Vertex);
        d.indexStride = 2;
    }
    DynamicVBOChunk chunk;
    chunk.buffer = filled;
    // The chunk holds vertices alone, which is why the call below passes null for the index chunk.
    chunk.kind = kDynamicVBOChunkVertices;
    GeometryJobFence slot = GetGeometryJobTasks().ReserveJobSlot();
    EXPECT_EQ(device->ScheduleDynamicVBOGeometryJobs(slot, &CopyTriangles, nullptr, descriptors, kJobs, &chunk, nullptr),
              0);
    // The draw must not start before the workers have finished writing. The wait also resets the
    // slot to kNoGeometryJob, as the next check confirms.
    device->WaitGeometryJob(slot);
    EXPECT_EQ(slot, kNoGeometryJob);
    const std::vector<uint8_t> frame = draw(filled);
    ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::Always);
    SetGfxDevice(nullptr);
    ReleaseGeometryJobTasks();
    DestroyJobQueue();
    // Cleared after the queue is destroyed, when no worker is left to read it. The image checks
    // come last, so a failure there cannot cut this cleanup short.
    s_Source = nullptr;

    EXPECT_EQ(frame, expected);
    EXPECT_GT(DrawnPixels(frame), 200u) << "something was drawn";
    EXPECT_TRUE(device->GetApi().CheckErrors("geometry jobs", __FILE__, __LINE__));
}
