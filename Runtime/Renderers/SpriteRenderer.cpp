/*
 * Turns a sprite reference and its draw settings into render nodes. A changed sprite, size or mode
 * goes through RefreshSprite, SetupMaterialProperties and UpdateRenderData, which cache the
 * sprite, build the material sheet and, for the tiled modes, schedule a job that makes a mesh for
 * this renderer alone. PrepareRenderNode later picks the sprite's mesh or that tiled one and fills
 * the node; on a job it neither waits nor uploads but answers Deferred when something is not
 * ready. m_CachedSprite is read nearly everywhere, so RefreshSprite has to run before the steps
 * that depend on it. Renderers share two lists: the material sheets, behind a mutex, and the wake
 * order, which has no lock and belongs to the main thread.
 */
#include "Runtime/Renderers/SpriteRenderer.h"

#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/SpriteRendererSource.h"
#include "Runtime/Renderers/2D/SpriteTiling/TilingShapeGenerator.h"
#include "Runtime/Camera/Batching/InstancingProps.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LookAheadLoop.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

QUARN_IMPLEMENT_OBJECT(SpriteRenderer, 212, "", TypeFlags::None)

template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
    // The two modes travel as int32_t locals, so that a stored number can be checked before it
    // becomes an enum. When writing, the locals just carry the members out; when reading, the
    // block at the end puts them back. A stored draw mode of 7, for example, loads as Simple.
    int32_t drawMode = static_cast<int32_t>(m_DrawMode);
    transfer.Transfer(drawMode, "m_DrawMode");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_AdaptiveModeThreshold, "m_AdaptiveModeThreshold");
    int32_t tileMode = static_cast<int32_t>(m_SpriteTileMode);
    transfer.Transfer(tileMode, "m_SpriteTileMode");
    transfer.Transfer(m_WasSpriteAssigned, "m_WasSpriteAssigned", 0x800001);
    transfer.Align();
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    transfer.Transfer(m_SpriteSortPoint, "m_SpriteSortPoint", 0x800000);
    if constexpr (TransferFunction::IsReadingAny())
    {
        // Stored modes outside the known ones draw simple and continuous.
        m_DrawMode = drawMode == 1 || drawMode == 2 ? static_cast<SpriteDrawMode>(drawMode) : SpriteDrawMode::Simple;
        m_SpriteTileMode = tileMode == 1 ? SpriteTileMode::Adaptive : SpriteTileMode::Continuous;
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(SpriteRenderer)

namespace SpriteRendererCpp
{
// Maps each moved transform back to its renderer: hierarchy slot to Transform, to GameObject, to
// SpriteRenderer. A break anywhere in that chain skips the entry. The frame number comes from the
// job data and is the same for the whole batch.
void UpdateJob(void* jobData, uint32_t, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    const auto* data = static_cast<const RendererFrameUpdateData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->slotTransform[transforms[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (SpriteRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<SpriteRenderer>() : nullptr)
            UpdateRendererWorldMatrix(*renderer, data->frame);
    }
}

// The sprite-renderer source colliders read.
void GetTilingPropertyOf(Quarn::Component& component, SpriteTilingProperty& out)
{
    // The cast is unchecked, so the component must be a SpriteRenderer; InitializeClass publishes
    // that type in the same table as this function.
    out = static_cast<SpriteRenderer&>(component).GetTilingProperty();
}

// Copies the sprite's physics shape path by path. It resolves the serialized reference rather than
// reading the cached sprite, so it does not depend on RefreshSprite having run.
bool GetSpriteOutlineOf(Quarn::Component& component, Polygon2D& out)
{
    const Sprite* sprite = static_cast<SpriteRenderer&>(component).GetSprite().Resolve();
    if (sprite == nullptr || sprite->GetPhysicsShape().empty())
        return false;
    // Cleared only after the checks: when the result is false, the caller's polygon is left as it
    // was.
    out.Clear();
    out.SetPathCount(static_cast<int32_t>(sprite->GetPhysicsShape().size()));
    for (size_t i = 0; i < sprite->GetPhysicsShape().size(); ++i)
    {
        const dynamic_array<Vector2f>& path = sprite->GetPhysicsShape()[i];
        out.SetPath(static_cast<int32_t>(i), path.data(), path.size());
    }
    return true;
}

// The colliders' tiled outline: every piece of at least three points, waited for.
bool GenerateTiledOutlineOf(const SpriteTilingProperty& property, int32_t, const Polygon2D& source, float tolerance,
                            Polygon2D& out)
{
    return TilingShapeGenerator::GenerateNow(property, source, tolerance, out);
}

// Static because its address is what gets registered; CleanupClass compares against that same
// address before it clears the registration.
SpriteRendererSource s_Source;

// The sprite bounds flags of the flips.
uint32_t FlipFlags(bool flipX, bool flipY)
{
    uint32_t flags = 0;
    if (flipX)
        flags |= kSpriteBoundsFlipX;
    if (flipY)
        flags |= kSpriteBoundsFlipY;
    return flags;
}

// A property sheet of the renderer's own (one reference).
ShaderPropertySheet* NewSheet()
{
    void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet), __FILE__,
                                     __LINE__);
    return new (memory) ShaderPropertySheet(kMemShader);
}

// Renderers of one texture and mask setting hold one sheet of their material values: a frame's nodes
// then take references on a few sheets rather than touching one sheet per renderer. A write to a
// renderer's own values copies a sheet that others hold (Renderer::GetWritableCustomProperties,
// SetPropertyBlock). The list keeps a reference on each of its sheets and drops a sheet only it holds.
constexpr size_t kMaxSharedSheets = 32;
// Guards the s_SharedSheets pointer as well as the list behind it; ShareSheet and
// ReleaseSharedSheets hold it from start to end.
std::mutex s_SharedSheetsMutex;
dynamic_array<ShaderPropertySheet*>* s_SharedSheets = nullptr;

// The cheap tests come first: hash, property count and byte size. Equal hashes do not prove equal
// content, so names, descriptors and finally the raw values are compared too. Both sheets need
// ComputeHash to have run. The values are compared as bytes, so 0.0 and -0.0 count as different.
bool SameValues(const ShaderPropertySheet& a, const ShaderPropertySheet& b)
{
    if (a.GetFullHash() != b.GetFullHash() || a.GetPropertyCount() != b.GetPropertyCount() ||
        a.GetValueBytes() != b.GetValueBytes())
        return false;
    for (int32_t i = 0; i < a.GetPropertyCount(); ++i)
        if (a.GetName(i) != b.GetName(i) || a.GetDescriptor(i) != b.GetDescriptor(i))
            return false;
    return a.GetValueBytes() == 0 || std::memcmp(a.GetValues(), b.GetValues(), a.GetValueBytes()) == 0;
}

// The shared sheet of the same values as `made` (whose reference the caller hands over), or `made`.
ShaderPropertySheet* ShareSheet(ShaderPropertySheet* made)
{
    std::lock_guard<std::mutex> lock(s_SharedSheetsMutex);
    if (s_SharedSheets == nullptr)
        s_SharedSheets = QUARN_NEW_ARGS(dynamic_array<ShaderPropertySheet*>, kMemShader, kMemShader);
    dynamic_array<ShaderPropertySheet*>& sheets = *s_SharedSheets;
    // Drops the sheets that only the list still holds, before the search, which also makes room
    // below the limit. The last sheet moves into the freed slot and the index stays put so that it
    // is tested too: with A, B, C and A unused, C lands in slot 0 and is looked at next.
    for (size_t i = 0; i < sheets.size();)
    {
        if (sheets[i]->GetRefCount() == 1)
        {
            sheets[i]->Release();
            sheets[i] = sheets.back();
            sheets.pop_back();
        }
        else
            ++i;
    }
    for (ShaderPropertySheet* sheet : sheets)
        if (SameValues(*sheet, *made))
        {
            // The caller handed over one reference on its own sheet and gets one back on the
            // shared sheet, so its count of references to give up does not change.
            made->Release();
            sheet->AddRef();
            return sheet;
        }
    // With the list full, the sheet is still returned and works as usual; it is just not offered
    // to other renderers.
    if (sheets.size() < kMaxSharedSheets)
    {
        // This reference is the list's own. A newly listed sheet therefore leaves with two, and
        // the purge above leaves it alone until its other holders have let go.
        made->AddRef();
        sheets.push_back(made);
    }
    return made;
}

// Gives up the list's references only, so a sheet that a renderer or node still holds lives on.
// The pointer goes back to null, and a later ShareSheet would start a new list.
void ReleaseSharedSheets()
{
    std::lock_guard<std::mutex> lock(s_SharedSheetsMutex);
    if (s_SharedSheets == nullptr)
        return;
    for (ShaderPropertySheet* sheet : *s_SharedSheets)
        sheet->Release();
    QUARN_DELETE(s_SharedSheets, kMemShader);
    s_SharedSheets = nullptr;
}

// The awake sprite renderers in the order they woke, each knowing its slot (main thread). A frame's
// renderers are made into nodes in about that order (culling lists them in the order they joined the
// scene), so a renderer's AddAsRenderNode asks for the records of those a few slots on: a call per
// renderer has no other way to ask for the next renderer's lines before it needs them.
dynamic_array<SpriteRenderer*>* s_WakeOrder = nullptr;
// How far ahead a call asks for a renderer's record, and then for what the record points at (its
// material slots) and the node it would write, once the record has arrived.
constexpr uint32_t kRecordsAhead = static_cast<uint32_t>(kRenderNodePrefetchDistance);
constexpr uint32_t kReferencesAhead = kRecordsAhead / 2;

// Extents per axis of a box, 0 read as "no size".
bool HasExtent(const AABB& box)
{
    // Depth plays no part here. KeepVisibleSize divides by these two extents, so a zero on either
    // axis has to stop it.
    return box.m_Extent.x != 0.0f && box.m_Extent.y != 0.0f;
}
// Built twice, once for the main thread and once for jobs; InitializeClass registers both. The
// flag is passed on as onJob, which decides whether PrepareRenderNode may resolve, wait and upload
// or has to defer. The probe setting is the same for the whole run and is read once outside the
// loop.
template <bool kOnJob> void PrepareSpriteRenderers(RenderNodeQueuePrepareJobContext& job)
{
    const bool probes = (job.context->flags & kPrepareComputeProbes) != 0;
    PrepareRenderNodeRun<SpriteRenderer>(job, kOnJob, [probes](SpriteRenderer& renderer, RenderNodeQueuePrepareJobContext& run) {
        return renderer.PrepareRenderNode(run.outputNodes[run.outputIndex], run.cursor, GetCurrentLODFade(run), probes,
                                          kOnJob);
    });
}

// The drawn mesh, the node's reference of it taken through the cursor (counted in the cursor's batch
// when it has one).
SharedMeshData* TakeNodeMesh(const SpriteRenderData& data, RenderNodeDataCursor& cursor)
{
    // The const is dropped so that a reference can be taken on the mesh; its geometry is not
    // written here.
    auto* mesh = const_cast<SharedMeshData*>(&data.GetSharedData());
    cursor.TakeReference(mesh, &AcquireSpriteMeshReferences);
    return mesh;
}

// The geometry a sprite node can draw: one sub-mesh with indices and vertices, without fault.
bool IsDrawableSpriteMesh(const SpriteRenderData& data, const SharedMeshData& mesh)
{
    return mesh.m_SubMeshes.size() == 1 && mesh.GetIndexCount() != 0 && data.FindMeshFault() == nullptr &&
           mesh.m_VertexData.GetVertexCount() != 0;
}
} // namespace SpriteRendererCpp

