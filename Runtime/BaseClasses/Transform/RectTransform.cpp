#include "Runtime/BaseClasses/Transform/RectTransform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/RectTransformPropertyBinding.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/RectTransformValueCompare.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

QUARN_IMPLEMENT_OBJECT(RectTransform, 224, "UI", TypeFlags::Sealed)

namespace RectTransformCpp
{
// How deep the layout operations are nested. The fold runs only at the outermost level, so a layout
// pass that moves transforms never reads its own moves back as pending ones.
int32_t s_RectUpdateDepth = 0;

struct DepthScope
{
    DepthScope() { ++s_RectUpdateDepth; }
    ~DepthScope() { --s_RectUpdateDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

// Equal's whole answer, out of line (RectTransformValueCompare.h).
[[gnu::noinline]] bool NearlyEqual(const Vector2f& a, const Vector2f& b)
{
    return SameValue(a.x, b.x) && SameValue(a.y, b.y);
}

// Counts the messages sent: a message is the only way other code runs inside a layout operation, so
// while the count stands still no move can have been made since the last fold.
uint64_t s_MessagesSent = 0;

// While a run's own stores are made: they count as the run's (GetRunPlacementChanges), and what the
// code a message runs stores does not.
bool s_CountingRunPlacements = false;
// Runs under way, nested through the messages they send: only the outermost one counts its stores.
int32_t s_RunsUnderWay = 0;

// The subtree read's block: slots side by side, read in one compare each for their links and depths.
constexpr int32_t kSlotBlock = 4;

// Whether the block from `slot` (in the subtree) links slot by slot to the slot after it, which still
// lies deeper than the top: then the block and that slot are all of the subtree. The caller checked
// that the slot after the block exists.
inline bool BlockStaysInSubtree(const TransformHierarchy& hierarchy, int32_t slot, int32_t topDepth)
{
#if defined(__SSE2__)
    const __m128i links = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hierarchy.nextSlot + slot));
    const __m128i following = _mm_add_epi32(_mm_set1_epi32(slot), _mm_setr_epi32(1, 2, 3, 4));
    const __m128i depths = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hierarchy.depth + slot + 1));
    const __m128i held = _mm_and_si128(_mm_cmpeq_epi32(links, following), _mm_cmpgt_epi32(depths, _mm_set1_epi32(topDepth)));
    return _mm_movemask_epi8(held) == 0xFFFF;
#else
    for (int32_t i = 0; i < kSlotBlock; ++i)
    {
        if (hierarchy.nextSlot[slot + i] != slot + i + 1 || hierarchy.depth[slot + i + 1] <= topDepth)
            return false;
    }
    return true;
#endif
}

// The subtree read's test for a block of slots: an owner gone, or a rectangle transform's slot (w of
// the laid-out position not 0) whose local position is not the laid-out one.
inline bool BlockMayHavePendingMove(Transform* const* owners, const Vector4f* laidOut, const TransformTRS* values)
{
    bool ownerGone = false;
    for (int32_t i = 0; i < kSlotBlock; ++i)
        ownerGone |= owners[i] == nullptr;
#if defined(__SSE2__)
    __m128i moved = _mm_setzero_si128();
    for (int32_t i = 0; i < kSlotBlock; ++i)
    {
        const __m128 placed = _mm_loadu_ps(&laidOut[i].x);
        const __m128 rectangle = _mm_cmpneq_ps(_mm_shuffle_ps(placed, placed, _MM_SHUFFLE(3, 3, 3, 3)), _mm_setzero_ps());
        const __m128 differs = _mm_cmpneq_ps(_mm_loadu_ps(&values[i].position.x), placed);
        moved = _mm_or_si128(moved, _mm_castps_si128(_mm_and_ps(differs, rectangle)));
    }
    return ownerGone || (_mm_movemask_ps(_mm_castsi128_ps(moved)) & 7) != 0;
#else
    bool moved = false;
    for (int32_t i = 0; i < kSlotBlock; ++i)
        moved |= laidOut[i].w != 0.0f && DiffersFromLaidOut(values[i].position, laidOut[i]);
    return ownerGone || moved;
#endif
}

