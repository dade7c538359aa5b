/*
 * Holds what one UI renderer draws and copies it into its elements in the canvas's render data.
 * Property, transform and group changes are stored on the renderer, gathered as change bits and
 * announced to the canvas manager; changes of place in the hierarchy mark the canvas's order for a
 * rebuild instead. SyncDirtyState later waits for the batch job, writes the parts named by the
 * bits into the main element and the pop element, and clears the bits. It does nothing until
 * LinkRendererElement has created the main element, which also sets all bits so that the fresh
 * element is filled completely.
 */
#include "Modules/UI/CanvasRenderer.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Modules/UI/CanvasGroup.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(CanvasRenderer, 222, "UI", TypeFlags::None)

namespace CanvasRendererCpp
{
constexpr FieldMetaFlags kCullTransparentMeshMetaFlags = 0x800000;

// The handles are -1 while no system is registered. The code that polls changes or sets interest
// tests for that, so it can run before InitializeClass and after CleanupClass.
TransformChangeSystemHandle s_TransformSystem = -1;
TransformChangeSystemHandle s_SiblingSystem = -1;
TransformHierarchySystemHandle s_ParentSystem = -1;

Transform* TransformOf(const Component& component)
{
    // Null when the component has no game object, a case the callers have to handle.
    return component.GetGameObjectPtr() != nullptr ? component.GetGameObject().QueryTransform() : nullptr;
}

CanvasRenderer* RendererOf(const TransformAccess& access)
{
    Transform* transform = access.hierarchy->slotTransform[access.index];
    // The slot of a reported transform can be empty, and its game object need not carry a canvas
    // renderer; both give null.
    return transform != nullptr ? transform->GetGameObject().QueryComponent<CanvasRenderer>() : nullptr;
}

int32_t InstanceIDOf(const Object* object)
{
    // Zero stands for no object, in the material lists here and in the elements they are copied
    // to.
    return object != nullptr ? object->GetInstanceID() : 0;
}

MinMaxAABB BoundsOf(const AABB& box)
{
    MinMaxAABB bounds;
    bounds.m_Min = box.GetMin();
    bounds.m_Max = box.GetMax();
    return bounds;
}


int32_t SubMeshCountOf(const SharedMeshData* data)
{
    return data != nullptr ? static_cast<int32_t>(data->m_SubMeshes.size()) : 0;
}

void SetInterest(Transform& transform, bool interested)
{
    // Both systems are switched together, so a renderer is watched for movement and for sibling
    // order or for neither.
    TransformAccess access = transform.GetTransformAccess();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (s_TransformSystem >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, s_TransformSystem, interested);
        if (s_SiblingSystem >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, s_SiblingSystem, interested);
    }
}

// Takes the pending change of the system for the transform, if any; true when there was one.
bool TakePendingChange(Transform& transform, TransformChangeSystemHandle system)
{
    // An unregistered handle of -1 would make the shift below undefined.
    if (system < 0)
        return false;
    TransformAccess access = transform.GetTransformAccess();
    // Each system owns one bit of the transform's 64-bit change word: handle 3 tests the mask 8.
    // The one must be 64 bits wide for handles above 31.
    const uint64_t bit = uint64_t(1) << system;
    uint64_t& changed = access.hierarchy->changedBits[access.index];
    if ((changed & bit) == 0)
        return false;
    changed &= ~bit;
    return true;
}
} // namespace CanvasRendererCpp

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Materials(label), m_PopMaterials(label)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // This drops only the renderer's own reference; elements hold theirs separately.
    if (m_MeshData != nullptr)
        m_MeshData->Release();
}

template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Of the fields declared here only this flag is transferred, so colour, materials, mesh and
    // textures have to be set again after loading. A flag refers to no object, so a remapping pass
    // can skip it.
    if constexpr (!TransferFunction::IsRemapping())
        transfer.Transfer(m_CullTransparentMesh, "m_CullTransparentMesh", CanvasRendererCpp::kCullTransparentMeshMetaFlags);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(CanvasRenderer)

