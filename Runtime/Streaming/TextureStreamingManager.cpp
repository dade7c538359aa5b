/*
 * Keeps the lists of streamed textures, other textures and renderers, and turns the streaming
 * job's results into mip load requests. Hooks add and remove objects, and each object stores its
 * own index into the lists. A player loop step hands over the quality settings and calls Update,
 * which waits for the last job, reads its results, requests loads, refreshes one batch of
 * renderers and schedules the next job. The job shares m_Data and m_Results by reference count, so
 * methods call MakeUnique before they write to either. While streaming is off, Update instead
 * brings textures back to full resolution in steps.
 */
#include "Runtime/Streaming/TextureStreamingManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureStreamingHooks.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>
#include <cmath>

namespace TextureStreamingManagerCpp
{
// Links are compacted past these shares of free links: at each update, and before a renderer joins.
constexpr float kUpdateCompactFraction = 0.1f;
// Higher than the share used at each update, so adding many renderers in a row compacts less
// often.
constexpr float kAddRendererCompactFraction = 0.2f;
constexpr float kSpareResultsFraction = 0.1f;
// The budget arrives in megabytes and is kept in bytes.
constexpr float kBytesPerMegabyte = 1024.0f * 1024.0f;
// A tiling product below this gives no density: the link counts the texture once.
constexpr float kTilingEpsilon = 1e-6f;
constexpr int32_t kManagerOrder = 0;

// Null before initialization and after cleanup; the hooks and the step test it before use.
TextureStreamingManager* s_Manager = nullptr;
InitCleanupNode s_Node;
// The quality settings' apply count the manager last took its values at.
uint32_t s_TakenApplyCount = 0;

// The engine's loader: the streamed pixels' upload, with levels skipped.
class EngineMipLoader final : public TextureMipLoader
{
public:
    // Needs a 2D texture whose stream data names a file, since the pixels of skipped levels have
    // to be loaded again from there.
    bool CanStream(const Texture2D& texture) override
    {
        return texture.GetDimension() == kTexDim2D && !texture.GetStreamData().path.empty();
    }
    // A false return means the load did not start; the manager then leaves the texture's target
    // level as it was and can ask again later.
    bool RequestMip(Texture2D& texture, int32_t mip) override { return texture.ScheduleStreamedUpload(mip); }
    bool IsRequestComplete(Texture2D& texture) override { return texture.IsAsyncUploadComplete(); }
};
EngineMipLoader s_EngineLoader;

// Bytes of the whole mip chain times the image count, with a crunched format measured as the one
// it unpacks into. An image count or mip count below 1 counts as 1.
uint64_t TextureMemorySize(const Texture2D& texture)
{
    const int32_t format = GetUncrunchedTextureFormat(texture.GetTextureFormat());
    const uint64_t chain = CalculateImageMipMapSize(texture.GetDataWidth(), texture.GetDataHeight(), format,
                                                    std::max(texture.GetMipmapCount(), 1));
    return chain * static_cast<uint64_t>(std::max(texture.GetImageCount(), 1));
}

// sizes[m]: the chain from level m (the last level for m past it) to the end, a crunched format
// counted as the format it unpacks into.
void FillSizes(const Texture2D& texture, StreamingTexture& record)
{
    const int32_t format = GetUncrunchedTextureFormat(texture.GetTextureFormat());
    const int32_t mipCount = std::max(texture.GetMipmapCount(), 1);
    for (int32_t m = 0; m < kStreamingSizeCount; ++m)
    {
        // With 3 mips, entry 5 reads level 2, so a 256x64 texture is measured there as 64x16 with
        // one level left in the chain.
        const int32_t level = std::min(m, mipCount - 1);
        // A narrow texture shifts down to zero on its short side before the chain ends: 256x4 at
        // level 3 gives 32x0, which has to count as 32x1.
        const int32_t width = std::max(1, texture.GetDataWidth() >> level);
        const int32_t height = std::max(1, texture.GetDataHeight() >> level);
        const uint64_t bytes = CalculateImageMipMapSize(width, height, format, mipCount - level);
        // The record keeps sizes as 32-bit signed values, so a larger chain is held at INT32_MAX
        // instead of wrapping to a negative size.
        record.sizes[m] = static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX));
    }
}

// Product of the two largest lengths of the matrix's three axis columns.
float RendererScale(const Matrix4x4f& matrix)
{
    float lengths[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const Vector3f column = matrix.GetAxis(axis);
        lengths[axis] = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
    }
    // Ascending order puts the two largest lengths at 1 and 2. Axis lengths of 2, 3 and 0.5 give 3
    // * 2 = 6, so the thinnest axis has no effect.
    std::sort(std::begin(lengths), std::end(lengths));
    return lengths[1] * lengths[2];
}

