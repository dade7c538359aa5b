// Clears on the Metal device. A pass's clears are its load actions, so a clear with no render
// encoder open waits for the next pass; inside an open pass the clear is a quad drawn with the
// internal clear programs and states that write only what was asked for.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace GfxDeviceMetalClearCpp
{
// Both matrices are four float4 columns; the colour passes through as a varying.
constexpr const char kClearSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct ClearGlobals
{
    float4 objectToWorld[4];
    float4 viewProjection[4];
};
struct ClearInput
{
    float4 position [[attribute(0)]];
    half4 color [[attribute(3)]];
};
struct ClearVarying
{
    float4 position [[position]];
    half4 color [[user(color)]];
};
vertex ClearVarying mtlClearVertexShader(ClearInput in [[stage_in]], constant ClearGlobals& globals [[buffer(0)]])
{
    ClearVarying out;
    float4 world = globals.objectToWorld[0] * in.position.x + globals.objectToWorld[1] * in.position.y +
                   globals.objectToWorld[2] * in.position.z + globals.objectToWorld[3] * in.position.w;
    out.position = globals.viewProjection[0] * world.x + globals.viewProjection[1] * world.y +
                   globals.viewProjection[2] * world.z + globals.viewProjection[3] * world.w;
    out.color = in.color;
    return out;
}
fragment half4 mtlClearFragmentShader(ClearVarying in [[stage_in]])
{
    return in.color;
}
)";
constexpr const char* kClearName = "Hidden/InternalClearMetal";
constexpr const char* kVertexEntry = "mtlClearVertexShader";
constexpr const char* kFragmentEntry = "mtlClearFragmentShader";
constexpr const char* kGlobalsName = "VGlobals";
// 128 bytes hold ClearGlobals as the shader source declares it: two arrays of four float4, 4 * 16
// = 64 bytes each, so the world matrix starts at 0 and the view-projection at 64. A change to that
// struct has to be made here as well.
constexpr int32_t kGlobalsSize = 128;
constexpr int32_t kObjectToWorldOffset = 0;
constexpr int32_t kViewProjectionOffset = 64;
constexpr int32_t kFloatType = 0;
constexpr uint32_t kPositionChannel = static_cast<uint32_t>(ShaderChannel::Vertex);
constexpr uint32_t kColorChannel = static_cast<uint32_t>(ShaderChannel::Color);
// The vertex program's inputs and the quad's ImmediateBegin use this same mask, so the channels
// given and the channels read agree.
constexpr uint32_t kClearChannels = (1u << kPositionChannel) | (1u << kColorChannel);
constexpr uint8_t kWriteAll = 0xF;
constexpr uint8_t kStencilOpZero = 1;
// The quad lies on the far plane of the 0..1 orthographic projection.
constexpr float kOrthoNear = -1.0f;
constexpr float kOrthoFar = 100.0f;
constexpr float kQuadDepth = -100.0f;

// The caller owns the program it gets. A failed compile gives null, so the caller's slot stays
// empty and the next clear inside a pass tries again.
GpuProgramMetal* CompileClearProgram(MetalProgramStage stage, const char* entry)
{
    auto* program = QUARN_NEW(GpuProgramMetal, kMemGfxDevice);
    // sizeof counts the literal's terminating zero, which is no part of the source text, hence the
    // minus 1.
    if (!program->InitFromSource(stage, kClearSource, sizeof(kClearSource) - 1, entry))
    {
        QUARN_DELETE(program, kMemGfxDevice);
        return nullptr;
    }
    program->SetName(kClearName);
    return program;
}

// The device matrices, restored projection first, then view (which resets the world), then world.
struct SavedMatrices
{
    // The members are Matrix4x4f values, not references, so the matrices set for the quad don't
    // change what is put back.
    explicit SavedMatrices(GfxDevice& device)
        : device(device), world(device.GetWorldMatrix()), view(device.GetViewMatrix()),
          projection(device.GetProjectionMatrix())
    {
    }
    ~SavedMatrices()
    {
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    // A copy would put the matrices back a second time when it is destroyed.
    SavedMatrices(const SavedMatrices&) = delete;
    SavedMatrices& operator=(const SavedMatrices&) = delete;
    GfxDevice& device;
    Matrix4x4f world, view, projection;
};
} // namespace GfxDeviceMetalClearCpp

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // An open encoder is past its load actions, so a clear left pending would miss this pass and
    // land in the next.
    if (m_Context.GetRenderEncoder() != nullptr)
    {
        // Depth and stencil are the quad's far depth and 0 whatever was asked.
        if (CreateInternalClearShader())
            ClearWithDraw(clearFlags, color);
        return;
    }
    // The pass is ended before the clear is recorded, so that the clear goes to the pass that
    // opens next.
    EndCurrentRenderPass(true);
    m_Context.SetPendingClear(clearFlags, color, depth, stencil);
}