// m_NineSliceData is allocated here and is never null until the destructor: UpdateRenderData, when
// it deletes the object, makes a new one at once. The other methods dereference it without a
// check. The user node gets its back pointer before it can be linked to a sprite.
SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, RendererType::SpriteRenderer)
{
    SetShadowCastingMode(ShadowCastingMode::Off);
    SetReceiveShadows(false);
    m_UserNode.user = this;
    m_NineSliceData = QUARN_NEW(SpriteRenderData, kMemRenderer);
}

// Also covers an object that never went through PreDestroyCleanup. Where that did run, leaving the
// wake order and clearing the deformed vertices find nothing left to do.
SpriteRenderer::~SpriteRenderer()
{
    LeaveWakeOrder();
    ReleaseMaterialProperties();
    ClearDeformedVertices();
    // The job works on m_TilingData, so it has to end before the mesh reference and the render
    // data are given up below.
    CompleteTilingJob();
    m_TilingData.ReleaseMesh();
    m_UserNode.Unlink();
    QUARN_DELETE(m_NineSliceData, kMemRenderer);
}

void SpriteRenderer::InitializeClass()
{
    RegisterRendererTypeCallbacks(RendererType::SpriteRenderer, &SpriteRendererCpp::PrepareSpriteRenderers<false>,
                                  &SpriteRendererCpp::PrepareSpriteRenderers<true>);
    SpriteRendererCpp::s_Source.spriteRendererType = GetTypeStatic();
    SpriteRendererCpp::s_Source.getTilingProperty = &SpriteRendererCpp::GetTilingPropertyOf;
    SpriteRendererCpp::s_Source.getSpriteOutline = &SpriteRendererCpp::GetSpriteOutlineOf;
    SpriteRendererCpp::s_Source.generateTiledOutline = &SpriteRendererCpp::GenerateTiledOutlineOf;
    // Published last, once the type and all three functions are in the table, so a reader does not
    // meet a half-filled one.
    SetSpriteRendererSource(&SpriteRendererCpp::s_Source);
    RendererAnimationBindings::CreateSpriteBinding();
    RegisterSpriteInstancingSource();
}