// Runs once per player loop pass, from the slot that InitializeTextureStreamingManager fills.
// Settings go in before Update so that the frame already works with them.
void TextureStreamingStep()
{
    TextureStreamingManager* manager = s_Manager;
    if (manager == nullptr)
        return;
    // The quality level's streaming values are taken here: the quality settings sit below streaming.
    const QualityPushedValues& pushed = GetPushedQualityValues();
    // These three values are handed over on each step, whereas the pushed ones below are taken
    // only when the apply count has moved.
    if (QualitySettings* quality = GetQualitySettingsPtr(); quality != nullptr && quality->GetLevelCount() > 0)
    {
        const QualitySetting& level = quality->GetCurrent();
        manager->SetSettings({level.streamingMipmapsAddAllCameras, level.streamingMipmapsMaxLevelReduction,
                              level.streamingMipmapsMaxFileIORequests});
    }
    if (pushed.applyCount != s_TakenApplyCount)
    {
        s_TakenApplyCount = pushed.applyCount;
        manager->SetActive(pushed.streamingMipmapsActive);
        manager->SetMemoryBudget(pushed.streamingMipmapsMemoryBudget);
        // The renderer count comes last because SetRenderersPerFrame ignores it unless streaming
        // is running, and that depends on the active flag and the budget set just above.
        if (pushed.streamingMipmapsRenderersPerFrame != manager->GetRenderersPerFrame())
            manager->SetRenderersPerFrame(pushed.streamingMipmapsRenderersPerFrame);
    }
    manager->Update();
}

void HookAddTexture(Texture2D& texture)
{
    if (s_Manager != nullptr)
        s_Manager->AddTexture(texture);
}
void HookRemoveTexture(Texture2D& texture)
{
    if (s_Manager != nullptr)
        s_Manager->RemoveTexture(texture);
}
void HookAddRenderer(Renderer& renderer)
{
    // Renderers join only while streaming runs; those that appear earlier are found by
    // ActivateWhenRunning when it starts. Textures are added in either state, because the memory
    // statistics count them too.
    if (s_Manager != nullptr && s_Manager->IsStreamingRunning())
        s_Manager->AddRenderer(renderer);
}
void HookRemoveRenderer(Renderer& renderer)
{
    // No test for running here: a renderer that joined while streaming ran may be destroyed after
    // it stopped, and its pointer must still leave the list.
    if (s_Manager != nullptr)
        s_Manager->RemoveRenderer(renderer);
}
// The tables have static storage because only their addresses are passed on at initialization.
const TextureStreamingHooks kTextureHooks{&HookAddTexture, &HookRemoveTexture};
const RendererStreamingHooks kRendererHooks{&HookAddRenderer, &HookRemoveRenderer};

// Fits Run to the scheduler's void pointer signature. The pointer is the manager's own m_JobData,
// so the manager has to outlive the job.
void RunJob(void* userData)
{
    StreamingJob::Run(static_cast<TextureStreamingJobData*>(userData));
}
} // namespace TextureStreamingManagerCpp

TextureStreamingManager::TextureStreamingManager(MemLabelId label)
    : m_Label(label), m_CamerasThisFrame(label), m_Data(CreateTextureStreamingData()),
      m_Results(CreateTextureStreamingResults()), m_TextureMips(label), m_NonStreamingTextures(label),
      m_NonStreamingSizes(label), m_StreamingTextures(label), m_Renderers(label), m_JobData(label)
{
}

// The job reads m_JobData, which is a member, so it has to end before anything is torn down.
// Objects that outlive the manager get index -1, so that a later manager does not take them for
// ones it has already registered.
TextureStreamingManager::~TextureStreamingManager()
{
    SyncJob();
    for (Texture2D* texture : m_NonStreamingTextures)
        texture->SetNonStreamingIndex(-1);
    // Slots of removed textures hold null in this list, unlike the other two, which are kept dense
    // by moving the last entry into a gap.
    for (Texture2D* texture : m_StreamingTextures)
        if (texture != nullptr)
            texture->SetStreamingIndex(-1);
    for (Renderer* renderer : m_Renderers)
        renderer->SetStreamingIndex(-1);
    m_Data->Release();
    m_Results->Release();
}

// Falls back to the engine's loader when none has been set, so callers need no null test.
TextureMipLoader& TextureStreamingManager::Loader()
{
    return m_Loader != nullptr ? *m_Loader : TextureStreamingManagerCpp::s_EngineLoader;
}

// Passing null returns to the engine's loader. The manager does not delete the loader it is given,
// so the caller keeps it alive while it is set.
void TextureStreamingManager::SetMipLoader(TextureMipLoader* loader)
{
    m_Loader = loader;
}

void TextureStreamingManager::SyncJob()
{
    SyncFence(m_JobFence);
}

// Needs the active flag, a budget above zero and a graphics device that supports streaming. The
// answer can change through any of them, so it is worked out on each call.
bool TextureStreamingManager::IsStreamingRunning() const
{
    const GfxDevice* device = GetUncheckedGfxDevice();
    return m_Active && m_Budget != 0 && device != nullptr && device->SupportsTextureStreaming();
}

// The global texture limit held to 0..126, which also makes the narrowing to 8 bits lossless.
uint8_t TextureStreamingManager::GetMipmapLimit() const
{
    return static_cast<uint8_t>(std::clamp(Texture::GetMasterTextureLimit(), 0, 126));
}

