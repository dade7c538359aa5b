/*
 * Keeps each canvas in the right list and keeps its rect transform, space matrix and cached bounds
 * in step with the hierarchy. A canvas with no parent canvas, or one that overrides sorting, is
 * listed with the manager; the others sit in their parent's nested list, and a change of parent or
 * override moves them. Changes arrive by the hierarchy message, by a parent-change callback and by
 * two polled transform systems. Render mode, scale factor and camera belong to the root canvas, so
 * their setters act on it and then drive its rect again. Changes to the drawing are only recorded
 * here, through MarkDirty.
 */
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasBatchBuild.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/Quaternionf.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(Canvas, 223, "UI", TypeFlags::None)

namespace CanvasCpp
{
constexpr FieldMetaFlags kSortingLayerMetaFlags = 0x800001;
constexpr FieldMetaFlags kSortingMetaFlags = 0x1;
constexpr float kOverlayDepthTolerance = 0.0001f;
// Compared with a squared distance, so it allows an offset of 0.0001.
constexpr float kAnchoredPositionTolerance = 1e-8f;
// Also a squared distance: 1e-10 allows an offset of 0.00001.
constexpr float kPlacementTolerance = 1e-10f;

// Shared by all canvases. -1 means not registered, and users test for >= 0 first, so canvases
// still work without the dispatchers.
TransformChangeSystemHandle s_GlobalTRSSystem = -1;
TransformChangeSystemHandle s_SiblingSystem = -1;
TransformHierarchySystemHandle s_ParentSystem = -1;

bool HasModeBit(AwakeFromLoadMode mode, int32_t bits)
{
    // One shared bit is enough: asking for 1 | 4 accepts mode 1, 4 or 5, but not 2.
    return (static_cast<int32_t>(mode) & bits) != 0;
}

Transform* TransformOf(const Component& component)
{
    return component.GetGameObjectPtr() != nullptr ? component.GetGameObject().QueryTransform() : nullptr;
}

// Depth first, the object itself before its children, so a canvas hears its own broadcast before
// the canvases below it. The child count is read again at each step, so the loop follows a child
// list that a handler shortens.
void BroadcastFrom(Transform& transform, const MessageIdentifier& message)
{
    MessageData data;
    transform.GetGameObject().SendMessageAny(message, data);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        BroadcastFrom(transform.GetChild(i), message);
}


// Interest is kept for each transform and each system. AddToManager turns it on and
// RemoveFromManager turns it off, so changes are requested only for canvases in use.
void SetTransformInterest(Transform& transform, bool interested)
{
    TransformAccess access = transform.GetTransformAccess();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (s_GlobalTRSSystem >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, s_GlobalTRSSystem, interested);
        if (s_SiblingSystem >= 0)
            dispatch->SetSystemInterested(*access.hierarchy, access.index, s_SiblingSystem, interested);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        if (s_ParentSystem >= 0)
            hierarchy->SetSystemInterested(*access.hierarchy, access.index, s_ParentSystem, interested);
    }
}
} // namespace CanvasCpp

Canvas::Canvas(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_NestedCanvases(label), m_RenderData(label)
{
}

template <class TransferFunction> void Canvas::Transfer(TransferFunction& transfer)
{
    using namespace CanvasCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    // A remapping pass needs only references to other objects, and m_Camera has been visited by
    // now. A new reference field must go above this test, or remapping will skip it.
    if constexpr (TransferFunction::IsRemapping())
        return;
    else
    {
        transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
        transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
        transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
        transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
        transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
        transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
        transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
        if constexpr (TransferFunction::IsSafeReading())
        {
            // Runs after the field was transferred, so for version 2 and older the constant
            // replaces whatever the transfer left there.
            if (transfer.IsVersionAtMost(2))
                m_AdditionalShaderChannelsFlag = kOldDataShaderChannels;
        }
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kSortingLayerMetaFlags);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", kSortingMetaFlags);
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kSortingMetaFlags);
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Canvas)

// --- class start-up ---

