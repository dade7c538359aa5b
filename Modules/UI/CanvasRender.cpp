/*
 * Turns the finished batches of a canvas into drawing, by one of two routes. RenderOverlay draws
 * them on the device at once, while CreateIntermediateRenderers queues them as render nodes for a
 * camera. Both first wait for the canvas's build jobs, then go through WalkBatches, which recurses
 * into nested canvases at their place in the batch list. Vertices are taken to be in the root
 * canvas's space, so the root's transform is applied for nested canvases as well.
 */
#include "Modules/UI/CanvasRender.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchBuild.h"
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/CanvasBatchTypes.h"
#include "Modules/UI/UIModule.h"
#include "Modules/UI/UIShaderNames.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <limits>

namespace CanvasRenderCpp
{
// The culling mask of the scene holding the object, else of the active scene; all bits with no scene.
uint64_t SceneMaskOf(GameObject& gameObject)
{
    RuntimeSceneManager* scenes = GetSceneManager();
    if (scenes == nullptr)
        return ~uint64_t(0);
    QuarnScene* scene = scenes->GetSceneByHandle(gameObject.GetSceneHandle());
    if (scene == nullptr)
        scene = scenes->GetActiveScene();
    return scene != nullptr ? scene->GetSceneCullingMask() : ~uint64_t(0);
}

// RenderOverlay draws a canvas only when its scene mask has this bit; the all-ones mask used when
// there is no scene includes it.
constexpr uint64_t kDefaultCamerasBit = uint64_t(1) << 63;

// The batch list in order with a cursor on the nested canvases: a nested marker hands over to the next
// nested canvas while one remains; with no batches every nested canvas in order.
template <class NestedStep, class BatchStep>
void WalkBatches(Canvas& canvas, NestedStep onNested, BatchStep onBatch)
{
    CanvasBatchData& data = canvas.GetBatchData();
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    // The batches are visited in place, so neither callback may add or remove batches of this
    // canvas.
    for (const CanvasBatch& batch : data.batches)
    {
        if (batch.nestedCanvas != 0)
        {
            if (nextNested < nested.size())
                onNested(*nested[nextNested++]);
            continue;
        }
        onBatch(batch);
    }
    // Without batches there are no markers to hand over at, yet the nested canvases may still have
    // something to draw.
    if (data.batches.empty())
        for (Canvas* child : nested)
            onNested(*child);
}

void AddChannel(VertexChannelsInfo& info, ShaderChannel channel, uint32_t& offset, VertexFormat format,
                uint8_t dimension, uint32_t bytes)
{
    // The byte count has to match format times dimension, since it sets where the next channel
    // starts. Offsets are stored in 8 bits; with every channel on, the last starts at 68.
    ChannelInfo& c = info.channels[static_cast<int32_t>(channel)];
    c.offset = static_cast<uint8_t>(offset);
    c.format = static_cast<uint8_t>(format);
    c.dimension = dimension;
    offset += bytes;
}
} // namespace CanvasRenderCpp

using namespace CanvasRenderCpp;

VertexChannelsInfo GetCanvasVertexChannels(uint32_t channelMask)
{
    // Channels are packed in the order of the calls. With no optional bits, position is at 0,
    // colour at 12 and the first texture coordinate at 16, 24 bytes in all; with normal and UV1
    // they are at 0, 24 and 28, with the normal at 12 and UV1 at 36, 44 in all. The writer of the
    // vertices and GetCanvasVertexStride must agree with this.
    VertexChannelsInfo info{};
    uint32_t offset = 0;
    AddChannel(info, ShaderChannel::Vertex, offset, VertexFormat::Float32, 3, 12);
    if ((channelMask & CanvasVertexChannel::kNormal) != 0)
        AddChannel(info, ShaderChannel::Normal, offset, VertexFormat::Float32, 3, 12);
    if ((channelMask & CanvasVertexChannel::kTangent) != 0)
        AddChannel(info, ShaderChannel::Tangent, offset, VertexFormat::Float32, 4, 16);
    AddChannel(info, ShaderChannel::Color, offset, VertexFormat::UNorm8, 4, 4);
    AddChannel(info, ShaderChannel::TexCoord0, offset, VertexFormat::Float32, 2, 8);
    const ShaderChannel further[3] = {ShaderChannel::TexCoord1, ShaderChannel::TexCoord2, ShaderChannel::TexCoord3};
    const uint32_t bits[3] = {CanvasVertexChannel::kUV1, CanvasVertexChannel::kUV2, CanvasVertexChannel::kUV3};
    for (int i = 0; i < 3; ++i)
        if ((channelMask & bits[i]) != 0)
            AddChannel(info, further[i], offset, VertexFormat::Float32, 2, 8);
    return info;
}

