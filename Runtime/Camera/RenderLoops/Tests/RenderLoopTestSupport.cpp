/*
 * Builds the small world a render-loop test runs in and takes it down again. SetUp swaps in the
 * recording device and default phases, then creates a scene and a loop; TearDown restores what was
 * saved. Tests make shaders first, then materials that point to them, then nodes whose slots point
 * to the materials, and finally call Build to turn the scene into render objects. Shaders and
 * materials are recorded in member lists, which TearDown uses to free them.
 */
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstring>

void RenderLoopTest::SetUp()
{
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
    m_Previous = GetUncheckedGfxDevice();
    SetGfxDevice(&m_Device);
    m_SavedPhases = GetRenderLoopPhases();
    // The phases are global state, so each test starts from defaults and the saved copy goes back
    // in TearDown.
    GetRenderLoopPhases() = RenderLoopPhases();
    m_Scene = QUARN_NEW_ARGS(SharedRendererScene, kMemTempJobAlloc, kMemTempJobAlloc);
    m_Loop = CreateRenderLoop();
}

void RenderLoopTest::TearDown()
{
    // The loop goes before the scene its context refers to, and materials before the shaders they
    // point to. The device is restored last, so this cleanup still runs against the recording one.
    DeleteRenderLoop(m_Loop);
    ReleaseSharedRendererScene(m_Scene);
    for (SharedMaterialData* material : m_Materials)
        material->Release();
    for (Shader* shader : m_Shaders)
        DestroySingleObject(shader);
    GetRenderLoopPhases() = m_SavedPhases;
    SetGfxDevice(m_Previous);
}

Shader* RenderLoopTest::MakeShader(const char* name, std::vector<TestSubShader> subShaders)
{
    Shader* shader = Object::Produce<Shader>();
    shader->Reset();
    SerializedShader& form = *shader->GetParsedForm();
    form.m_Name = name;
    for (const TestSubShader& spec : subShaders)
    {
        SerializedSubShader sub;
        SerializedPass pass;
        pass.m_Type = static_cast<int32_t>(SerializedPassType::Grab);
        pass.m_Name = "Grab";
        sub.m_Passes.push_back(pass); // a sub-shader of one grab pass alone is dropped as unsupported
        sub.m_Passes.push_back(pass);
        if (spec.queue != nullptr)
            sub.m_Tags.tags[shadertag::Queue.id] = ShaderTag(spec.queue).id;
        if (spec.renderType != nullptr)
            sub.m_Tags.tags[shadertag::RenderType.id] = ShaderTag(spec.renderType).id;
        form.m_SubShaders.push_back(sub);
    }
    // The parsed form has to be complete by now, since loading works from it.
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_Shaders.push_back(shader);
    return shader;
}

SharedMaterialData* RenderLoopTest::MakeMaterial(Shader* shader, int32_t instanceID, bool instancing)
{
    SharedMaterialData* material = QUARN_NEW_ARGS(SharedMaterialData, kMemMaterial, kMemMaterial);
    material->shader = shader;
    material->materialInstanceID = instanceID;
    if (instancing)
        material->flags |= SharedMaterialData::kInstancing;
    m_Materials.push_back(material);
    return material;
}

void RenderLoopTest::AddNodes(const std::vector<TestNode>& nodes, uint32_t extraNodes)
{
    RenderNodeQueue& queue = m_Scene->queue;
    dynamic_array<RenderNode>& array = queue.GetNodeArray();
    const size_t first = array.size();
    array.resize_uninitialized(first + nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const TestNode& spec = nodes[i];
        RenderNode& node = array[first + i];
        // The resize leaves the new nodes uninitialised, so fields not set below would otherwise
        // hold garbage.
        std::memset(static_cast<void*>(&node), 0, sizeof(node));
        node.worldAABB = AABB(spec.center, Vector3f(0.5f, 0.5f, 0.5f));
        node.rendererFlags = spec.flags;
        // Group in the high half, key in the low: group 0x1000 with key 2 gives
        // 0x0000100000000002. The cast must come before the shift, which would overflow 32 bits.
        node.sortingData = (uint64_t(spec.sortingGroup) << 32) | spec.sortingKey;
        node.sortingFudge = spec.fudge;
        node.staticBatchFirstSubMesh = spec.firstSubMesh;
        node.staticBatchSubMeshCount = spec.subMeshCount;
        node.meshWord = spec.meshWord;
        node.customPropertiesFlags = spec.customPropertiesFlags;
        node.blockWord1 = spec.nodeValue;
        // Growing the outer vector moves the inner ones without moving their buffers, so the
        // material pointers of earlier nodes stay valid.
        m_Slots.emplace_back();
        for (const TestSlot& slot : spec.slots)
        {
            slot.material->AddRef();
            m_Slots.back().push_back(RenderNodeMaterial{slot.material, slot.customQueue});
        }
        node.materialCount = static_cast<int32_t>(spec.slots.size());
        // Taken after the last push_back, which could still have reallocated the buffer.
        node.materials = m_Slots.back().data();
    }
    // The last extraNodes stay in the array but outside the prepared count: 5 nodes with 2 extra
    // give 3.
    queue.SetPreparedNodeCount(static_cast<uint32_t>(array.size() - extraNodes));
}

RenderLoopContext& RenderLoopTest::NewContext()
{
    RenderLoopContext& context = *CreateRenderLoopContext(nullptr, *m_Scene, *m_Loop);
    context.m_CameraState.worldToCamera = Matrix4x4f::Identity;
    return context;
}

RenderLoopContext& RenderLoopTest::Build(const Shader* replacement, int32_t tag)
{
    // An existing context is reused, so a test can call NewContext, adjust it and then build.
    RenderLoopContext& context = m_Loop->m_Context != nullptr ? *m_Loop->m_Context : NewContext();
    PrepareSortParameters(*m_Loop, replacement != nullptr);
    BuildRenderObjects(context, replacement, tag);
    return context;
}
