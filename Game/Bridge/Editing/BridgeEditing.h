#pragma once
// BridgeEditing: the changes a player makes to the bridge: joints found or made at model points, links
// placed from a LinkPlacement (points ordered, joints found or made, prefab and depth chosen), candidate
// links checked before they are placed (LinkRefusal), elements removed with or without undo records
// (grouped by touch position, so repeated deletions at one touch undo as one step), the preview and the
// whole bridge cleared, undo. Owned by the bridge controller, whose prefabs, tuning, undo history and
// events it uses; model units. Main thread.
#include "Game/Bridge/Editing/JointSearch.h"
#include "Game/Bridge/Editing/LinkPlacement.h"
#include "Game/Bridge/Editing/LinkRefusal.h"
#include "Game/Bridge/Editing/RemovalUndo.h"
#include "Game/BridgeData/LinkTypes.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
class PackedSegment;
}

namespace QuarnEngine
{
class GameObject;
}

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class BridgeController;
class BridgeElement;
class BridgeJoint;
class BridgeLink;
class FarseerCollider;
class SelectionController;
class SelectionMode;

class BridgeEditing final
{
public:
    using Links = System::Collections::Generic::List<BridgeLink>;

    explicit BridgeEditing(BridgeController& bridge) : m_Bridge(bridge) {}
    BridgeEditing(const BridgeEditing&) = delete;
    BridgeEditing& operator=(const BridgeEditing&) = delete;

    // Placing joints. A search that creates and asks for a preview looks for a real joint first, then a
    // preview one, and makes a preview joint when neither is there; any other search walks its kind's
    // list and makes a joint of that kind when it creates and finds none.
    Ref<BridgeJoint> FindJointAt(JointSearch search, Ref<BridgeJoint> exclude, Vector2 point);
    // The joint prefab's instance at the point (inactive until initialised); null, logged, without one.
    Ref<BridgeJoint> CreateJoint(bool preview, Vector2 point);

    // Placing links. PlaceLink is CreateLink, then BridgeChanged.
    Ref<BridgeLink> CreateLink(LinkPlacement placement);
    // The one preview link moved to a preview placement in place, with its free end joint: what
    // clearing the preview and CreateLink would make, without sending both back to their pools and
    // taking them again. Only when CreateLink would take the link's prefab, one end is a real joint
    // the clearing would leave and the other the link's own preview joint; null (nothing changed) else.
    Ref<BridgeLink> MovePreviewLink(LinkPlacement placement);
    Ref<BridgeLink> PlaceLink(LinkPlacement placement);
    // A stored segment's link: its kind, mode and points, the mode taken as given.
    Ref<BridgeLink> CreateLinkFromSegment(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment);
    Ref<QuarnEngine::GameObject> SelectLinkPrefab(LinkType type, bool drivable, bool continues);
    bool DecideDrivable(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment);
    // The depth of a link from its two points: a fixed draw of the engine's generator, which is left as it was.
    static float DepthOffset(Vector2 start, Vector2 end);
    // The joint effect at the model point (nothing without its prefab).
    void SpawnJointEffect(Vector2 point);
    // Undo records into the open group (or as steps of their own): a link removed (undo makes it again
    // with its type and mode) and a link created (undo removes the link between its points).
    void RecordLinkRemoved(LinkType type, KolvaneProtocolBuffersModel::SegmentMode segmentMode, Vector2 start,
                           Vector2 end);
    void RecordLinkCreated(KolvaneProtocolBuffersModel::SegmentMode segmentMode, Vector2 start, Vector2 end,
                           int64_t tagValue, int32_t tagExtra);

    // Checking a candidate link: its length, the links (real, and preview ones when asked) and the level
    // it would cross, the link limit.
    LinkRefusal ValidateLink(LinkType type, Ref<BridgeLink> exclude, bool includePreview, Vector2 pointA,
                             Vector2 pointB);
    bool IsWithinLength(LinkType type, float length);
    bool LinkLimitReached();
    static bool SegmentCrossesLevel(Vector2 a, Vector2 b);
    // Ends a joint move by hand in progress, the joint back where the move began.
    void CancelJointMove();

    // Removing.
    void RemoveLink(Ref<BridgeLink> link, bool record);
    bool RemoveLinkBetween(bool record, Vector2 a, Vector2 b);
    void RemoveElement(Ref<BridgeElement> element, RemovalUndo undo);
    void RemoveElementAt(Ref<BridgeElement> element, Vector2 position, bool record);
    void ClearPreview();
    void ClearBridge();

    // Undo.
    void BeginUndoGroup(bool continuePrevious);
    void EndUndoGroup();
    void Undo();
    bool CanUndo();

private:
    // A collider of the level: enabled, on the level's ground tag (its object's or its parent's).
    static bool IsLevelCollider(Ref<FarseerCollider> collider);
    // Whether a joint move by hand is in progress (the scene's selection mode).
    bool IsJointMoveActive();
    // The scene's joint movement and selection mode (found on first use; null without one).
    Ref<SelectionController> SceneJointMovement();
    Ref<SelectionMode> SceneSelectionMode();
    // RemoveElement's two kinds: a joint's links (a joint without any is destroyed), a link (when recorded, in
    // an undo group of its own).
    void RemoveJointLinks(Ref<BridgeJoint> joint, RemovalUndo undo);
    void RemoveLinkGrouped(Ref<BridgeLink> link, RemovalUndo undo);
    // Whether a link of the list other than exclude crosses the segment (ValidateLink's link test).
    bool AnyLinkCrosses(Links& list, const BridgeLink* exclude, Vector2 pointA, Vector2 pointB);
    // DecideDrivable with one link left out (the preview link a move replaces).
    bool DecideDrivableIgnoring(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment, const BridgeLink* ignored);

    BridgeController& m_Bridge;
    // The preview link CreateLink made last (its object's instance id and the id of its life) and its
    // prefab's instance id: the one MovePreviewLink may move, while it would still be made from that prefab.
    int32_t m_PreviewLinkObject = 0;
    int32_t m_PreviewLinkId = 0;
    int32_t m_PreviewPrefab = 0;
    // The touch position of the removal in progress, given to the undo group it opens.
    Vector2 m_GroupPosition{};
    bool m_HasGroupPosition = false;
};
} // namespace Brenvik