void SpriteRenderer::CleanupClass()
{
    RendererAnimationBindings::DestroySpriteBinding();
    // Another source may have been set since; only this class's own registration is taken back.
    if (GetSpriteRendererSource() == &SpriteRendererCpp::s_Source)
        SetSpriteRendererSource(nullptr);
    SetInstancedSpriteSource(InstancedSpriteSource());
    SpriteRendererCpp::ReleaseSharedSheets();
}

// Called from each AwakeFromLoad. It does nothing while there is no manager, so a later awake
// tries again, and nothing once the type is registered.
void SpriteRenderer::RegisterUpdateCallbacks()
{
    RendererUpdateManager* manager = GetRendererUpdateManagerPtr();
    if (manager == nullptr || manager->IsRegistered(RendererType::SpriteRenderer))
        return;
    manager->RegisterType(RendererType::SpriteRenderer, 0, &SpriteRendererCpp::UpdateJob, &CreateRendererFrameUpdateData,
                          &CreateSingleRendererFrameUpdateData, &FinishRendererFrameUpdateData);
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    m_DrawMode = SpriteDrawMode::Simple;
    m_AdaptiveModeThreshold = 0.5f;
    m_SpriteTileMode = SpriteTileMode::Continuous;
    // Reset together with m_DrawMode, so that an AwakeFromLoad that follows sees no change of mode
    // and leaves the transform's scale alone.
    m_PreviousDrawMode = SpriteDrawMode::Simple;
    m_Size = Vector2f(1.0f, 1.0f);
}

void SpriteRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // A sprite renderer has exactly one material slot: an empty list grows to one and a longer
    // list is cut. PrepareRenderNode refuses to draw with two or more.
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
}

// Lets go of whatever ties this renderer to other objects while the base class is still intact.
// The render data object itself stays until the destructor; only its buffers go here.
void SpriteRenderer::PreDestroyCleanup()
{
    LeaveWakeOrder();
    ReleaseMaterialProperties();
    ClearDeformedVertices();
    m_UserNode.Unlink();
    m_CachedSprite = nullptr;
    CompleteTilingJob();
    m_TilingData.ReleaseMesh();
    m_NineSliceData->ReleaseBuffers();
    Super::PreDestroyCleanup();
}

// The sprite is refreshed before the material properties, which are read from m_CachedSprite, and
// the mesh is rebuilt last, when size, mode and sprite are settled.
void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    RegisterUpdateCallbacks();
    Super::AwakeFromLoad(mode);
    JoinWakeOrder();
    RefreshSprite(true);
    SetupMaterialProperties();
    CompleteTilingJob();
    // With one of the low three bits set, the loaded draw mode is simply taken as the current one.
    // With none set, a differing mode counts as a switch, and the transform is rescaled as in
    // SetDrawMode.
    if ((static_cast<int32_t>(mode) & 7) != 0)
        m_PreviousDrawMode = m_DrawMode;
    else
    {
        // The first sprite a renderer gets decides its size. UpdateRenderData sets the flag
        // afterwards, so a size chosen later is not overwritten by the next awake.
        if (!m_WasSpriteAssigned && m_CachedSprite != nullptr)
            m_Size = m_CachedSprite->GetSizeInUnits();
        if (m_DrawMode != m_PreviousDrawMode)
        {
            const SpriteDrawMode previous = m_PreviousDrawMode;
            m_PreviousDrawMode = m_DrawMode;
            KeepVisibleSize(previous);
        }
    }
    UpdateRenderData();
}

void SpriteRenderer::RefreshSprite(bool updateBounds)
{
    // A linked cached sprite of the reference's ID is the object it names (a sprite that goes unlinks
    // its users first), so a frame's nodes skip the object lookup.
    const Sprite* cached = m_CachedSprite;
    if (cached != nullptr && m_UserNode.IsLinked() && cached->GetInstanceID() == m_Sprite.GetInstanceID())
        return;
    Sprite* sprite = m_Sprite.Resolve();
    // The same sprite needs no work if the link is still there, and no sprite needs no link. The
    // same pointer without a link falls through and is registered again.
    if (sprite == m_CachedSprite && (sprite == nullptr || m_UserNode.IsLinked()))
        return;
    // The node leaves the old sprite's user list before it joins the new one, as it can sit in
    // only one list at a time.
    m_UserNode.Unlink();
    m_CachedSprite = sprite;
    // These buffers were made for the previous sprite.
    m_NineSliceData->ReleaseBuffers();
    if (updateBounds)
        UpdateLocalBoundsFromMode();
    if (sprite != nullptr)
        sprite->AddUser(m_UserNode);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite.GetInstanceID() == m_Sprite.GetInstanceID())
        return;
    Sprite* resolved = sprite.Resolve();
    // The size is taken over only when going from no sprite to one; swapping one sprite for
    // another keeps m_Size. The test has to come before m_Sprite is overwritten, since it asks
    // about the old reference.
    if (m_Sprite.Resolve() == nullptr && resolved != nullptr)
        m_Size = resolved->GetSizeInUnits();
    m_Sprite = sprite;
    OnSpriteChanged();
}

