// The command kinds beyond drawing renderers and meshes, on the recording device: each recorder's
// payload as the stream's reader walks it, then what executing it asks of the device (random-write
// calls in the device's compute log; plug-in events, fences and
// readback requests as their callbacks and the device see them), the fences and callbacks a buffer
// holds, and the messages of bad arguments. The draws' pixels are the OpenGL ES tests'.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"

#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/Camera/Tests/CameraRenderTestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/GPUFenceManager.h"
#include "Runtime/Graphics/Mesh/BillboardParams.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace RenderingCommandKindsTestsLocal
{
using Kind = RenderingCommandType;

// The surface device with the calls these kinds make that the recording device keeps no record of.
class KindsDevice : public SurfaceDevice
{
public:
    void InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b) override
    {
        log.push_back("InsertGPUFence " + std::to_string(a) + " " + std::to_string(b));
        fences.push_back(fence);
    }
    void WaitOnGPUFence(GPUFence* fence, uint32_t stage) override
    {
        log.push_back("WaitOnGPUFence " + std::to_string(stage));
        fences.push_back(fence);
    }
    void IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* description) override
    {
        log.push_back("IssuePluginCustomTextureUpdate");
        SurfaceDevice::IssuePluginEventAndData(callback, 7, description, 0);
    }
    std::vector<std::string> log;
    std::vector<GPUFence*> fences;
};

struct PluginCall
{
    int32_t eventID;
    void* data;
};
std::vector<PluginCall> s_PluginCalls;
void RecordPluginCall(int32_t eventID, void* data)
{
    s_PluginCalls.push_back({eventID, data});
}

struct InvokedReadback
{
    ScriptingObjectPtr target;
    bool valid;
};
std::vector<InvokedReadback> s_Readbacks;
void RecordReadback(ScriptingObjectPtr target, AsyncGPUReadbackHandle handle)
{
    s_Readbacks.push_back({target, AsyncGPUReadbackManager::IsValid(handle)});
}

ScriptingObjectPtr FakeTarget(int32_t n)
{
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

// The stream's kinds with their payload offsets and sizes, walked by the alignment rule.
struct Walked
{
    int32_t kind;
    size_t offset;
    size_t size;
};
std::vector<Walked> Walk(const RenderingCommandBuffer& buffer)
{
    std::vector<Walked> out;
    const uint8_t* data = buffer.GetCommands().GetData();
    size_t position = 0;
    while (position < buffer.GetCommands().GetUsed())
    {
        position = (position + 3) & ~size_t(3);
        int32_t kind = 0;
        memcpy(&kind, data + position, 4);
        position += 4;
        const size_t alignment = RenderingCommandAlignment(static_cast<Kind>(kind));
        position = (position + alignment - 1) & ~(alignment - 1);
        const size_t size = RenderingCommandPayloadSize(static_cast<Kind>(kind), data + position);
        out.push_back({kind, position, size});
        position += size;
    }
    return out;
}

template <class Payload> Payload Only(const RenderingCommandBuffer& buffer, Kind kind)
{
    const std::vector<Walked> walked = Walk(buffer);
    Payload payload{};
    EXPECT_EQ(walked.size(), 1u);
    if (walked.size() != 1u)
        return payload;
    EXPECT_EQ(walked[0].kind, static_cast<int32_t>(kind));
    memcpy(&payload, buffer.GetCommands().GetData() + walked[0].offset, sizeof(Payload));
    return payload;
}

RenderTargetIdentifier Identifier(int32_t type, int32_t nameID = -1, int32_t instanceID = 0)
{
    RenderTargetIdentifier identifier;
    identifier.type = type;
    identifier.nameID = nameID;
    identifier.instanceID = instanceID;
    return identifier;
}

class CommandKindsTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        SetGfxDevice(&m_Kinds);
        // Render textures of every format up to 4096 texels, whatever test ran before.
        RenderTextureCaps& rt = GetGraphicsCaps().m_RenderTextures;
        rt.maxSize = 4096;
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        if (GetRenderBufferManager() == nullptr)
        {
            InitializeRenderBufferManager();
            m_MadeManager = true;
        }
        s_PluginCalls.clear();
        s_Readbacks.clear();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        if (m_MadeManager)
            CleanupRenderBufferManager();
        SetGfxDevice(&m_Device);
        GetGraphicsCaps().Reset();
        CameraRenderTest::TearDown();
    }
    Material& MakeMaterial()
    {
        Material* material = Material::CreateMaterial("CommandKindsTest");
        m_Objects.push_back(material);
        return *material;
    }
    RenderTexture& MakeTexture(bool randomWrite = false)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(16);
        texture->SetHeight(16);
        if (randomWrite)
        {
            RenderTextureDescriptor desc = texture->GetRenderTextureDesc();
            desc.flags |= kRTFlagRandomWrite;
            texture->SetRenderTextureDesc(desc);
        }
        EXPECT_TRUE(texture->Create());
        m_Objects.push_back(texture);
        return *texture;
    }
    void Execute(RenderingCommandBuffer& buffer)
    {
        ExecuteCommandBuffer(buffer, m_Context, m_Queue, false, nullptr, kCommandBufferQueueGraphics, nullptr);
    }
    // The compute log's lines that start with the prefix.
    std::vector<std::string> ComputeLines(const char* prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Kinds.computeLog)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    KindsDevice m_Kinds;
    ShaderPassContext m_Context;
    RenderNodeQueue m_Queue{kMemTempAlloc};
    std::vector<Object*> m_Objects;
    bool m_MadeManager = false;
};

