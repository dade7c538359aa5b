// The bridge controller's removal of elements (with undo records grouped by touch position), clearing the
// preview and the whole bridge, and undo.
#include "Game/Bridge/BridgeController.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/UndoHistory.h"

namespace Brenvik
{
using QuarnEngine::Object;

// Dispatches on the element's kind. A null element and an anchored joint are left alone, though an
// anchored joint's links can still be removed one by one.
void BridgeController::RemoveElement(Ref<BridgeElement> element, bool record, bool continuePrevious)
{
    if (!element)
        return;
    if (element->GetElementKind() == BridgeElement::kJointKind)
    {
        if (!element->anchored)
            RemoveJointLinks(ScriptRuntime::Cast<BridgeJoint>(element.Get()), record, continuePrevious);
    }
    else if (element->GetElementKind() == BridgeElement::kLinkKind)
        RemoveLinkGrouped(ScriptRuntime::Cast<BridgeLink>(element.Get()), record, continuePrevious);
}

void BridgeController::RemoveJointLinks(Ref<BridgeJoint> joint, bool record, bool continuePrevious)
{
    // The links are copied first, because removing one can change the joint's own list during the
    // walk.
    Ref<Links> attached = ScriptRuntime::New<Links>();
    Ref<Links> current = joint->GetLinks();
    for (int32_t i = 0; i < current->Count(); ++i)
        attached->Add((*current)[i]);
    // A joint without links is destroyed directly, without its destroyed event, an undo group or
    // LinksRemoved.
    if (attached->Count() == 0)
    {
        joint->DestroyElement(true);
        return;
    }
    // One group around the whole loop makes the joint's links a single undo step.
    if (record)
        BeginUndoGroup(continuePrevious);
    for (int32_t i = 0; i < attached->Count(); ++i)
        RemoveLink((*attached)[i], record);
    if (record)
        EndUndoGroup();
    if (LinksRemoved)
        LinksRemoved->Invoke();
}

// An unrecorded removal opens no group and does not raise LinksRemoved. In a recorded one the
// LinksRemoved handlers run while the group is still open, whereas RemoveJointLinks closes its
// group first.
void BridgeController::RemoveLinkGrouped(Ref<BridgeLink> link, bool record, bool continuePrevious)
{
    if (!record)
    {
        RemoveLink(link, false);
        return;
    }
    BeginUndoGroup(continuePrevious);
    RemoveLink(link, true);
    if (LinksRemoved)
        LinksRemoved->Invoke();
    EndUndoGroup();
}

void BridgeController::RemoveElementAt(Ref<BridgeElement> element, Vector2 position, bool record)
{
    Vector2 lastPosition{};
    // Joins the last undo group when the touch is at exactly its position: after a removal at (3,
    // 1), another at (3, 1) continues that group, while one at (3, 1.01) starts a new one.
    const bool continuePrevious = record && undoHistory &&
                                  undoHistory->TryGetLastGroupPosition(ScriptRuntime::Out<Vector2>(lastPosition)) &&
                                  lastPosition == position;
    // The group opened for this removal remembers where it was touched.
    m_GroupPosition = position;
    m_HasGroupPosition = true;
    RemoveElement(element, true, continuePrevious);
    // Groups opened later by other calls must not take this position; m_GroupPosition keeps its
    // old value, and this flag tells whether it counts.
    m_HasGroupPosition = false;
    RaiseBridgeChanged(false);
}

void BridgeController::ClearPreview()
{
    // No step in the loop header: a removal moves the next link into slot i. With A, B, C where B
    // stays, A goes at 0, B is passed, and C goes at 1.
    for (int32_t i = 0; i < previewLinks->Count();)
    {
        const int32_t before = previewLinks->Count();
        RemoveElement(Ref<BridgeElement>((*previewLinks)[i].Get()), false, false);
        if (previewLinks->Count() == before)
            ++i; // a link that would not go stays; the walk moves past it
    }
    for (int32_t i = 0; i < previewJoints->Count();)
    {
        const int32_t before = previewJoints->Count();
        RemoveElement(Ref<BridgeElement>((*previewJoints)[i].Get()), false, false);
        if (previewJoints->Count() == before)
            ++i;
    }
}

// BridgeReset is raised while the links still exist. Each pass then shortens the list by at least
// one, so the loop ends even when a link cannot be removed.
void BridgeController::ClearBridge()
{
    if (BridgeReset)
        BridgeReset->Invoke();
    while (links->Count() > 0)
    {
        const int32_t before = links->Count();
        RemoveLink((*links)[0], true);
        if (links->Count() == before) // a dead link cannot be removed; it leaves the list here
            links->RemoveAt(0);
    }
    // Stored directly and not through SaveBridgeModel, so no undo snapshot is taken here.
    bridgeModel = BuildBridgeModel();
    RaiseBridgeChanged(false);
}

void BridgeController::BeginUndoGroup(bool continuePrevious)
{
    if (undoHistory)
        undoHistory->BeginGroup(continuePrevious, m_GroupPosition, m_HasGroupPosition);
}

void BridgeController::EndUndoGroup()
{
    if (undoHistory)
        undoHistory->EndGroup();
}

// BridgeReset and the change notice go out even when there is no step to undo; CanUndo tells that
// beforehand.
void BridgeController::Undo()
{
    if (BridgeReset)
        BridgeReset->Invoke();
    if (undoHistory)
        undoHistory->Undo();
    RaiseBridgeChanged(false);
}

bool BridgeController::CanUndo()
{
    return undoHistory && undoHistory->get_StepCount() > 0;
}

// Joints come first, then links, in a new list, so a caller may remove elements while walking it.
// The filter applies to joints alone, and the preview lists are not read.
Ref<System::Collections::Generic::List<BridgeElement>> BridgeController::GetElements(bool includeAnchored)
{
    Ref<System::Collections::Generic::List<BridgeElement>> elements =
        ScriptRuntime::New<System::Collections::Generic::List<BridgeElement>>();
    for (int32_t i = 0; i < joints->Count(); ++i)
        if (includeAnchored || !(*joints)[i]->anchored)
            elements->Add(Ref<BridgeElement>((*joints)[i].Get()));
    for (int32_t i = 0; i < links->Count(); ++i)
        elements->Add(Ref<BridgeElement>((*links)[i].Get()));
    return elements;
}
} // namespace Brenvik
