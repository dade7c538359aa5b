// The OpenGL ES device's draws on Mesa's llvmpipe: the first frame (a cleared render texture with
// depth, one indexed draw of a uniform-coloured quad, a flat-shaded triangle and a triangle the
// depth test rejects) equal byte for byte to the same frame drawn straight through GL, into a
// render texture and into the back buffer, and on fresh contexts whatever state GL held there; the
// records' variations as a table; the statistics.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESFirstFrame.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "StandIns/GLES/GLESContext.h"

#include <cstring>
#include <memory>
#include <vector>

namespace GfxDeviceGLESDrawsTestsLocal
{
using namespace GLESFirstFrame;

// Packs one RGBA8 pixel as 0xRRGGBBAA, so the bytes 33 66 99 FF read as 0x336699FF and the
// expected colours can be written as single literals. Rows are tightly packed, and x and y must
// lie inside the image, since nothing checks them.
uint32_t At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y, int32_t width = kSize)
{
    // The product is formed in size_t, and the bytes are widened to uint32_t before the shifts,
    // because a byte of 0x80 or more shifted left by 24 would not fit a signed int.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return (uint32_t{pixels[i]} << 24) | (uint32_t{pixels[i + 1]} << 16) | (uint32_t{pixels[i + 2]} << 8) |
           pixels[i + 3];
}

// Shared fixture of the draw tests. It keeps the programs and buffers a test makes and gives them
// back to the device in TearDown, so a test never releases what it got from Make or Buffer.
class DrawTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        // The context check comes first, so nothing below is set up when no GL context can be had.
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        SetShaderPropertySheetLookup(&ShaderPropertyTestSheet::LookUp);
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped early, so the device can still be null
        // here.
        if (device != nullptr)
        {
            // Programs and buffers are handed back while the device still exists, which is why
            // this precedes the base class's TearDown.
            programs.DestroyAll(*device);
            for (GfxBuffer* buffer : buffers)
                device->ReleaseBuffer(buffer);
        }
        buffers.clear();
        GLESDeviceTest::TearDown();
        SetShaderPropertySheetLookup(nullptr);
        EndGlslProgramTests();
    }
    // The program stays owned by `programs`. Its place there is the order of the Make calls, and
    // that is the index Bind takes: 0 for the first program made, 1 for the second.
    GlslGpuProgramGLES* Make(const char* text) { return &programs.Make(text, "FirstFrame"); }
    // Binds the program with the first frame's tint.
    void Bind(size_t index)
    {
        ShaderPropertyTestSheet sheet;
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), kTint, 1);
        BindGlslTestProgram(*device, programs.programs[index].program, programs.programs[index].record->params, sheet);
    }
    // Creates a buffer, fills it and records it in `buffers` for release in TearDown. The size is
    // in bytes, so callers multiply element counts: 12 16-bit indices are passed as 24.
    GfxBuffer* Buffer(uint32_t target, const void* data, size_t size, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = static_cast<uint32_t>(size);
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = device->CreateBuffer(desc);
        device->SetBufferData(buffer, data, size);
        buffers.push_back(buffer);
        return buffer;
    }
    // Position (3 floats) and colour (4 bytes) in one 16-byte stream, unless told otherwise.
    VertexDeclaration* Declaration(uint8_t colorStream = 0, uint8_t colorOffset = 12, bool normal = false)
    {
        // Channel 0 is the position and channel 3 the colour. Three floats take bytes 0 to 11,
        // which puts the default colour offset at 12.
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels.channels[3] = ChannelInfo{colorStream, colorOffset, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        if (normal)
            channels.channels[1] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        // The optional channel 1 reads the position's own bytes, so it needs no further data in
        // the stream; it is there only to declare a channel that the program has no input for.
        return device->GetVertexDeclaration(channels);
    }
    // Sets every state block the frame relies on. LessEqual with depth writes makes the later,
    // farther triangle fail against the quad, and culling is off so that the winding of the
    // triangles does not matter.
    void SetFrameStates()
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
    // The first frame's clear and draw through the device into the active target.
    void DrawFrame(GfxBuffer* indices, GfxBuffer* vertices, VertexDeclaration* declaration)
    {
        SetFrameStates();
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        DrawFrameRecord(indices, vertices, declaration);
    }
    // Issues the draw alone, with no states and no clear, so it also serves inside a render pass,
    // where the load actions do the clearing. The base vertex is added to each index, which lets
    // the same indices draw a copy of the vertices that lies further into the buffer.
    void DrawFrameRecord(GfxBuffer* indices, GfxBuffer* vertices, VertexDeclaration* declaration,
                         uint32_t baseVertex = 0)
    {
        DrawBuffersRange range;
        range.indexCount = static_cast<uint32_t>(Indices().size());
        range.vertexCount = static_cast<uint32_t>(Vertices().size());
        range.baseVertex = baseVertex;
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {sizeof(Vertex)};
        device->DrawBuffers(indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, declaration);
    }

    // The first frame drawn from the vertices at a byte offset of the buffer, and read back.
    std::vector<uint8_t> DrawFromAndRead(GfxBuffer* indices, GfxBuffer* vertices, size_t offset)
    {
        // The byte offset becomes a base vertex by division, so it has to be a multiple of the
        // 16-byte vertex: offset 160 gives base vertex 10. Any remainder would be dropped
        // silently. The clear ensures that what is read back comes from this draw and not from an
        // earlier one.
        SetFrameStates();
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        DrawFrameRecord(indices, vertices, Declaration(), static_cast<uint32_t>(offset / sizeof(Vertex)));
        return Read(0, 0, kSize, kSize);
    }

    GlslTestPrograms programs;
    // Buffers that TearDown still has to release. A test that releases them itself must also clear
    // this list, or they would be released twice.
    std::vector<GfxBuffer*> buffers;
};
} // namespace GfxDeviceGLESDrawsTestsLocal