// --- recording ---

TEST_F(CommandKindsTest, EachRecorderWritesItsKindsPayloadWhereTheReaderFindsIt)
{
    Material& material = MakeMaterial();
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    int anchor = 0;
    struct Case
    {
        const char* what;
        Kind kind;
        size_t size;
        std::function<void(RenderingCommandBuffer&)> record;
        std::function<void(const RenderingCommandBuffer&)> check;
    };
    const Case cases[] = {
        {"procedural", Kind::DrawProcedural, 88,
         [&](RenderingCommandBuffer& b) { b.AddDrawProcedural(matrix, &material, 0, 3, 6, 2, nullptr); },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::DrawProcedural>(b, Kind::DrawProcedural);
             EXPECT_EQ(c.vertexCount, 6);
             EXPECT_EQ(c.instanceCount, 2);
             EXPECT_EQ(c.propertySheetIndex, -1);
             EXPECT_EQ(c.matrix.Get(1, 3), 2.0f);
         }},
        {"indexed, 8-aligned after its kind", Kind::DrawProceduralIndexed, 96,
         [&](RenderingCommandBuffer& b) {
             ShaderPropertySheet block(kMemTempAlloc);
             block.SetFloat(5, 0, 1.0f);
             b.AddDrawProceduralIndexed(reinterpret_cast<GfxBuffer*>(&anchor), matrix, &material, -1, 0, 12, 1, &block);
         },
         [&](const RenderingCommandBuffer& b) {
             EXPECT_EQ(Walk(b)[0].offset, 8u) << "a pointer payload leaves a gap after a kind at 0";
             const auto c = Only<RenderingCommandPayload::DrawProceduralIndexed>(b, Kind::DrawProceduralIndexed);
             EXPECT_EQ(c.indexBuffer, reinterpret_cast<GfxBuffer*>(&anchor));
             EXPECT_EQ(c.indexCount, 12);
             EXPECT_EQ(c.propertySheetIndex, 0);
             EXPECT_EQ(b.GetPropertySheets().size(), 1u);
         }},
        {"instanced", Kind::DrawMeshInstanced, 16,
         [&](RenderingCommandBuffer& b) {
             ShaderPropertySheet instances(kMemTempAlloc);
             b.AddDrawMeshInstanced(nullptr, 1, &material, -1, instances);
         },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::DrawMeshInstanced>(b, Kind::DrawMeshInstanced);
             EXPECT_EQ(c.propertySheetIndex, 0);
             EXPECT_EQ(c.subMeshIndex, 1);
             ASSERT_EQ(b.GetDrawNodes().size(), 1u);
             EXPECT_EQ(b.GetDrawNodes()[0].flags, kDrawNodeInstanced);
         }},
        {"compute values with their bytes", Kind::SetComputeParams, 12 + 8,
         [](RenderingCommandBuffer& b) {
             const float values[2] = {0.5f, 0.25f};
             b.AddSetComputeParams(nullptr, 77, values, sizeof(values));
         },
         [](const RenderingCommandBuffer& b) {
             const Walked walked = Walk(b)[0];
             float second = 0.0f;
             memcpy(&second, b.GetCommands().GetData() + walked.offset + 12 + 4, 4);
             EXPECT_EQ(second, 0.25f);
         }},
        {"compute texture of a temporary", Kind::SetComputeTextureParam, 28,
         [](RenderingCommandBuffer& b) { b.AddSetComputeTextureParam(nullptr, 1, 5, Identifier(0, 9), 2); },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::SetComputeTextureParam>(b, Kind::SetComputeTextureParam);
             EXPECT_EQ(c.textureInstanceID, 0);
             EXPECT_EQ(c.referenceNameID, 9);
             EXPECT_EQ(c.mipLevel, 2);
         }},
        {"direct dispatch", Kind::DispatchCompute, 28,
         [](RenderingCommandBuffer& b) { b.AddDispatchCompute(nullptr, 2, 4, 5, 6); },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::DispatchCompute>(b, Kind::DispatchCompute);
             EXPECT_EQ(c.groupsZ, 6);
             EXPECT_EQ(c.argumentBuffer, 0u) << "0 names a direct dispatch";
         }},
        {"random-write texture", Kind::SetRandomWriteTargetTexture, 16,
         [](RenderingCommandBuffer& b) { b.AddSetRandomWriteTarget(1, Identifier(0, -1, 42)); },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::SetRandomWriteTargetTexture>(b, Kind::SetRandomWriteTargetTexture);
             EXPECT_EQ(c.slot, 1);
             EXPECT_EQ(b.GetRenderTargets()[c.target.index], 42);
         }},
        {"random-write buffer", Kind::SetRandomWriteTargetBuffer, 16,
         [](RenderingCommandBuffer& b) { b.AddSetRandomWriteTarget(2, nullptr, true); },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::SetRandomWriteTargetBuffer>(b, Kind::SetRandomWriteTargetBuffer);
             EXPECT_EQ(c.keepCounter, 1);
         }},
        {"clear random-write targets", Kind::ClearRandomWriteTargets, 0,
         [](RenderingCommandBuffer& b) { b.AddClearRandomWriteTargets(); }, [](const RenderingCommandBuffer&) {}},
        {"copy of a region", Kind::CopyTexture, 68,
         [](RenderingCommandBuffer& b) {
             b.AddCopyTexture(Identifier(0, -1, 11), 0, 1, 2, 3, 4, 5, Identifier(0, -1, 12), 0, 0, 6, 7);
         },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::CopyTexture>(b, Kind::CopyTexture);
             EXPECT_EQ(c.mode, 4);
             EXPECT_EQ(c.height, 5);
             EXPECT_EQ(c.destinationY, 7);
             EXPECT_EQ(b.GetTextures()[c.destination.index], 12) << "both copy ends name m_Textures";
         }},
        {"update count", Kind::IncrementUpdateCount, 12,
         [](RenderingCommandBuffer& b) { b.AddIncrementUpdateCount(Identifier(0, 21, 13)); },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::IncrementUpdateCount>(b, Kind::IncrementUpdateCount);
             EXPECT_EQ(c.target.nameID, 21);
             EXPECT_EQ(b.GetTextures()[c.target.index], 13) << "the texture goes to m_Textures";
         }},
        {"conversion", Kind::ConvertTexture, 16,
         [](RenderingCommandBuffer& b) { b.AddConvertTexture(nullptr, 1, nullptr, 2); },
         [](const RenderingCommandBuffer& b) {
             EXPECT_EQ(Only<RenderingCommandPayload::ConvertTexture>(b, Kind::ConvertTexture).destinationElement, 2);
             EXPECT_EQ(b.GetTextures().size(), 2u);
         }},
        {"plug-in event and data", Kind::IssuePluginEventAndData, 24,
         [&](RenderingCommandBuffer& b) { b.AddIssuePluginEventAndData(&RecordPluginCall, 3, &anchor); },
         [&](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::IssuePluginEventAndData>(b, Kind::IssuePluginEventAndData);
             EXPECT_EQ(c.data, &anchor);
             EXPECT_EQ(c.callback, &RecordPluginCall);
         }},
        {"plug-in blit", Kind::IssuePluginCustomBlit, 48,
         [](RenderingCommandBuffer& b) {
             b.AddIssuePluginCustomBlit(&RecordPluginCall, 9, Identifier(2), Identifier(0, 4), 10, 11);
         },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::IssuePluginCustomBlit>(b, Kind::IssuePluginCustomBlit);
             EXPECT_EQ(c.source.type, 2);
             EXPECT_EQ(c.destination.nameID, 4);
             EXPECT_EQ(c.flags, 11u);
         }},
        {"vector array of three", Kind::SetGlobalVectorArray, 8 + 3 * 16,
         [](RenderingCommandBuffer& b) {
             const Vector4f values[3] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12)};
             b.AddSetGlobalVectorArray(8, values, 3);
         },
         [](const RenderingCommandBuffer& b) {
             float last = 0.0f;
             memcpy(&last, b.GetCommands().GetData() + Walk(b)[0].offset + 8 + 2 * 16 + 12, 4);
             EXPECT_EQ(last, 12.0f);
         }},
        {"view without projection", Kind::SetViewProjectionMatrices, 132,
         [&](RenderingCommandBuffer& b) { b.AddSetViewProjectionMatrices(&matrix, nullptr); },
         [](const RenderingCommandBuffer& b) {
             const auto c = Only<RenderingCommandPayload::SetViewProjectionMatrices>(b, Kind::SetViewProjectionMatrices);
             EXPECT_EQ(c.setView, 1);
             EXPECT_EQ(c.setProjection, 0);
             EXPECT_EQ(c.view.Get(2, 3), 3.0f);
         }},
        {"profiler sample", Kind::BeginSample, 8,
         [&](RenderingCommandBuffer& b) { b.AddBeginSample(&anchor); },
         [&](const RenderingCommandBuffer& b) {
             EXPECT_EQ(Only<RenderingCommandPayload::Sample>(b, Kind::BeginSample).sampler, &anchor);
         }},
        {"resolve into the source", Kind::ResolveAntiAliasedSurface, 8,
         [](RenderingCommandBuffer& b) { b.AddResolveAntiAliasedSurface(nullptr, nullptr); },
         [](const RenderingCommandBuffer& b) {
             EXPECT_EQ(Only<RenderingCommandPayload::ResolveAntiAliasedSurface>(b, Kind::ResolveAntiAliasedSurface).target, 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderingCommandBuffer buffer;
        c.record(buffer);
        const std::vector<Walked> walked = Walk(buffer);
        ASSERT_EQ(walked.size(), 1u);
        EXPECT_EQ(walked[0].kind, static_cast<int32_t>(c.kind));
        EXPECT_EQ(walked[0].size, c.size);
        EXPECT_EQ(buffer.GetCommands().GetUsed(), walked[0].offset + c.size) << "nothing after the payload";
        c.check(buffer);
    }
}

TEST_F(CommandKindsTest, ABufferHoldsAReferenceOfEachFenceItInsertsAndItsCallbacksUntilClear)
{
    GPUFence fence;
    fence.refCount = 1; // the creator's
    RenderingCommandBuffer buffer;
    buffer.AddCreateGPUFence(fence, 1, 4);
    buffer.AddWaitOnGPUFence(fence, 2);
    EXPECT_EQ(fence.refCount.load(), 2) << "a wait adds no reference";
    ASSERT_EQ(buffer.GetGPUFences().size(), 1u);
    buffer.AddRequestAsyncReadback(static_cast<ComputeBuffer*>(nullptr), 16, 0, ScriptingGCHandle());
    EXPECT_EQ(buffer.GetScriptCallbacks().size(), 1u);
    {
        RenderingCommandBuffer copy(buffer);
        EXPECT_EQ(fence.refCount.load(), 3) << "the copy holds its own";
        EXPECT_EQ(copy.GetScriptCallbacks().size(), 1u);
        EXPECT_FALSE(copy.GetScriptCallbacks()[0].HasTarget()) << "no object, no handle";
    }
    EXPECT_EQ(fence.refCount.load(), 2) << "the copy's destruction dropped its reference";
    buffer.Clear();
    EXPECT_EQ(fence.refCount.load(), 1);
    EXPECT_TRUE(buffer.GetGPUFences().empty());
    EXPECT_TRUE(buffer.GetScriptCallbacks().empty());
}

// --- execution ---

TEST_F(CommandKindsTest, StateCommandsChangeTheDeviceAndPassContextAndTheDeviceStateIsPutBack)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -9.0f));
    const Matrix4x4f before = m_Kinds.GetViewMatrix();
    m_Kinds.DisableScissor();
    const int32_t arrayName = FastPropertyName::ToID("_CommandKindsMatrices");
    const Matrix4x4f matrices[2] = {view, Matrix4x4f::Identity};
    // A plug-in event in the middle sees the buffer's state.
    bool scissorDuring = false;
    float viewDuring = 0.0f;
    std::pair<bool*, float*> seen{&scissorDuring, &viewDuring};
    RenderingCommandBuffer buffer;
    buffer.AddEnableScissor({1, 2, 3, 4});
    buffer.AddSetViewProjectionMatrices(&view, nullptr);
    buffer.AddSetGlobalMatrixArray(arrayName, matrices, 2);
    buffer.AddSetShaderKeyword(70, true);
    buffer.AddBeginSample(nullptr);
    buffer.AddEndSample(nullptr);
    buffer.AddIssuePluginEventAndData(
        [](int32_t, void* data) {
            auto* probe = static_cast<std::pair<bool*, float*>*>(data);
            *probe->first = GetGfxDevice().IsScissorEnabled();
            *probe->second = GetGfxDevice().GetViewMatrix().Get(2, 3);
        },
        0, &seen);
    Execute(buffer);
    EXPECT_TRUE(scissorDuring);
    EXPECT_EQ(viewDuring, -9.0f);
    EXPECT_FALSE(m_Kinds.IsScissorEnabled()) << "the scissor as it was";
    EXPECT_EQ(m_Kinds.GetViewMatrix().Get(2, 3), before.Get(2, 3)) << "the view as it was";
    EXPECT_TRUE(m_Context.properties.HasProperty(arrayName));
    EXPECT_TRUE(m_Context.keywords.IsEnabled(70)) << "keywords are the pass context's, not restored";
}