// Whether a rectangle transform's slot among `count` from the given ones does not follow the pending
// move watch: its direct moves would not be counted.
inline bool BlockUnwatched(const Vector4f* laidOut, const uint64_t* interest, uint64_t watch, int32_t count = kSlotBlock)
{
    bool unwatched = false;
    for (int32_t i = 0; i < count; ++i)
        unwatched |= laidOut[i].w != 0.0f && (interest[i] & watch) != watch;
    return unwatched;
}

struct NotCountingRunPlacements
{
    bool counting = s_CountingRunPlacements;
    NotCountingRunPlacements() { s_CountingRunPlacements = false; }
    ~NotCountingRunPlacements() { s_CountingRunPlacements = counting; }
    NotCountingRunPlacements(const NotCountingRunPlacements&) = delete;
    NotCountingRunPlacements& operator=(const NotCountingRunPlacements&) = delete;
};

void SendToGameObject(Transform& transform, const MessageIdentifier& message)
{
    ++s_MessagesSent;
    const NotCountingRunPlacements quiet;
    MessageData data;
    transform.SendMessageAny(message, data);
}

// Pre-order: the transform's game object, then each child's subtree in order.
void SendToHierarchy(Transform& transform, const MessageIdentifier& message)
{
    ++s_MessagesSent;
    const NotCountingRunPlacements quiet;
    MessageData data;
    transform.SendMessageToHierarchy(message, data);
}

void CollectPendingRects(Transform& transform, dynamic_array<RectTransform*>& out);

TransformHierarchySystemHandle s_ParentChangeSystem = -1;
// Followed by every rectangle transform's slot and never queued: the markings of its position count
// (Transform::GetPendingMoveWatchedChanges), its bits are never read.
TransformChangeSystemHandle s_PendingMoveWatchSystem = -1;

void LayOutUnderNewParents(const TransformAccess* accesses, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = accesses[i].hierarchy->slotTransform[accesses[i].index];
        if (transform != nullptr)
            RectTransform::OnParentChanged(&transform, 1);
    }
}

} // namespace RectTransformCpp

bool CompareApproximatelyUlps(float a, float b, int32_t maxUlps)
{
    if (a == b)
        return true;
    if (std::signbit(a) != std::signbit(b))
        return false;
    const int32_t ia = std::bit_cast<int32_t>(a);
    const int32_t ib = std::bit_cast<int32_t>(b);
    return std::llabs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib)) <= maxUlps;
}

void RectTransform::InitializeClass()
{
    RectTransformPropertyBinding::Create();
    // A rectangle keeping its local values under a new parent must be laid out inside that parent's
    // rectangle; the world-placement path lays itself out already, and then this finds nothing changed.
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    if (dispatch != nullptr && RectTransformCpp::s_ParentChangeSystem < 0)
        RectTransformCpp::s_ParentChangeSystem =
            dispatch->RegisterSystemForClass("RectTransformParentChange", GetTypeStatic(),
                                             TransformHierarchyChangeKind::kHierarchyParentChanged,
                                             &RectTransformCpp::LayOutUnderNewParents);
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (changes != nullptr && RectTransformCpp::s_PendingMoveWatchSystem < 0)
    {
        RectTransformCpp::s_PendingMoveWatchSystem = changes->RegisterSystemForClass(
            "RectTransformPendingMoveWatch", GetTypeStatic(), TransformChangeKind::kPositionChanged);
        if (RectTransformCpp::s_PendingMoveWatchSystem >= 0)
        {
            changes->SetSystemNotQueued(RectTransformCpp::s_PendingMoveWatchSystem, true);
            SetPendingMoveWatchMask(uint64_t{1} << RectTransformCpp::s_PendingMoveWatchSystem);
        }
    }
}

void RectTransform::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->UnregisterSystem(RectTransformCpp::s_ParentChangeSystem);
    RectTransformCpp::s_ParentChangeSystem = -1;
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
        changes->UnregisterSystem(RectTransformCpp::s_PendingMoveWatchSystem);
    RectTransformCpp::s_PendingMoveWatchSystem = -1;
    SetPendingMoveWatchMask(0);
    RectTransformPropertyBinding::Destroy();
}