void Canvas::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnCanvasHierarchyChanged,
                                                &Canvas::OnCanvasHierarchyChanged, nullptr);
    InitializeCanvasManager();
    // With no dispatcher the handles stay -1, and SetTransformInterest and the two Process
    // functions skip their work.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        CanvasCpp::s_GlobalTRSSystem = dispatch->RegisterSystem(
            "gTransformGlobalTRSChangeSystem", TransformChangeKind::kPositionChanged |
                                                   TransformChangeKind::kRotationChanged | TransformChangeKind::kScaleChanged);
        CanvasCpp::s_SiblingSystem =
            dispatch->RegisterSystem("gSiblingHierarchyChangeSystem", TransformChangeKind::kSiblingOrderChanged);
    }
    // Unlike the two systems above, whose changes are collected by the Process functions, this one
    // calls OnParentHierarchyChanged with the moved transforms.
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        CanvasCpp::s_ParentSystem = hierarchy->RegisterSystem(
            "gParentHierarchyChangeSystem", TransformHierarchyChangeKind::kHierarchyParentChanged, &Canvas::OnParentHierarchyChanged);
}

void Canvas::CleanupClass()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        dispatch->UnregisterSystem(CanvasCpp::s_GlobalTRSSystem);
        dispatch->UnregisterSystem(CanvasCpp::s_SiblingSystem);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        hierarchy->UnregisterSystem(CanvasCpp::s_ParentSystem);
    // Back to the unregistered value, so a later interest change or Process call does not use a
    // dead handle.
    CanvasCpp::s_GlobalTRSSystem = -1;
    CanvasCpp::s_SiblingSystem = -1;
    CanvasCpp::s_ParentSystem = -1;
    CleanupCanvasManager();
}

// --- derived rules ---

Canvas& Canvas::GetRootCanvas()
{
    // Follows the stored parent links, not the transforms, so the answer is as recent as the last
    // AddToManager or UpdateParentCanvas. A canvas without a parent is its own root.
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

// Finds the nearest canvas, this one included, that overrides sorting, or else the root. With root
// R, child A overriding and grandchild B not, both A and B give A.
Canvas& Canvas::GetSortingCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

// The same upward search for the pixel-perfect override, with the root as the answer when no
// canvas on the way sets it.
Canvas& Canvas::GetPixelPerfectCanvas()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
    {
        if (canvas->m_OverridePixelPerfect)
            return *canvas;
    }
    return GetRootCanvas();
}

Camera* Canvas::GetRootCamera()
{
    return GetRootCanvas().m_Camera.Resolve();
}

// Camera mode without a camera counts as overlay. Code that gets ScreenSpaceCamera from here may
// therefore use the root's camera without a null test, as GetPixelRect and
// UpdateCanvasRectTransform do.
CanvasRenderMode Canvas::GetEffectiveRenderMode()
{
    Canvas& root = GetRootCanvas();
    const CanvasRenderMode mode = root.GetRenderMode();
    if (mode == CanvasRenderMode::ScreenSpaceCamera && root.m_Camera.Resolve() == nullptr)
        return CanvasRenderMode::ScreenSpaceOverlay;
    return mode;
}

RectTransform* Canvas::GetRectTransform() const
{
    Transform* transform = CanvasCpp::TransformOf(*this);
    // Null for a plain Transform as well as for none; the rect driving code skips such a canvas.
    return transform != nullptr && transform->Is<RectTransform>() ? static_cast<RectTransform*>(transform) : nullptr;
}

void Canvas::Broadcast(const MessageIdentifier& message)
{
    if (Transform* transform = CanvasCpp::TransformOf(*this))
        CanvasCpp::BroadcastFrom(*transform, message);
}

// --- lifecycle ---

Vector2f GetCanvasDisplayRenderingSize(int32_t display)
{
    // One display here: every index is the main screen.
    (void)display;
    // Before a screen manager exists, the camera's screen size stands in.
    if (ScreenManager* screen = GetScreenManagerPtr())
        return Vector2f(static_cast<float>(screen->GetWidth()), static_cast<float>(screen->GetHeight()));
    return GetCameraScreenSize();
}

void CanvasDestroyListener::ListenTo(Canvas& canvas)
{
    canvas.AddDestroyListener(*this);
}

void Canvas::PreDestroyCleanup()
{
    // Each listener leaves the list before it is told, so one that goes away in its call is safe.
    while (ListNode<CanvasDestroyListener>* link = m_DestroyListeners.Front())
    {
        link->RemoveFromList();
        link->GetData()->OnCanvasDestroyed(*this);
    }
    // After the listeners, which are told while the render data and batch data are still intact.
    ReleaseAllLinks(m_RenderData, m_BatchData.batchFence);
    ReleaseCanvasBatchResources(m_BatchData);
    Super::PreDestroyCleanup();
}