using namespace GfxDeviceGLESDrawsTestsLocal;

// Checks the device against a reference drawn by plain GL calls, first in a render texture and
// then in the back buffer. The single pixels are checked before the whole image, so that a failure
// says which part of the frame went wrong.
TEST_F(DrawTest, TheFirstFrameEqualsGLsOwnDrawingByteForByte)
{
    const std::vector<uint8_t> expected = DrawRaw();
    // DrawRaw changed GL state behind the device's back. The device has to forget what it believes
    // is set, or it could skip calls that are now needed.
    device->InvalidateState();
    ASSERT_TRUE(Make(kProgram)->IsSupported());
    Bind(0);
    GfxBuffer* vertices =
        Buffer(kGfxBufferTargetVertex, Vertices().data(), Vertices().size() * sizeof(Vertex), sizeof(Vertex));
    GfxBuffer* indices = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
    Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
    // Taken as a copy, so that it keeps the counts from before the draw while the device goes on
    // counting.
    const GfxDeviceStats before = device->GetStats();
    DrawFrame(indices, vertices, Declaration());
    const std::vector<uint8_t> frame = Read(0, 0, kSize, kSize);

    EXPECT_EQ(At(frame, 32, 32), 0xFF8000FFu) << "inside the quad";
    // The clear colour in bytes: 0.2 * 255 = 51 = 0x33, 0.4 * 255 = 102 = 0x66 and 0.6 * 255 = 153
    // = 0x99, with full alpha.
    EXPECT_EQ(At(frame, 2, 2), 0x336699FFu) << "outside everything";
    EXPECT_EQ(At(frame, 32, 28), 0xFF8000FFu) << "behind the quad: the white triangle is rejected";
    EXPECT_EQ(At(frame, 59, 7), 0x0000FFFFu) << "flat: the last vertex's colour";
    EXPECT_EQ(frame, expected);
    const GfxDeviceStats& after = device->GetStats();
    EXPECT_EQ(after.drawCalls - before.drawCalls, 1u);
    EXPECT_EQ(after.batches - before.batches, 1u);
    // Two triangles for the quad and one for each of the two others make 4, and 4 + 3 + 3 vertices
    // make 10. The triangle rejected by the depth test is counted too, since the counts come from
    // the submitted records and not from the pixels.
    EXPECT_EQ(after.triangles - before.triangles, 4u);
    EXPECT_EQ(after.vertices - before.vertices, 10u);
    EXPECT_TRUE(device->GetApi().CheckErrors("first frame", __FILE__, __LINE__));

    // The same frame in the back buffer's lower-left corner, read top row first.
    Target(device->GetBackBufferColorSurface().object, device->GetBackBufferDepthSurface().object);
    // The viewport is narrowed to the frame's size because the back buffer may be larger than the
    // frame; otherwise the image would be scaled and could not match.
    device->SetViewport(RectInt{0, 0, kSize, kSize});
    DrawFrame(indices, vertices, Declaration());
    dynamic_array<uint8_t> back(kMemTempAlloc);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(device->ReadBackBufferRGBA8(back, width, height));
    for (int32_t y = 0; y < kSize; ++y)
    {
        // The reference has its bottom row first and this read-back its top row first, so row y is
        // found at height - 1 - y: with a height of 100, row 0 is the last one, at 99. The step is
        // the back buffer's own width, while only the first kSize pixels of the row are compared.
        const uint8_t* row = back.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        ASSERT_EQ(std::memcmp(row, expected.data() + static_cast<size_t>(y) * kSize * 4, kSize * 4), 0) << "row " << y;
    }
}