bool SwitchCanvasClipKeyword(Material& material, bool need)
{
    // Returns the earlier state, which the caller hands to RestoreCanvasClipKeyword with the same
    // need. The keyword is touched only when the two differ, and then put back, because the
    // material itself is changed, not a copy.
    const bool had = material.IsKeywordEnabled(UIShaderNames::kClipRectKeyword);
    if (need && !had)
        material.EnableKeyword(UIShaderNames::kClipRectKeyword);
    else if (had && !need)
        material.DisableKeyword(UIShaderNames::kClipRectKeyword);
    return had;
}

void RestoreCanvasClipKeyword(Material& material, bool had, bool need)
{
    if (had && !need)
        material.EnableKeyword(UIShaderNames::kClipRectKeyword);
    else if (need && !had)
        material.DisableKeyword(UIShaderNames::kClipRectKeyword);
}

void WaitForCanvasJobs(Canvas& canvas)
{
    // Batches, sub-batches and geometry may be read only after this.
    WaitForBatchBuild(canvas.GetBatchData());
}

Matrix4x4f GetOverlayProjection(Canvas& canvas)
{
    Canvas& root = canvas.GetRootCanvas();
    const Vector2f size = GetCanvasDisplayRenderingSize(canvas.GetTargetDisplay());
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, size.x, 0.0f, size.y, -1000.0f, 1000.0f);
    // The root's transform applies first, then the projection, so one world unit is one pixel: on
    // a 1920 by 1080 display, world point (960, 540) lands in the centre.
    if (Transform* transform = root.GetGameObject().QueryTransform())
        projection *= transform->GetLocalToWorldMatrix();
    return projection;
}

void SetupOverlayMatrices(Canvas& canvas)
{
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(GetOverlayProjection(canvas));
    // View and world stay identity because the projection already contains the root's transform.
    device.SetViewMatrix(Matrix4x4f::Identity);
    device.SetWorldMatrix(Matrix4x4f::Identity);
}

bool UsesClipRect(const CanvasBatchData& data, const CanvasBatch& batch)
{
    const int32_t id = GetCanvasSubBatchPropertyNames().useClipRect;
    for (int32_t i = 0; i < batch.subBatchCount; ++i)
    {
        const int32_t index = batch.firstSubBatch + i;
        // Indices outside the used part of the sub-batch array are skipped, here and in the
        // drawing loops.
        if (index < 0 || index >= data.subBatchesUsed)
            continue;
        const ShaderPropertySheet* sheet = data.subBatches[index].sheet;
        if (sheet == nullptr)
            continue;
        const int32_t offset = sheet->FindPropertyOffset(id, ShaderPropertyKind::Float);
        float value = 0.0f;
        // A negative offset means the sheet lacks the property, and the value stays 0. One
        // non-zero sub-batch is enough to switch clipping on for the whole batch.
        if (offset >= 0)
            memcpy(&value, sheet->GetValues() + offset, sizeof(value));
        if (value != 0.0f)
            return true;
    }
    return false;
}

void DrawOverlayBatch(Canvas& canvas, const CanvasBatch& batch, GfxBuffer* vertexBuffer, GfxBuffer* indexBuffer)
{
    Material* material = DynamicObjectCast<Material>(FindLiveObject(batch.material));
    if (material == nullptr)
        return;
    CanvasBatchData& data = canvas.GetBatchData();
    const bool need = UsesClipRect(data, batch);
    const bool had = SwitchCanvasClipKeyword(*material, need);
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        shader = Shader::GetDefaultShaderIfLoaded();
    GfxDevice& device = GetGfxDevice();
    VertexDeclaration* declaration = device.GetVertexDeclaration(GetCanvasVertexChannels(data.vertexChannelMask));
    const uint32_t stride = GetCanvasVertexStride(static_cast<uint32_t>(data.vertexChannelMask));
    const int32_t passCount = material->GetPassCount();
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // The buffers are tested in the loop condition rather than by an early return, so the keyword
    // is still restored below when one is null.
    for (int32_t pass = 0; pass < passCount && vertexBuffer != nullptr && indexBuffer != nullptr; ++pass)
    {
        // A pass that cannot be applied is skipped and the remaining ones still draw. Each pass
        // goes through all sub-batches before the next begins.
        if (!material->ApplyPass(device, subShader, pass, GetShaderPassContextOrFallback()))
            continue;
        for (int32_t i = 0; i < batch.subBatchCount; ++i)
        {
            const int32_t index = batch.firstSubBatch + i;
            if (index < 0 || index >= data.subBatchesUsed)
                continue;
            const CanvasSubBatch& subBatch = data.subBatches[index];
            if (subBatch.sheet != nullptr)
                device.ApplyPropertySheet(*subBatch.sheet);
            device.DrawBuffers(indexBuffer, GfxPrimitiveType::Triangles, &vertexBuffer, &stride, 1, &subBatch.range, 1,
                               declaration);
        }
    }
    RestoreCanvasClipKeyword(*material, had, need);
}