TEST_F(CommandKindsTest, BillboardVectorsFollowTheBuffersViewAndThenTheRestoredOne)
{
    // Views about the up axis, so each has its own side vector.
    Matrix4x4f saved;
    saved.SetBasisTransposed(Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0));
    saved.Get(2, 3) = -4.0f;
    Matrix4x4f buffered;
    buffered.SetTranslate(Vector3f(0.0f, 0.0f, -9.0f));
    m_Kinds.SetViewMatrix(saved);
    UpdateCameraDerivedBuiltins(m_Kinds);
    const Vector4f stale(9.0f, 9.0f, 9.0f, 9.0f);
    for (int32_t index : {kShaderVecBillboardTangent, kShaderVecBillboardNormal, kShaderVecBillboardCameraParams})
        m_Kinds.SetBuiltinParamVector(index, stale);
    Vector4f sideDuring;
    RenderingCommandBuffer buffer;
    buffer.AddSetViewProjectionMatrices(&buffered, nullptr);
    buffer.AddIssuePluginEventAndData(
        [](int32_t, void* data) {
            *static_cast<Vector4f*>(data) = GetGfxDevice().GetBuiltinParamVector(kShaderVecBillboardTangent);
        },
        0, &sideDuring);
    Execute(buffer);
    const auto expectSide = [](const Vector4f& actual, const Matrix4x4f& view) {
        const Vector3f side = ComputeBillboardVectors(view).side;
        EXPECT_NEAR(actual.x, side.x, 1e-5f);
        EXPECT_NEAR(actual.y, side.y, 1e-5f);
        EXPECT_NEAR(actual.z, side.z, 1e-5f);
        EXPECT_EQ(actual.w, 0.0f);
    };
    {
        SCOPED_TRACE("during the buffer");
        expectSide(sideDuring, buffered);
    }
    {
        SCOPED_TRACE("after the restore");
        expectSide(m_Kinds.GetBuiltinParamVector(kShaderVecBillboardTangent), saved);
        const Vector3f facing = ComputeBillboardVectors(saved).facing;
        EXPECT_NEAR(m_Kinds.GetBuiltinParamVector(kShaderVecBillboardNormal).x, facing.x, 1e-5f);
        EXPECT_NEAR(m_Kinds.GetBuiltinParamVector(kShaderVecBillboardNormal).z, facing.z, 1e-5f);
        const Vector4f camera = m_Kinds.GetBuiltinParamVector(kShaderVecBillboardCameraParams);
        const Vector4f position = m_Kinds.GetBuiltinParamVector(kShaderVecWorldSpaceCameraPos);
        EXPECT_EQ(Vector3f(camera.x, camera.y, camera.z), Vector3f(position.x, position.y, position.z))
            << "the restored camera position";
        EXPECT_NEAR(camera.w, ComputeBillboardVectors(saved).angle, 1e-5f);
    }
}