// Contexts of the device's share group for one test, each left with GL state of the test's choosing;
// released, with the device back on its own context, when the test ends (the device keeps a record per
// context while it lives, so none is released sooner and a later one cannot take its place).
class FreshContexts
{
public:
    // Remembers the context that is current now as the one to return to and to share objects with,
    // so it must be constructed while the device's own context is current.
    explicit FreshContexts(GfxDeviceGLES& device) : m_Device(device), m_Main(GLESContext::GetCurrentContext()) {}
    ~FreshContexts()
    {
        // GL and the device both go back to the main context first, so that no context is released
        // while either still uses it.
        GLESContext::SetCurrentContext(m_Main);
        m_Device.SetActiveContext(reinterpret_cast<void*>(GfxDeviceGLES::kMasterContext));
        for (GLESContext* context : m_Contexts)
            GLESContext::Release(context);
    }
    FreshContexts(const FreshContexts&) = delete;
    FreshContexts& operator=(const FreshContexts&) = delete;

    // A new context made current, state set on it straight through GL, then handed to the device.
    bool Activate(void (*setState)())
    {
        // Sharing with the main context makes the buffers and programs created there usable here.
        // State such as the depth test, masks and current program is not shared, so each context
        // starts with its own.
        GLESContext* context = GLESContext::Create(3, m_Main);
        if (context == nullptr)
            return false;
        // Recorded before it is used, so the destructor releases it whatever happens afterwards.
        m_Contexts.push_back(context);
        GLESContext::SetCurrentContext(context);
        // The state is changed before the device hears of the context. The device therefore has no
        // record of these values and can only draw correctly if it sets all it depends on itself.
        setState();
        m_Device.SetActiveContext(context);
        return true;
    }

private:
    GfxDeviceGLES& m_Device;
    GLESContext* m_Main;
    std::vector<GLESContext*> m_Contexts;
};

// Runs the first frame once per row, each on a new context whose GL state would spoil the frame if
// the device took GL's defaults for granted.
TEST_F(DrawTest, TheFirstFrameIsDrawnOnAFreshContextWhenGLHeldOtherStateBefore)
{
    const std::vector<uint8_t> expected = DrawRaw();
    device->InvalidateState();
    ASSERT_TRUE(Make(kProgram)->IsSupported());
    GfxBuffer* vertices =
        Buffer(kGfxBufferTargetVertex, Vertices().data(), Vertices().size() * sizeof(Vertex), sizeof(Vertex));
    GfxBuffer* indices = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
    struct Case
    {
        const char* what;
        void (*setState)();
    };
    // Several rows bear on the clear as well as on the draw: glClear obeys the colour and depth
    // masks and the scissor, and rasterizer discard drops it altogether. With depth writes left
    // off, for instance, neither the clear nor the quad would reach the depth buffer. The lambdas
    // capture nothing, so they convert to plain function pointers.
    static const Case cases[] = {
        {"depth test off", [] { glDisable(GL_DEPTH_TEST); }},
        {"depth test never passing", [] { glEnable(GL_DEPTH_TEST), glDepthFunc(GL_NEVER); }},
        {"depth test passing farther fragments", [] { glEnable(GL_DEPTH_TEST), glDepthFunc(GL_GREATER); }},
        {"both faces culled", [] { glEnable(GL_CULL_FACE), glCullFace(GL_FRONT_AND_BACK); }},
        {"front faces culled, counter-clockwise in front",
         [] { glEnable(GL_CULL_FACE), glCullFace(GL_FRONT), glFrontFace(GL_CCW); }},
        {"depth writes off", [] { glDepthMask(GL_FALSE); }},
        {"colour writes off", [] { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); }},
        {"stencil test never passing", [] { glEnable(GL_STENCIL_TEST), glStencilFunc(GL_NEVER, 1, 0xFF); }},
        {"blending to black", [] { glEnable(GL_BLEND), glBlendFunc(GL_ZERO, GL_ZERO); }},
        {"a scissor of one pixel", [] { glEnable(GL_SCISSOR_TEST), glScissor(0, 0, 1, 1); }},
        {"rasterizer discard", [] { glEnable(GL_RASTERIZER_DISCARD); }},
        {"all of them", [] {
             // Here states hide one another: the depth test is off while its function is GL_NEVER,
             // so switching the test on without also setting the function would reject every
             // fragment.
             glDisable(GL_DEPTH_TEST), glDepthFunc(GL_NEVER), glEnable(GL_CULL_FACE), glCullFace(GL_FRONT_AND_BACK);
             glDepthMask(GL_FALSE), glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
             glEnable(GL_STENCIL_TEST), glStencilFunc(GL_NEVER, 1, 0xFF), glEnable(GL_BLEND), glBlendFunc(GL_ZERO, GL_ZERO);
             glEnable(GL_SCISSOR_TEST), glScissor(0, 0, 1, 1), glEnable(GL_RASTERIZER_DISCARD);
         }},
    };
    // A local of the test body, so it is destroyed before TearDown runs, and the programs and
    // buffers are released with the device back on its own context.
    FreshContexts contexts(*device);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(contexts.Activate(c.setState));
        // The current program belongs to a context, so it is bound again after each switch.
        Bind(0);
        // A new target each time: a frame that drew nothing must not show the one before.
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        DrawFrame(indices, vertices, Declaration());
        EXPECT_EQ(Read(0, 0, kSize, kSize), expected);
        EXPECT_TRUE(device->GetApi().CheckErrors(c.what, __FILE__, __LINE__));
    }
}