// --- class start-up ---

void CanvasRenderer::InitializeClass()
{
    using namespace CanvasRendererCpp;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnCanvasGroupChanged, &CanvasRenderer::OnCanvasGroupChanged, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnCanvasHierarchyChanged, &CanvasRenderer::OnCanvasHierarchyChanged,
                                    nullptr);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        // Position, rotation and scale share one system because each of them leads to the same
        // work, a new element transform.
        s_TransformSystem = dispatch->RegisterSystem("gCanvasRendererTransformGlobalTRSChangeSystem",
                                                     TransformChangeKind::kPositionChanged |
                                                         TransformChangeKind::kRotationChanged |
                                                         TransformChangeKind::kScaleChanged);
        // Sibling order has its own system, since it changes only the drawing order and leaves the
        // element's data as it is.
        s_SiblingSystem = dispatch->RegisterSystem("gCanvasRendererSiblingHierarchyChangeSystem",
                                                   TransformChangeKind::kSiblingOrderChanged);
    }
    // Parent changes are delivered through a callback, while the two systems above are polled by
    // the Process methods.
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        s_ParentSystem = hierarchy->RegisterSystemForClass("gCanvasRendererParentHierarchyChangeSystem", GetTypeStatic(),
                                                           TransformHierarchyChangeKind::kHierarchyParentChanged,
                                                           &CanvasRenderer::OnParentHierarchyChanged);
}

void CanvasRenderer::CleanupClass()
{
    using namespace CanvasRendererCpp;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        dispatch->UnregisterSystem(s_TransformSystem);
        dispatch->UnregisterSystem(s_SiblingSystem);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        hierarchy->UnregisterSystem(s_ParentSystem);
    // Back to -1, so that later polls and interest changes skip the removed systems.
    s_TransformSystem = -1;
    s_SiblingSystem = -1;
    s_ParentSystem = -1;
}

// --- change bits ---

void CanvasRenderer::Change(uint16_t bits)
{
    // Bits add up until SyncDirtyState clears them. Setting them does not queue the renderer; a
    // call to Notify has to follow.
    m_ChangeBits = static_cast<uint16_t>(m_ChangeBits | bits);
}

void CanvasRenderer::Notify()
{
    // The renderer is queued together with its current canvas, which can be null. SetCanvas
    // therefore removes it under the old canvas before it switches.
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddDirtyRenderer(m_Canvas, *this);
}

void CanvasRenderer::SetColor(const float colour[4])
{
    // The pointer must lead to four floats. There is no comparison with the old colour, so each
    // call marks the renderer.
    std::copy(colour, colour + 4, m_Colour);
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kColour);
    Notify();
}

void CanvasRenderer::SetCull(bool cull)
{
    // An unchanged value must not mark anything, or the batches would be rebuilt for nothing. A
    // real change also makes the sync recount, because a culled renderer contributes no vertices.
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kCull);
    Notify();
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The rectangle is compared only while clipping is on; switching it on again with the same
    // rectangle is still a change.
    if (m_RectClipping && rect == m_ClipRect)
        return;
    m_RectClipping = true;
    m_ClipRect = rect;
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kClipping);
    Notify();
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    // The rectangle keeps its value and is still copied to the element; the flag alone tells that
    // it does not apply.
    m_RectClipping = false;
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kClipping);
    Notify();
}

void CanvasRenderer::ResizeMaterials(dynamic_array<int32_t>& list, int32_t count)
{
    // A negative count is taken as zero. Entries added by growing hold 0, meaning no material,
    // until one is set.
    count = std::max(count, 0);
    if (static_cast<size_t>(count) == list.size())
        return;
    list.resize(static_cast<size_t>(count), 0);
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kMaterials);
    Notify();
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    ResizeMaterials(m_Materials, count);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    ResizeMaterials(m_PopMaterials, count);
}