void RenderOverlay(Canvas& canvas)
{
    const ProfilerMarker& marker = GetCanvasMarker(CanvasMarker::RenderOverlays);
    ProfilerMarkerScope scope(marker);
    GfxProfileScope deviceScope(GetGfxDevice(), marker);
    // Returning here leaves out the nested canvases as well, since they are reached only through
    // the walk below.
    if ((SceneMaskOf(canvas.GetGameObject()) & kDefaultCamerasBit) == 0)
        return;
    WaitForCanvasJobs(canvas);
    CanvasBatchData& data = canvas.GetBatchData();
    WalkBatches(
        canvas, [](Canvas& nested) { RenderOverlay(nested); },
        [&](const CanvasBatch& batch) {
            // Set again for each batch, because a nested canvas drawn in between sets its own
            // matrices.
            SetupOverlayMatrices(canvas);
            if (data.geometry != nullptr)
                DrawOverlayBatch(canvas, batch, data.geometry->vertexBuffer, data.geometry->indexBuffer);
        });
}

uint64_t GetCanvasBatchSortingData(int32_t sortingLayerValue, int32_t sortingOrder)
{
    // Adding 32768 maps -32768..32767 to 0..65535, so negative values sort below positive ones as
    // unsigned bits. Layer 0 and order 5 give 0x8000 and 0x8005, and low bits of 0x80008005; order
    // -1 gives 0x7FFF. Values outside the range wrap in the mask.
    const uint32_t layer = static_cast<uint32_t>(sortingLayerValue + 32768) & 0xFFFFu;
    const uint32_t order = static_cast<uint32_t>(sortingOrder + 32768) & 0xFFFFu;
    return (uint64_t(kCanvasSortingHighBits) << 44) | (uint64_t(layer) << 16) | order;
}

void CreateIntermediateRenderer(Canvas& canvas, const CanvasBatch& batch, const Matrix4x4f& matrix, int32_t layer,
                                Camera* camera, uint16_t order)
{
    Canvas& sorting = canvas.GetSortingCanvas();
    const MinMaxAABB& bounds = sorting.GetCanvasBounds();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinite bounds of this kind mean that nothing was ever added to them, and no centre could
    // be computed, so no node is made.
    if ((bounds.m_Min.x == inf && bounds.m_Min.y == inf && bounds.m_Min.z == inf) ||
        (bounds.m_Max.x == -inf && bounds.m_Max.y == -inf && bounds.m_Max.z == -inf))
        return;
    CanvasBatchData& data = canvas.GetBatchData();
    // Converts corners to centre and half size: (0, 0, 0) to (200, 100, 0) becomes centre (100,
    // 50, 0) and extent (100, 50, 0). The bounds come from the sorting canvas, so nested canvases
    // under it share the same box.
    const AABB box((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
        &canvas, data.geometry, data.vertexChannelMask, matrix, order, box, batch.material, layer, camera,
        UsesClipRect(data, batch));
    if (renderer == nullptr)
        return;
    renderer->SetSortingData(GetCanvasBatchSortingData(sorting.GetSortingLayerValue(), sorting.GetSortingOrder()));
    for (int32_t i = 0; i < batch.subBatchCount; ++i)
    {
        const int32_t index = batch.firstSubBatch + i;
        if (index < 0 || index >= data.subBatchesUsed)
            continue;
        renderer->AddSubBatch(data.subBatches[index].range, data.subBatches[index].sheet);
    }
}

void CreateIntermediateRenderers(Canvas& canvas, Camera* camera, uint16_t& counter, bool force)
{
    WaitForCanvasJobs(canvas);
    // A null camera passes this test, and force lets a disabled or inactive one through.
    if (camera != nullptr && !force && !(camera->GetEnabled() && camera->IsActive()))
        return;
    Canvas& root = canvas.GetRootCanvas();
    Matrix4x4f matrix = Matrix4x4f::Identity;
    if (Transform* transform = root.GetGameObject().QueryTransform())
        matrix = transform->GetLocalToWorldMatrix();
    // Unlike the matrix, the layer comes from this canvas's own object, so a nested canvas can
    // differ from its root.
    const int32_t layer = static_cast<int32_t>(canvas.GetGameObject().GetLayer());
    WalkBatches(
        canvas, [&](Canvas& nested) { CreateIntermediateRenderers(nested, camera, counter, force); },
        [&](const CanvasBatch& batch) {
            // Counted before use and shared with the recursion: one batch, a nested canvas with
            // two, then another batch get 1, 2, 3 and 4. A batch that ends up without a node still
            // uses up its number.
            ++counter;
            CreateIntermediateRenderer(canvas, batch, matrix, layer, camera, counter);
        });
}