template <class TransferFunction> void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
    if constexpr (TransferFunction::IsReadingAny())
    {
        m_RectDirty = true;
        ++s_LayoutValueChanges;
        StampLayout();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(RectTransform)

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f();
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    ++s_LayoutValueChanges;
    m_RectDirty = true;
    // The laid-out position's store stamps the values too.
    SetLaidOutPosition(GetLocalPosition());
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    using namespace RectTransformCpp;
    Super::AwakeFromLoad(mode);
    DepthScope depth;
    const int32_t bits = static_cast<int32_t>(mode);
    if ((bits & static_cast<int32_t>(AwakeFromLoadMode::Activate)) != 0)
        ApplyPendingPositionChanges(true);
    // Loaded (bit 0 or 2) and instantiated (bit 3) transforms lay out quietly; a plain awake tells.
    const bool plainAwake = (bits & 13) == 0;
    m_UpdatingFromLoad = true;
    UpdateRectRecursive(plainAwake);
    m_UpdatingFromLoad = false;
    if (mode == AwakeFromLoadMode::Activate || plainAwake)
        SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (operation == DeactivateOperation::DestroyComponent)
        RectTransformCpp::SendToHierarchy(*this, kOnRectTransformRemoved);
    SendReapplyDrivenProperties();
}

RectTransform::Corners RectTransform::GetAnchorCorners()
{
    RectTransform* parent = DynamicObjectCast<RectTransform>(GetParent());
    if (parent == nullptr)
        return Corners{};
    if (parent->m_RectDirty)
        parent->UpdateRectRecursive(false);
    const Rectf& rect = parent->m_Rect;
    return Corners{Vector2f(rect.x + rect.width * m_AnchorMin.x, rect.y + rect.height * m_AnchorMin.y),
                   Vector2f(rect.x + rect.width * m_AnchorMax.x, rect.y + rect.height * m_AnchorMax.y)};
}

Vector2f RectTransform::GetPivotPositionInParent(const Corners& corners) const
{
    return Vector2f(corners.min.x + m_AnchoredPosition.x + (corners.max.x - corners.min.x) * m_Pivot.x,
                    corners.min.y + m_AnchoredPosition.y + (corners.max.y - corners.min.y) * m_Pivot.y);
}

void RectTransform::PlaceLocalXY(const Vector2f& xy)
{
    // Laid out as it is stored: no pending move for the watch.
    SetLocalPositionExcept(Vector3f(xy.x, xy.y, GetLocalPosition().z), GetPendingMoveWatchMask());
    SetLaidOutPosition(GetLocalPosition());
}

Vector2f RectTransform::GetLaidOutSize(const Corners& corners) const
{
    return Vector2f(m_SizeDelta.x + (corners.max.x - corners.min.x), m_SizeDelta.y + (corners.max.y - corners.min.y));
}

uint32_t RectTransform::UpdateRect()
{
    const Corners corners = GetAnchorCorners();
    const Vector2f pivot = GetPivotPositionInParent(corners);
    uint32_t changed = 0;
    const Vector3f& local = GetLocalPosition();
    if (local.x != pivot.x || local.y != pivot.y)
    {
        PlaceLocalXY(pivot);
        changed |= 1u;
    }
    const Vector2f size = GetLaidOutSize(corners);
    const Rectf rect(-size.x * m_Pivot.x, -size.y * m_Pivot.y, size.x, size.y);
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        StampLayout();
        changed |= 2u;
    }
    m_RectDirty = false;
    return changed;
}

void RectTransform::UpdateRectRecursive(bool sendMessage, const Rectf* overrideRect)
{
    if (overrideRect != nullptr)
    {
        if (*overrideRect == m_Rect)
            return;
        m_Rect = *overrideRect;
        StampLayout();
    }
    else if ((UpdateRect() & 2u) == 0)
        return;
    // Into each child rectangle that changed with it, then the message, children first.
    WalkDescendants(
        *this,
        [](Transform& child)
        {
            RectTransform* rect = DynamicObjectCast<RectTransform>(&child);
            return rect != nullptr && (rect->UpdateRect() & 2u) != 0 ? HierarchyWalkStep::kDescend
                                                                    : HierarchyWalkStep::kSkipChildren;
        },
        [sendMessage](Transform& done)
        {
            if (sendMessage)
                RectTransformCpp::SendToGameObject(done, kOnRectTransformDimensionsChange);
        });
}