// Each row changes one thing about how the same frame is submitted. The result must be either the
// full reference image or exactly the cleared one, without a log message or a GL error in both
// cases.
TEST_F(DrawTest, DrawsTheFrameFromEveryLayoutOfTheSameDataAndNothingFromEmptyRecordsOrMissingPrograms)
{
    const std::vector<uint8_t> expected = DrawRaw();
    device->InvalidateState();
    std::vector<uint8_t> cleared(expected.size());
    // The clear colour as bytes, repeated over the whole image: what a draw that is skipped must
    // leave behind.
    for (size_t i = 0; i < cleared.size(); i += 4)
        std::memcpy(&cleared[i], "\x33\x66\x99\xFF", 4);
    ASSERT_TRUE(Make(kProgram)->IsSupported());
    // Misspells the output at its assignment, so the shader writes to an undeclared name and fails
    // to compile. The text must contain "fragColor = " exactly, 12 characters long; if it were not
    // found, replace would throw.
    const std::string broken = std::string(kProgram).replace(std::string(kProgram).find("fragColor = "), 12, "fragColr = ");
    {
        // Catches the messages of the intended compile failure and requires that there are some.
        // The scope ends before the draws, which have captures of their own.
        LogCapture capture;
        EXPECT_FALSE(Make(broken.c_str())->IsSupported());
        EXPECT_TRUE(!capture.GetEntries().empty() || !capture.GetConsoleText().empty());
    }

    // The same data in other shapes: the indices widened to 32 bits, and the vertices split into a
    // 12-byte position stream and a 4-byte colour stream.
    std::vector<uint32_t> wideIndices(Indices().begin(), Indices().end());
    std::vector<float> positions;
    std::vector<uint8_t> colours;
    for (const Vertex& v : Vertices())
    {
        positions.insert(positions.end(), {v.x, v.y, v.z});
        colours.insert(colours.end(), {v.r, v.g, v.b, v.a});
    }
    GfxBuffer* vertices =
        Buffer(kGfxBufferTargetVertex, Vertices().data(), Vertices().size() * sizeof(Vertex), sizeof(Vertex));
    GfxBuffer* narrow = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
    GfxBuffer* wide = Buffer(kGfxBufferTargetIndex, wideIndices.data(), wideIndices.size() * 4, 4);
    GfxBuffer* positionStream = Buffer(kGfxBufferTargetVertex, positions.data(), positions.size() * 4, 12);
    GfxBuffer* colourStream = Buffer(kGfxBufferTargetVertex, colours.data(), colours.size(), 4);
    GfxBuffer* unfilled = nullptr;
    {
        GfxBufferDesc desc;
        desc.size = static_cast<uint32_t>(Indices().size() * 2);
        desc.target = kGfxBufferTargetIndex;
        desc.stride = 2;
        // Created but never given data, so it has a description and no storage to draw from.
        unfilled = device->CreateBuffer(desc);
        buffers.push_back(unfilled);
    }

    // One way to submit the frame. With a single stream the second entry of the arrays stays null
    // and zero, the colour's stream and offset go to Declaration, `program` is an index for Bind,
    // and `drawn` says which of the two images to expect.
    struct Case
    {
        const char* name;
        GfxBuffer* indices;
        GfxBuffer* streams[2];
        uint32_t strides[2];
        int32_t streamCount;
        uint8_t colourStream, colourOffset;
        bool extraChannel;
        uint32_t indexCount;
        size_t program;
        bool drawn;
    };
    const uint32_t all = static_cast<uint32_t>(Indices().size());
    const Case cases[] = {
        {"32-bit indices", wide, {vertices}, {16}, 1, 0, 12, false, all, 0, true},
        {"two streams", narrow, {positionStream, colourStream}, {12, 4}, 2, 1, 0, false, all, 0, true},
        {"a channel the program lacks", narrow, {vertices}, {16}, 1, 0, 12, true, all, 0, true},
        {"an index count of 0", narrow, {vertices}, {16}, 1, 0, 12, false, 0, 0, false},
        {"a program that failed", narrow, {vertices}, {16}, 1, 0, 12, false, all, 1, false},
        {"an index buffer without storage", unfilled, {vertices}, {16}, 1, 0, 12, false, all, 0, false},
    };
    // All rows share these two surfaces, so the clear in the loop is what keeps a row that draws
    // nothing from showing the previous row's frame.
    RenderSurfaceGLES* color = MakeColor(kSize, kSize, 8);
    RenderSurfaceGLES* depth = MakeDepth(kSize, kSize);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bind(c.program);
        Target(color, depth);
        SetFrameStates();
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        DrawBuffersRange range;
        range.indexCount = c.indexCount;
        range.vertexCount = static_cast<uint32_t>(Vertices().size());
        // Starts after Bind, so only messages from the draw itself count. The rows that draw
        // nothing have to be skipped silently.
        LogCapture capture;
        device->DrawBuffers(c.indices, GfxPrimitiveType::Triangles, c.streams, c.strides, c.streamCount, &range, 1,
                            Declaration(c.colourStream, c.colourOffset, c.extraChannel));
        EXPECT_TRUE(capture.GetEntries().empty());
        EXPECT_EQ(Read(0, 0, kSize, kSize) == expected, c.drawn);
        // Differing from the reference is not enough for a skipped draw, since a partly drawn
        // frame would differ too; the image must be the untouched clear.
        if (!c.drawn)
            EXPECT_EQ(Read(0, 0, kSize, kSize), cleared);
        EXPECT_TRUE(device->GetApi().CheckErrors(c.name, __FILE__, __LINE__));
    }
}