TEST_F(CommandKindsTest, RandomWriteTargetsBindTheirTextureOrBufferAndATextureWithoutRandomWriteBindsNothing)
{
    RenderTexture& writable = MakeTexture(true);
    RenderTexture& plain = MakeTexture(false);
    plain.SetName("Plain");
    RenderingCommandBuffer buffer;
    buffer.AddSetRandomWriteTarget(1, Identifier(0, -1, writable.GetInstanceID()));
    buffer.AddSetRandomWriteTarget(2, Identifier(0, -1, plain.GetInstanceID()));
    buffer.AddSetRandomWriteTarget(3, static_cast<ComputeBuffer*>(nullptr), false);
    buffer.AddSetRandomWriteTarget(4, Identifier(0, FastPropertyName::ToID("_NoSuchTemporary")));
    buffer.AddClearRandomWriteTargets();
    m_Log.Clear();
    Execute(buffer);
    Execute(buffer);
    const std::vector<std::string> expected = {
        "SetRandomWriteTargetTexture 1 " + std::to_string(writable.GetTextureID().m_ID),
        "SetRandomWriteTargetTexture 2 0",
        "SetRandomWriteTargetBuffer 3 0",
        "ClearRandomWriteTargets",
    };
    std::vector<std::string> firstRun(m_Kinds.computeLog.begin(), m_Kinds.computeLog.begin() + 4);
    EXPECT_EQ(firstRun, expected) << "the unresolved temporary binds nothing";
    EXPECT_EQ(CountLogEntriesContaining(m_Log, "CommandBuffer: RenderTexture 'Plain' cannot be used with "
                                               "SetRandomWriteTarget because it does not have random write enabled"),
              1u);
}