// The reduction can't be smaller than the global limit: with a setting of 2 and a limit of 3 the
// result is 3, since levels finer than the limit are not loaded anyway.
int32_t TextureStreamingManager::GetStreamingMaxLevelReduction() const
{
    return std::clamp(std::max(m_Settings.maxLevelReduction, static_cast<int32_t>(GetMipmapLimit())), 0, 126);
}

// --- textures ---

void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    using namespace TextureStreamingManagerCpp;
    // A texture is in at most one of the two lists, so an index in either means it is already
    // registered. This lets the add hook and the search in ActivateWhenRunning meet the same
    // texture.
    if (texture.GetStreamingIndex() >= 0 || texture.GetNonStreamingIndex() >= 0)
        return;
    // A running job may still hold this object; MakeUnique can replace m_Data, so references into
    // it are taken only afterwards.
    TextureStreamingData::MakeUnique(m_Data);
    // A single level leaves nothing to stream, so such a texture is only counted as fixed memory.
    const bool streams = texture.GetStreamingMipmaps() && texture.GetMipmapCount() > 1 && Loader().CanStream(texture);
    if (streams)
    {
        const int32_t index = m_Data->AllocateTexture();
        StreamingTexture& record = m_Data->m_Textures[index];
        record.texelCount = texture.GetDataWidth() * texture.GetDataHeight();
        record.priority = static_cast<int8_t>(std::clamp(texture.GetStreamingMipmapsPriority(), -128, 127));
        record.requestedMip = kStreamingNoRequestedMip;
        // While streaming runs, a new texture starts at the coarsest permitted level and is
        // refined by later results; otherwise it counts as fully loaded. Target and loaded level
        // are set alike because a difference between them marks a load in flight.
        const uint8_t mip = IsStreamingRunning() ? static_cast<uint8_t>(GetStreamingMaxLevelReduction()) : 0;
        record.SetTargetMip(mip);
        record.SetLoadedMip(mip);
        FillSizes(texture, record);
        // The list is indexed like the records in m_Data, so it grows to cover the index, with
        // null in slots not in use.
        if (static_cast<int32_t>(m_StreamingTextures.size()) <= index)
            m_StreamingTextures.resize(static_cast<size_t>(index) + 1, nullptr);
        m_StreamingTextures[index] = &texture;
        texture.SetStreamingIndex(index);
        ++m_StreamingTextureCount;
        // Two entries per texture: the wanted mip at 2 * index and the budgeted one right after
        // it. Texture 3 uses entries 6 and 7.
        const size_t mips = 2 * m_Data->m_Textures.size();
        if (m_TextureMips.size() < mips)
            m_TextureMips.resize(mips, 0);
        m_TextureMips[2 * index] = mip;
        m_TextureMips[2 * index + 1] = mip;
    }
    else
    {
        const uint64_t size = TextureMemorySize(texture);
        texture.SetNonStreamingIndex(static_cast<int32_t>(m_NonStreamingTextures.size()));
        m_NonStreamingTextures.push_back(&texture);
        // The size is kept beside the pointer so that removal subtracts exactly what was added,
        // even if the texture's format or dimensions have changed since.
        m_NonStreamingSizes.push_back(size);
        m_NonStreamingMemory += size;
    }
    m_Dirty = true;
}

void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    const int32_t index = texture.GetStreamingIndex();
    if (index >= 0)
    {
        TextureStreamingData::MakeUnique(m_Data);
        m_Data->FreeTexture(index);
        // The slot is set to null rather than closed up, because the other textures' indices must
        // stay as they are.
        if (index < static_cast<int32_t>(m_StreamingTextures.size()))
            m_StreamingTextures[index] = nullptr;
        --m_StreamingTextureCount;
        texture.SetStreamingIndex(-1);
    }
    const int32_t listed = texture.GetNonStreamingIndex();
    if (listed >= 0 && listed < static_cast<int32_t>(m_NonStreamingTextures.size()))
    {
        m_NonStreamingMemory -= m_NonStreamingSizes[listed];
        const size_t last = m_NonStreamingTextures.size() - 1;
        // The last entry fills the gap: removing entry 1 of 5 moves entry 4 to position 1.
        m_NonStreamingTextures[listed] = m_NonStreamingTextures[last];
        m_NonStreamingSizes[listed] = m_NonStreamingSizes[last];
        // The moved texture gets its new index before the removed one gets -1. When the removed
        // texture is itself the last entry, both writes hit the same object and the -1 must be the
        // one that stays.
        m_NonStreamingTextures[listed]->SetNonStreamingIndex(listed);
        m_NonStreamingTextures.pop_back();
        m_NonStreamingSizes.pop_back();
        texture.SetNonStreamingIndex(-1);
    }
    m_Dirty = true;
}

// A negative mip withdraws the request; larger values are capped at kStreamingUnsetMip before the
// cast to 8 bits. Textures that aren't streamed are ignored. The value reaches the job with the
// next schedule.
void TextureStreamingManager::SetRequestedMip(Texture2D& texture, int32_t mip)
{
    const int32_t index = texture.GetStreamingIndex();
    if (!m_Data->IsValidTexture(index))
        return;
    TextureStreamingData::MakeUnique(m_Data);
    m_Data->m_Textures[index].requestedMip =
        mip < 0 ? kStreamingNoRequestedMip : static_cast<uint8_t>(std::min(mip, static_cast<int32_t>(kStreamingUnsetMip)));
}