void RectTransform::UpdateAnchoredPositionFromLocalPosition(bool notify)
{
    if (m_UpdatingFromLoad)
    {
        PlaceLocalXY(GetPivotPositionInParent(GetAnchorCorners()));
        m_UpdatingFromLoad = false;
    }
    const Vector3f position = GetLocalPosition();
    SetLaidOutPosition(position);
    const Corners corners = GetAnchorCorners();
    const Vector2f reference(corners.min.x + (corners.max.x - corners.min.x) * m_Pivot.x,
                             corners.min.y + (corners.max.y - corners.min.y) * m_Pivot.y);
    const Vector2f anchored(position.x - reference.x, position.y - reference.y);
    if (notify)
        SetAnchoredPosition(anchored);
    else
    {
        m_AnchoredPosition = anchored;
        ++s_LayoutValueChanges;
        StampLayout();
    }
}

bool RectTransform::HasPendingMove()
{
    const Vector3f local = GetLocalPosition();
    const Vector4f& laidOut = GetLayoutPosition();
    return local.x != laidOut.x || local.y != laidOut.y || local.z != laidOut.z;
}

bool RectTransform::SubtreeMayHavePendingMove()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return true;
    const uint64_t now = GetPendingMoveWatchedChanges() + GetSlotChangeCount() + GetChildListChangeCount() + 1;
    if (GetPendingMoveWatchMask() != 0 && m_SettledAt == now)
        return false;
    bool unwatched = false;
    const bool may = ReadSubtreeForPendingMove(access, unwatched);
    m_SettledAt = may || unwatched ? 0 : now;
    return may;
}

bool RectTransform::ReadSubtreeForPendingMove(const TransformAccess& access, bool& unwatched)
{
    const TransformHierarchy& hierarchy = *access.hierarchy;
    // The arrays taken once: the walk stores nothing.
    Transform* const* const owners = hierarchy.slotTransform;
    const Vector4f* const laidOutPositions = hierarchy.layoutPosition;
    const TransformTRS* const values = hierarchy.localTRS;
    const uint64_t* const interest = hierarchy.interestBits;
    const uint64_t watch = GetPendingMoveWatchMask();
    const int32_t* const nextSlots = hierarchy.nextSlot;
    const int32_t* const depths = hierarchy.depth;
    const int32_t capacity = static_cast<int32_t>(hierarchy.slotCapacity);
    int32_t slot = static_cast<int32_t>(access.index);
    const int32_t topDepth = depths[slot];
    for (;;)
    {
        // Slots in chain order (a hierarchy made at once) follow each other in the arrays: four at a
        // time, when each links to the next and the one after them is still in the subtree.
        if (slot + RectTransformCpp::kSlotBlock < capacity && RectTransformCpp::BlockStaysInSubtree(hierarchy, slot, topDepth))
        {
            if (RectTransformCpp::BlockMayHavePendingMove(owners + slot, laidOutPositions + slot, values + slot))
                return true;
            unwatched = unwatched || RectTransformCpp::BlockUnwatched(laidOutPositions + slot, interest + slot, watch);
            slot += RectTransformCpp::kSlotBlock;
            continue;
        }
        if (owners[slot] == nullptr)
            return true;
        // Beside the slot: w 1 for a rectangle transform's laid-out position, 0 for any other owner.
        const Vector4f& laidOut = laidOutPositions[slot];
        if (laidOut.w != 0.0f && RectTransformCpp::DiffersFromLaidOut(values[slot].position, laidOut))
            return true;
        unwatched = unwatched || RectTransformCpp::BlockUnwatched(laidOutPositions + slot, interest + slot, watch, 1);
        // NextInSubtree's step, without waiting for the link's load when the next slot follows.
        const int32_t next = nextSlots[slot];
        if (next == slot + 1)
        {
            ++slot;
            if (depths[slot] <= topDepth)
                return false;
            continue;
        }
        if (next < 0 || depths[next] <= topDepth)
            return false;
        slot = next;
    }
}

void RectTransformCpp::CollectPendingRects(Transform& top, dynamic_array<RectTransform*>& out)
{
    auto collect = [&out](Transform& transform)
    {
        RectTransform* rect = DynamicObjectCast<RectTransform>(&transform);
        if (rect != nullptr && rect->GetTypeRecord() == RectTransform::GetTypeStatic())
            out.push_back(rect);
        return HierarchyWalkStep::kDescend;
    };
    collect(top);
    WalkDescendants(top, collect);
}