TEST_F(CommandKindsTest, PluginEventsReachTheirCallbacksThroughTheDevice)
{
    RenderTexture& destination = MakeTexture();
    int anchor = 0;
    RenderingCommandBuffer buffer;
    buffer.AddIssuePluginEvent(&RecordPluginCall, 5);
    buffer.AddIssuePluginEventAndData(&RecordPluginCall, 6, &anchor);
    buffer.AddIssuePluginCustomBlit(&RecordPluginCall, 21, Identifier(0, -1, 0), Identifier(0, -1, destination.GetInstanceID()),
                                    22, 23);
    buffer.AddIssuePluginTextureUpdate(&RecordPluginCall, &destination, 99);
    Execute(buffer);
    ASSERT_EQ(s_PluginCalls.size(), 4u);
    EXPECT_EQ(s_PluginCalls[0].eventID, 5);
    EXPECT_EQ(s_PluginCalls[0].data, nullptr);
    EXPECT_EQ(s_PluginCalls[1].data, &anchor);
    EXPECT_EQ(s_PluginCalls[2].eventID, 6) << "a custom blit arrives as event 6";
    EXPECT_EQ(m_Kinds.log, std::vector<std::string>{"IssuePluginCustomTextureUpdate"});
}

TEST_F(CommandKindsTest, FenceCommandsInsertAndWaitOnTheDeviceWithTheirValues)
{
    GPUFence fence;
    fence.refCount = 1;
    RenderingCommandBuffer buffer;
    buffer.AddCreateGPUFence(fence, 1, 3);
    buffer.AddWaitOnGPUFence(fence, 2);
    Execute(buffer);
    EXPECT_EQ(m_Kinds.log, (std::vector<std::string>{"InsertGPUFence 1 3", "WaitOnGPUFence 2"}));
    EXPECT_EQ(m_Kinds.fences, (std::vector<GPUFence*>{&fence, &fence}));
    buffer.Clear();
    EXPECT_EQ(fence.refCount.load(), 1);
}