// Drops only the raw pointer. The m_Sprite reference stays, so the next RefreshSprite looks the
// object up again.
void SpriteRenderer::ForgetSprite()
{
    m_CachedSprite = nullptr;
}

// RefreshSprite has to come first: the two calls after it work from the cached sprite it sets.
void SpriteRenderer::OnSpriteChanged()
{
    RefreshSprite(true);
    SetupMaterialProperties();
    UpdateRenderData();
}

void SpriteRenderer::SetDrawMode(SpriteDrawMode mode)
{
    if (mode == m_DrawMode)
        return;
    // Kept because KeepVisibleSize compares the bounds of the old mode with those of the new one,
    // which it reads from m_DrawMode.
    const SpriteDrawMode previous = m_DrawMode;
    m_DrawMode = mode;
    // Only a warning: the mode is applied all the same. It concerns sprites with a tight mesh, and
    // only when a tiled mode is chosen.
    if (mode != SpriteDrawMode::Simple && m_CachedSprite != nullptr &&
        (m_CachedSprite->GetRenderData().settingsRaw & SpriteSettings::kTightMesh) != 0)
        WarningStringObject("Sprite Tiling might not appear correctly because the Sprite used is not generated with "
                            "Full Rect. To fix this, change the Mesh Type in the Sprite's import setting to Full Rect",
                            GetInstanceID());
    KeepVisibleSize(previous);
    UpdateRenderData();
}

void SpriteRenderer::SetSize(const Vector2f& size)
{
    // An unchanged size stops here, because UpdateRenderData would wait for the running job and
    // schedule another one.
    if (size == m_Size)
        return;
    m_Size = size;
    UpdateRenderData();
}

void SpriteRenderer::SetMaskInteraction(int32_t interaction)
{
    m_MaskInteraction = interaction;
    // The setting lives in the sheet as 0 or 1, so the sheet is rebuilt. Without a sprite nothing
    // is built yet; the stored value is used once a sprite arrives.
    SetupMaterialProperties();
}

void SpriteRenderer::ReleaseMaterialProperties()
{
    ReleaseCustomProperties();
    if (m_SecondaryTextureSheet != nullptr)
        m_SecondaryTextureSheet->Release();
    m_SecondaryTextureSheet = nullptr;
}

void SpriteRenderer::SetupMaterialProperties()
{
    static const int32_t mainTex = FastPropertyName::ToID("_MainTex");
    static const int32_t texelSize = FastPropertyName::ToID("_MainTex_TexelSize");
    static const int32_t maskEnabled = FastPropertyName::ToID("_MaskInteractionEnabled");
    // Without a sprite the present sheet stays in place.
    if (m_CachedSprite == nullptr)
        return;
    // A new sheet is filled on each call instead of editing the current one, which other renderers
    // and nodes may be holding.
    ShaderPropertySheet* sheet = SpriteRendererCpp::NewSheet();
    const Texture2D* texture = m_CachedSprite->GetRenderData().GetTexture();
    sheet->SetTextureWithDimension(mainTex, texture != nullptr ? texture->GetTextureID() : TextureID(), 2, 0);
    // Stays all zero when the sprite has no texture. Otherwise x and y hold the texel size, and z
    // and w the texture's width and height.
    Vector4f texel(0.0f, 0.0f, 0.0f, 0.0f);
    if (texture != nullptr)
        texel = Vector4f(texture->GetTexelSize().x, texture->GetTexelSize().y,
                         static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight()));
    sheet->SetVector(texelSize, texel, 0);
    sheet->SetFloat(maskEnabled, 0, m_MaskInteraction != 0 ? 1.0f : 0.0f);
    // Has to follow the last value written: ShareSheet compares hashes first, so a stale one would
    // hide a match.
    sheet->ComputeHash();
    ReleaseCustomProperties();
    SetCustomProperties(SpriteRendererCpp::ShareSheet(sheet));
    SetupSecondaryTextures();
}

void SpriteRenderer::SetupSecondaryTextures()
{
    if (m_CachedSprite == nullptr)
        return;
    const dynamic_array<SecondarySpriteTexture>& textures = m_CachedSprite->GetRenderData().secondaryTextures;
    // Nothing to add and nothing to remove. If the previous sprite left properties behind, the
    // code goes on even with an empty list, in order to clear them.
    if (textures.empty() && (m_SecondaryTextureSheet == nullptr || m_SecondaryTextureSheet->GetPropertyCount() == 0))
        return;
    // A node may still hold the sheet: a shared one is replaced, never edited.
    if (m_SecondaryTextureSheet == nullptr || m_SecondaryTextureSheet->GetRefCount() != 1)
    {
        if (m_SecondaryTextureSheet != nullptr)
            m_SecondaryTextureSheet->Release();
        m_SecondaryTextureSheet = SpriteRendererCpp::NewSheet();
    }
    m_SecondaryTextureSheet->Clear(true);
    for (const SecondarySpriteTexture& secondary : textures)
    {
        const Texture2D* texture = secondary.texture.Resolve();
        // Entries without a name or whose texture cannot be resolved are left out, so the shader
        // finds no property for them.
        if (texture != nullptr && !secondary.name.empty())
            m_SecondaryTextureSheet->SetTextureWithDimension(FastPropertyName::ToID(secondary.name.c_str()),
                                                             texture->GetTextureID(), 2, 0);
    }
    m_SecondaryTextureSheet->ComputeHash();
}