void CanvasRenderer::SetMaterialIn(dynamic_array<int32_t>& list, Material* material, int32_t index)
{
    // The list does not grow on its own: the count has to be set first. With a count of 2, indices
    // 0 and 1 are accepted and 2 is reported as an error and ignored.
    QUARN_FAIL_RETURN_VOID_IF(index < 0 || static_cast<size_t>(index) >= list.size(),
                              "Failed setting material. Index is out of bounds.", GetInstanceID());
    // Materials are kept as instance ids, so the list keeps no pointer that could dangle.
    const int32_t id = CanvasRendererCpp::InstanceIDOf(material);
    if (list[index] == id)
        return;
    list[index] = id;
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kMaterials);
    Notify();
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    SetMaterialIn(m_Materials, material, index);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    SetMaterialIn(m_PopMaterials, material, index);
}

Material* CanvasRenderer::GetMaterial(int32_t index) const
{
    // An index out of range quietly gives null here, whereas the setter reports an error.
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size())
        return nullptr;
    return PPtr<Material>(m_Materials[index]).Resolve();
}

Material* CanvasRenderer::GetPopMaterial(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_PopMaterials.size())
        return nullptr;
    // The stored id is resolved at each call, just as for the main materials.
    return PPtr<Material>(m_PopMaterials[index]).Resolve();
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    // These zeros are what a null texture leaves behind.
    int32_t id = 0;
    bool alphaOnly = false;
    float texel[2] = {};
    float size[2] = {};
    if (texture != nullptr)
    {
        id = static_cast<int32_t>(texture->GetTextureID().m_ID);
        const Vector2f texelSize = texture->GetTexelSize();
        texel[0] = texelSize.x;
        texel[1] = texelSize.y;
        size[0] = static_cast<float>(texture->GetDataWidth());
        size[1] = static_cast<float>(texture->GetDataHeight());
        // The type test comes first and guards the cast. It asks for exactly Texture2D, so other
        // texture types never count as alpha-only.
        alphaOnly = texture->GetTypeRecord() == Texture2D::GetTypeStatic() &&
                    static_cast<Texture2D*>(texture)->GetTextureFormat() == kTexFormatAlpha8;
    }
    // Must be worked out before the fields are overwritten. The alpha-only flag is compared as
    // well, so a format change under the same texture id is noticed.
    const bool changed = id != m_Texture || alphaOnly != m_AlphaOnlyTexture;
    m_Texture = id;
    m_AlphaOnlyTexture = alphaOnly;
    std::copy(texel, texel + 2, m_TexelSize);
    std::copy(size, size + 2, m_TextureSize);
    if (!changed)
        return;
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kMaterials);
    Notify();
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    // Only the id is kept for the alpha texture; its size and format are not read.
    const int32_t id = texture != nullptr ? static_cast<int32_t>(texture->GetTextureID().m_ID) : 0;
    if (id == m_AlphaTexture)
        return;
    m_AlphaTexture = id;
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kMaterials);
    Notify();
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    // The renderer gives up its reference at once. An element that still uses the old data keeps
    // it alive through its own reference until the next sync.
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
    // Without a usable mesh the bounds stay at the default box.
    m_LocalBounds = MinMaxAABB();
    if (mesh != nullptr)
    {
        if (mesh->GetIsReadable())
        {
            // The acquired reference belongs to the renderer and is released by the next SetMesh
            // or the destructor.
            m_MeshData = mesh->AcquireSharedMeshData();
            m_LocalBounds = CanvasRendererCpp::BoundsOf(mesh->GetBounds());
            // Only a warning: the data keeps its extra submeshes, and the counting and the element
            // copy stop at their limit.
            if (mesh->GetSubMeshCount() > kMaxSubMeshes)
                LogWithMode(kModeWarning,
                            Format("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                                   mesh->GetName(), kMaxSubMeshes)
                                .c_str(),
                            "./Modules/UI/CanvasRenderer", 0, mesh->GetInstanceID());
        }
        else
            ErrorStringObject(Format("Mesh '%s' is not readable and can not be used. The CanvasRenderer requires read "
                                     "access to the mesh.",
                                     mesh->GetName())
                                  .c_str(),
                              GetInstanceID());
    }
    // Marked even for a null, unreadable or unchanged mesh, so the sync also clears out old data.
    // The canvas bounds derive from the local bounds, so both bits go together.
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kMesh | CanvasRendererChange::kLocalBounds |
           CanvasRendererChange::kCanvasBounds);
    Notify();
}

