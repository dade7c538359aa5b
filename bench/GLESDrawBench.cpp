// One frame of 1,000 buffer draws through the OpenGL ES device into a 64 x 64 render texture: 12
// small indexed triangles each, two GLSL programs alternating, each draw changing one vec4 and the
// world matrix, the frame ended by a 4-pixel ReadPixels. The peer draws the same triangles with
// raw GL: glUseProgram, glUniform4fv, glUniformMatrix4fv, one vertex array object, glDrawElements,
// glReadPixels. The target is small so that submission, not rasterising, dominates. Goal: at most
// 1.3 times the raw frame. Same Mesa context (llvmpipe, LP_NUM_THREADS as the caller sets it for
// both), interleaved repetitions, medians; each side checks the colour its last draw left.
// `--check-goals` times both by turns and answers the goal as the exit status.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <GLES3/gl32.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace GLESDrawBench
{
// An even count, so each of the two programs gets 500 draws, and the last draw, 999, uses program
// 1.
constexpr int kDraws = 1000;
constexpr int kPrograms = 2;
constexpr int32_t kSize = 64;
constexpr int32_t kTriangles = 12;
// A value that a float holds exactly, so DeviceSide::Start can find it again with a plain equality
// test. It only marks a place in the parameter buffer and is overwritten before each draw.
constexpr float kMarker = 12345.0f;

// Holds both stages in one text, chosen by VERTEX or FRAGMENT. The variant number appears only in
// a GLSL comment: it makes the two texts differ while the programs do the same work.
std::string ProgramText(int variant)
{
    return "#version 300 es\n// program " + std::to_string(variant) +
           "\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nin highp vec4 _glesVertex;\n"
           "void main() { gl_Position = quarn_ObjectToWorld * vec4(_glesVertex.xyz, 1.0); }\n#endif\n"
           "#ifdef FRAGMENT\nuniform highp vec4 _Tint;\nout highp vec4 fragColor;\n"
           "void main() { fragColor = _Tint; }\n#endif\n";
}

// The define goes in after the first line because GLSL wants #version ahead of everything but
// comments and white space. Here that line takes 16 characters with its newline, so the insertion
// is at 16.
std::string StageText(const std::string& text, const char* stage)
{
    const size_t line = text.find('\n') + 1;
    return text.substr(0, line) + "#define " + stage + "\n" + text.substr(line);
}

// Twelve small triangles in a row across the middle, one covering the centre pixels.
struct Mesh
{
    // Each triangle has its own three vertices, so the indices simply count from 0 to 35.
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    Mesh()
    {
        for (int32_t t = 0; t < kTriangles; ++t)
        {
            // Triangle 6 is the one that must cover the pixels read back. Its x is about 0, giving
            // corners near (-0.225, -0.2), (0.4, -0.2) and (0, 0.2), which surround the 2 x 2
            // block at the centre. The others are 0.1 wide and stay clear of that block, so
            // changing these numbers can break the colour check.
            const float x = -0.9f + 0.15f * static_cast<float>(t);
            const float y = t == 6 ? -0.2f : -0.05f;
            const float size = t == 6 ? 0.4f : 0.1f;
            const float corners[9] = {x - (t == 6 ? 0.9f : 0.0f) * 0.25f, y, 0.0f, x + size, y, 0.0f, x, y + size, 0.0f};
            positions.insert(positions.end(), corners, corners + 9);
            for (int32_t k = 0; k < 3; ++k)
                indices.push_back(static_cast<uint16_t>(t * 3 + k));
        }
    }
};

// Red runs from 50/255 to 249/255 and repeats after 200 draws. It is never 0, so a drawn pixel
// can't be mistaken for the black clear, and neighbouring draws always differ.
float TintOf(int draw)
{
    return static_cast<float>(draw % 200 + 50) / 255.0f;
}

// --- the device's side ---

const ShaderPropertyLookup* SheetLookup(const ShaderPropertySheet& sheet)
{
    // The cast checks nothing. It relies on Start filling values only from a
    // ShaderPropertyTestSheet; another kind of sheet must not reach this lookup.
    return reinterpret_cast<const ShaderPropertyTestSheet*>(&sheet);
}

// Draws through the device. Start must succeed before Frame is called, and Stop undoes the hooks
// even when Start gave up before there was a device.
struct DeviceSide
{
    GfxDeviceGLES* device = nullptr;
    GpuProgram* programs[kPrograms] = {};
    GpuProgramCreationRecord records[kPrograms];
    // The creation records keep pointers to these arrays, so they have to live as long as the
    // records do.
    dynamic_array<int32_t> names[kPrograms] = {dynamic_array<int32_t>(kMemGfxDevice),
                                               dynamic_array<int32_t>(kMemGfxDevice)};
    // One parameter buffer per program, filled once in Start and then patched in place by each
    // draw.
    dynamic_array<uint8_t> values[kPrograms] = {dynamic_array<uint8_t>(kMemGfxDevice),
                                                dynamic_array<uint8_t>(kMemGfxDevice)};
    // Byte offset of the tint's red component within the program's values.
    size_t tintOffset[kPrograms] = {};
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    RenderSurfaceBase* target = nullptr;

    bool Start()
    {
        // The name table, resolver, sheet lookup and program creator are set before the device and
        // its programs are made, as the steps below depend on them. Stop takes them out again.
        InitializeBuiltinShaderParamNames();
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        SetShaderPropertySheetLookup(&SheetLookup);
        RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
        if (!ChooseGLES3AsThePlayerDoes())
            return false;
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        if (device == nullptr)
            return false;
        for (int p = 0; p < kPrograms; ++p)
        {
            const std::string text = ProgramText(p);
            dynamic_array<uint8_t> data(kMemTempAlloc);
            // The text is copied without a terminating zero; the array's size alone gives its
            // length.
            data.resize_uninitialized(text.size());
            std::memcpy(data.data(), text.data(), text.size());
            records[p].shaderName = "DrawBench";
            records[p].propertyNames = &names[p];
            programs[p] = CreateGpuProgram(kGfxRendererOpenGLES3, GetGraphicsCaps(), 4, data, records[p]);
            if (programs[p] == nullptr || !programs[p]->IsSupported() || records[p].params == nullptr)
                return false;
            // The parameter buffer once, with a marker where the tint goes: each draw rewrites it.
            ShaderPropertyTestSheet sheet;
            const float marker[4] = {kMarker, 0.0f, 0.0f, 1.0f};
            sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), marker, 1);
            FillParamValuesFromPropertySheet(*records[p].params, sheet, values[p], ShaderStage::Vertex);
            // The buffer's size stands for "not found", since no word can start there. An empty
            // buffer therefore fails the test after the loop too.
            tintOffset[p] = values[p].size();
            // Looks at whole 4-byte words only. The copy through memcpy avoids reading a float
            // straight out of a byte array.
            for (size_t at = 0; at + 4 <= values[p].size(); at += 4)
            {
                float word = 0.0f;
                std::memcpy(&word, values[p].data() + at, 4);
                if (word == kMarker)
                {
                    tintOffset[p] = at;
                    break;
                }
            }
            if (tintOffset[p] == values[p].size())
                return false;
        }
        const Mesh mesh;
        GfxBufferDesc desc;
        // 12 triangles of 9 floats make 108 floats, or 432 bytes, at 12 bytes a vertex. The same
        // description is then reused for the 36 indices, 72 bytes in all.
        desc.size = static_cast<uint32_t>(mesh.positions.size() * 4);
        desc.target = kGfxBufferTargetVertex;
        desc.stride = 12;
        vertices = device->CreateBuffer(desc);
        device->SetBufferData(vertices, mesh.positions.data(), desc.size);
        desc.size = static_cast<uint32_t>(mesh.indices.size() * 2);
        desc.target = kGfxBufferTargetIndex;
        desc.stride = 2;
        indices = device->CreateBuffer(desc);
        device->SetBufferData(indices, mesh.indices.data(), desc.size);
        VertexChannelsInfo channels{};
        // Position only: three 32-bit floats, matching the 12-byte stride given to the buffer and
        // to each draw.
        channels.channels[0] = ChannelInfo{0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        declaration = device->GetVertexDeclaration(channels);
        target = device->CreateColorRenderSurface(device->CreateOwnedTextureID(), kSize, kSize, 1, 1, -1, kTexDim2D,
                                                  0)
                     .object;
        RenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        // The target is set once, here. Frame doesn't set it again.
        device->SetRenderTargetsImpl(setup);
        return true;
    }

    // Expects the device's state to have been invalidated first, as DeviceFrame does. Returns the
    // red byte of one centre pixel, which shows whether the last draw arrived.
    uint32_t Frame()
    {
        // The frame's states, as a renderer sets them after the device's state was invalidated.
        BlendStateDesc blend;
        device->SetBlendState(device->CreateBlendState(blend));
        RasterStateDesc raster;
        // Culling, depth writes and depth rejection are all off, so each draw overwrites the one
        // before and the last colour is what remains. The raw frame is set up to the same effect.
        raster.cullMode = CullMode::Off;
        device->SetRasterState(device->CreateRasterState(raster));
        DepthStateDesc depth;
        depth.depthWrite = false;
        depth.depthFunc = CompareFunction::Always;
        device->SetDepthState(device->CreateDepthState(depth));
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        DrawBuffersRange range;
        range.indexCount = kTriangles * 3;
        range.vertexCount = kTriangles * 3;
        GfxBuffer* streams[1] = {vertices};
        const uint32_t strides[1] = {12};
        Matrix4x4f world;
        world.SetIdentity();
        for (int i = 0; i < kDraws; ++i)
        {
            const int p = i % kPrograms;
            const float tint = TintOf(i);
            // Only red is rewritten; the 0, 0, 1 that followed the marker stay as green, blue and
            // alpha.
            std::memcpy(values[p].data() + tintOffset[p], &tint, 4);
            // Only the first stage entry is filled and the rest are null: the one program object
            // was made from the text of both stages.
            GpuProgram* stagePrograms[kShaderStageCount] = {programs[p]};
            const GpuProgramParameters* stageParams[kShaderStageCount] = {records[p].params};
            const uint8_t* stageValues[kShaderStageCount] = {values[p].data()};
            device->SetShadersWorker(stagePrograms, stageParams, stageValues);
            // Element 14 is the translation in z, from 0 to 0.06, which stays inside the clip
            // volume. Draws i and i + 2 share a program but never this value, so the matrix really
            // changes on every use of a program.
            world.m_Data[14] = static_cast<float>(i % 7) * 0.01f;
            device->SetWorldMatrix(world);
            device->DrawBuffers(indices, GfxPrimitiveType::Triangles, streams, strides, 1, &range, 1, declaration);
        }
        uint8_t pixels[16] = {};
        // Two rows of two RGBA pixels, 8 bytes a row, starting at pixel (31, 31) of the 64 x 64
        // target.
        ImageReference image{kTexFormatRGBA32, 2, 2, 8, pixels};
        device->ReadPixels(image, kSize / 2 - 1, kSize / 2 - 1, 2, 2, 0, 0);
        return pixels[0];
    }

    // Surfaces, buffers, programs and their parameters go back to the device before it is deleted,
    // and the hooks are removed last. With no device, only the second half runs.
    void Stop()
    {
        if (device != nullptr)
        {
            RenderSurfaceHandle handle(target);
            device->ReleaseRenderSurfaceData(handle);
            device->ReleaseBuffer(vertices);
            device->ReleaseBuffer(indices);
            for (int p = 0; p < kPrograms; ++p)
            {
                device->DestroyGpuProgram(programs[p]);
                device->DestroyGpuProgramParams(records[p].params);
            }
            QUARN_DELETE(device, kMemGfxDevice);
        }
        device = nullptr;
        RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
        SetShaderPropertySheetLookup(nullptr);
        SetGfxPropertyNameResolver(nullptr);
        CleanupBuiltinShaderParamNames();
        ForgetGLES3Choice();
    }
};