// Each piece is made only while its pointer is null, so repeated calls cost a few tests, and a
// call after a failed compile makes what is missing and keeps the rest.
bool GfxDeviceMetal::CreateInternalClearShader()
{
    using namespace GfxDeviceMetalClearCpp;
    if (m_ClearShader.vertex == nullptr)
        m_ClearShader.vertex = CompileClearProgram(MetalProgramStage::Vertex, kVertexEntry);
    if (m_ClearShader.fragment == nullptr)
        m_ClearShader.fragment = CompileClearProgram(MetalProgramStage::Fragment, kFragmentEntry);
    // vertexParameters is the one test for everything built in this block: both parameter sets and
    // the vertex program's input channels. Something added here is built once, together with them.
    if (m_ClearShader.vertex != nullptr && m_ClearShader.vertexParameters == nullptr)
    {
        InitializeBuiltinShaderParamNames();
        auto* vertexParameters = QUARN_NEW(GpuProgramParameters, kMemGfxDevice);
        // The buffer stands for ClearGlobals at buffer(0) of the vertex function; the two matrix
        // params below give the place of each matrix in it.
        const int32_t globals = vertexParameters->AddConstantBuffer(kGlobalsName, kGlobalsSize, 0, false, nullptr);
        vertexParameters->AddMatrixParam("quarn_ObjectToWorld", kObjectToWorldOffset, 0, kFloatType, 4, 4, globals,
                                         -1, 0, nullptr);
        vertexParameters->AddMatrixParam("quarn_MatrixVP", kViewProjectionOffset, 0, kFloatType, 4, 4, globals, -1, 0,
                                         nullptr);
        vertexParameters->Finalize();
        m_ClearShader.vertexParameters = vertexParameters;
        // The fragment program reads no constants, but ClearWithDraw calls PrepareValues on this
        // set without a null test, so an empty one has to exist.
        m_ClearShader.fragmentParameters = QUARN_NEW(GpuProgramParameters, kMemGfxDevice);
        m_ClearShader.fragmentParameters->Finalize();
        // -1 marks a channel the program doesn't read. The two it reads map to the attribute of
        // their own number, so attribute(0) and attribute(3) in the source have to equal the
        // values of ShaderChannel::Vertex and ShaderChannel::Color.
        int32_t attributes[kShaderChannelCount];
        for (int32_t& attribute : attributes)
            attribute = -1;
        attributes[kPositionChannel] = static_cast<int32_t>(kPositionChannel);
        attributes[kColorChannel] = static_cast<int32_t>(kColorChannel);
        m_ClearShader.vertex->SetInputChannels(kClearChannels, attributes);
    }
    return m_ClearShader.vertex != nullptr && m_ClearShader.fragment != nullptr;
}

void GfxDeviceMetal::DestroyInternalClearShader()
{
    for (GpuProgramMetal* program : {m_ClearShader.vertex, m_ClearShader.fragment})
        if (program != nullptr)
            QUARN_DELETE(program, kMemGfxDevice);
    for (GpuProgramParameters* parameters : {m_ClearShader.vertexParameters, m_ClearShader.fragmentParameters})
        if (parameters != nullptr)
            QUARN_DELETE(parameters, kMemGfxDevice);
    // With the pointers null again a second call deletes nothing, and CreateInternalClearShader
    // can build everything anew.
    m_ClearShader = InternalClearShader();
}