int32_t TextureStreamingManager::GetLoadedMip(const Texture2D& texture) const
{
    const int32_t index = texture.GetStreamingIndex();
    // A texture that isn't streamed reports level 0.
    return m_Data->IsValidTexture(index) ? m_Data->m_Textures[index].GetLoadedMip() : 0;
}

int32_t TextureStreamingManager::GetWantedMip(const Texture2D& texture) const
{
    // An index of -1 wraps to a huge value in this cast, so the sign is tested on the original
    // index before the result is used.
    const size_t index = static_cast<size_t>(texture.GetStreamingIndex());
    return texture.GetStreamingIndex() >= 0 && 2 * index + 1 < m_TextureMips.size() ? m_TextureMips[2 * index] : 0;
}

int32_t TextureStreamingManager::GetBudgetedMip(const Texture2D& texture) const
{
    const size_t index = static_cast<size_t>(texture.GetStreamingIndex());
    return texture.GetStreamingIndex() >= 0 && 2 * index + 1 < m_TextureMips.size() ? m_TextureMips[2 * index + 1] : 0;
}

// --- renderers ---

void TextureStreamingManager::AddRenderer(Renderer& renderer)
{
    // Compaction replaces m_Data, so it is done before the record is added or a reference taken.
    if (m_Data->HasFreeLinksAbove(TextureStreamingManagerCpp::kAddRendererCompactFraction))
        CompactData();
    TextureStreamingData::MakeUnique(m_Data);
    // A renderer that already has an index keeps its record and only has its visibility refreshed,
    // so calling this twice adds no duplicate.
    int32_t index = renderer.GetStreamingIndex();
    if (index < 0)
    {
        index = static_cast<int32_t>(m_Data->m_Renderers.size());
        m_Data->m_Renderers.emplace_back();
        // m_Renderers and the records in m_Data run in parallel: the same index must mean the same
        // renderer in both.
        m_Renderers.push_back(&renderer);
        renderer.SetStreamingIndex(index);
    }
    // No links are built here. Visibility marks the record for a rebuild, and Update does the work
    // when the renderer's batch comes up.
    UpdateRendererVisibility(index, false);
}

void TextureStreamingManager::RemoveRenderer(Renderer& renderer)
{
    const int32_t index = renderer.GetStreamingIndex();
    if (index < 0 || index >= static_cast<int32_t>(m_Renderers.size()))
        return;
    TextureStreamingData::MakeUnique(m_Data);
    StreamingRenderer& record = m_Data->m_Renderers[index];
    // The links are freed while the record still describes them; the next step overwrites it with
    // the last renderer's.
    m_Data->FreeLinks(record.firstLink, record.GetLinkCount());
    const size_t last = m_Renderers.size() - 1;
    m_Data->m_Renderers[index] = m_Data->m_Renderers[last];
    m_Renderers[index] = m_Renderers[last];
    // Comes before the -1 below for the case where the removed renderer is the last one and so is
    // moved onto itself.
    m_Renderers[index]->SetStreamingIndex(index);
    m_Data->m_Renderers.pop_back();
    m_Renderers.pop_back();
    renderer.SetStreamingIndex(-1);
}

// Marks the renderer's links for a rebuild even if its visibility has not changed. The rebuild
// waits for its batch, so several calls before then cost one rebuild.
void TextureStreamingManager::RefreshOwnerRenderer(Renderer& renderer)
{
    const int32_t index = renderer.GetStreamingIndex();
    if (!m_Active || index < 0 || index >= static_cast<int32_t>(m_Renderers.size()))
        return;
    TextureStreamingData::MakeUnique(m_Data);
    UpdateRendererVisibility(index, true);
}

void TextureStreamingManager::UpdateRendererVisibility(int32_t index, bool forceRebuild)
{
    Renderer& renderer = *m_Renderers[index];
    StreamingRenderer& record = m_Data->m_Renderers[index];
    const GameObject* gameObject = renderer.GetGameObjectPtr();
    const bool visible = gameObject != nullptr && gameObject->IsActive() && renderer.GetEnabled();
    // Compares with the flag from the previous check, so it has to come before that flag is
    // overwritten. A renderer that becomes visible gets new links, while one that stays visible
    // keeps them. A rebuild mark already set is left in place.
    if (forceRebuild || (visible && !record.IsVisible()))
        record.SetFlag(StreamingRenderer::kRebuildBit, true);
    record.SetFlag(StreamingRenderer::kVisibleBit, visible);
}

// Appends a link if the id leads to a streamed texture and does nothing otherwise. It writes to
// m_Data, so the caller must have made it unique.
void TextureStreamingManager::AddTextureLinks(dynamic_array<StreamingTextureLink>& links, int32_t textureInstanceID,
                                              float metric, float tilingX, float tilingY)
{
    const Texture2D* texture = DynamicObjectCast<Texture2D>(InstanceIDToObject(textureInstanceID));
    if (texture == nullptr || !m_Data->IsValidTexture(texture->GetStreamingIndex()))
        return;
    // Repeating a texture packs more texels into the same surface: a metric of 8 with tiling 2 by
    // 2 becomes 8 / 4 = 2. A zero product would divide by zero and is replaced with 1.
    float tiling = tilingX * tilingY;
    if (tiling < TextureStreamingManagerCpp::kTilingEpsilon)
        tiling = 1.0f;
    links.push_back(StreamingTextureLink{texture->GetStreamingIndex(), metric / tiling});
    m_Data->m_Textures[texture->GetStreamingIndex()].SetReferenced(true);
}