void Canvas::ClearBatchData()
{
    // Waits first, so the request for a full rebuild is not recorded in the middle of a build.
    WaitForBatchBuild(m_BatchData);
    MarkDirty(CanvasChange::kRebuildAll);
}

// The mode is read as a set of bits and the blocks below are independent, so one call can run
// several. Bits 1 and 2 record the current values as the baseline in the m_Prev fields; bit 16
// compares against that baseline and reacts only to fields that differ. A new field that needs a
// reaction needs both halves.
void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    using CanvasCpp::HasModeBit;
    Super::AwakeFromLoad(mode);
    MarkDirty(CanvasChange::kRebuildAll);
    if (HasModeBit(mode, 1 | 4) && IsAddedToManager())
    {
        UpdateCanvasRectTransform(true);
        Broadcast(kOnRectTransformDimensionsChange);
    }
    if (HasModeBit(mode, 1 | 4 | 8))
        RefreshSortingLayerValue();
    // Takes the values as they are without running any change reaction.
    if (HasModeBit(mode, 1 | 2))
    {
        m_PrevPlaneDistance = m_PlaneDistance;
        m_PrevPixelPerfect = m_PixelPerfect;
        m_PrevOverrideSorting = m_OverrideSorting;
        m_PrevSortingBucketNormalizedSize = m_SortingBucketNormalizedSize;
    }
    // For values written straight into the fields, past the setters. Each difference found updates
    // its m_Prev copy, so the next pass does not react to it again.
    if (HasModeBit(mode, 16))
    {
        if (m_PlaneDistance != m_PrevPlaneDistance)
        {
            m_PrevPlaneDistance = m_PlaneDistance;
            // Plane distance is used only for a root canvas, so a nested one just updates its
            // copy.
            if (IsRootCanvas())
            {
                if (CanvasManager* manager = GetCanvasManager())
                    manager->SortCanvases();
                MarkDirty(CanvasChange::kRebuildAll);
            }
        }
        if (m_PixelPerfect != m_PrevPixelPerfect)
        {
            m_PrevPixelPerfect = m_PixelPerfect;
            Broadcast(kOnRectTransformDimensionsChange);
        }
        // The m_Prev copy is updated inside OnOverrideSortingChanged.
        if (m_OverrideSorting != m_PrevOverrideSorting)
            OnOverrideSortingChanged();
        if (m_SortingBucketNormalizedSize != m_PrevSortingBucketNormalizedSize)
        {
            // Clamped first and compared again afterwards: with a previous value of 1, an input of
            // 1.7 becomes 1 and causes no rebuild. A NaN becomes 0, because fmax returns its other
            // argument.
            m_SortingBucketNormalizedSize = std::fmin(std::fmax(m_SortingBucketNormalizedSize, 0.0f), 1.0f);
            if (m_SortingBucketNormalizedSize != m_PrevSortingBucketNormalizedSize)
            {
                m_PrevSortingBucketNormalizedSize = m_SortingBucketNormalizedSize;
                MarkDirty(CanvasChange::kRebuildAll);
            }
        }
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_ScaleFactor < kMinConsistentScaleFactor)
        m_ScaleFactor = kMinConsistentScaleFactor;
    if (m_ParentCanvas != nullptr)
    {
        // A canvas must be in its parent's list exactly when it does not override sorting. Equal
        // values therefore mean a mismatch: listed and overriding, or neither. Either way
        // ListForOverrideSorting moves it to the proper list.
        const bool listed = std::find(m_ParentCanvas->m_NestedCanvases.begin(), m_ParentCanvas->m_NestedCanvases.end(), this) != m_ParentCanvas->m_NestedCanvases.end();
        if (listed == m_OverrideSorting)
            ListForOverrideSorting();
    }
    if (GetEffectiveRenderMode() == CanvasRenderMode::ScreenSpaceOverlay)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
    }
    // Without a RectTransform, UpdateCanvasRectTransform could not size or place the canvas.
    if (GetGameObjectPtr() != nullptr && GetRectTransform() == nullptr)
        AddComponentByName(GetGameObject(), "RectTransform");
    MarkDirty(CanvasChange::kRebuildAll);
}

