// The families the client records, drawn on the OpenGL ES device over Mesa's llvmpipe in mode 0 (the
// device called directly) and in mode 2 (a client in front of it, its worker replaying), read back
// byte for byte equal: a four-sample render texture cleared, drawn into and resolved; a 2D, a cube
// and a 2D-array texture uploaded by copy and by pointer (and one 2D texture copied from another),
// each sampled into a quarter of the target; the first frame's quad written as transient geometry
// into the dynamic vertex buffer; an immediate-mode triangle over a clear drawn with the clear
// shader's quad. In mode 2 no call takes the device from the worker.
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESFirstFrame.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GfxDeviceClientGLESTests
{
using namespace GLESFirstFrame;
// Each test makes its programs on the fixture's device and puts its drawing in a lambda that takes
// a GfxDevice, so the same code runs first on the device and then on the client. The lambda
// creates its buffers, textures and surfaces through that argument, draws, reads colour 0 back and
// releases what it made. UseProgram covers the one step where the two need different calls. The
// client made for the second run takes the device over, so the teardown depends on whether a
// client exists. Threading mode, caps, current device and clear shader are process-wide, and the
// fixture puts them back after each test.
constexpr int32_t kRGBA8 = 8;

struct SheetDeleter
{
    // The sheet is let go through Release, not delete, so the pointer gives up its own reference
    // and leaves the freeing to the sheet.
    void operator()(ShaderPropertySheet* sheet) const { sheet->Release(); }
};
using SheetPointer = std::unique_ptr<ShaderPropertySheet, SheetDeleter>;

SheetPointer NewSheet()
{
    SheetPointer sheet(QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader));
    sheet->SetLookupSource(ShaderPropertySource::Global);
    return sheet;
}

// A texture's corner of the target: the unit quad's texture coordinates from the position.
std::string SamplingProgram(const char* sampler, const char* lookup)
{
    return std::string("#version 300 es\n"
                       "#ifdef VERTEX\n"
                       "in highp vec4 _glesVertex;\n"
                       "out highp vec2 uv;\n"
                       "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform lowp ") +
           sampler +
           " _Sampled;\n"
           "in highp vec2 uv;\n"
           "out highp vec4 fragColor;\n"
           "void main() { fragColor = " +
           lookup +
           "; }\n"
           "#endif\n";
}

// Repeatable bytes that differ by seed, so a texture mixed up with another in one mode changes the
// pixels. With seed 1, byte 0 is 101, byte 1 is 138, and byte 4 is (148 + 101) ^ 1 = 248; byte 5
// is 286 ^ 1 = 287, which the cast cuts to 31.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 37 + seed * 101) ^ (i >> 2));
    return bytes;
}