AABB SpriteRenderer::GetPivotSortBounds() const
{
    const Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return AABB();
    // For a plain sprite the sprite itself supplies the box centred on the pivot. An override or a
    // tiled mode has a box the sprite does not know, and that one is worked out below.
    if (m_DrawMode == SpriteDrawMode::Simple && !m_HasLocalBoundsOverride)
        return sprite->GetBounds(SpriteRendererCpp::FlipFlags(m_FlipX, m_FlipY) | kSpriteBoundsSymmetric);
    // The drawn box re-centred on the pivot, whose place in it is the normalised pivot (mirrored by a
    // flip); from there the box reaches 2 |p - 0.5| + 1 of its half-extent on its longer side.
    AABB box = GetLocalBounds(m_DrawMode);
    const float pivot[2] = {m_FlipX ? 1.0f - sprite->GetPivot().x : sprite->GetPivot().x,
                            m_FlipY ? 1.0f - sprite->GetPivot().y : sprite->GetPivot().y};
    // Take a width of 2 and a pivot of 0.25: the box runs from -0.5 to 1.5, centre 0.5,
    // half-extent 1. The new centre is (0.5 - 1) * 1 + 0.5 = 0 and the new half-extent 2 * (0.25 +
    // 0.5) * 1 = 1.5, so -1.5 to 1.5 lies evenly around the pivot and still covers the drawn box.
    // Depth is left as it was.
    for (int axis = 0; axis < 2; ++axis)
    {
        const float extent = box.m_Extent[axis];
        box.m_Center[axis] = (2.0f * pivot[axis] - 1.0f) * extent + box.m_Center[axis];
        box.m_Extent[axis] = 2.0f * (std::fabs(pivot[axis] - 0.5f) + 0.5f) * extent;
    }
    return box;
}

void SpriteRenderer::FinishRenderNode(RenderNode& node) const
{
    // Snapping changes the node's matrix, so it comes before the world box, which is computed from
    // that matrix.
    SnapSpriteTranslation(node.localToWorld, GetSpriteSnapStep());
    if (m_SpriteSortPoint == static_cast<int32_t>(SpriteSortPoint::Pivot) && m_CachedSprite != nullptr)
    {
        node.localAABB = GetPivotSortBounds();
        node.worldAABB = TransformAABB(node.localAABB, node.localToWorld);
    }
}

// Takes all positions or none. Every check comes before the old set is dropped, so a rejected call
// leaves the earlier deformation in place.
bool SpriteRenderer::SetDeformedVertices(const Vector3f* positions, uint32_t count)
{
    const char* name = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "";
    // In a tiled mode this waits for the tiling job, so the vertex count below is that of the
    // finished mesh.
    const SpriteRenderData* drawn = GetDrawnRenderData();
    QUARN_FAIL_RETURN_IF(drawn == nullptr, false,
                         Format("The sprite renderer '%s' has no sprite to deform", name).c_str(), GetInstanceID());
    const uint32_t expected = drawn->GetSharedData().m_VertexData.GetVertexCount();
    QUARN_FAIL_RETURN_IF(count != expected || (count != 0 && positions == nullptr), false,
                         Format("The sprite renderer '%s' was given %u deformed vertices; the mesh it draws has %u", name,
                                count, expected)
                             .c_str(),
                         GetInstanceID());
    // Stops at the first position with a NaN or infinite coordinate. If vertices 0 to 2 are finite
    // and 3 is not, firstBad is 3 and the message names it; if all are finite, it ends equal to
    // count.
    uint32_t firstBad = 0;
    while (firstBad < count && std::isfinite(positions[firstBad].x) && std::isfinite(positions[firstBad].y) &&
           std::isfinite(positions[firstBad].z))
        ++firstBad;
    QUARN_FAIL_RETURN_IF(firstBad < count, false,
                         Format("The deformed vertex %u of the sprite renderer '%s' is not a finite position", firstBad,
                                name)
                             .c_str(),
                         GetInstanceID());
    ClearDeformedVertices();
    m_DeformedVertices = SpriteDeformedVertices::Create(positions, count);
    return true;
}

void SpriteRenderer::ClearDeformedVertices()
{
    if (m_DeformedVertices != nullptr)
        m_DeformedVertices->Release();
    m_DeformedVertices = nullptr;
    // With the set gone, a mismatch of the next one deserves its own warning.
    m_ReportedDeformedMismatch = false;
}

// Tells apart two reasons for returning null: no deformation was set, or one was set for a mesh
// with another vertex count. The second can arise after a change of sprite or mode. The job path
// then defers, and the main thread warns and draws undeformed.
const SpriteDeformedVertices* SpriteRenderer::MatchingDeformedVertices(const SharedMeshData& mesh, bool& mismatch) const
{
    mismatch = false;
    if (m_DeformedVertices == nullptr)
        return nullptr;
    if (m_DeformedVertices->GetCount() == mesh.m_VertexData.GetVertexCount())
        return m_DeformedVertices;
    mismatch = true;
    return nullptr;
}

void SpriteRenderer::SetFlipX(bool flip)
{
    m_FlipX = flip;
    // Flips change the bounds but not the mesh: they are handed to SetupSpriteRenderNode with each
    // node, so no tiling job is needed.
    UpdateLocalBoundsFromMode();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    m_FlipY = flip;
    UpdateLocalBoundsFromMode();
}

void SpriteRenderer::SetAdaptiveModeThreshold(float threshold)
{
    m_AdaptiveModeThreshold = threshold;
    UpdateRenderData();
}

void SpriteRenderer::SetSpriteTileMode(SpriteTileMode mode)
{
    m_SpriteTileMode = mode;
    UpdateRenderData();
}

void SpriteRenderer::SetLocalBoundsOverride(const AABB& bounds)
{
    m_LocalBoundsOverride = bounds;
    m_HasLocalBoundsOverride = true;
    UpdateLocalBoundsFromMode();
}

void SpriteRenderer::ClearLocalBoundsOverride()
{
    m_HasLocalBoundsOverride = false;
    UpdateLocalBoundsFromMode();
}

// Rescales the transform so that the sprite looks as large after a switch of mode as before. If
// the old half-width is 1 and the new one 2, a scale of 1 becomes 1 * 1 / 2 = 0.5. m_DrawMode must
// already hold the new mode. Under a bounds override both boxes are the same and the scale does
// not change.
void SpriteRenderer::KeepVisibleSize(SpriteDrawMode previous)
{
    if (m_CachedSprite == nullptr)
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
    const AABB before = GetLocalBounds(previous);
    const AABB after = GetLocalBounds(m_DrawMode);
    if (transform == nullptr || !SpriteRendererCpp::HasExtent(before) || !SpriteRendererCpp::HasExtent(after))
        return;
    Vector3f scale = transform->GetLocalScale();
    scale.x = scale.x * before.m_Extent.x / after.m_Extent.x;
    scale.y = scale.y * before.m_Extent.y / after.m_Extent.y;
    transform->SetLocalScale(scale);
}