// Collects the links from the materials and the static lightmap, then swaps them for the
// renderer's old ones. A mesh filter's mesh comes first, and a skinned renderer's own mesh is the
// fallback.
void TextureStreamingManager::RebuildRendererTextures(int32_t index)
{
    Renderer& renderer = *m_Renderers[index];
    const Mesh* mesh = nullptr;
    if (const GameObject* gameObject = renderer.GetGameObjectPtr())
        if (const MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
            mesh = filter->GetSharedMesh().Resolve();
    if (mesh == nullptr)
        if (const SkinnedMeshRenderer* skinned = DynamicObjectCast<SkinnedMeshRenderer>(&renderer))
            mesh = skinned->GetMesh();
    if (mesh == nullptr)
        return;
    // Links are gathered in a temporary list first, because AllocateLinks needs the final count to
    // hand out one consecutive run.
    dynamic_array<StreamingTextureLink> links(kMemTempAlloc);
    // Metric 0 goes with the material textures and metric 1 with the lightmaps.
    const float metric0 = mesh->GetMeshMetric(0);
    const float metric1 = mesh->GetMeshMetric(1);
    if (metric0 > 0.0f)
    {
        for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            const Material* material = renderer.GetMaterial(slot).Resolve();
            if (material == nullptr)
                continue;
            for (const auto& [property, env] : material->GetSavedProperties().m_TexEnvs)
                AddTextureLinks(links, env.m_Texture.instanceID, metric0, env.m_Scale.x, env.m_Scale.y);
        }
    }
    const int32_t lightmapIndex = renderer.GetLightmapIndex(LightmapType::Static);
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // The index is checked against the current list, as a renderer can carry one that no loaded
    // lightmap matches.
    if ((metric0 > 0.0f || metric1 > 0.0f) && lightmaps != nullptr && lightmapIndex >= 0 &&
        lightmapIndex < static_cast<int32_t>(lightmaps->GetLightmaps().size()))
    {
        const LightmapData& lightmap = lightmaps->GetLightmaps()[lightmapIndex];
        const Vector4f scaleOffset = renderer.GetLightmapST(LightmapType::Static);
        AddTextureLinks(links, lightmap.m_Lightmap.GetInstanceID(), metric1, scaleOffset.x, scaleOffset.y);
        AddTextureLinks(links, lightmap.m_DirLightmap.GetInstanceID(), metric1, scaleOffset.x, scaleOffset.y);
    }
    StreamingRenderer& record = m_Data->m_Renderers[index];
    // The old run goes back before the new one is requested, so its space is free for reuse. The
    // new links are already in the temporary list and don't depend on it.
    m_Data->FreeLinks(record.firstLink, record.GetLinkCount());
    record.firstLink = m_Data->AllocateLinks(static_cast<int32_t>(links.size()));
    record.SetLinkCount(static_cast<int32_t>(links.size()));
    for (size_t i = 0; i < links.size(); ++i)
        m_Data->m_Links[record.firstLink + i] = links[i];
}

void TextureStreamingManager::AddCamera(const StreamingCamera& camera)
{
    m_CamerasThisFrame.push_back(camera);
}

// Goes through the culling parameters, so streaming measures distance and screen size from the
// same LOD values as culling.
StreamingCamera MakeStreamingCamera(const Camera& camera)
{
    SceneCullingParameters parameters;
    camera.GetCullingParameters(parameters);
    return StreamingCamera::FromLODParameters(parameters.lodParameters);
}

void TextureStreamingManager::AddCamera(const Camera& camera)
{
    m_CamerasThisFrame.push_back(MakeStreamingCamera(camera));
}

// --- settings ---

void TextureStreamingManager::ActivateWhenRunning()
{
    if (!IsStreamingRunning())
        return;
    // The search for textures is needed only the first time, since the add hook registers later
    // ones even while streaming is off. Renderers are not registered then, so they are searched
    // for at each start.
    if (!m_EverActivated)
    {
        dynamic_array<Object*> textures(kMemTempAlloc);
        FindObjectsOfType(Texture2D::GetTypeStatic(), textures, true);
        for (Object* object : textures)
            AddTexture(*static_cast<Texture2D*>(object));
    }
    // From here on Update does its work, even if streaming is later turned off, so that textures
    // can return to full resolution.
    m_EverActivated = true;
    dynamic_array<Object*> renderers(kMemTempAlloc);
    FindObjectsOfType(Renderer::GetTypeStatic(), renderers, true);
    for (Object* object : renderers)
    {
        Renderer& renderer = *static_cast<Renderer*>(object);
        // Renderers outside a scene are passed over. Those still registered from an earlier run
        // are handled by AddRenderer without a second record.
        if (renderer.IsInScene())
            AddRenderer(renderer);
    }
}