// --- the raw side, on the same context ---

struct RawSide
{
    GLuint programs[kPrograms] = {};
    GLint tint[kPrograms] = {};
    GLint world[kPrograms] = {};
    GLuint array = 0, vertices = 0, indices = 0, color = 0, framebuffer = 0;

    bool Start()
    {
        for (int p = 0; p < kPrograms; ++p)
        {
            const std::string text = ProgramText(p);
            // The attribute setup below uses index 0, so it counts on _glesVertex being bound
            // there.
            programs[p] = LinkRawProgramGLES(StageText(text, "VERTEX").c_str(), StageText(text, "FRAGMENT").c_str(),
                                             "_glesVertex", "unused");
            if (programs[p] == 0)
                return false;
            tint[p] = glGetUniformLocation(programs[p], "_Tint");
            world[p] = glGetUniformLocation(programs[p], "quarn_ObjectToWorld");
        }
        const Mesh mesh;
        glGenVertexArrays(1, &array);
        // Bound before the index buffer and the attribute pointer are set, because the vertex
        // array object records both. Frame then needs only this one bind to get them back.
        glBindVertexArray(array);
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.positions.size() * 4), mesh.positions.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 2), mesh.indices.data(),
                     GL_STATIC_DRAW);
        // The null pointer is offset 0 into the buffer bound to GL_ARRAY_BUFFER, which the vertex
        // array object remembers.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glEnableVertexAttribArray(0);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
        glGenFramebuffers(1, &framebuffer);
        // Unbound so that a later index buffer binding by the device can't change this vertex
        // array object.
        glBindVertexArray(0);
        return true;
    }

    // Sets all the state it depends on, since the device's frame may have left anything bound or
    // enabled.
    uint32_t Frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glBindVertexArray(array);
        glViewport(0, 0, kSize, kSize);
        // The scissor test and the colour mask also limit glClear, so both are reset before it.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Identity in column-major order, so element 14 is the z translation, as on the device's
        // side.
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int i = 0; i < kDraws; ++i)
        {
            const int p = i % kPrograms;
            const float value[4] = {TintOf(i), 0.0f, 0.0f, 1.0f};
            matrix[14] = static_cast<float>(i % 7) * 0.01f;
            glUseProgram(programs[p]);
            glUniform4fv(tint[p], 1, value);
            glUniformMatrix4fv(world[p], 1, GL_FALSE, matrix);
            glDrawElements(GL_TRIANGLES, kTriangles * 3, GL_UNSIGNED_SHORT, nullptr);
        }
        uint8_t pixels[16] = {};
        // Reading into client memory makes GL finish the draws, so their cost falls within the
        // timed frame.
        glReadPixels(kSize / 2 - 1, kSize / 2 - 1, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glBindVertexArray(0);
        return pixels[0];
    }

    void Stop()
    {
        // Unbound first, because GL keeps a deleted program alive while it is current.
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (GLuint program : programs)
            glDeleteProgram(program);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
        glDeleteVertexArrays(1, &array);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &color);
    }
};