void Canvas::WillDestroyComponent()
{
    // Set before the broadcast: canvases below answer it by searching for a parent again, and
    // FindAcceptableCanvasAtOrAbove passes over a canvas with this flag.
    m_BeingDestroyed = true;
    Broadcast(kOnCanvasHierarchyChanged);
}

void Canvas::JoinManagerList()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddCanvas(*this);
}

void Canvas::LeaveManagerList()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveCanvas(*this);
}

void Canvas::AddToManager()
{
    if (Transform* own = CanvasCpp::TransformOf(*this))
        CanvasCpp::SetTransformInterest(*own, true);
    // Must be cleared before the broadcast below, or nested canvases would pass over this one in
    // their parent search.
    m_BeingDestroyed = false;
    // The parent is looked up first, so a nested canvas joins its parent's list rather than the manager's.
    Transform* transform = CanvasCpp::TransformOf(*this);
    m_ParentCanvas = FindAcceptableCanvasAtOrAbove(transform != nullptr ? transform->GetParent() : nullptr);
    // The same condition decides which list to leave in RemoveFromManager and UpdateParentCanvas,
    // so the three must change together.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        JoinManagerList();
    else
        m_ParentCanvas->AddNestedCanvas(*this);
    // Canvases further down search for their parent again and may now settle on this one.
    Broadcast(kOnCanvasHierarchyChanged);
    UpdateCanvasRectTransform(true);
    UpdateCanvasSpaceMatrix();
    MarkDirty(CanvasChange::kRebuildAll);
    // Matters most for an overriding canvas: it did not go through AddNestedCanvas, so nothing
    // else in this method marks its parent.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkDirty(CanvasChange::kRebuildAll);
}

void Canvas::RemoveFromManager()
{
    // Has to run while the parent link still holds the value the canvas was listed under. Clearing
    // the link first would send a nested canvas to LeaveManagerList and leave its pointer in the
    // parent's list.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        LeaveManagerList();
    else
        m_ParentCanvas->RemoveNestedCanvas(*this);
    Broadcast(kOnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    FreeAllLinks(m_RenderData, m_BatchData.batchFence);
    if (Transform* transform = CanvasCpp::TransformOf(*this))
        CanvasCpp::SetTransformInterest(*transform, false);
}

// --- nesting ---

Canvas* FindAcceptableCanvasAtOrAbove(Transform* transform)
{
    // The search includes the transform it is given, so callers looking for a parent pass their
    // own transform's parent; otherwise a canvas could find itself.
    for (Transform* at = transform; at != nullptr; at = at->GetParent())
    {
        Canvas* canvas = at->GetGameObject().QueryComponent<Canvas>();
        if (canvas == nullptr || canvas->IsBeingDestroyed())
            continue;
        // Either condition is enough: a canvas on an active object counts before it has been
        // added, and an added one counts even if its object is not active.
        if (at->GetGameObject().IsActive() || canvas->IsAddedToManager())
            return canvas;
    }
    return nullptr;
}

void Canvas::UpdateParentCanvas()
{
    Transform* transform = CanvasCpp::TransformOf(*this);
    Canvas* result = FindAcceptableCanvasAtOrAbove(transform != nullptr ? transform->GetParent() : nullptr);
    // A broadcast reaches many canvases whose parent has not changed; they stop here and keep
    // their place in the list.
    if (result == m_ParentCanvas)
        return;
    // Cached bounds include those of nested canvases, so the old and the new chain of ancestors
    // both become outdated. The old chain is walked while m_ParentCanvas still points to it.
    m_BoundsDirty = true;
    for (Canvas* c = m_ParentCanvas; c != nullptr; c = c->m_ParentCanvas)
        c->m_BoundsDirty = true;
    for (Canvas* c = result; c != nullptr; c = c->m_ParentCanvas)
        c->m_BoundsDirty = true;
    // Leaving uses the old parent and joining the new one, so the assignment has to stand between
    // them. A canvas that overrides sorting leaves the manager's list and joins it again.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        LeaveManagerList();
    else
        m_ParentCanvas->RemoveNestedCanvas(*this);
    m_ParentCanvas = result;
    if (result == nullptr || m_OverrideSorting)
        JoinManagerList();
    else
        result->AddNestedCanvas(*this);
}

void Canvas::AddNestedCanvas(Canvas& nested)
{
    // A second add of the same canvas leaves one entry, though the order is still marked for
    // rebuilding.
    if (std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested) == m_NestedCanvases.end())
        m_NestedCanvases.push_back(&nested);
    MarkDirty(CanvasChange::kRebuildOrder);
}