// The program made current with the sheet's values, as a shader pass does it: a threadable device
// takes the values prepared here, the client prepares them itself.
void UseProgram(GfxDevice& device, GpuProgram* program, const GpuProgramParameters* params,
                const ShaderPropertySheet& sheet)
{
    // Only the first stage's slot is filled; the initialiser leaves the other slots null in this
    // array and in the two beside it.
    GpuProgram* programs[kShaderStageCount] = {program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {params};
    if (!device.IsThreadable())
        return device.SetShadersMainThread(programs, parameters, nullptr, GetShaderPropertySheetLookup(sheet));
    // The prepared bytes live only until this function returns, which is before the caller draws.
    // SetShadersWorker therefore has to use them up during the call.
    dynamic_array<uint8_t> prepared(kMemTempAlloc);
    bool perDrawValues = false;
    params->PrepareValues(nullptr, GetShaderPropertySheetLookup(sheet), prepared, ShaderStage::Vertex, nullptr,
                          perDrawValues);
    // An empty result is passed on as null, so the device never gets a pointer to a zero-length
    // array.
    const uint8_t* values[kShaderStageCount] = {prepared.empty() ? nullptr : prepared.data()};
    static_cast<GfxThreadableDevice&>(device).SetShadersWorker(programs, parameters, values);
}

// The clear shader's passes, set through whichever device draws: colour writes with the colour flag,
// depth written (always passing) with the depth flag, the program in the clear's colour.
class ClearShader : public ClearQuadShader
{
public:
    // Both pointers are borrowed: the programs belong to the fixture's m_Programs and must outlive
    // every pass set through this object.
    ClearShader(GpuProgram* program, const GpuProgramParameters* params) : m_Program(program), m_Params(params) {}
    // The pass number doubles as a mask of clear flags, so passes 0 to 7 cover each combination of
    // three bits.
    int32_t GetPassCount() const override { return 8; }
    void ApplyPass(GfxDevice& device, int32_t pass) override
    {
        BlendStateDesc blend;
        // With the colour bit missing the mask is 0: the quad is still drawn, for its depth, but
        // leaves the colour as it was.
        blend.renderTargets[0].writeMask = (pass & kGfxClearColor) != 0 ? 0xF : 0;
        device.SetBlendState(device.CreateBlendState(blend));
        DepthStateDesc depth;
        depth.depthWrite = (pass & kGfxClearDepth) != 0;
        // Always, because a clear must replace the stored depth even where the quad lies behind
        // it.
        depth.depthFunc = CompareFunction::Always;
        device.SetDepthState(device.CreateDepthState(depth));
        UseProgram(device, m_Program, m_Params, *tint);
    }

    // The only source of the quad's colour, since ApplyPass is not told the colour of the clear. A
    // test has to set _Tint to the same colour it asks the clear for.
    SheetPointer tint = NewSheet();

private:
    GpuProgram* m_Program;
    const GpuProgramParameters* m_Params;
};

class GfxDeviceClientGLES : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        m_Mode = GetGfxThreadingMode();
        // A whole copy, taken before the base class sets up the device and before a test changes a
        // cap, so that TearDown can undo both.
        m_Caps = GetGraphicsCaps();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
    }
    // googletest also calls this after a SetUp that failed, so both the client and the device may
    // be null here. Programs are destroyed while their device still exists, and the process-wide
    // settings go back last.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        // The registered shader is a local of the test body and is already gone by now, so the
        // global pointer to it is dropped before anything else is torn down.
        SetClearQuadShader(nullptr);
        if (m_Client != nullptr)
        {
            // The device back on this thread for its programs, then the client goes, and the device
            // with it.
            m_Client->StopWorkerThread();
            m_Programs.DestroyAll(*device);
            QUARN_DELETE(m_Client, kMemGfxDevice);
            // The client's deletion took the device with it; clearing the pointer keeps the base
            // class's TearDown from touching it again.
            device = nullptr;
        }
        else if (device != nullptr)
            m_Programs.DestroyAll(*device);
        m_Client = nullptr;
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
        GetGraphicsCaps() = m_Caps;
        SetRealGfxDevice(nullptr);
        // The worker was the device's thread in mode 2. Naming this thread again lets the next
        // test start as if no client had run.
        SetRealGfxDeviceThread(CurrentThread::GetID());
        SetGfxThreadingMode(m_Mode);
    }

    // Borrowed pointers, valid until TearDown destroys the programs. Both runs of a scene use the
    // same pair.
    struct Program
    {
        GpuProgram* program;
        const GpuProgramParameters* params;
    };
    Program Make(const std::string& text, const char* name)
    {
        GlslGpuProgramGLES& program = m_Programs.Make(text, name);
        EXPECT_TRUE(program.IsSupported()) << name;
        // back() is the entry that the Make call above has just added, so it must be read before
        // another program is made.
        return {&program, m_Programs.programs.back().record->params};
    }

    // The scene drawn on the device itself, then on a client in mode 2 in front of it: both
    // read-backs. The scene makes, through the device it is given, everything it draws with and
    // releases it again.
    void ExpectTheSamePixelsInModesZeroAndTwo(const std::function<std::vector<uint8_t>(GfxDevice&)>& scene)
    {
        // Each run starts by invalidating the state, here and on the client below, so neither
        // relies on what was set before it.
        device->InvalidateState();
        SetGfxDevice(device);
        const std::vector<uint8_t> direct = scene(*device);
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        m_Client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 256u * 1024u);
        // From here the worker drives the device. This thread must reach it through the client
        // until StopWorkerThread.
        m_Client->StartWithRealDevice(device);
        m_Client->InvalidateState();
        SetGfxDevice(m_Client);
        const std::vector<uint8_t> threaded = scene(*m_Client);
        ASSERT_EQ(direct.size(), threaded.size());
        EXPECT_TRUE(direct == threaded) << "the frames of modes 0 and 2 differ";
        // Counts changes between neighbouring pixels in memory order, not distinct colours: pixels
        // A A B A give 2. Two blank frames would be equal and pass the check above, but they count
        // 0 and fail here.
        size_t colours = 0;
        for (size_t i = 4; i < direct.size(); i += 4)
            colours += std::memcmp(&direct[i], &direct[i - 4], 4) != 0;
        EXPECT_GT(colours, 8u) << "something was drawn";
        // A family that fell back to taking the device from the worker could still give the right
        // pixels, so the counts are checked apart from them. The message is the number of the
        // family.
        for (int32_t family = 0; family < kGfxClientFamilyCount; ++family)
            EXPECT_EQ(m_Client->GetHandOverCount(static_cast<GfxClientFamily>(family)), 0u) << family;
    }

    // The first frame's target states on the given device.
    static void States(GfxDevice& d, bool depthTest)
    {
        d.SetViewport(RectInt{0, 0, kSize, kSize});
        DepthStateDesc depth;
        depth.depthWrite = depthTest;
        depth.depthFunc = depthTest ? CompareFunction::LessEqual : CompareFunction::Always;
        d.SetDepthState(d.CreateDepthState(depth));
        d.SetBlendState(d.CreateBlendState(BlendStateDesc()));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off;
        d.SetRasterState(d.CreateRasterState(raster));
    }
    static void Bind(GfxDevice& d, RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        // A null depth means the back buffer's depth surface, not a target without depth.
        setup.depth = depth != nullptr ? depth : d.GetBackBufferDepthSurface().object;
        d.SetRenderTargets(setup);
    }
    // A one-sample target of its own (with depth when asked) bound and cleared; Finish reads its
    // colour back, binds the back buffer and releases it.
    struct Target
    {
        RenderSurfaceHandle color;
        RenderSurfaceHandle depth;
    };
    static Target MakeTarget(GfxDevice& d, bool withDepth, uint32_t clearFlags, const ColorRGBAf& clearColor,
                             float clearDepth)
    {
        Target target;
        target.color = d.CreateColorRenderSurface(d.AllocTextureID(), kSize, kSize, 1, 1, -1, kTexDim2D, 0);
        // When no depth is asked for, the handle stays empty. Its null object makes Bind fall back
        // to the back buffer's depth and tells Finish that there is nothing to release.
        if (withDepth)
            target.depth = d.CreateDepthRenderSurface(TextureID(), kSize, kSize, 1, 1, kTexDim2D, 92, 0);
        Bind(d, target.color.object, target.depth.object);
        // Set before the clear, because glClear in OpenGL ES obeys the depth and colour write
        // masks: with depth writes still off from earlier, the depth would keep its old values.
        States(d, withDepth);
        d.Clear(clearFlags, clearColor, clearDepth, 0);
        return target;
    }
    static std::vector<uint8_t> Finish(GfxDevice& d, Target& target)
    {
        // The read comes first because it takes whatever is bound as colour 0. The back buffer is
        // then bound so that the surfaces are no longer in use when they are released.
        std::vector<uint8_t> pixels = Read(d);
        Bind(d, d.GetBackBufferColorSurface().object, nullptr);
        // Kept before the release, since the surface object may not be read afterwards. The ID
        // itself is freed last, once nothing uses it.
        const TextureID colorID = target.color.object->textureID;
        d.ReleaseRenderSurfaceData(target.color);
        if (target.depth.object != nullptr)
            d.ReleaseRenderSurfaceData(target.depth);
        d.FreeTextureID(colorID);
        return pixels;
    }
    static void Use(GfxDevice& d, const Program& program, const ShaderPropertySheet& sheet)
    {
        UseProgram(d, program.program, program.params, sheet);
    }
    // The bound colour 0, bottom row first.
    static std::vector<uint8_t> Read(GfxDevice& d)
    {
        // The filler shows up if the read writes nothing: the frame is then one flat colour and
        // fails the count of colour changes, even though both modes would agree.
        std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = kSize;
        image.height = kSize;
        // Rows are packed without padding, which lets the comparison walk the bytes as one run of
        // four-byte pixels.
        image.rowPitch = kSize * 4;
        // The image borrows the vector's memory. No later step waits for the bytes, so ReadPixels
        // has to have written them by the time it returns, on the client as well.
        image.data = pixels.data();
        EXPECT_TRUE(d.ReadPixels(image, 0, 0, kSize, kSize, 0, 0));
        return pixels;
    }
    static GfxBuffer* Buffer(GfxDevice& d, uint32_t target, const void* data, size_t size, uint32_t stride)
    {
        GfxBufferDesc desc;
        desc.size = static_cast<uint32_t>(size);
        desc.target = target;
        desc.stride = stride;
        GfxBuffer* buffer = d.CreateBuffer(desc);
        d.SetBufferData(buffer, data, size);
        return buffer;
    }
    // Must match the layout of Vertex: three 4-byte floats fill bytes 0 to 11, and the colour's
    // four bytes start at 12. Both channels come from stream 0, so one buffer is enough for a
    // draw.
    static VertexDeclaration* PositionAndColor(GfxDevice& d)
    {
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels.channels[3] = ChannelInfo{0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        return d.GetVertexDeclaration(channels);
    }

    // Null until the second run starts. TearDown reads it to tell whether the device goes with the
    // client or is still the fixture's own.
    GfxDeviceClient* m_Client = nullptr;
    GlslTestPrograms m_Programs;

private:
    GfxThreadingMode m_Mode = GfxThreadingMode::Direct;
    GraphicsCaps m_Caps;
};