// Call it only after CreateInternalClearShader has returned true, as the parameter sets are used
// without a test. All device state changed for the quad is put back before the return.
void GfxDeviceMetal::ClearWithDraw(uint32_t clearFlags, const ColorRGBAf& color)
{
    using namespace GfxDeviceMetalClearCpp;
    const DeviceBlendState* savedBlend = m_BlendState;
    const DeviceDepthState* savedDepth = m_DepthState;
    const DeviceStencilState* savedStencil = m_StencilState;
    const DeviceRasterState* savedRaster = m_RasterState;
    const uint32_t savedReference = m_StencilReference;
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    // Paired with RestoreSlotData below: the quad's own matrices are written through the same
    // constant-buffer state.
    if (constants != nullptr)
        constants->SaveSlotData();
    GpuProgram* savedPrograms[kShaderStageCount];
    const GpuProgramParameters* savedParameters[kShaderStageCount];
    // SetShadersWorker overwrites both context arrays for every stage, so all stages are copied,
    // not just the two the quad uses.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        savedPrograms[stage] = m_Context.stagePrograms[stage];
        savedParameters[stage] = static_cast<const GpuProgramParameters*>(m_Context.stageParameters[stage]);
    }

    // The other stages stay null, so a program bound there takes no part in the quad.
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    programs[static_cast<int32_t>(ShaderStage::Vertex)] = m_ClearShader.vertex;
    programs[static_cast<int32_t>(ShaderStage::Fragment)] = m_ClearShader.fragment;
    parameters[static_cast<int32_t>(ShaderStage::Vertex)] = m_ClearShader.vertexParameters;
    parameters[static_cast<int32_t>(ShaderStage::Fragment)] = m_ClearShader.fragmentParameters;
    dynamic_array<uint8_t> vertexValues(kMemTempAlloc);
    dynamic_array<uint8_t> fragmentValues(kMemTempAlloc);
    bool perDraw = false;
    m_ClearShader.vertexParameters->PrepareValues(nullptr, nullptr, vertexValues, ShaderStage::Vertex, nullptr,
                                                  perDraw);
    m_ClearShader.fragmentParameters->PrepareValues(nullptr, nullptr, fragmentValues, ShaderStage::Fragment, nullptr,
                                                    perDraw);
    // The pointers are taken after PrepareValues has filled the arrays, since growing an array can
    // move its bytes. Both arrays outlive the SetShadersWorker call that reads them.
    const uint8_t* values[kShaderStageCount] = {};
    values[static_cast<int32_t>(ShaderStage::Vertex)] = vertexValues.data();
    values[static_cast<int32_t>(ShaderStage::Fragment)] = fragmentValues.data();
    SetShadersWorker(programs, parameters, values);

    BlendStateDesc blend;
    // Without the colour flag the mask is 0: the quad still covers the target for depth or stencil
    // but leaves the colour as it was.
    blend.renderTargets[0].writeMask = (clearFlags & kGfxClearColor) != 0 ? kWriteAll : 0;
    SetBlendState(CreateBlendState(blend));
    DepthStateDesc depth;
    // The quad lies at the far depth, so a normal comparison would reject it wherever something
    // nearer has been drawn.
    depth.depthFunc = CompareFunction::Always;
    depth.depthWrite = (clearFlags & kGfxClearDepth) != 0;
    SetDepthState(CreateDepthState(depth));
    StencilStateDesc stencil;
    // The zero operation ignores the stencil reference, which is why 0 can be passed with the
    // state below. Both faces get it because the quad isn't culled and may face either way.
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        stencil.stencilEnable = true;
        stencil.front.passOp = kStencilOpZero;
        stencil.back.passOp = kStencilOpZero;
    }
    SetStencilState(CreateStencilState(stencil), 0);
    RasterStateDesc raster;
    raster.cullMode = CullMode::Off;
    SetRasterState(CreateRasterState(raster));
    // Wireframe would draw the quad's edges and leave its inside uncleared.
    const bool wireframe = GetWireframe();
    SetWireframe(false);
    {
        // The scope ends after the programs and states are put back, so the matrices are restored
        // last.
        SavedMatrices matrices(*this);
        Matrix4x4f projection;
        // A unit orthographic box makes the corners (0, 0) to (1, 1) cover the whole viewport
        // whatever its size in pixels.
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, kOrthoNear, kOrthoFar);
        SetProjectionMatrix(projection);
        SetViewMatrix(Matrix4x4f());
        // A clear is no draw of the frame's: its quad leaves the statistics as a load-action clear does.
        const GfxDeviceStats stats = GetStats();
        ImmediateBegin(GfxPrimitiveType::Quads, kClearChannels);
        ImmediateColor(color.r, color.g, color.b, color.a);
        ImmediateVertex(0.0f, 0.0f, kQuadDepth);
        ImmediateVertex(0.0f, 1.0f, kQuadDepth);
        ImmediateVertex(1.0f, 1.0f, kQuadDepth);
        ImmediateVertex(1.0f, 0.0f, kQuadDepth);
        ImmediateEnd();
        GetStats() = stats;

        SetWireframe(wireframe);
        const uint8_t* none[kShaderStageCount] = {};
        // The null values make SetShadersWorker skip ApplyParameterValues. It registers the saved
        // programs' bindings again, and the saved slot data follows; in the other order the data
        // would go back while the clear programs' bindings were still registered.
        SetShadersWorker(savedPrograms, savedParameters, none);
        if (constants != nullptr)
            constants->RestoreSlotData();
        SetBlendState(savedBlend);
        SetDepthState(savedDepth);
        SetStencilState(savedStencil, static_cast<int32_t>(savedReference));
        SetRasterState(savedRaster);
    }
}