void RectTransform::ApplyPendingPositionChanges(bool notify)
{
    using namespace RectTransformCpp;
    if (s_RectUpdateDepth > 1)
        return;
    DepthScope depth;
    // From the topmost moved ancestor, so a parent's fold (which may lay its children out again)
    // runs before the children's.
    RectTransform* top = this;
    while (RectTransform* parent = DynamicObjectCast<RectTransform>(top->GetParent()))
    {
        if (!parent->HasPendingMove())
            break;
        top = parent;
    }
    FoldPendingFrom(*top, notify);
}

void RectTransform::FoldPendingFrom(RectTransform& top, bool notify)
{
    using namespace RectTransformCpp;
    // A rectangle without children (most of a layout's items, asked many times each) is its own
    // subtree: no walk and no list.
    if (top.GetChildrenCount() == 0)
    {
        if (top.GetTypeRecord() == RectTransform::GetTypeStatic() && top.HasPendingMove())
            top.UpdateAnchoredPositionFromLocalPosition(notify);
        return;
    }
    // Most folds find nothing moved: the slots say so without the walk and its list.
    if (!top.SubtreeMayHavePendingMove())
        return;
    dynamic_array<RectTransform*> subtree(kMemTempAlloc);
    CollectPendingRects(top, subtree);
    for (RectTransform* rect : subtree)
    {
        if (rect->HasPendingMove())
            rect->UpdateAnchoredPositionFromLocalPosition(notify);
    }
}

void RectTransform::UpdateAllPendingPositions()
{
    using namespace RectTransformCpp;
    DepthScope depth;
    dynamic_array<Object*> rects(kMemTempAlloc);
    FindObjectsOfType(RectTransform::GetTypeStatic(), rects, true);
    for (Object* object : rects)
    {
        RectTransform* rect = static_cast<RectTransform*>(object);
        if (rect->HasPendingMove())
            rect->UpdateAnchoredPositionFromLocalPosition(true);
    }
}

void RectTransform::OnParentChanged(Transform* const* transforms, size_t count)
{
    RectTransformCpp::DepthScope depth;
    for (size_t i = 0; i < count; ++i)
    {
        if (RectTransform* rect = DynamicObjectCast<RectTransform>(transforms[i]))
            rect->UpdateRectRecursive(true);
    }
}

RectTransform::WorldPlacement RectTransform::CaptureWorldPlacement()
{
    RectTransformCpp::DepthScope depth;
    const Rectf rect = GetRect();
    return WorldPlacement{Vector2f(rect.width, rect.height), GetPosition()};
}

void RectTransform::ApplyWorldPlacement(const Vector3f& worldPosition, const Vector2f& size, bool sendMessage)
{
    using namespace RectTransformCpp;
    DepthScope depth;
    const Vector2f current = GetLaidOutSize(GetAnchorCorners());
    m_SizeDelta = Vector2f(m_SizeDelta.x + size.x - current.x, m_SizeDelta.y + size.y - current.y);
    ++s_LayoutValueChanges;
    UpdateRect();
    const Vector3f position = GetPosition();
    Transform& space = GetParent() != nullptr ? *GetParent() : *this;
    const Matrix4x4f worldToLocal = space.GetWorldToLocalMatrix();
    const Vector3f delta(worldPosition.x - position.x, worldPosition.y - position.y, worldPosition.z - position.z);
    const Vector3f c0 = worldToLocal.GetAxis(0);
    const Vector3f c1 = worldToLocal.GetAxis(1);
    const Vector3f c2 = worldToLocal.GetAxis(2);
    m_AnchoredPosition.x += c0.x * delta.x + c1.x * delta.y + c2.x * delta.z;
    m_AnchoredPosition.y += c0.y * delta.x + c1.y * delta.y + c2.y * delta.z;
    StampLayout();
    UpdateRectRecursive(sendMessage);
}

void RectTransform::SendReapplyDrivenProperties()
{
    // The script method needs the scripting manager (manager slot 5): without it the call is skipped.
    if (!IsManagerInContext(kMonoManagerSlot))
        return;
}

bool RectTransform::SetLayoutValue(Vector2f& field, const Vector2f& value)
{
    RectTransformCpp::DepthScope depth;
    ApplyPendingPositionChanges(true);
    return StoreLayoutValue(field, value);
}