TEST_F(CommandKindsTest, ARefusedReadbackRunsItsCallbackAtOnceAndAnAcceptedOneReachesTheDevice)
{
    const bool madeManager = GetAsyncGPUReadbackManager() == nullptr;
    if (madeManager)
        InitializeAsyncGPUReadbackManaged();
    GetAsyncGPUReadbackManager()->SetCallbackInvoker(&RecordReadback);
    ComputeBuffer* none = nullptr;
    RenderingCommandBuffer buffer;
    // A strong record of no runtime handle: the object is the record's own.
    buffer.AddRequestAsyncReadback(none, 16, 0,
                                   ScriptingGCHandle(ScriptingGCHandle::kNoHandle, ScriptingGCHandleKind::Strong, FakeTarget(1)));
    m_Log.Clear();
    Execute(buffer);
    ASSERT_EQ(s_Readbacks.size(), 1u);
    EXPECT_EQ(s_Readbacks[0].target, FakeTarget(1));
    EXPECT_FALSE(s_Readbacks[0].valid) << "the refused request's handle";
    EXPECT_EQ(CountLogEntriesContaining(m_Log, "AsyncGPUReadback - ComputeBuffer is NULL"), 1u);
    EXPECT_EQ(GetAsyncGPUReadbackManager()->GetCount(AsyncGPUReadbackManager::List::Active), 0);
    GetAsyncGPUReadbackManager()->CompleteAll();
    if (madeManager)
        CleanupAsyncGPUReadbackManaged();
}