// Looks only at the counters. Each call submits two equal records, which must count as two draws
// but one batch.
TEST_F(DrawTest, CountsPrimitivesByTopologyAndInstancesAndOneBatchPerCall)
{
    ASSERT_TRUE(Make(kProgram)->IsSupported());
    Bind(0);
    GfxBuffer* vertices =
        Buffer(kGfxBufferTargetVertex, Vertices().data(), Vertices().size() * sizeof(Vertex), sizeof(Vertex));
    // Every index is 0, so all triangles and lines collapse to a point and the picture means
    // nothing. 24 indices are more than the longest record reads, which is 7.
    std::vector<uint16_t> many(24, 0);
    GfxBuffer* indices = Buffer(kGfxBufferTargetIndex, many.data(), many.size() * 2, 2);
    Target(MakeColor(8, 8, 8), nullptr);
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t count;
        uint32_t instances;
        uint32_t primitives;
    };
    // Expected primitives of one record. An instance count of 0 counts as one instance, so 6
    // indices give 2 triangles, and 3 instances give 6. Quads count as the triangles they are
    // drawn with, 6 / 3 = 2. A triangle strip of 5 gives 5 - 2 = 3, and a line strip of 1 gives
    // none.
    const Case cases[] = {
        {GfxPrimitiveType::Triangles, 6, 0, 2},     {GfxPrimitiveType::Triangles, 6, 3, 6},
        {GfxPrimitiveType::Quads, 6, 1, 2},         {GfxPrimitiveType::TriangleStrip, 5, 1, 3},
        {GfxPrimitiveType::LineStrip, 1, 1, 0},     {GfxPrimitiveType::Lines, 4, 2, 4},
        {GfxPrimitiveType::Points, 7, 1, 7},
    };
    GfxBuffer* streams[1] = {vertices};
    const uint32_t strides[1] = {sizeof(Vertex)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.topology));
        const GfxDeviceStats before = device->GetStats();
        DrawBuffersRange ranges[2];
        for (DrawBuffersRange& range : ranges)
        {
            range.topology = c.topology;
            range.indexCount = c.count;
            range.vertexCount = 4;
            range.instanceCount = c.instances;
        }
        // The call says Triangles for every row, while the records carry the row's own topology.
        // The counts must follow the records.
        device->DrawBuffers(indices, GfxPrimitiveType::Triangles, streams, strides, 1, ranges, 2, Declaration());
        const GfxDeviceStats& after = device->GetStats();
        EXPECT_EQ(after.drawCalls - before.drawCalls, 2u);
        EXPECT_EQ(after.batches - before.batches, 1u);
        EXPECT_EQ(after.primitives - before.primitives, 2 * c.primitives);
        // Vertices are counted per instance: with 3 instances it is 2 * 4 * 3 = 24, and the max
        // makes 0 instances count as 1.
        EXPECT_EQ(after.vertices - before.vertices, 2 * 4 * std::max(c.instances, 1u));
    }
}