// Drawing goes to the four-sample colour and depth surfaces, while the pixels compared come from
// the one-sample texture they are resolved into. A resolve that is lost or replayed too early in
// mode 2 therefore changes the result.
TEST_F(GfxDeviceClientGLES, AFourSampleRenderTextureClearedDrawnAndResolvedReadsBackTheSameInModesZeroAndTwo)
{
    TestWatchdog watchdog("a resolved render texture in modes 0 and 2");
    const Program quad = Make(kProgram, "Quad");
    const SheetPointer tint = NewSheet();
    tint->SetVector(FastPropertyName::ToID("_Tint"), Vector4f(kTint[0], kTint[1], kTint[2], kTint[3]), 0);
    ExpectTheSamePixelsInModesZeroAndTwo(
        [&](GfxDevice& d)
        {
            const TextureID resolvedID = d.AllocTextureID();
            RenderSurfaceHandle samples = d.CreateColorRenderSurface(TextureID(), kSize, kSize, 4, 1, -1, kTexDim2D, 0);
            RenderSurfaceHandle depth = d.CreateDepthRenderSurface(TextureID(), kSize, kSize, 4, 1, kTexDim2D, 92, 0);
            RenderSurfaceHandle resolved = d.CreateColorRenderSurface(resolvedID, kSize, kSize, 1, 1, -1, kTexDim2D, 0);
            Bind(d, samples.object, depth.object);
            States(d, true);
            d.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
            GfxBuffer* vertices = Buffer(d, kGfxBufferTargetVertex, Vertices().data(),
                                         Vertices().size() * sizeof(Vertex), sizeof(Vertex));
            GfxBuffer* indices = Buffer(d, kGfxBufferTargetIndex, Indices().data(), Indices().size() * 2, 2);
            Use(d, quad, *tint);
            DrawBuffersRange range;
            range.indexCount = static_cast<uint32_t>(Indices().size());
            range.vertexCount = static_cast<uint32_t>(Vertices().size());
            GfxBuffer* streams[1] = {vertices};
            const uint32_t strides[1] = {sizeof(Vertex)};
            d.DrawBuffers(indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, PositionAndColor(d));
            d.ResolveColorSurface(samples, resolved);
            // OpenGL ES cannot read pixels from a multisampled framebuffer, so the resolved
            // surface is bound for the read. It needs no depth of its own, as nothing more is
            // drawn.
            Bind(d, resolved.object, nullptr);
            std::vector<uint8_t> pixels = Read(d);
            Bind(d, d.GetBackBufferColorSurface().object, nullptr);
            d.ReleaseBuffer(vertices);
            d.ReleaseBuffer(indices);
            for (RenderSurfaceHandle* surface : {&samples, &depth, &resolved})
                d.ReleaseRenderSurfaceData(*surface);
            d.FreeTextureID(resolvedID);
            return pixels;
        });
}