AABB SpriteRenderer::GetLocalBounds(SpriteDrawMode mode) const
{
    // An override wins in all modes, and even without a sprite.
    if (m_HasLocalBoundsOverride)
        return m_LocalBoundsOverride;
    const Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return AABB();
    if (mode == SpriteDrawMode::Simple)
        return sprite->GetBounds(SpriteRendererCpp::FlipFlags(m_FlipX, m_FlipY));
    float low[2];
    float high[2];
    const float pivot[2] = {sprite->GetPivot().x, sprite->GetPivot().y};
    const float size[2] = {m_Size.x, m_Size.y};
    const bool flips[2] = {m_FlipX, m_FlipY};
    // Measures from the pivot to both edges, mirrored by a flip. With size 4 and pivot 0.25, a is
    // -1 and b is 3, giving centre 1 and half-extent 2; flipped, they are 1 and -3, giving centre
    // -1. Taking the minimum and maximum keeps the half-extent from going negative, for a flip as
    // well as for a negative size.
    for (int axis = 0; axis < 2; ++axis)
    {
        const float d = flips[axis] ? -1.0f : 1.0f;
        const float a = -d * pivot[axis] * size[axis];
        const float b = d * (size[axis] - pivot[axis] * size[axis]);
        low[axis] = std::min(a, b);
        high[axis] = std::max(a, b);
    }
    return AABB(Vector3f((low[0] + high[0]) * 0.5f, (low[1] + high[1]) * 0.5f, 0.0f),
                Vector3f((high[0] - low[0]) * 0.5f, (high[1] - low[1]) * 0.5f, 0.1f));
}

void SpriteRenderer::UpdateLocalBoundsFromMode()
{
    SetLocalBounds(GetLocalBounds(m_DrawMode));
    // A renderer in the scene gets its world matrix from UpdateJob, which the manager runs.
    // Outside the scene or without a manager it is brought up to date here at once.
    if (!IsInScene() || GetRendererUpdateManagerPtr() == nullptr)
        UpdateRendererWorldMatrix(*this, GetRendererUpdateFrame());
}

// Blocks until the tiling job is done. Code that reads or releases the tiled mesh on the main
// thread calls this first; the job path must not wait and tests the fence instead.
void SpriteRenderer::CompleteTilingJob()
{
    SyncFence(m_TilingFence);
}

void SpriteRenderer::UpdateRenderData()
{
    Sprite* sprite = m_CachedSprite;
    const bool untiled =
        sprite != nullptr && (sprite->GetRenderData().settingsRaw & SpriteSettings::kDrawUntiled) != 0;
    if (sprite == nullptr || sprite->GetRenderData().GetTexture() == nullptr || untiled)
    {
        m_WasSpriteAssigned = sprite != nullptr;
        // Tears down only if an earlier tiled mode left something behind, so a renderer that never
        // tiled does not allocate again on each call.
        if (m_HasTiledGeometry || !m_NineSliceData->GetSharedData().m_SubMeshes.empty())
        {
            CompleteTilingJob();
            m_TilingData.ReleaseMesh();
            QUARN_DELETE(m_NineSliceData, kMemRenderer);
            m_NineSliceData = QUARN_NEW(SpriteRenderData, kMemRenderer);
            m_HasTiledGeometry = false;
        }
    }
    else
    {
        m_WasSpriteAssigned = true;
        if (m_DrawMode != SpriteDrawMode::Simple)
        {
            Vector2f size = m_Size;
            if (!std::isfinite(size.x) || !std::isfinite(size.y))
            {
                ErrorStringObject(Format("The size (%g, %g) of the sprite renderer '%s' is not a finite number; it is "
                                         "drawn at size 0",
                                         size.x, size.y, GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "")
                                      .c_str(),
                                  GetInstanceID());
                // Only the broken side becomes 0: (NaN, 2) is built as (0, 2). This local copy
                // goes to the tiling; m_Size keeps the value that was set.
                size = Vector2f(std::isfinite(size.x) ? size.x : 0.0f, std::isfinite(size.y) ? size.y : 0.0f);
            }
            else if (size.x == 0.0f || size.y == 0.0f)
                WarningStringObject("The sprite renderer has a size of 0 on one side: nothing of it is drawn",
                                    GetInstanceID());
            SpriteRenderData& own = *m_NineSliceData;
            const SpriteRenderData& spriteData = sprite->GetRenderData();
            // The tiled render data carries the sprite's textures itself, since it can stand in
            // for the sprite's own data when drawing.
            own.texture = spriteData.texture;
            own.alphaTexture = spriteData.alphaTexture;
            own.secondaryTextures = spriteData.secondaryTextures;
            // The last job finishes first; a render node still holding the mesh keeps it, and the new
            // geometry goes into a private copy.
            CompleteTilingJob();
            m_TilingData.ReleaseMesh();
            SharedMeshData* mesh = own.AcquireWritableSharedData();
            // Sets up the pieces now and leaves the geometry to the job. False means there is
            // nothing to fill, and no job is scheduled.
            m_HasTiledGeometry = SetupSpriteTiling(mesh, size, m_DrawMode, m_SpriteTileMode == SpriteTileMode::Adaptive,
                                                   *sprite, m_TilingData, m_AdaptiveModeThreshold);
            if (m_HasTiledGeometry)
                ScheduleSpriteTilingJob(m_TilingFence, m_TilingData);
            own.MarkChanged();
            own.SetUVsDirty(false);
        }
    }
    // Reached on all paths, with or without a sprite, so bounds and listeners also follow a return
    // to Simple or the loss of the sprite.
    UpdateLocalBoundsFromMode();
    SendTilingPropertyChange();
}