// Draws the frame inside a render pass that clears through its load actions, then again into plain
// targets after a discard, and expects the reference image both times.
TEST_F(DrawTest, ARenderPassDrawsAndReadsBackWhatPlainRenderTargetsGive)
{
    const std::vector<uint8_t> expected = DrawRaw();
    device->InvalidateState();
    ASSERT_TRUE(Make(kProgram)->IsSupported());
    Bind(0);
    GfxBuffer* vertices =
        Buffer(kGfxBufferTargetVertex, Vertices().data(), Vertices().size() * sizeof(Vertex), sizeof(Vertex));
    GfxBuffer* indices = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
    RenderSurfaceGLES* color = MakeColor(kSize, kSize, 8);
    RenderSurfaceGLES* depth = MakeDepth(kSize, kSize);

    // Clears by the attachments' load actions, then the frame's one draw.
    RenderPassAttachment attachments[2];
    attachments[0].surface = color;
    attachments[0].loadAction = kLoadActionClear;
    attachments[0].clearValue = RenderPassClearValue::FromColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    attachments[1].surface = depth;
    attachments[1].loadAction = kLoadActionClear;
    // The depth is needed only while the pass runs, so it is not stored; the read-back below
    // therefore targets the colour surface alone.
    attachments[1].storeAction = kStoreActionMemoryless;
    attachments[1].clearValue = RenderPassClearValue::FromDepthStencil(1.0f, 0);
    RenderPassSubPass subPass;
    // Attachments are named by their index in the array: 0 is the colour surface, and
    // depthAttachment = 1 below is the depth surface. The setup only points at the array and the
    // subpass, so both must stay alive while it is used.
    subPass.colors = RenderPassAttachmentIndices{0};
    RenderPassSetup pass;
    pass.subPasses = &subPass;
    pass.subPassCount = 1;
    pass.attachments = attachments;
    pass.attachmentCount = 2;
    pass.depthAttachment = 1;
    SetFrameStates();
    ASSERT_TRUE(device->BeginRenderPass(pass));
    DrawFrameRecord(indices, vertices, Declaration());
    device->EndRenderPass();
    Target(color, nullptr);
    EXPECT_EQ(Read(0, 0, kSize, kSize), expected);

    // A don't-care load, then the same draw over a full clear: the draw's pixels are the same.
    Target(color, depth);
    // After the discard the old pixels are undefined. The result is still fixed, because DrawFrame
    // clears the whole colour and depth surfaces before it draws.
    device->DiscardRenderSurfaceContents(color);
    DrawFrame(indices, vertices, Declaration());
    EXPECT_EQ(Read(0, 0, kSize, kSize), expected);
    EXPECT_TRUE(device->GetApi().CheckErrors("render pass", __FILE__, __LINE__));
}

// Indirect draws came to OpenGL ES with 3.1. At the 3.0 level the call must leave the cleared
// image and raise no GL error; at 3.2 it must give the reference image.
TEST_F(DrawTest, DrawsIndirectlyAtES32AndSkipsIndirectDrawsAtES30)
{
    const std::vector<uint8_t> expected = DrawRaw();
    std::vector<uint8_t> cleared(expected.size());
    for (size_t i = 0; i < cleared.size(); i += 4)
        std::memcpy(&cleared[i], "\x33\x66\x99\xFF", 4);
    // The same Mesa context, once at the ES 3.0 level and once at ES 3.2.
    for (const bool es32 : {false, true})
    {
        SCOPED_TRACE(es32 ? "ES 3.2" : "ES 3.0");
        if (es32)
        {
            // Programs and buffers belong to the device that Remake replaces, so they are released
            // through it first. Clearing the list keeps TearDown from releasing them again through
            // the new device.
            programs.DestroyAll(*device);
            for (GfxBuffer* buffer : buffers)
                device->ReleaseBuffer(buffer);
            buffers.clear();
            ASSERT_NE(Remake(6), nullptr);
            ASSERT_EQ(device->GetDeviceLevel(), kGfxLevelES32);
        }
        device->InvalidateState();
        ASSERT_TRUE(Make(kProgram)->IsSupported());
        Bind(0);
        GfxBuffer* vertices =
            Buffer(kGfxBufferTargetVertex, Vertices().data(), Vertices().size() * sizeof(Vertex), sizeof(Vertex));
        GfxBuffer* indices = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
        // count, instances, first index, base vertex, base instance
        const uint32_t arguments[5] = {static_cast<uint32_t>(Indices().size()), 1, 0, 0, 0};
        GfxBuffer* argumentBuffer = Buffer(kGfxBufferTargetVertex, arguments, sizeof(arguments), 4);
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        SetFrameStates();
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {sizeof(Vertex)};
        device->DrawBuffersIndirect(indices, GfxPrimitiveType::Triangles, streams, strides, 1, argumentBuffer, 0,
                                    Declaration());
        EXPECT_EQ(Read(0, 0, kSize, kSize), es32 ? expected : cleared);
        EXPECT_TRUE(device->GetApi().CheckErrors("indirect", __FILE__, __LINE__));
    }
}