DeviceSide s_Device;
RawSide s_Raw;

// Both sides share one context: each puts GL back as the device expects it after its frame.
uint32_t DeviceFrame()
{
    // The raw frame changes GL without the device knowing. Without this, the device could skip
    // calls its cached state says are unneeded. The cost counts towards the device's frame in both
    // kinds of timing.
    s_Device.device->InvalidateState();
    return s_Device.Frame();
}

// Nothing is restored afterwards; the next DeviceFrame invalidates the device's state before it
// draws.
uint32_t RawFrame()
{
    const uint32_t red = s_Raw.Frame();
    return red;
}

uint32_t ExpectedRed()
{
    // For draw 999, 999 % 200 + 50 is 249, so 249 is expected. Adding 0.5 rounds to nearest, so a
    // product just under 249 isn't cut to 248, the colour of the draw before.
    return static_cast<uint32_t>(TintOf(kDraws - 1) * 255.0f + 0.5f);
}

void BM_DeviceFrame(benchmark::State& state)
{
    // Only the last frame's colour is checked, after the timing. The starting 0 can't pass for a
    // drawn colour.
    uint32_t red = 0;
    for (auto _ : state)
        red = DeviceFrame();
    state.SetItemsProcessed(state.iterations() * kDraws);
    if (red != ExpectedRed())
        std::fprintf(stderr, "device frame red %u, expected %u\n", red, ExpectedRed());
    CheckResult(red == ExpectedRed(), "the device's frame does not end in the last draw's colour");
}
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMicrosecond);