void Canvas::RemoveNestedCanvas(Canvas& nested)
{
    auto it = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &nested);
    if (it != m_NestedCanvases.end())
        m_NestedCanvases.erase(it);
    MarkDirty(CanvasChange::kRebuildOrder);
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRendererSet(&nested);
}

// Reached from the setter and from AwakeFromLoad once the new value is in the field. A root is
// listed with the manager whatever the flag says, so only the copy changes.
void Canvas::OnOverrideSortingChanged()
{
    m_PrevOverrideSorting = m_OverrideSorting;
    if (!IsRootCanvas())
        ListForOverrideSorting();
}

// Needs a parent canvas, which both callers check for. Reads the flag as the target state: set
// means move from the parent's list to the manager's, clear means move back.
void Canvas::ListForOverrideSorting()
{
    if (m_OverrideSorting)
    {
        m_ParentCanvas->RemoveNestedCanvas(*this);
        JoinManagerList();
    }
    else
    {
        m_ParentCanvas->AddNestedCanvas(*this);
        LeaveManagerList();
    }
    // Canvases below may now resolve to a different sorting canvas.
    Broadcast(kOnCanvasHierarchyChanged);
    UpdateCanvasSpaceMatrix();
    MarkDirty(CanvasChange::kRebuildAll);
}

void Canvas::OnCanvasHierarchyChanged(Object* receiver, int32_t, MessageData*)
{
    Canvas& canvas = *static_cast<Canvas*>(receiver);
    canvas.MarkDirty(CanvasChange::kRebuildOrder);
    // A canvas that is not added has no list to change; AddToManager will look up its parent and
    // matrix.
    if (!canvas.IsAddedToManager())
        return;
    // Parent before matrix, since the matrix is taken from the root that the new parent link leads
    // to.
    canvas.UpdateParentCanvas();
    canvas.UpdateCanvasSpaceMatrix();
    canvas.MarkDirty(CanvasChange::kRebuildAll);
}

void Canvas::OnParentHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->slotTransform[transforms[i].index];
        if (transform == nullptr)
            continue;
        GameObject& gameObject = transform->GetGameObject();
        for (size_t c = 0; c < gameObject.GetComponentCount(); ++c)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(c);
            if (component != nullptr && component->Is<Canvas>() && static_cast<Canvas*>(component)->IsAddedToManager())
                static_cast<Canvas*>(component)->UpdateParentCanvas();
        }
    }
    // Once, after all the moved canvases have changed lists.
    if (CanvasManager* manager = GetCanvasManager())
        manager->SortCanvases();
}

void Canvas::UpdateCanvasSpaceMatrix()
{
    // Every canvas stores the root's world-to-local matrix, so nested canvases share the root's
    // space. With no transform the previous matrix stays.
    if (Transform* transform = CanvasCpp::TransformOf(GetRootCanvas()))
        m_RenderData.canvasSpaceMatrix = transform->GetWorldToLocalMatrix();
}

namespace CanvasCpp
{
// Nested canvases hold copies of the root's matrix, so a move is passed down through the nested
// lists.
void UpdateSpaceMatrixWithNested(Canvas& canvas)
{
    canvas.UpdateCanvasSpaceMatrix();
    for (Canvas* nested : canvas.GetNestedCanvases())
        UpdateSpaceMatrixWithNested(*nested);
}
} // namespace CanvasCpp

void Canvas::ProcessCanvasTransformChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || CanvasCpp::s_GlobalTRSSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Reading also clears the list, so each change is handed out once and must be dealt with in
    // this loop.
    dispatch->GetAndClearChangedTransforms(CanvasCpp::s_GlobalTRSSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->slotTransform[access.index];
        Canvas* canvas = transform != nullptr ? transform->GetGameObject().QueryComponent<Canvas>() : nullptr;
        // Canvases not yet added are left out; AddToManager computes their matrix.
        if (canvas != nullptr && canvas->IsAddedToManager())
            CanvasCpp::UpdateSpaceMatrixWithNested(*canvas);
    }
}

void Canvas::ProcessCanvasSiblingChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || CanvasCpp::s_SiblingSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetAndClearChangedTransforms(CanvasCpp::s_SiblingSystem, changed);
    for (const TransformAccess& access : changed)
    {
        Transform* transform = access.hierarchy->slotTransform[access.index];
        Canvas* canvas = transform != nullptr ? transform->GetGameObject().QueryComponent<Canvas>() : nullptr;
        // Sibling order decides how the parent arranges its nested canvases, so the parent is
        // marked, not the canvas that moved. A root has no parent to mark.
        if (canvas != nullptr && canvas->m_ParentCanvas != nullptr)
            canvas->m_ParentCanvas->MarkDirty(CanvasChange::kRebuildOrder);
    }
}

// Orders by sorting layer, then sorting order, then nested index. Two canvases from one nested
// list share a root, so the mode of one speaks for both. If neither overrides sorting, they also
// share a sorting canvas, and the index decides.
bool CompareNestedCanvases(Canvas* a, Canvas* b)
{
    Canvas& sortingA = a->GetSortingCanvas();
    Canvas& sortingB = b->GetSortingCanvas();
    if (sortingA.GetEffectiveRenderMode() != CanvasRenderMode::ScreenSpaceOverlay &&
        sortingA.GetSortingLayerValue() != sortingB.GetSortingLayerValue())
        return sortingA.GetSortingLayerValue() < sortingB.GetSortingLayerValue();
    if (sortingA.GetSortingOrder() != sortingB.GetSortingOrder())
        return sortingA.GetSortingOrder() < sortingB.GetSortingOrder();
    const int32_t indexA = a->GetNestedOrderIndex(), indexB = b->GetNestedOrderIndex();
    // -1 means no index and sorts last: (3, -1) gives true, (-1, 3) gives false. Two such canvases
    // compare as equal, which keeps the strict ordering that std::sort requires.
    if (indexA == -1)
        return false;
    return indexB == -1 || indexA < indexB;
}

void Canvas::SortNestedCanvases()
{
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CompareNestedCanvases);
}

// Goes up the chain because each ancestor's cached bounds include this canvas.
void Canvas::MarkBoundsDirty()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

const MinMaxAABB& Canvas::GetCanvasBounds()
{
    if (!m_BoundsDirty)
        return m_Bounds;
    // The batch bounds are read next, so the build that produces them has to be finished.
    WaitForBatchFence(m_BatchData.batchFence);
    MinMaxAABB bounds = m_BatchData.bounds;
    // Grows the canvas's own batch bounds to cover each nested canvas, whose call refreshes its
    // own cache on the way. An own x range of -5 to 5 and a nested one of 3 to 9 give -5 to 9.
    for (Canvas* nested : m_NestedCanvases)
    {
        const MinMaxAABB& inner = nested->GetCanvasBounds();
        bounds.m_Min = Vector3f(std::fmin(bounds.m_Min.x, inner.m_Min.x), std::fmin(bounds.m_Min.y, inner.m_Min.y),
                                std::fmin(bounds.m_Min.z, inner.m_Min.z));
        bounds.m_Max = Vector3f(std::fmax(bounds.m_Max.x, inner.m_Max.x), std::fmax(bounds.m_Max.y, inner.m_Max.y),
                                std::fmax(bounds.m_Max.z, inner.m_Max.z));
    }
    m_Bounds = bounds;
    m_BoundsDirty = false;
    return m_Bounds;
}

// --- rect transform driving ---