void TextureStreamingManager::SetActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (IsStreamingRunning())
        ActivateWhenRunning();
    else
    {
        // The job may be writing to the results, so it has to finish before they are dropped.
        // Starting with empty ones keeps a later restart from applying mips computed before the
        // stop.
        SyncJob();
        m_Results->Release();
        m_Results = CreateTextureStreamingResults();
    }
    if (!active)
        ResetToFullResolution();
}

void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    // 0.5 megabytes become 524288 bytes. Zero and negative values give 0, which turns streaming
    // off through IsStreamingRunning.
    const uint64_t bytes = megabytes > 0.0f ? static_cast<uint64_t>(megabytes * TextureStreamingManagerCpp::kBytesPerMegabyte) : 0;
    if (bytes == m_Budget)
        return;
    // Read before the budget changes, so that only the step from stopped to running triggers the
    // search for renderers, not each change of amount.
    const bool wasRunning = IsStreamingRunning();
    m_Budget = bytes;
    m_Dirty = true;
    if (bytes == 0)
        ResetToFullResolution();
    else if (!wasRunning)
        ActivateWhenRunning();
}

void TextureStreamingManager::SetRenderersPerFrame(int32_t count)
{
    // Ignored while streaming is off. A positive count is required because batches are cut by it.
    if (IsStreamingRunning() && count > 0)
        m_RenderersPerFrame = count;
}

// Sets the goal and loads nothing itself: both mips of each streamed texture become the global
// limit, and later Updates request the loads within the request limit.
void TextureStreamingManager::ResetToFullResolution()
{
    SyncJob();
    const uint8_t limit = GetMipmapLimit();
    m_TextureMips.resize(2 * m_Data->m_Textures.size(), 0);
    for (size_t t = 0; t < m_Data->m_Textures.size(); ++t)
    {
        if (!m_Data->IsValidTexture(static_cast<int32_t>(t)))
            continue;
        m_TextureMips[2 * t] = limit;
        m_TextureMips[2 * t + 1] = limit;
    }
    m_Resetting = true;
    m_Dirty = true;
}

// --- the frame ---

void TextureStreamingManager::RecountPendingLoads()
{
    // Loaded levels are written below, so the data must not be shared.
    TextureStreamingData::MakeUnique(m_Data);
    int32_t pending = 0;
    for (size_t t = 0; t < m_Data->m_Textures.size(); ++t)
    {
        StreamingTexture& record = m_Data->m_Textures[t];
        // Equal levels mean that no load is in flight for this texture.
        if (!m_Data->IsValidTexture(static_cast<int32_t>(t)) || record.GetTargetMip() == record.GetLoadedMip())
            continue;
        Texture2D* texture = m_StreamingTextures[t];
        // The loaded level catches up with the target only here, so a finished load becomes
        // visible at the next Update. The count is built anew from the records instead of being
        // decremented per load.
        if (texture != nullptr && Loader().IsRequestComplete(*texture))
            record.SetLoadedMip(record.GetTargetMip());
        else
            ++pending;
    }
    m_PendingMipLoads = pending;
}

// Starts one load and returns whether it did. The texture must have no load in flight and must not
// already be at the budgeted level.
bool TextureStreamingManager::RequestMip(int32_t index, uint8_t budgeted)
{
    StreamingTexture& record = m_Data->m_Textures[index];
    Texture2D* texture = m_StreamingTextures[index];
    if (texture == nullptr || record.GetTargetMip() != record.GetLoadedMip() || budgeted == record.GetLoadedMip())
        return false;
    // Levels finer than the global limit are never requested: a budgeted mip of 0 with a limit of
    // 2 asks for 2.
    const uint8_t mip = std::max(budgeted, GetMipmapLimit());
    // The target moves only after the loader accepts. Otherwise the record would look as if a load
    // were in flight and block further requests.
    if (!Loader().RequestMip(*texture, mip))
        return false;
    TextureStreamingData::MakeUnique(m_Data);
    // Goes through m_Data again, because MakeUnique may have replaced the object that record
    // refers to.
    m_Data->m_Textures[index].SetTargetMip(mip);
    ++m_PendingMipLoads;
    ++m_Statistics.mipRequests;
    return true;
}

void TextureStreamingManager::IssueMipRequests()
{
    // With 8 requests allowed, 5 pending and 10 changes, the first 3 entries of the change list
    // are tried. If more are pending than the setting now allows, the clamp gives 0.
    const int32_t available = std::clamp(m_Settings.maxFileIORequests - m_PendingMipLoads, 0, m_ChangeCount);
    for (int32_t i = 0; i < available && i < static_cast<int32_t>(m_Results->m_ChangeList.size()); ++i)
    {
        const int32_t t = m_Results->m_ChangeList[i];
        // The list comes from an earlier job, and a texture in it may have been removed since.
        if (m_Data->IsValidTexture(t) && 2 * static_cast<size_t>(t) + 1 < m_TextureMips.size())
            RequestMip(t, m_TextureMips[2 * t + 1]);
    }
}