TEST_F(CommandKindsTest, BlitsCopiesAndIncrementsCountAsUpdatesOfTheTextureWritten)
{
    RenderTexture& source = MakeTexture();
    RenderTexture& target = MakeTexture();
    const RenderTargetIdentifier sourceID = Identifier(0, -1, source.GetInstanceID());
    const RenderTargetIdentifier targetID = Identifier(0, -1, target.GetInstanceID());
    const float unit[2] = {1.0f, 1.0f};
    const float zero[2] = {0.0f, 0.0f};
    struct Case
    {
        const char* what;
        std::function<void(RenderingCommandBuffer&)> record;
        int32_t targetUpdates;
        int32_t sourceUpdates;
        const char* message;
    };
    const Case cases[] = {
        {"increment of a listed texture", [&](RenderingCommandBuffer& b) { b.AddIncrementUpdateCount(targetID); }, 1, 0,
         nullptr},
        {"two increments",
         [&](RenderingCommandBuffer& b) {
             b.AddIncrementUpdateCount(targetID);
             b.AddIncrementUpdateCount(targetID);
         },
         2, 0, nullptr},
        // The active target (the target here) is not looked up for an increment.
        {"increment of the active target",
         [&](RenderingCommandBuffer& b) { b.AddIncrementUpdateCount(Identifier(CommandTargetType::kActive)); }, 0, 0,
         nullptr},
        {"increment of a missing temporary",
         [&](RenderingCommandBuffer& b) {
             b.AddIncrementUpdateCount(Identifier(0, FastPropertyName::ToID("_NoCountedTexture")));
         },
         0, 0, "temporary render texture _NoCountedTexture not found while executing Counted (Blit source)"},
        {"blit into it",
         [&](RenderingCommandBuffer& b) { b.AddBlit(&source, nullptr, targetID, nullptr, -1, unit, zero, 0, 0); }, 1, 0,
         nullptr},
        {"copy into it", [&](RenderingCommandBuffer& b) { b.AddCopyTexture(sourceID, targetID); }, 1, 0, nullptr},
        {"copy out of it", [&](RenderingCommandBuffer& b) { b.AddCopyTexture(targetID, sourceID); }, 0, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderTexture::SetActive(&target);
        RenderingCommandBuffer buffer;
        buffer.SetName("Counted");
        c.record(buffer);
        const int32_t sourceBefore = source.GetUpdateCount();
        const int32_t targetBefore = target.GetUpdateCount();
        m_Log.Clear();
        Execute(buffer);
        EXPECT_EQ(target.GetUpdateCount() - targetBefore, c.targetUpdates);
        EXPECT_EQ(source.GetUpdateCount() - sourceBefore, c.sourceUpdates) << "only the texture written counts";
        if (c.message != nullptr)
            EXPECT_EQ(CountLogEntriesContaining(m_Log, c.message), 1u);
    }
}

TEST_F(CommandKindsTest, DispatchesOfAMissingShaderAndCopiesOfMissingTexturesDoNothing)
{
    RenderingCommandBuffer buffer;
    buffer.AddDispatchCompute(nullptr, 0, 1, 1, 1);
    buffer.AddSetComputeParams(nullptr, 3, nullptr, 4);
    buffer.AddCopyTexture(Identifier(0, FastPropertyName::ToID("_NoCopySource")), Identifier(0, -1, 0));
    buffer.AddConvertTexture(nullptr, 0, nullptr, 0);
    buffer.SetName("Missing");
    m_Kinds.computeLog.clear();
    m_Log.Clear();
    Execute(buffer);
    EXPECT_TRUE(ComputeLines("Dispatch").empty());
    EXPECT_EQ(CountLogEntriesContaining(
                  m_Log, "temporary render texture _NoCopySource not found while executing Missing (Copy source)"),
              1u);
}
} // namespace RenderingCommandKindsTestsLocal