SpriteTilingProperty SpriteRenderer::GetTilingProperty() const
{
    SpriteTilingProperty property;
    if (const Sprite* sprite = m_CachedSprite)
    {
        const float s = sprite->GetPixelsToUnits();
        const Vector4f& border = sprite->GetBorder();
        // Borders are stored in pixels and reported in units: 16 pixels at 100 pixels per unit
        // become 0.16. Without a sprite, the border, pivot and old size keep their defaults.
        property.border = Vector4f(border.x / s, border.y / s, border.z / s, border.w / s);
        property.pivot = sprite->GetPivot();
        property.oldSize = sprite->GetSizeInUnits();
    }
    property.newSize = m_Size;
    property.drawMode = static_cast<int32_t>(m_DrawMode);
    property.adaptiveTiling = m_SpriteTileMode == SpriteTileMode::Adaptive;
    property.adaptiveTilingThreshold = m_AdaptiveModeThreshold;
    return property;
}

void SpriteRenderer::SendTilingPropertyChange()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Simple mode is announced even without a sprite, while a tiled mode without one has no tiling
    // to describe.
    if (gameObject == nullptr || (m_DrawMode != SpriteDrawMode::Simple && m_CachedSprite == nullptr))
        return;
    SpriteTilingProperty property = GetTilingProperty();
    MessageData data;
    // The property is a local of this call, so a receiver must copy what it wants to keep.
    data.SetData(&property, kOnSpriteTilingPropertyChange.parameterType);
    gameObject->SendMessageAny(kOnSpriteTilingPropertyChange, data);
}

// The main thread's choice of mesh: it waits for the tiling job, then prefers the tiled mesh. If
// that has no single sub-mesh with indices, the sprite's own data is drawn. GetReadyRenderData
// makes the same choice without waiting.
const SpriteRenderData* SpriteRenderer::GetDrawnRenderData()
{
    if (m_CachedSprite == nullptr)
        return nullptr;
    if (m_DrawMode != SpriteDrawMode::Simple)
    {
        CompleteTilingJob();
        const SharedMeshData& mesh = m_NineSliceData->GetSharedData();
        if (mesh.m_SubMeshes.size() == 1 && mesh.GetIndexCount() != 0)
            return m_NineSliceData;
    }
    return &m_CachedSprite->GetRenderData();
}

void SpriteRenderer::JoinWakeOrder()
{
    using SpriteRendererCpp::s_WakeOrder;
    // Waking again keeps the slot, so a renderer is listed once.
    if (m_WakeSlot != kNoWakeSlot)
        return;
    if (s_WakeOrder == nullptr)
        s_WakeOrder = QUARN_NEW_ARGS(dynamic_array<SpriteRenderer*>, kMemRenderer, kMemRenderer);
    // Read before the push, when the size is the index the renderer is about to get.
    m_WakeSlot = static_cast<uint32_t>(s_WakeOrder->size());
    s_WakeOrder->push_back(this);
}

void SpriteRenderer::LeaveWakeOrder()
{
    using SpriteRendererCpp::s_WakeOrder;
    if (m_WakeSlot == kNoWakeSlot || s_WakeOrder == nullptr)
        return;
    // The last renderer takes the slot; the array goes with the last renderer.
    SpriteRenderer* last = s_WakeOrder->back();
    (*s_WakeOrder)[m_WakeSlot] = last;
    // With A, B, C in slots 0 to 2 and B leaving, C moves to slot 1 and has to learn its new
    // index; otherwise its own leaving would remove the wrong entry.
    last->m_WakeSlot = m_WakeSlot;
    s_WakeOrder->pop_back();
    // Comes after the move because the leaving renderer may itself be the last one, and the line
    // that updates the last renderer's slot would then write the old index back.
    m_WakeSlot = kNoWakeSlot;
    if (s_WakeOrder->empty())
    {
        QUARN_DELETE(s_WakeOrder, kMemRenderer);
        s_WakeOrder = nullptr;
    }
}

void SpriteRenderer::FetchRenderersAhead(const RenderNodeQueue& queue, uint32_t outputIndex) const
{
    using SpriteRendererCpp::kRecordsAhead;
    using SpriteRendererCpp::kReferencesAhead;
    using SpriteRendererCpp::s_WakeOrder;
    KeepPrefetchingCall();
    if (s_WakeOrder == nullptr || m_WakeSlot == kNoWakeSlot)
        return;
    const size_t count = s_WakeOrder->size();
    // Near the end of the list there is no renderer that far ahead, and reading past the array
    // must be avoided.
    if (m_WakeSlot + kRecordsAhead < count)
    {
        const char* record = reinterpret_cast<const char*>((*s_WakeOrder)[m_WakeSlot + kRecordsAhead]);
        // One request per 64 bytes: a record of 300 bytes takes five, at offsets 0, 64, 128, 192
        // and 256. The renderer is only addressed here, not read.
        for (size_t offset = 0; offset < NodeRecordBytes(); offset += 64)
            __builtin_prefetch(record + offset);
    }
    // Assumes that the renderer a few slots on writes the node equally far on. A wrong guess costs
    // a wasted prefetch and does not change the result. This step reads the other renderer's
    // record, which an earlier call has already asked for at the longer distance.
    const size_t node = static_cast<size_t>(outputIndex) + kReferencesAhead;
    if (m_WakeSlot + kReferencesAhead < count && node < queue.GetNodeCount())
        (*s_WakeOrder)[m_WakeSlot + kReferencesAhead]->FetchNodeReferences(queue.GetNode(node));
}

int32_t SpriteRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    FetchRenderersAhead(queue, request.outputIndex);
    // A frame's sprites share a few meshes, materials and sheets: the queue counts their references.
    RenderNodeDataCursor& cursor = queue.GetDataCursor();
    // Set only around this one call and taken off again below, so that whoever uses the queue's
    // cursor next does not count into this batch by accident.
    cursor.SetReferenceBatch(&queue.GetSharedReferences());
    const RenderNodePrepareResult result =
        PrepareRenderNode(queue.GetNode(request.outputIndex), cursor, request.lodFade, true, false);
    cursor.SetReferenceBatch(nullptr);
    // Off a job, PrepareRenderNode answers Written or None, so -1 means that this renderer draws
    // nothing.
    return result == RenderNodePrepareResult::Written ? static_cast<int32_t>(request.outputIndex) : -1;
}