void TextureStreamingManager::IssueResetRequests()
{
    const int32_t count = static_cast<int32_t>(m_Data->m_Textures.size());
    // The job's priority order is usable only if it covers exactly the current textures; after a
    // start with empty results or a change in number, plain index order is used.
    const bool byPriority = static_cast<int32_t>(m_Results->m_PriorityOrder.size()) == count;
    int32_t available = m_Settings.maxFileIORequests - m_PendingMipLoads;
    bool resetting = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t t = byPriority ? m_Results->m_PriorityOrder[i] : i;
        if (!m_Data->IsValidTexture(t))
            continue;
        const uint8_t budgeted = m_TextureMips[2 * t + 1];
        // Only accepted requests use up the allowance, so textures already at their level don't
        // hold back those after them.
        if (available > 0 && RequestMip(t, budgeted))
            --available;
        // A texture counts as unfinished until its loaded level reaches the goal, not just until
        // its request is sent. Resetting therefore goes on over several Updates until the last
        // load has completed.
        resetting = resetting || m_Data->m_Textures[t].GetLoadedMip() != budgeted;
    }
    m_Resetting = resetting;
}

// Without streaming there is nothing to tell apart, so current, budgeted, unbudgeted and total
// memory all get the same sum: the fixed textures plus each streamed texture from level 0.
void TextureStreamingManager::PublishFullResolutionStatistics()
{
    uint64_t memory = m_NonStreamingMemory;
    for (size_t t = 0; t < m_Data->m_Textures.size(); ++t)
        if (m_Data->IsValidTexture(static_cast<int32_t>(t)))
            memory += static_cast<uint64_t>(m_Data->m_Textures[t].SizeAt(0));
    m_Statistics.nonStreamingMemory = m_NonStreamingMemory;
    m_Statistics.budget = m_Budget;
    m_Statistics.currentMemory = memory;
    m_Statistics.budgetedMemory = memory;
    m_Statistics.unbudgetedMemory = memory;
    m_Statistics.totalMemory = memory;
}

// Only the manager's reference to the old object is released; a job still running on it keeps it
// alive through its own.
void TextureStreamingManager::CompactData()
{
    TextureStreamingData* compacted = m_Data->Compact();
    m_Data->Release();
    m_Data = compacted;
}

void TextureStreamingManager::UpdateRendererRecord(int32_t index)
{
    UpdateRendererVisibility(index, false);
    StreamingRenderer& record = m_Data->m_Renderers[index];
    if (record.NeedsRebuild())
    {
        RebuildRendererTextures(index);
        // The mark is cleared after the rebuild, so the links are not built again until visibility
        // or RefreshOwnerRenderer sets it.
        m_Data->m_Renderers[index].SetFlag(StreamingRenderer::kRebuildBit, false);
    }
    const RendererDataBlock& block = m_Renderers[index]->GetTransformInfo();
    StreamingRenderer& updated = m_Data->m_Renderers[index];
    // Bounds and scale are copied into the record, so the job works on these values and need not
    // touch the renderer from its worker.
    updated.bounds = block.worldAABB;
    updated.scale = TextureStreamingManagerCpp::RendererScale(block.localToWorld);
}

// Fills the single job record and schedules the job. The previous job must have ended, since the
// record is reused, and Update sees to that first.
void TextureStreamingManager::PrepareAndScheduleJob(int32_t batchIndex)
{
    if (m_Data->m_Textures.empty() || m_Data->m_Renderers.empty())
        return;
    TextureStreamingResults::MakeUnique(m_Results);
    m_Results->m_MaxReduction = static_cast<uint8_t>(GetStreamingMaxLevelReduction());
    m_Results->m_MipmapLimit = GetMipmapLimit();
    m_Results->Resize(static_cast<int32_t>(m_Data->m_Textures.size()), static_cast<int32_t>(m_Data->m_Renderers.size()));
    // Resize can change the number of batches, so the index is checked after it. With 3 batches,
    // index 3 falls back to 0.
    m_JobData.batchIndex = batchIndex < m_Results->m_BatchCount ? batchIndex : 0;
    m_JobData.budget = m_Budget;
    m_JobData.nonStreamingMemory = m_NonStreamingMemory;
    m_JobData.maxReduction = m_Results->m_MaxReduction;
    m_JobData.mipmapLimit = m_Results->m_MipmapLimit;
    // The job gets its own copy, because Update clears the frame's list while the job may be
    // running.
    m_JobData.cameras = m_CamerasThisFrame;
    if (m_Settings.addAllCameras)
    {
        if (const RenderManager* manager = GetRenderManagerPtr())
        {
            for (const dynamic_array<int32_t>* list : {&manager->GetOnScreenCameraIDs(), &manager->GetOffScreenCameraIDs()})
                for (int32_t id : *list)
                    if (const Camera* camera = DynamicObjectCast<Camera>(InstanceIDToObject(id)))
                        m_JobData.cameras.push_back(MakeStreamingCamera(*camera));
        }
    }
    // These two references belong to the job, which drops them when it ends. They have to be taken
    // before scheduling, as the job could finish before the next line runs.
    m_Data->Retain();
    m_Results->Retain();
    m_JobData.data = m_Data;
    m_JobData.results = m_Results;
    ScheduleJob(m_JobFence, &TextureStreamingManagerCpp::RunJob, &m_JobData);
}