void Canvas::UpdateCanvasRectTransform(bool alignWithCamera)
{
    RectTransform* rect = GetRectTransform();
    const CanvasRenderMode ownMode = GetRenderMode();
    // Only a root canvas in a screen-space mode has its rect driven; nested and world-space
    // canvases keep the values they were given.
    if (rect != nullptr && m_ParentCanvas == nullptr && ownMode != CanvasRenderMode::WorldSpace)
    {
        if (ownMode == CanvasRenderMode::ScreenSpaceOverlay)
        {
            const Vector3f world = rect->GetPosition();
            if (std::fabs(world.z) > CanvasCpp::kOverlayDepthTolerance && rect->GetParent() != nullptr)
                rect->SetLocalPosition(rect->GetParent()->InverseTransformPoint(Vector3f(world.x, world.y, 0.0f)));
        }
        // With both anchors on the same point, the size delta is the full size of the rect, as the
        // SetSizeDelta call below assumes.
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));

        Vector2f size;
        float scale = m_ScaleFactor;
        // The effective mode, so camera mode without a camera takes the display branch, and the
        // camera branch can use m_Camera without a null test.
        const bool cameraMode = GetEffectiveRenderMode() == CanvasRenderMode::ScreenSpaceCamera;
        if (cameraMode)
        {
            Camera* camera = m_Camera.Resolve();
            const Rectf pixels = camera->GetPixelRect();
            float unit = 1.0f;
            // Guards the division below; the unit stays 1 and the pixel size is used as it is.
            if (pixels.height == 0.0f || std::isnan(pixels.height))
                size = Vector2f(pixels.width, pixels.height);
            else
            {
                const Vector2f view = camera->GetFrustumSizeAtDistance(m_PlaneDistance);
                // World units per pixel at the plane distance. A view 19.2 by 10.8 over 1080
                // pixels gives 0.01, a size of 1920 by 1080 and a scale of 0.01 times the scale
                // factor, so the canvas fills the view.
                unit = view.y / pixels.height;
                size = unit == 0.0f ? Vector2f(0.0f, 0.0f) : Vector2f(view.x / unit, view.y / unit);
            }
            scale = unit * m_ScaleFactor;
        }
        else
            size = GetCanvasDisplayRenderingSize(m_TargetDisplay);

        // The size is divided by the factor that the scale multiplies by, so the covered area
        // stays the same. For 1920 by 1080 and factor 2, the rect is 960 by 540 at twice the
        // scale.
        rect->SetSizeDelta(Vector2f(size.x / m_ScaleFactor, size.y / m_ScaleFactor));
        if (!cameraMode)
        {
            // The pivot is the middle of the rect, so placing it at half the size puts the rect's
            // lower corner at the origin: (960, 540) for 1920 by 1080.
            const Vector2f centre(size.x * 0.5f, size.y * 0.5f);
            const Vector2f anchored = rect->GetAnchoredPosition();
            const Vector2f d(anchored.x - centre.x, anchored.y - centre.y);
            if (d.x * d.x + d.y * d.y > CanvasCpp::kAnchoredPositionTolerance)
                rect->SetAnchoredPosition(centre);
            rect->SetLocalPosition(Vector3f(centre.x, centre.y, 0.0f));
            rect->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
            rect->SetLocalScale(Vector3f(scale, scale, scale));
        }
        else
        {
            const Vector3f current = rect->GetLocalScale();
            if (current.x != scale || current.y != scale || current.z != scale)
                rect->SetLocalScale(Vector3f(scale, scale, scale));
            // Without alignment only the size and scale follow the camera; position and rotation
            // stay.
            if (alignWithCamera)
                PlaceCanvasInFrontOfCamera();
        }
    }
    for (Canvas* nested : m_NestedCanvases)
        nested->UpdateCanvasRectTransform(true);
}