// Follows buffer writes through direct mapping, through the refusal for an immutable buffer and
// through the CPU copy, reading the bytes back from GL after the writes that succeed.
TEST_F(DrawTest, BufferWritesMapByModeAndUploadExactlyTheBytesWrittenThroughTheCopy)
{
    GfxBufferDesc desc;
    desc.size = 256;
    // With both targets set, each upload must show in the vertex counters and in the index
    // counters.
    desc.target = kGfxBufferTargetVertex | kGfxBufferTargetIndex;
    desc.mode = kGfxBufferModeDynamic;
    std::vector<uint8_t> bytes(256);
    // Each byte holds its own offset, so a write that lands in the wrong place shows up in the
    // comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // Copies the bytes out before unmapping, since the mapped pointer is no longer valid
    // afterwards. It reads 256 bytes, so it suits only buffers of that size.
    auto readBack = [&](GfxBuffer* buffer) {
        DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
        const uint8_t* mapped = static_cast<const uint8_t*>(data->Map(0, 256, GL_MAP_READ_BIT));
        std::vector<uint8_t> out(mapped, mapped + 256);
        data->Unmap();
        return out;
    };

    GfxBuffer* mapped = device->CreateBuffer(desc);
    buffers.push_back(mapped);
    const GfxDeviceStats before = device->GetStats();
    device->SetBufferData(mapped, bytes.data(), bytes.size());
    // Size 0 maps from the offset to the end.
    uint8_t* write = static_cast<uint8_t*>(device->BeginBufferWrite(mapped, 192, 0));
    ASSERT_NE(write, nullptr);
    std::memset(write, 0xAB, 64);
    device->EndBufferWrite(mapped, 64);
    std::vector<uint8_t> expected = bytes;
    std::fill(expected.begin() + 192, expected.end(), 0xAB);
    EXPECT_EQ(readBack(mapped), expected);
    const GfxDeviceStats& after = device->GetStats();
    // Two uploads: the 256 bytes of SetBufferData and the 64 bytes from offset 192 to the end.
    EXPECT_EQ(after.vertexUploads - before.vertexUploads, 2u);
    EXPECT_EQ(after.vertexUploadBytes - before.vertexUploadBytes, 256u + 64u);
    EXPECT_EQ(after.indexUploads - before.indexUploads, 2u);
    EXPECT_EQ(after.indexUploadBytes - before.indexUploadBytes, 256u + 64u);

    // An immutable buffer is not mapped for writing.
    GfxBufferDesc immutable = desc;
    immutable.mode = kGfxBufferModeImmutable;
    GfxBuffer* fixed = device->CreateBuffer(immutable);
    buffers.push_back(fixed);
    device->SetBufferData(fixed, bytes.data(), bytes.size());
    EXPECT_EQ(device->BeginBufferWrite(fixed, 0, 16), nullptr);

    // Without range mapping the write goes through the CPU copy: only the bytes written reach GL.
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    caps.hasMapBufferRange = false;
    GfxBuffer* copied = device->CreateBuffer(desc);
    buffers.push_back(copied);
    device->SetBufferData(copied, bytes.data(), bytes.size());
    // Asks for 50 bytes at offset 100 but finishes with only 20 written. Bytes 100 to 119 must
    // become 0xCD, while 120 to 149 keep their old values in GL although the copy has changed
    // there.
    write = static_cast<uint8_t*>(device->BeginBufferWrite(copied, 100, 50));
    ASSERT_NE(write, nullptr);
    std::memset(write, 0xCD, 50);
    write[-1] = 0xEE; // outside the bytes written: never uploaded
    device->EndBufferWrite(copied, 20);
    // Put back before readBack maps the buffer, and so that later code finds the capability as it
    // was.
    caps.hasMapBufferRange = true;
    expected = bytes;
    std::fill(expected.begin() + 100, expected.begin() + 120, 0xCD);
    EXPECT_EQ(readBack(copied), expected);
    EXPECT_TRUE(device->GetApi().CheckErrors("buffer writes", __FILE__, __LINE__));
}

// A transient buffer takes the chunks a frame appends in one storage, each drawn from where it was
// written; a frame that starts at 0 again while the storage is still in flight takes another, so the
// last frame's draws keep their bytes.
TEST_F(DrawTest, TransientChunksOfAFrameShareOneStorageAndTheNextFrameTakesAnother)
{
    const std::vector<uint8_t> expected = DrawRaw();
    device->InvalidateState();
    ASSERT_TRUE(Make(kProgram)->IsSupported());
    Bind(0);
    GfxBuffer* indices = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
    constexpr uint32_t kCapacity = 64 * 1024;
    DynamicVBOScratchMemory* scratch = nullptr;
    GfxBuffer* transient = device->CreateTransientBuffer(kCapacity, kGfxBufferTargetVertex, &scratch);
    ASSERT_NE(transient, nullptr);
    // The caller gets a real buffer and no scratch memory, so the chunks are written with
    // BeginBufferWrite and EndBufferWrite.
    ASSERT_EQ(scratch, nullptr);
    buffers.push_back(transient);
    // Null data sets the size without giving any contents; the chunks fill it later.
    device->SetBufferData(transient, nullptr, kCapacity);
    Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
    const size_t bytes = Vertices().size() * sizeof(Vertex);
    // Writes one copy of the frame's vertices at the offset and returns the storage that now backs
    // the buffer. The tests below compare these pointers to see whether the storage was kept or
    // replaced.
    auto write = [&](size_t offset) {
        void* to = device->BeginBufferWrite(transient, offset, bytes);
        EXPECT_NE(to, nullptr);
        if (to != nullptr)
            std::memcpy(to, Vertices().data(), bytes);
        device->EndBufferWrite(transient, bytes);
        return static_cast<BufferGLES*>(transient)->GetDataBuffer();
    };
    auto drawFrom = [&](size_t offset) { return DrawFromAndRead(indices, transient, offset); };

    const DataBufferGLES* first = write(0);
    EXPECT_EQ(drawFrom(0), expected);
    // 3 * 160 = 480 bytes, a whole number of vertices, so the draw uses base vertex 30. It lies
    // clear of the first chunk, which ends at 160.
    const size_t appended = bytes * 3;
    EXPECT_EQ(write(appended), first) << "the second chunk of the frame";
    EXPECT_EQ(drawFrom(appended), expected) << "drawn from where it was appended";
    // Marks the frame's end; only after it does a write at offset 0 count as the start of a new
    // frame.
    device->EndFrame();
    EXPECT_NE(write(0), first) << "the next frame's first chunk, the last frame's storage in flight";
    EXPECT_EQ(drawFrom(0), expected);
    EXPECT_TRUE(device->GetApi().CheckErrors("transient chunks", __FILE__, __LINE__));
}