void TextureStreamingManager::Update()
{
    if (!m_EverActivated)
        return;
    // Results, statistics and the job record may be touched only once the job has ended.
    SyncJob();
    if (m_PendingMipLoads > 0)
        RecountPendingLoads();
    if (IsStreamingRunning())
    {
        // Textures added since the job was scheduled have no result yet. They lie past this count
        // and keep the mips AddTexture gave them.
        const size_t results = std::min(m_Results->m_Textures.size(), m_Data->m_Textures.size());
        m_TextureMips.resize(2 * m_Data->m_Textures.size(), 0);
        for (size_t t = 0; t < results; ++t)
        {
            m_TextureMips[2 * t] = m_Results->m_Textures[t].wantedMip;
            m_TextureMips[2 * t + 1] = m_Results->m_Textures[t].budgetedMip;
        }
        m_ChangeCount = m_Results->m_ChangeCount;
        if (m_RenderersPerFrame != m_Results->m_RenderersPerBatch)
        {
            TextureStreamingResults::MakeUnique(m_Results);
            m_Results->SetRenderersPerBatch(m_RenderersPerFrame);
        }
        // The job's statistics replace the whole struct, but the request count is kept by the
        // manager and has to be carried across.
        const uint64_t requests = m_Statistics.mipRequests;
        m_Statistics = m_JobData.statistics;
        m_Statistics.mipRequests = requests;
        // Uses the change list before the results are shrunk or handed to the next job.
        IssueMipRequests();
        if (m_Data->HasFreeLinksAbove(TextureStreamingManagerCpp::kUpdateCompactFraction))
            CompactData();
        if (m_Results->HasSpareAbove(TextureStreamingManagerCpp::kSpareResultsFraction))
        {
            TextureStreamingResults::MakeUnique(m_Results);
            m_Results->ShrinkToFit();
        }
        // Starts over after the last batch, and also when the number of batches has fallen below
        // the counter.
        if (m_BatchCounter >= m_Results->m_BatchCount)
            m_BatchCounter = 0;
        const int32_t batch = m_BatchCounter;
        TextureStreamingData::MakeUnique(m_Data);
        // With 500 renderers per frame and 1200 in all, batch 2 covers 1000 to 1199. Only these
        // records are refreshed, the same batch the job is then given.
        const int32_t first = batch * m_RenderersPerFrame;
        const int32_t end = std::min(first + m_RenderersPerFrame, static_cast<int32_t>(m_Renderers.size()));
        for (int32_t r = first; r < end; ++r)
            UpdateRendererRecord(r);
        PrepareAndScheduleJob(batch);
        ++m_BatchCounter;
    }
    else
    {
        // Runs while streaming is off, after pending loads were recounted above, so finished loads
        // have already freed their places.
        if (m_Resetting)
            IssueResetRequests();
        if (m_Dirty)
        {
            PublishFullResolutionStatistics();
            m_Dirty = false;
        }
    }
    // Cameras count for one frame and have to be added again before the next Update.
    m_CamerasThisFrame.clear();
}

// --- the process-wide manager ---

TextureStreamingManager* GetTextureStreamingManager()
{
    // Null outside the span between initialization and cleanup, so callers must check.
    return TextureStreamingManagerCpp::s_Manager;
}

void InitializeTextureStreamingManager()
{
    using namespace TextureStreamingManagerCpp;
    if (s_Manager != nullptr)
        return;
    s_Manager = QUARN_NEW_ARGS(TextureStreamingManager, kMemTextureStreaming, kMemTextureStreaming);
    // Back to zero so that a new manager takes the pushed quality values even if the previous one
    // had already taken them.
    s_TakenApplyCount = 0;
    // Hooks and the loop callback are installed once the manager exists, since they lead straight
    // to it.
    SetTextureStreamingHooks(&kTextureHooks);
    Renderer::SetStreamingHooks(&kRendererHooks);
    GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateTextureStreamingManager] = &TextureStreamingStep;
}

void CleanupTextureStreamingManager()
{
    using namespace TextureStreamingManagerCpp;
    if (s_Manager == nullptr)
        return;
    // The slot is cleared only if it still holds this callback, so one installed later by other
    // code stays.
    if (GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateTextureStreamingManager] == &TextureStreamingStep)
        GetPlayerLoopStepTable().callbacks[kEarlyUpdateUpdateTextureStreamingManager] = nullptr;
    // The hooks go before the manager is deleted. During deletion s_Manager is not yet null, so
    // their null test alone would let a call through.
    SetTextureStreamingHooks(nullptr);
    Renderer::SetStreamingHooks(nullptr);
    QUARN_DELETE(s_Manager, kMemTextureStreaming);
    s_Manager = nullptr;
}

void RegisterTextureStreamingManagerStatics()
{
    using namespace TextureStreamingManagerCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    // The node is a single static object, so a repeated call must not link it into the registry
    // again.
    if (registry.Contains(s_Node))
        return;
    InitCleanupRegistry::Add(
        s_Node, [](void*) { InitializeTextureStreamingManager(); }, [](void*) { CleanupTextureStreamingManager(); },
        kManagerOrder, nullptr);
}