void CanvasRenderer::Clear()
{
    // Goes through SetMesh so that the held reference is released. The fields below are reset
    // directly and covered by the single mark at the end.
    SetMesh(nullptr);
    std::fill(m_Colour, m_Colour + 4, 1.0f);
    m_Materials.clear();
    m_Texture = 0;
    m_AlphaTexture = 0;
    m_AlphaOnlyTexture = false;
    std::fill(m_TexelSize, m_TexelSize + 2, 0.0f);
    std::fill(m_TextureSize, m_TextureSize + 2, 0.0f);
    Change(0xc6d);
    Notify();
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    // No change bit is needed: a pop instruction takes a second element, so the canvas has to
    // rebuild its element order, and linking an element sets all bits anyway.
    m_HasPopInstruction = value;
    if (m_Canvas != nullptr)
        m_Canvas->MarkDirty(CanvasChange::kRebuildOrder);
}

bool CanvasRenderer::HasMoved()
{
    // Both pending queues are handled first, otherwise a move made since the last poll would be
    // missed. This takes the reported changes of all renderers, not just this one. The answer
    // stays true until a sync clears the bits.
    ProcessRendererSiblingChanges();
    ProcessRendererTransformChanges();
    return (m_ChangeBits & (CanvasRendererChange::kCanvasBounds | CanvasRendererChange::kTransform |
                            CanvasRendererChange::kLocalBounds | CanvasRendererChange::kSyncWhileInactive)) != 0;
}

// --- canvas membership ---

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    // Has to run while m_Canvas still names the old canvas, since that is where the renderer is
    // queued.
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
    // The contributions were part of the old canvas's totals; kept, they would be subtracted from
    // the new canvas's totals in UpdateCounts. Links are not touched here.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    m_Canvas = canvas;
}

void CanvasRenderer::MarkCanvasAndAncestorsOrder(Canvas* canvas)
{
    for (Canvas* at = canvas; at != nullptr; at = at->GetParentCanvas())
    {
        at->MarkDirty(CanvasChange::kRebuildOrder);
        // The walk ends after the first canvas that already has elements. If an empty canvas A
        // lies in B, which has elements, and B lies in C, then A and B are marked and C is not. A
        // null start marks nothing.
        if (at->GetRenderData().HasElements())
            break;
    }
}

void CanvasRenderer::OnParentChanged()
{
    // The canvas switches at once, but the link can still lead to the former canvas's render data.
    SetCanvas(FindAcceptableCanvasAtOrAbove(CanvasRendererCpp::TransformOf(*this)));
    if (m_Canvas != nullptr)
    {
        // The former canvas is marked too, because its list still holds this renderer's element.
        if (m_MainLink.IsLinked() && m_MainLink.renderData != &m_Canvas->GetRenderData())
            m_MainLink.renderData->Mark(CanvasChange::kRebuildOrder);
        MarkCanvasAndAncestorsOrder(m_Canvas);
        return;
    }
    // No canvas was found above: if an element is left somewhere, its owner must rebuild its list
    // without it.
    if (m_MainLink.IsLinked())
        m_MainLink.renderData->Mark(CanvasChange::kRebuildOrder);
    else
    {
        // With neither canvas nor element, only the bits that depend on the transform are recorded
        // for a later sync.
        Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kClipping | CanvasRendererChange::kTransform |
               CanvasRendererChange::kCanvasBounds);
        Notify();
    }
}