bool RectTransform::StoreLayoutValue(Vector2f& field, Vector2f value)
{
    if (RectTransformCpp::Equal(field, value))
        return false;
    field = value;
    ++s_LayoutValueChanges;
    StampLayout();
    if (RectTransformCpp::s_CountingRunPlacements)
        ++s_RunPlacementChanges;
    UpdateRectRecursive(true);
    return true;
}

Vector2f RectTransform::GetAnchoredPosition()
{
    RectTransformCpp::DepthScope depth;
    ApplyPendingPositionChanges(true);
    return m_AnchoredPosition;
}

bool RectTransform::SetAnchorMin(const Vector2f& value)
{
    return SetLayoutValue(m_AnchorMin, value);
}

bool RectTransform::SetAnchorMax(const Vector2f& value)
{
    return SetLayoutValue(m_AnchorMax, value);
}

bool RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    return SetLayoutValue(m_AnchoredPosition, value);
}

bool RectTransform::SetSizeDelta(const Vector2f& value)
{
    return SetLayoutValue(m_SizeDelta, value);
}

bool RectTransform::SetPivot(const Vector2f& value)
{
    return SetLayoutValue(m_Pivot, value);
}

void RectTransform::SetLayoutAlongAxis(int32_t axis, float position, float size, float scaleFactor)
{
    using namespace RectTransformCpp;
    DepthScope depth;
    ApplyPendingPositionChanges(true);
    StoreLayoutAlongAxis(axis, position, size, scaleFactor, false);
}

size_t RectTransform::SetLayoutAlongAxis(int32_t axis, const AxisPlacement* placements, size_t count,
                                         const RectTransform* foldedParent, bool* endedByMessage)
{
    using namespace RectTransformCpp;
    DepthScope depth;
    struct RunScope
    {
        RunScope() { ++s_RunsUnderWay; }
        ~RunScope() { --s_RunsUnderWay; }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
    } run;
    const bool counts = s_RunsUnderWay == 1;
    const uint64_t messagesAtStart = s_MessagesSent;
    // ApplyPendingPositionChanges folds nothing inside another layout operation.
    const bool folds = s_RectUpdateDepth <= 1;
    // The parent last found without a pending move (or not a rectangle): until a message lets other
    // code run, only a fold or a layout of this run moves a transform, and each keeps the rectangle it
    // moves in step, so the parent stays without one.
    const Transform* settledParent = nullptr;
    // A long run without a message reads its parent's subtree once instead of folding each child: a
    // subtree found without a pending move has none until the next message, so the rest of the run is
    // as after the caller's fold. Only once an eighth of the parent's children were placed one by one,
    // so that a run cut short by messages never pays a read of the whole subtree for a few placements.
    const RectTransform* trusted = foldedParent;
    bool subtreeRead = false;
    // The parent whose children are moved in place (MoveAlongAxisInPlace): a rectangle found with its
    // rectangle current and no pending move, until a placement is made the usual way.
    RectTransform* movableParent = nullptr;
    // The hierarchy of the moves made in place since the last queueing: queued once after the marks,
    // before any other placement (which queues its own) and at the end.
    TransformHierarchy* toQueue = nullptr;
    auto queueMoves = [&toQueue]()
    {
        if (toQueue == nullptr)
            return;
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
            dispatch->QueueHierarchy(*toQueue);
        toQueue = nullptr;
    };
    for (size_t i = 0; i < count; ++i)
    {
        // A run's rectangles lie apart in memory and each is read on four lines: asked for a few
        // placements ahead, they arrive while the placements before them are made.
        if (i + kRunReadAhead < count)
        {
            const char* const ahead = reinterpret_cast<const char*>(placements[i + kRunReadAhead].rect);
            for (size_t line = 0; line < sizeof(RectTransform); line += 64)
                __builtin_prefetch(ahead + line);
        }
        RectTransform& rect = *placements[i].rect;
        Transform* parent = rect.GetParent();
        if (parent != nullptr && parent != movableParent)
        {
            RectTransform* parentRect = DynamicObjectCast<RectTransform>(parent);
            movableParent = parentRect != nullptr && !parentRect->m_RectDirty && !parentRect->HasPendingMove()
                                ? parentRect
                                : nullptr;
        }
        if (parent != nullptr && parent == movableParent)
        {
            TransformHierarchy* const hierarchy = rect.GetTransformAccessUnsynced().hierarchy;
            if (toQueue != nullptr && hierarchy != toQueue)
                queueMoves();
            // The placement it stops at comes round again, and goes the usual way.
            const size_t moved =
                axis == 0 ? MoveAlongAxisInPlace<0>(placements + i, count - i, *movableParent, parent == trusted, counts, toQueue)
                          : MoveAlongAxisInPlace<1>(placements + i, count - i, *movableParent, parent == trusted, counts, toQueue);
            if (moved > 0)
            {
                i += moved - 1;
                continue;
            }
        }
        queueMoves();
        movableParent = nullptr;
        if (trusted == nullptr && !subtreeRead && folds && parent != nullptr && parent == settledParent && i >= 8 &&
            i * 8 >= parent->GetChildrenCount())
        {
            subtreeRead = true;
            RectTransform* parentRect = DynamicObjectCast<RectTransform>(parent);
            if (parentRect != nullptr && !parentRect->SubtreeMayHavePendingMove())
                trusted = parentRect;
        }
        if (trusted != nullptr && parent == trusted)
        {
            // The run ends at the first message, so no other code ran since the fold or the read.
        }
        else if (folds && (parent == nullptr || parent != settledParent))
        {
            rect.ApplyPendingPositionChanges(true);
            RectTransform* parentRect = DynamicObjectCast<RectTransform>(parent);
            settledParent = parentRect == nullptr || !parentRect->HasPendingMove() ? parent : nullptr;
        }
        else if (folds)
        {
            // ApplyPendingPositionChanges's fold, which runs one level deeper, from the rectangle itself.
            DepthScope fold;
            rect.FoldPendingFrom(rect, true);
        }
        rect.StoreLayoutAlongAxis(axis, placements[i].position, placements[i].size, placements[i].scaleFactor, counts);
        if (s_MessagesSent != messagesAtStart)
        {
            if (endedByMessage != nullptr)
                *endedByMessage = true;
            return i + 1;
        }
    }
    queueMoves();
    if (endedByMessage != nullptr)
        *endedByMessage = false;
    return count;
}