// Finds the drawn data using reads alone, for use on a job. Null means that something is left for
// the main thread: a sprite to look up, render data to prepare, a tiling job to finish or buffers
// to upload.
const SpriteRenderData* SpriteRenderer::GetReadyRenderData() const
{
    const Sprite* sprite = m_CachedSprite;
    // The link and the equal IDs are the same proof RefreshSprite uses that the cached pointer is
    // the sprite the reference names.
    if (sprite == nullptr || !m_UserNode.IsLinked() || m_Sprite.GetInstanceID() != sprite->GetInstanceID() ||
        !sprite->IsRenderDataUpToDate() || m_TilingFence.HasJob())
        return nullptr;
    const SpriteRenderData& own = sprite->GetRenderData();
    const bool untiled = (own.settingsRaw & SpriteSettings::kDrawUntiled) != 0;
    // The texture may have gone since the data was prepared. A sprite flagged as drawn untiled is
    // let through without one.
    if (!untiled && FindLiveObject(own.texture.GetInstanceID()) == nullptr)
        return nullptr;
    const SpriteRenderData* drawn = &own;
    if (m_DrawMode != SpriteDrawMode::Simple)
    {
        const SharedMeshData& mesh = m_NineSliceData->GetSharedData();
        if (mesh.m_SubMeshes.size() == 1 && mesh.GetIndexCount() != 0)
            drawn = m_NineSliceData;
    }
    // Dirty buffers need an upload and a faulty mesh needs a warning, and both are done on the
    // main thread.
    if (drawn->AreBuffersDirty() || !SpriteRendererCpp::IsDrawableSpriteMesh(*drawn, drawn->GetSharedData()))
        return nullptr;
    return drawn;
}

// The span from the start of the object up to m_LocalBoundsOverride, used as the number of bytes
// to prefetch. The order of declaration matters: a member placed after that field is no longer
// fetched ahead, and moving the field changes the span.
size_t SpriteRenderer::NodeRecordBytes() const
{
    return static_cast<size_t>(reinterpret_cast<const char*>(&m_LocalBoundsOverride) -
                               reinterpret_cast<const char*>(this));
}

RenderNodePrepareResult SpriteRenderer::PrepareRenderNode(RenderNode& node, RenderNodeDataCursor& cursor,
                                                          uint32_t lodFade, bool computeProbes, bool onJob)
{
    FetchNodeInputs(node, NodeRecordBytes());
    if (onJob)
    {
        const SpriteRenderData* ready = GetMaterialCount() < 2 ? GetReadyRenderData() : nullptr;
        if (ready == nullptr)
            return RenderNodePrepareResult::Deferred;
        // A mismatch is warned about on the main thread.
        bool mismatch = false;
        const SpriteDeformedVertices* deformed = MatchingDeformedVertices(ready->GetSharedData(), mismatch);
        // A mismatch is tested before the node is filled, and the mesh reference is taken only
        // once filling has succeeded, so a deferred renderer has taken none on its mesh.
        if (mismatch || !FillCommonRenderNode(node, cursor, lodFade, computeProbes, true))
            return RenderNodePrepareResult::Deferred;
        FinishRenderNode(node);
        SetupSpriteRenderNode(cursor, node, SpriteRendererCpp::TakeNodeMesh(*ready, cursor), m_Color, m_FlipX, m_FlipY,
                              m_MaskInteraction, deformed, m_SecondaryTextureSheet);
        return RenderNodePrepareResult::Written;
    }
    QUARN_WARN_RETURN_IF(GetMaterialCount() >= 2, RenderNodePrepareResult::None,
                         Format("%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to "
                                "reset the SpriteRenderer's material list.",
                                GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "")
                             .c_str(),
                         GetInstanceID());
    // Resolves the reference again if the sprite was replaced or went away since the last frame.
    // It sits on the main-thread path because it changes the sprite's user list and the bounds.
    RefreshSprite(true);
    Sprite* sprite = m_CachedSprite;
    if (sprite == nullptr)
        return RenderNodePrepareResult::None;
    // A sprite whose texture is gone draws nothing, said once until it has one again.
    const bool prepared = sprite->PrepareRenderData(true);
    if (!prepared)
    {
        if (!m_ReportedMissingTexture)
            WarningStringObject(Format("The sprite '%s' has no texture: its sprite renderer draws nothing", sprite->GetName())
                                    .c_str(),
                                GetInstanceID());
        m_ReportedMissingTexture = true;
        return RenderNodePrepareResult::None;
    }
    m_ReportedMissingTexture = false;
    const SpriteRenderData* drawn = GetDrawnRenderData();
    // Only the tiled data is uploaded here; the sprite's own was taken care of by
    // PrepareRenderData above.
    if (drawn == m_NineSliceData)
        m_NineSliceData->UploadBuffers();
    const SharedMeshData* mesh = &drawn->GetSharedData();
    const char* fault = drawn->FindMeshFault();
    // Reported against the sprite rather than the renderer, since the message asks for the sprite
    // to be reimported.
    QUARN_WARN_RETURN_IF(mesh->m_SubMeshes.size() != 1 || mesh->GetIndexCount() == 0 || fault != nullptr,
                         RenderNodePrepareResult::None,
                         "Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.", sprite->GetInstanceID());
    // Indices without vertices draw nothing, and this case is passed over without a warning.
    if (mesh->m_VertexData.GetVertexCount() == 0)
        return RenderNodePrepareResult::None;
    bool mismatch = false;
    const SpriteDeformedVertices* deformed = MatchingDeformedVertices(*mesh, mismatch);
    if (mismatch && !m_ReportedDeformedMismatch)
        WarningStringObject(Format("The %u deformed vertices of the sprite renderer '%s' do not match the %u vertices of "
                                   "the mesh it draws; it is drawn undeformed",
                                   m_DeformedVertices->GetCount(),
                                   GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "",
                                   mesh->m_VertexData.GetVertexCount())
                                .c_str(),
                            GetInstanceID());
    // Stored on each pass, not just after a warning: the message appears once per run of
    // mismatched frames and can appear again after the counts have matched in between.
    m_ReportedDeformedMismatch = mismatch;
    FillCommonRenderNode(node, cursor, lodFade, computeProbes, false);
    FinishRenderNode(node);
    SetupSpriteRenderNode(cursor, node, SpriteRendererCpp::TakeNodeMesh(*drawn, cursor), m_Color, m_FlipX, m_FlipY,
                          m_MaskInteraction, deformed, m_SecondaryTextureSheet);
    return RenderNodePrepareResult::Written;
}