void BM_RawFrame(benchmark::State& state)
{
    uint32_t red = 0;
    for (auto _ : state)
        red = RawFrame();
    state.SetItemsProcessed(state.iterations() * kDraws);
    CheckResult(red == ExpectedRed(), "the raw frame does not end in the last draw's colour");
}
BENCHMARK(BM_RawFrame)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    // One untimed frame of each side checks the colours first. The timed frames below drop their
    // results.
    CheckResult(DeviceFrame() == ExpectedRed(), "the device's frame does not end in the last draw's colour");
    CheckResult(RawFrame() == ExpectedRed(), "the raw frame does not end in the last draw's colour");
    const bool met = MeetsRatioGoals({{"device frame / the raw frame", 1.3, [] { DeviceFrame(); }, [] { RawFrame(); }}},
                                     5, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace GLESDrawBench

int main(int argc, char** argv)
{
    using namespace GLESDrawBench;
    RunStartup(StartupStage::Static);
    // The order matters: the raw side needs the context that the device's start leaves current,
    // and it is skipped if that start fails.
    if (!GLESContext::IsPlatformAvailable() || !s_Device.Start() || !s_Raw.Start())
    {
        std::fprintf(stderr, "GLESDrawBench: no OpenGL ES device could be started\n");
        s_Device.Stop();
        return 1;
    }
    // Goal mode needs --check-goals as the sole argument; otherwise the arguments go to the
    // benchmark run.
    const int result = argc == 2 && std::strcmp(argv[1], "--check-goals") == 0 ? CheckGoals()
                                                                                 : RunInterleavedRepetitions(argc, argv, 5);
    // The raw GL objects are deleted while the device still exists.
    s_Raw.Stop();
    s_Device.Stop();
    return result;
}