void RectTransform::StoreLayoutAlongAxis(int32_t axis, float position, float size, float scaleFactor,
                                         bool countAsRun)
{
    using namespace RectTransformCpp;
    // The four stores only: a fold between them is another change.
    auto store = [this, countAsRun](Vector2f& field, Vector2f value)
    {
        s_CountingRunPlacements = countAsRun;
        StoreLayoutValue(field, value);
        s_CountingRunPlacements = false;
    };
    // Each separate set folds first; a fold finds nothing new unless a message let other code run since
    // the last one, so only then is it repeated.
    uint64_t foldedAt = s_MessagesSent;
    auto foldIfMessaged = [this, &foldedAt]()
    {
        if (foldedAt == s_MessagesSent)
            return;
        foldedAt = s_MessagesSent;
        ApplyPendingPositionChanges(true);
    };
    const Vector2f corner(0.0f, 1.0f);
    store(m_AnchorMin, corner);
    foldIfMessaged();
    store(m_AnchorMax, corner);
    foldIfMessaged();
    Vector2f sizeDelta = m_SizeDelta;
    (axis == 0 ? sizeDelta.x : sizeDelta.y) = size;
    store(m_SizeDelta, sizeDelta);
    foldIfMessaged();
    const Vector2f pivot = m_Pivot;
    Vector2f anchored = m_AnchoredPosition;
    if (axis == 0)
        anchored.x = position + size * pivot.x * scaleFactor;
    else
        anchored.y = -position - size * (1.0f - pivot.y) * scaleFactor;
    store(m_AnchoredPosition, anchored);
}

Rectf RectTransform::GetRect()
{
    RectTransformCpp::DepthScope depth;
    ApplyPendingPositionChanges(true);
    if (m_RectDirty)
        UpdateRectRecursive(false);
    return m_Rect;
}

void RectTransform::OnReplacedTransform()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    ++s_LayoutValueChanges;
    m_RectDirty = true;
    StampLayout();
    FitToSpriteRenderer();
}

void RectTransform::FitToSpriteRenderer()
{
    // Sized from a sprite renderer's sprite; this build registers no sprite renderer class, so no
    // game object has one and the rectangle keeps its size.
}