// Each upload route ends in its own quarter of the target, so a fault in one leaves the others
// readable. The cube lookup keeps x at 1 with y and z between -1 and 1, which selects the +X face;
// the array lookup reads layer 1, the second slice.
TEST_F(GfxDeviceClientGLES, TexturesUploadedByCopyAndByPointerAndCopiedSampleTheSameInModesZeroAndTwo)
{
    TestWatchdog watchdog("sampled textures in modes 0 and 2");
    const Program flat = Make(SamplingProgram("sampler2D", "texture(_Sampled, uv)"), "Flat");
    const Program cube = Make(SamplingProgram("samplerCube", "texture(_Sampled, vec3(1.0, uv * 2.0 - 1.0))"), "Cube");
    const Program layers = Make(SamplingProgram("sampler2DArray", "texture(_Sampled, vec3(uv, 1.0))"), "Layers");
    const int32_t kTexels = 4;
    // 4 * 4 texels of 4 bytes make 64 bytes, so the cube's data is 384 bytes and the two slices
    // are 128.
    const size_t kFace = static_cast<size_t>(kTexels) * kTexels * 4;
    // Declared outside the scene so that the bytes outlive each run and its read-back: an upload
    // by address leaves the caller's memory to be read later, on the worker.
    const std::vector<uint8_t> copied = Pattern(kFace, 1);
    const std::vector<uint8_t> pointed = Pattern(kFace, 2);
    const std::vector<uint8_t> faces = Pattern(kFace * 6, 3);
    const std::vector<uint8_t> slices = Pattern(kFace * 2, 4);
    ExpectTheSamePixelsInModesZeroAndTwo(
        [&](GfxDevice& d)
        {
            const TextureID plain = d.AllocTextureID();
            const TextureID byPointer = d.AllocTextureID();
            const TextureID copy = d.AllocTextureID();
            const TextureID cubeMap = d.AllocTextureID();
            const TextureID array = d.AllocTextureID();
            const uint32_t size = static_cast<uint32_t>(kFace);
            d.UploadTexture2D(plain, kTexDim2D, copied.data(), size, kTexels, kTexels, kRGBA8, 1, 0, 0);
            d.UploadTexture2D(byPointer, kTexDim2D, pointed.data(), size, kTexels, kTexels, kRGBA8, 1,
                              kGfxDataByAddress, 0);
            // Null data creates the storage without contents. The copy below needs a destination
            // of the same size and format, and everything later sampled from this texture comes
            // from that copy.
            d.UploadTexture2D(copy, kTexDim2D, nullptr, size, kTexels, kTexels, kRGBA8, 1, 0, 0);
            // The texture uploaded by pointer is never sampled itself. It is seen only through
            // this copy, so one quarter checks both the upload and the copy.
            d.CopyTexture(byPointer, copy);
            d.UploadTextureCube(cubeMap, faces.data(), size * 6, size, kTexels, kRGBA8, 1, 0);
            d.UploadTexture2DArray(array, slices.data(), kFace, kTexels, kTexels, 2, kRGBA8, 1, kGfxDataByAddress);
            const std::pair<TextureID, int32_t> textures[4] = {
                {plain, kTexDim2D}, {copy, kTexDim2D}, {cubeMap, kTexDimCube}, {array, kTexDim2DArray}};
            for (const auto& [texture, dimension] : textures)
            {
                GfxTextureParams params;
                params.dimension = dimension;
                params.filterMode = 0;
                params.wrapU = params.wrapV = params.wrapW = 1;
                d.SetTextureParams(texture, params);
            }
            Target target = MakeTarget(d, false, kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
            const Vertex corners[4] = {{-1.0f, -1.0f, 0.0f, 0, 0, 0, 0},
                                       {1.0f, -1.0f, 0.0f, 0, 0, 0, 0},
                                       {1.0f, 1.0f, 0.0f, 0, 0, 0, 0},
                                       {-1.0f, 1.0f, 0.0f, 0, 0, 0, 0}};
            const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
            GfxBuffer* vertices = Buffer(d, kGfxBufferTargetVertex, corners, sizeof(corners), sizeof(Vertex));
            GfxBuffer* indices = Buffer(d, kGfxBufferTargetIndex, quadIndices, sizeof(quadIndices), 2);
            const Program* programs[4] = {&flat, &flat, &cube, &layers};
            for (int32_t i = 0; i < 4; ++i)
            {
                // From the bottom left: i = 0 gives (0, 0), 1 gives (kSize / 2, 0), 2 gives (0,
                // kSize / 2) and 3 the top right, so the order is plain, copy, cube, array.
                d.SetViewport(RectInt{(i % 2) * kSize / 2, (i / 2) * kSize / 2, kSize / 2, kSize / 2});
                // Released at the end of each turn, when a client's worker may not have replayed
                // the draw yet, so Use has to take the values out of the sheet before it returns.
                const SheetPointer sheet = NewSheet();
                sheet->SetTextureWithDimension(FastPropertyName::ToID("_Sampled"), textures[i].first,
                                               textures[i].second, 0);
                Use(d, *programs[i], *sheet);
                DrawBuffersRange range;
                range.indexCount = 6;
                range.vertexCount = 4;
                GfxBuffer* streams[1] = {vertices};
                const uint32_t strides[1] = {sizeof(Vertex)};
                d.DrawBuffers(indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1,
                              PositionAndColor(d));
            }
            std::vector<uint8_t> pixels = Finish(d, target);
            d.ReleaseBuffer(vertices);
            d.ReleaseBuffer(indices);
            for (TextureID texture : {plain, byPointer, copy, cubeMap, array})
            {
                // The texture is deleted before its ID is freed, so the ID cannot be handed out
                // again while it still names a texture.
                d.DeleteTexture(texture);
                d.FreeTextureID(texture);
            }
            return pixels;
        });
}

// The vertex and index data go through memory lent by the device's own DynamicVBO, without any
// buffer made by the test. The second chunk reuses the program and states of the first, so it also
// shows that they survive a chunk's draw.
TEST_F(GfxDeviceClientGLES, TransientGeometryThroughTheDynamicVertexBufferDrawsTheSameInModesZeroAndTwo)
{
    TestWatchdog watchdog("transient geometry in modes 0 and 2");
    const Program quad = Make(kProgram, "Quad");
    const SheetPointer tint = NewSheet();
    tint->SetVector(FastPropertyName::ToID("_Tint"), Vector4f(0.1f, 0.9f, 0.3f, 1.0f), 0);
    ExpectTheSamePixelsInModesZeroAndTwo(
        [&](GfxDevice& d)
        {
            Target target =
                MakeTarget(d, true, kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f);
            Use(d, quad, *tint);
            DynamicVBO& vbo = *d.GetDynamicVBO();
            // Two chunks: the quad and the coloured triangle with indices, the rejected one without.
            for (int chunk = 0; chunk < 2; ++chunk)
            {
                // Chunk 0 takes vertices 0 to 6 and nine indices, three triangles; chunk 1 takes
                // vertices 7 to 9 as one triangle. Indices count from the start of their chunk.
                const uint32_t first = chunk == 0 ? 0 : 7;
                const uint32_t count = chunk == 0 ? 7 : 3;
                const uint32_t indexCount = chunk == 0 ? 9 : 0;
                DynamicVBOChunkMemory memory;
                EXPECT_TRUE(
                    vbo.AcquireChunk(sizeof(Vertex), count, 2, indexCount, GfxPrimitiveType::Triangles, memory));
                std::memcpy(memory.vertices, Vertices().data() + first, count * sizeof(Vertex));
                if (indexCount > 0)
                    std::memcpy(memory.indices, Indices().data(), indexCount * 2);
                // Order matters: the memory may be written only between AcquireChunk and
                // ReleaseChunk, and DrawChunk draws the chunk just released. The counts here match
                // those acquired, so all of it is drawn.
                vbo.ReleaseChunk(count, indexCount);
                vbo.DrawChunk(PositionAndColor(d));
            }
            return Finish(d, target);
        });
}

// The depth test makes the quad clear visible twice: in its own colour on the left half, and in
// where the triangle can appear. A quad that wrote colour but no depth would hide the whole
// triangle.
TEST_F(GfxDeviceClientGLES, AnImmediateModeTriangleOverTheClearShadersQuadDrawsTheSameInModesZeroAndTwo)
{
    TestWatchdog watchdog("immediate mode and the quad clear in modes 0 and 2");
    const Program colors = Make(kVertexColorProgram, "Colours");
    const Program clear = Make(kClearQuadProgram, "Clear");
    ClearShader shader(clear.program, clear.params);
    shader.tint->SetVector(FastPropertyName::ToID("_Tint"), Vector4f(0.8f, 0.2f, 0.4f, 1.0f), 0);
    SetClearQuadShader(&shader);
    // Changes the process-wide caps, which TearDown restores from the copy made in SetUp. It is
    // set before either run, so both clear in the same way.
    GetGraphicsCaps().m_RequiresQuadClears = true;
    // The vertex colour program takes no value from a sheet, but UseProgram needs one to look
    // values up in, so it gets an empty one.
    const SheetPointer none = NewSheet();
    ExpectTheSamePixelsInModesZeroAndTwo(
        [&](GfxDevice& d)
        {
            Target target =
                MakeTarget(d, true, kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.4f, 0.4f, 0.4f, 1.0f), 0.25f);
            // The clear shader's quad over the left half: colour and depth 1.
            d.SetViewport(RectInt{0, 0, kSize / 2, kSize});
            // The colour matches the shader's _Tint, which is what the quad is really drawn with.
            BlitToCurrentTarget(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.8f, 0.2f, 0.4f, 1.0f), 0, 1.0f);
            // The clear's pass left its own program current and a depth function that passes
            // everywhere, and the viewport still covers the left half. States and Use put back
            // what the triangle needs.
            States(d, true);
            Use(d, colors, *none);
            // Depth-tested at 0.5: drawn only where the quad cleared the depth.
            d.ImmediateBegin(GfxPrimitiveType::Triangles, (1u << static_cast<int>(ShaderChannel::Vertex)) |
                                                              (1u << static_cast<int>(ShaderChannel::Color)));
            // At z = 0 the depth is 0.5: on the left 0.5 <= 1 passes, on the right 0.5 <= 0.25
            // fails. The green corner at x = 0.9 is therefore hidden, and the triangle is cut
            // along the middle of the target.
            const float corners[3][2] = {{-0.9f, -0.9f}, {0.9f, -0.5f}, {0.0f, 0.9f}};
            for (int i = 0; i < 3; ++i)
            {
                // Each corner's colour is set before its position, because the vertex call takes
                // the colour current at that moment: red, then green, then blue.
                d.ImmediateColor(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, 1.0f);
                d.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
            }
            d.ImmediateEnd();
            return Finish(d, target);
        });
}
} // namespace GfxDeviceClientGLESTests