void Canvas::PlaceCanvasInFrontOfCamera()
{
    if (m_ParentCanvas != nullptr || GetEffectiveRenderMode() != CanvasRenderMode::ScreenSpaceCamera)
        return;
    RectTransform* rect = GetRectTransform();
    Camera* camera = m_Camera.Resolve();
    Transform* cameraTransform = camera != nullptr ? CanvasCpp::TransformOf(*camera) : nullptr;
    // If the camera were the canvas's own child, moving the canvas would move the camera and its
    // target with it, pushing both further on each call.
    if (rect == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOrSameTransform(*rect))
        return;
    const Quaternionf rotation = cameraTransform->GetRotation();
    // The plane distance is measured along the camera's own z axis. A camera at (0, 1, -10) with
    // no rotation and a distance of 100 puts the canvas at (0, 1, 90).
    const Vector3f target = cameraTransform->GetPosition() + RotateVectorByQuaternion(rotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    const Vector3f position = rect->GetPosition();
    const Vector3f d = target - position;
    if (d.x * d.x + d.y * d.y + d.z * d.z > CanvasCpp::kPlacementTolerance)
        rect->SetPosition(target);
    const Quaternionf current = rect->GetRotation();
    if (current.x != rotation.x || current.y != rotation.y || current.z != rotation.z || current.w != rotation.w)
        rect->SetRotation(rotation);
}

// --- script-facing operations ---

void Canvas::SetRenderMode(CanvasRenderMode mode)
{
    // The mode belongs to the root, so a call on a nested canvas changes the whole tree. After a
    // switch to world space the rect keeps its last driven values.
    Canvas& root = GetRootCanvas();
    if (root.GetRenderMode() == mode)
        return;
    root.m_RenderMode = static_cast<int32_t>(mode);
    root.UpdateCanvasRectTransform(true);
}

Rectf Canvas::GetPixelRect()
{
    if (GetEffectiveRenderMode() == CanvasRenderMode::ScreenSpaceCamera)
        return GetRootCamera()->GetPixelRect();
    const Vector2f size = GetCanvasDisplayRenderingSize(m_TargetDisplay);
    return Rectf(0.0f, 0.0f, size.x, size.y);
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    // NaN fails both comparisons below, so it would pass the clamp and be stored.
    if (std::isnan(value))
        return;
    if (value < kMinScaleFactor)
        value = kMinScaleFactor;
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // Before the broadcast, so receivers read the new size.
    root.UpdateCanvasRectTransform(true);
    root.Broadcast(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (value < kMinScaleFactor)
        value = kMinScaleFactor;
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    // No rect update is needed, since the rect driving code does not use this value.
    root.Broadcast(kOnRectTransformDimensionsChange);
}

int32_t Canvas::GetRenderOrder()
{
    CanvasManager* manager = GetCanvasManager();
    return manager != nullptr ? manager->GetCanvasRenderOrder(*this) : 0;
}

void Canvas::SetOverrideSorting(bool value)
{
    // Ignored on a root, which has no parent order to override.
    if (IsRootCanvas() || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    OnOverrideSortingChanged();
}

void Canvas::SetSortingOrder(int32_t value)
{
    // A nested canvas without the override is ordered by its sorting canvas, so a value of its own
    // would have no effect.
    if (!IsRootCanvas() && !m_OverrideSorting)
        return;
    // Kept in 16 bits, a range of -32768 to 32767; 40000 is stored as -25536.
    m_SortingOrder = static_cast<int16_t>(value);
    // Overlay canvases are sorted again at once; in the other modes only the field changes here.
    if (GetEffectiveRenderMode() == CanvasRenderMode::ScreenSpaceOverlay)
    {
        if (CanvasManager* manager = GetCanvasManager())
            manager->SortCanvases();
    }
}

void Canvas::RefreshSortingLayerValue()
{
    TagManager* tags = GetTagManagerIfExists();
    // The ID names the layer, and this value derived from it is what canvas ordering compares. It
    // must be refreshed whenever the ID changes, and is 0 without a tag manager.
    m_SortingLayerValue =
        tags != nullptr ? static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID))) : 0;
}

void Canvas::SetSortingLayerID(int32_t id)
{
    // Overlay ordering does not look at layers, and a nested canvas without the override uses its
    // sorting canvas's layer.
    if (GetEffectiveRenderMode() == CanvasRenderMode::ScreenSpaceOverlay || (!IsRootCanvas() && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManagerIfExists();
    // An ID that cannot be confirmed becomes 0. This comes before the equality test, so an unknown
    // ID on a canvas already at 0 changes nothing.
    if (id != 0 && (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id))))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RefreshSortingLayerValue();
}

void Canvas::SetAdditionalShaderChannels(int32_t flags)
{
    if (flags == m_AdditionalShaderChannelsFlag)
        return;
    m_AdditionalShaderChannelsFlag = flags;
    MarkDirty(CanvasChange::kRebuildAll);
}

Camera* Canvas::GetWorldCamera()
{
    return GetRootCanvas().m_Camera.Resolve();
}

void Canvas::SetWorldCamera(Camera* camera)
{
    Canvas& root = GetRootCanvas();
    const int32_t id = camera != nullptr ? camera->GetInstanceID() : 0;
    // Compared by instance ID, with 0 for null, so the stored reference need not be resolved.
    if (root.m_Camera.GetInstanceID() == id)
        return;
    root.m_Camera = camera;
    // In the other modes the camera is only stored. A null camera in this mode makes the update
    // size the canvas to the display, as overlay does.
    if (root.GetRenderMode() == CanvasRenderMode::ScreenSpaceCamera)
    {
        root.UpdateCanvasRectTransform(true);
        root.Broadcast(kOnRectTransformDimensionsChange);
    }
}