// A dynamic buffer written in part while the GPU still reads it takes fresh storage; the bytes the write
// leaves alone come along, so a later draw from the untouched part still finds its vertices.
TEST_F(DrawTest, APartialWriteWhileTheBufferIsInFlightKeepsTheBytesAroundIt)
{
    const std::vector<uint8_t> expected = DrawRaw();
    struct Case
    {
        const char* name;
        bool mapRange;
    };
    // Both ways of writing must keep the surrounding bytes: mapping the range directly, and going
    // through the CPU copy when range mapping is reported as missing.
    const Case cases[] = {{"mapped", true}, {"through the CPU copy", false}};
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    const size_t bytes = Vertices().size() * sizeof(Vertex);
    constexpr size_t kTail = 64;
    constexpr uint8_t kTailByte = 0x5A;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        device->InvalidateState();
        ASSERT_TRUE(Make(kProgram)->IsSupported());
        Bind(0);
        GfxBuffer* indices = Buffer(kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
        GfxBufferDesc desc;
        // Three parts: vertices at 0 to 159, the range to be written at 160 to 319, and a tail of
        // 64 bytes at 320 to 383.
        desc.size = static_cast<uint32_t>(bytes * 2 + kTail);
        desc.target = kGfxBufferTargetVertex;
        desc.stride = sizeof(Vertex);
        desc.mode = kGfxBufferModeDynamic;
        GfxBuffer* vertices = device->CreateBuffer(desc);
        buffers.push_back(vertices);
        // Everything but the first part starts as 0x5A, so the second part can draw the frame only
        // if the write really reached it, and the tail shows whether its bytes were carried over.
        std::vector<uint8_t> contents(desc.size, kTailByte);
        std::memcpy(contents.data(), Vertices().data(), bytes);
        device->SetBufferData(vertices, contents.data(), contents.size());
        Target(MakeColor(kSize, kSize, 8), MakeDepth(kSize, kSize));
        auto drawFrom = [&](size_t offset) { return DrawFromAndRead(indices, vertices, offset); };
        EXPECT_EQ(drawFrom(0), expected);
        const DataBufferGLES* drawn = static_cast<BufferGLES*>(vertices)->GetDataBuffer();
        // The rest of the test depends on this: with idle storage the write could go in place, and
        // a change of storage could not be expected.
        ASSERT_TRUE(drawn->IsInFlight());

        caps.hasMapBufferRange = row.mapRange;
        void* to = device->BeginBufferWrite(vertices, bytes, bytes);
        ASSERT_NE(to, nullptr);
        std::memcpy(to, Vertices().data(), bytes);
        device->EndBufferWrite(vertices, bytes);
        // Restored before the read-back below maps the tail and before the next row sets up.
        caps.hasMapBufferRange = true;

        DataBufferGLES* written = static_cast<BufferGLES*>(vertices)->GetDataBuffer();
        EXPECT_NE(written, drawn) << "the drawn storage is still read by the GPU";
        EXPECT_EQ(drawFrom(0), expected) << "the part before the write";
        EXPECT_EQ(drawFrom(bytes), expected) << "the part written";
        const uint8_t* mapped = static_cast<const uint8_t*>(written->Map(bytes * 2, kTail, GL_MAP_READ_BIT));
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(mapped, mapped + kTail), std::vector<uint8_t>(kTail, kTailByte))
            << "the part after the write";
        written->Unmap();
        EXPECT_TRUE(device->GetApi().CheckErrors("partial writes", __FILE__, __LINE__));
    }
}