void CanvasRenderer::OnTransformChanged(bool sendMessage)
{
    // On a pixel-perfect canvas outside world space a move can change the snapped rectangle, so
    // the game object's other components are told.
    if (sendMessage && m_Canvas != nullptr && m_Canvas->GetEffectiveRenderMode() != CanvasRenderMode::WorldSpace &&
        m_Canvas->GetPixelPerfect() && GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        GetGameObject().SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
    // The element's matrix and the canvas bounds computed from it have to be renewed together.
    Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kClipping | CanvasRendererChange::kTransform |
           CanvasRendererChange::kCanvasBounds);
    Notify();
}

void CanvasRenderer::OnCanvasGroupChanged(Object* receiver, int32_t, MessageData*)
{
    // The cast holds because the callback is registered for this type only. The alpha itself is
    // worked out at the next sync, so several group changes before it cost one walk up the
    // parents.
    CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(receiver);
    renderer.Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kInheritedAlpha);
    renderer.Notify();
}

void CanvasRenderer::OnCanvasHierarchyChanged(Object* receiver, int32_t, MessageData*)
{
    CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(receiver);
    // Runs before the canvas is forgotten, as it needs it to find the parent canvas. Marking
    // starts at that parent, not at the canvas itself.
    if (renderer.m_Canvas != nullptr)
        renderer.MarkCanvasAndAncestorsOrder(renderer.m_Canvas->GetParentCanvas());
    renderer.SetCanvas(nullptr);
}

void CanvasRenderer::OnParentHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Objects without a canvas renderer are passed over.
        if (CanvasRenderer* renderer = CanvasRendererCpp::RendererOf(transforms[i]))
            renderer->OnParentChanged();
    }
}

void CanvasRenderer::ProcessRendererSiblingChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || CanvasRendererCpp::s_SiblingSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Reading clears the list, so each change is handled once.
    dispatch->GetAndClearChangedTransforms(CanvasRendererCpp::s_SiblingSystem, changed);
    for (const TransformAccess& access : changed)
    {
        CanvasRenderer* renderer = CanvasRendererCpp::RendererOf(access);
        // A renderer without an element has no place in an order yet, so there is nothing to mark.
        if (renderer != nullptr && renderer->m_MainLink.IsLinked())
            renderer->m_MainLink.renderData->Mark(CanvasChange::kRebuildOrder);
    }
}

void CanvasRenderer::ProcessRendererTransformChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || CanvasRendererCpp::s_TransformSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetAndClearChangedTransforms(CanvasRendererCpp::s_TransformSystem, changed);
    for (const TransformAccess& access : changed)
    {
        // Passing true lets the dimensions message go out; Deactivate passes false.
        if (CanvasRenderer* renderer = CanvasRendererCpp::RendererOf(access))
            renderer->OnTransformChanged(true);
    }
}

// --- lifecycle ---

void CanvasRenderer::SetTransformInterest(bool interested)
{
    // Without a transform there is nothing to watch.
    if (Transform* transform = CanvasRendererCpp::TransformOf(*this))
        CanvasRendererCpp::SetInterest(*transform, interested);
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An inactive renderer neither registers nor looks for a canvas; both wait until it awakes
    // while active.
    if (!IsActive())
        return;
    // The flag keeps repeated awakes from registering again; Deactivate clears it.
    if (!m_RegisteredForChanges)
    {
        m_RegisteredForChanges = true;
        SetTransformInterest(true);
        // The transform was not watched until now, so its matrix has to be read afresh.
        // kSyncWhileInactive lets the next sync through even if the game object is inactive by
        // then.
        Change(CanvasRendererChange::kRebuildBatches | CanvasRendererChange::kSyncWhileInactive |
               CanvasRendererChange::kTransform);
        Notify();
    }
    const int32_t bits = static_cast<int32_t>(mode);
    // Both tests look at single bits of the mode: 8 runs this block for an unlinked renderer and
    // also the last one, 9 runs only the last one, and 1 runs neither.
    if ((bits & 1) == 0 && !m_MainLink.IsLinked())
    {
        SetCanvas(FindAcceptableCanvasAtOrAbove(CanvasRendererCpp::TransformOf(*this)));
        MarkCanvasAndAncestorsOrder(m_Canvas);
        Notify();
    }
    if ((bits & 8) != 0)
        MarkCanvasAndAncestorsOrder(m_Canvas);
}

void CanvasRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // A renderer that never registered, or was already deactivated, has nothing to undo.
    if (!m_RegisteredForChanges)
        return;
    m_RegisteredForChanges = false;
    Transform* transform = CanvasRendererCpp::TransformOf(*this);
    // Changes still pending are handled now, since the transform is about to lose its interest.
    // Taking them clears their bits, so the later polls do not see them again. Other kinds of
    // deactivation skip this.
    if (operation == DeactivateOperation::Normal && transform != nullptr)
    {
        if (CanvasRendererCpp::TakePendingChange(*transform, CanvasRendererCpp::s_SiblingSystem))
            OnParentChanged();
        // False keeps the dimensions message from being sent while the object is being switched
        // off.
        if (CanvasRendererCpp::TakePendingChange(*transform, CanvasRendererCpp::s_TransformSystem))
            OnTransformChanged(false);
    }
    SetTransformInterest(false);
}

void CanvasRenderer::WillDestroyComponent()
{
    // This also takes the renderer off the manager's queue.
    SetCanvas(nullptr);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainLink.IsLinked())
        m_MainLink.renderData->Mark(CanvasChange::kRebuildOrder);
}

void CanvasRenderer::PreDestroyCleanup()
{
    // A batch job may be reading the elements whose mesh data is released below, and ReleaseLink
    // does not wait on its own. One wait serves both links.
    if (m_Canvas != nullptr && (m_MainLink.IsLinked() || m_PopLink.IsLinked()))
        WaitForBatchFence(m_Canvas->GetBatchFence());
    if (m_MainLink.IsLinked())
        ReleaseLink(m_MainLink, *m_MainLink.renderData);
    if (m_PopLink.IsLinked())
        ReleaseLink(m_PopLink, *m_PopLink.renderData);
    Clear();
    // Has to follow Clear, whose Notify queues the renderer again; left there, the queue would
    // keep a pointer to a destroyed object.
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(m_Canvas, *this);
    Super::PreDestroyCleanup();
}

// --- sync ---

void CanvasRenderer::LinkRendererElement(JobFence& fence, Canvas* canvas, bool pop)
{
    if (canvas == nullptr)
        return;
    // Appending can move the element array, so no job may be reading it.
    WaitForBatchFence(fence);
    SetCanvas(canvas);
    AddElementForLink(pop ? m_PopLink : m_MainLink, canvas->GetRenderData());
    // SetCanvas zeroes these only when the canvas differs. On relinking to the same canvas after a
    // full release the totals restart at zero, and old contributions would make the next count
    // wrong.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    // The new element holds defaults, so each part of it has to be written.
    Change(CanvasRendererChange::kAll);
    Notify();
}

void CanvasRenderer::UpdateCounts()
{
    if (m_Canvas == nullptr)
        return;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    // A culled renderer or one without a mesh counts as zero, which takes its earlier share out of
    // the totals.
    if (!m_Cull && m_MeshData != nullptr)
    {
        const int32_t count = std::min(CanvasRendererCpp::SubMeshCountOf(m_MeshData), kMaxSubMeshes);
        for (int32_t i = 0; i < count; ++i)
        {
            vertices += m_MeshData->m_SubMeshes[i].vertexCount;
            indices += m_MeshData->m_SubMeshes[i].indexCount;
        }
    }
    // The main and the pop element each draw the mesh: a quad of 4 vertices and 6 indices counts
    // as 8 and 12.
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    CanvasRenderData& data = m_Canvas->GetRenderData();
    if (vertices != m_VertexContribution)
    {
        // The old share is replaced by the new one: a total of 100 with a share going from 8 to 20
        // becomes 112. The test stops the unsigned subtraction from wrapping: a total of 5 with an
        // old share of 8 starts again from 0.
        data.vertexTotal = (data.vertexTotal > m_VertexContribution ? data.vertexTotal - m_VertexContribution : 0) + vertices;
        m_VertexContribution = vertices;
    }
    if (indices != m_IndexContribution)
    {
        data.indexTotal = (data.indexTotal > m_IndexContribution ? data.indexTotal - m_IndexContribution : 0) + indices;
        m_IndexContribution = indices;
    }
}

float CanvasRenderer::ComputeInheritedAlpha() const
{
    float alpha = 1.0f;
    // The walk begins at the renderer's own object. A group of 0.5 there and one of 0.8 on the
    // parent give 0.4; if the first ignores parent groups, the result is 0.5. Without groups it is
    // 1.
    for (Transform* at = CanvasRendererCpp::TransformOf(*this); at != nullptr; at = at->GetParent())
    {
        const CanvasGroupAlpha group = GetCanvasGroupAlpha(at->GetGameObject());
        if (!group.present)
            continue;
        alpha *= group.alpha;
        if (group.ignoreParentGroups)
            break;
    }
    return alpha;
}

void CanvasRenderer::SyncElement(CanvasElement& element, uint16_t bits, bool pop)
{
    using namespace CanvasRendererChange;
    // The caller makes sure the chosen link is set. The steps below keep their order because the
    // canvas bounds need the transform and local bounds written before them. Each step overwrites
    // changeKind, so the last one to set it decides its value.
    CanvasRenderData& data = *(pop ? m_PopLink : m_MainLink).renderData;
    const bool markAlways = true;
    // Transform, canvas bounds and clipping ask for new batches only when the bits include
    // kRebuildBatches; the other steps always ask.
    const bool markGeometry = (bits & kRebuildBatches) != 0;
    auto mark = [&](bool when) {
        if (when)
            data.Mark(CanvasChange::kRebuildBatches);
    };
    const dynamic_array<int32_t>& materials = pop ? m_PopMaterials : m_Materials;
    // Materials beyond the eighth are ignored.
    const int32_t materialCount = std::min(static_cast<int32_t>(materials.size()), CanvasElement::kMaxSubBatches);
    if ((bits & kElementIndex) != 0)
    {
        element.elementIndex = (pop ? m_PopLink : m_MainLink).elementIndex;
        element.changeKind = CanvasElementChange::kGeometry;
        mark(markAlways);
    }
    if ((bits & kTransform) != 0)
    {
        if (Transform* transform = CanvasRendererCpp::TransformOf(*this))
        {
            Matrix4x4f product;
            // The product takes a point from the renderer's local space to the world and then into
            // canvas space. Without a transform the element keeps its old matrix.
            MultiplyMatrices4x4(data.canvasSpaceMatrix, transform->GetLocalToWorldMatrix(), &product);
            element.transform = product;
        }
        element.changeKind = CanvasElementChange::kGeometry;
        mark(markGeometry);
    }
    if ((bits & kCull) != 0)
    {
        element.cull = m_Cull ? 1 : 0;
        // This flag has no bit of its own and travels with the cull bit.
        element.cullTransparentMesh = m_CullTransparentMesh ? 1 : 0;
        mark(markAlways);
    }
    if ((bits & kMesh) != 0)
    {
        // The element takes its own reference, so a later SetMesh on the renderer cannot free data
        // a job is still reading.
        element.SetMeshData(m_MeshData);
        const int32_t subMeshes = std::min(CanvasRendererCpp::SubMeshCountOf(m_MeshData), CanvasElement::kMaxSubBatches);
        // Unused slots are reset, so nothing is left over from a mesh with more submeshes.
        for (int32_t i = 0; i < CanvasElement::kMaxSubBatches; ++i)
            element.subMeshes[i] = i < subMeshes ? m_MeshData->m_SubMeshes[i] : SubMesh();
        // A sub-batch needs both a submesh and a material: 3 submeshes with 2 materials give 2
        // sub-batches.
        element.subBatchCount = m_MeshData != nullptr ? std::min(subMeshes, materialCount) : 0;
        element.changeKind = CanvasElementChange::kGeometry;
        mark(markAlways);
    }
    if ((bits & kLocalBounds) != 0)
    {
        element.localBounds = m_LocalBounds;
        element.changeKind = CanvasElementChange::kGeometry;
        mark(markAlways);
    }
    if ((bits & kCanvasBounds) != 0)
    {
        PlaceElementInCanvas(element);
        element.changeKind = CanvasElementChange::kGeometry;
        mark(markGeometry);
    }
    if ((bits & kClipping) != 0)
    {
        element.rectClipping = m_RectClipping ? 1 : 0;
        const float clip[4] = {m_ClipRect.x, m_ClipRect.y, m_ClipRect.width, m_ClipRect.height};
        std::copy(clip, clip + 4, element.clipRect);
        element.changeKind = CanvasElementChange::kGeometry;
        mark(markGeometry);
    }
    if ((bits & kColour) != 0)
    {
        std::copy(m_Colour, m_Colour + 4, element.colour);
        element.changeKind = CanvasElementChange::kColour;
        mark(markAlways);
    }
    if ((bits & kInheritedAlpha) != 0)
    {
        // The pop element gets the same alpha, at the cost of a second walk.
        element.inheritedAlpha = ComputeInheritedAlpha();
        element.changeKind = CanvasElementChange::kColour;
        mark(markAlways);
    }
    if ((bits & kMaterials) != 0)
    {
        // Slots past the material count are set to 0, so a shortened list leaves no old ids.
        for (int32_t i = 0; i < CanvasElement::kMaxSubBatches; ++i)
            element.materials[i] = i < materialCount ? materials[i] : 0;
        // Computed again here, because the material count can change without the mesh bit being
        // set.
        element.subBatchCount = std::min(std::min(CanvasRendererCpp::SubMeshCountOf(m_MeshData), materialCount),
                                         CanvasElement::kMaxSubBatches);
        element.texture = m_Texture;
        element.alphaTexture = m_AlphaTexture;
        // Texel size first, then the texture's width and height.
        const float info[4] = {m_TexelSize[0], m_TexelSize[1], m_TextureSize[0], m_TextureSize[1]};
        std::copy(info, info + 4, element.textureInfo);
        element.alphaOnlyTexture = m_AlphaOnlyTexture ? 1 : 0;
        element.changeKind = CanvasElementChange::kGeometry;
        mark(markAlways);
    }
}

void CanvasRenderer::SyncDirtyState(JobFence& fence)
{
    using namespace CanvasRendererChange;
    if (!m_MainLink.IsLinked() || m_ChangeBits == 0)
        return;
    // The bits are kept on this return, so the changes of an inactive renderer are written once it
    // is active again.
    if ((GetGameObjectPtr() == nullptr || !GetGameObject().IsActive()) && (m_ChangeBits & kSyncWhileInactive) == 0)
        return;
    // The elements are about to be changed in place, which must not happen while a batch job reads
    // them.
    WaitForBatchFence(fence);
    const uint16_t bits = m_ChangeBits;
    // The counts depend on the mesh and the cull flag; a change of the pop instruction reaches
    // them through relinking, which sets all bits.
    if ((bits & (kCull | kMesh)) != 0)
        UpdateCounts();
    SyncElement(m_MainLink.renderData->elements[m_MainLink.elementIndex], bits, false);
    if (m_PopLink.IsLinked())
        SyncElement(m_PopLink.renderData->elements[m_PopLink.elementIndex], bits, true);
    // Cleared only after both elements have received the same bits.
    m_ChangeBits = 0;
}
