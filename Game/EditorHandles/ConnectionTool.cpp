/*
 * Makes and breaks connections between level objects in the editor. BeginConnect puts the source
 * in the holder and moves the shared interaction mode to Connecting; CompleteConnect then weighs
 * that source against a target by their kinds and hands a fitting pair to the portal or switch
 * code. EndConnect serves both a completed and a cancelled connection, so the holder, the mode and
 * the ended event change together. OnRefresh gathers the connectable elements when the content
 * root changes, and TrackPointer publishes the pointer while a connection is open.
 */
#include "Game/EditorHandles/ConnectionTool.h"

#include "Game/Highlights/HighlightRegistry.h"
#include "Game/Highlights/PairHighlight.h"
#include "Game/Highlights/SwitchHighlight.h"
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/LevelLoading/LevelContainer.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Portals/Portal.h"
#include "Game/Switches/Switch.h"
#include "Game/Switches/SwitchChannel.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Switches/SwitchableObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"

namespace Brenvik
{
using ConnectableList = System::Collections::Generic::List<IHighlightElement>;

void ConnectionTool::Ctor()
{
    EditorInputBehaviour::Ctor();
    // The list exists from here on, so OnRefresh can clear it and GetTargets can return it without
    // a null check.
    targets = ScriptRuntime::New<ConnectableList>();
}

Ref<System::Object> ConnectionTool::OnInitialize()
{
    return InitializeTool();
}

Ref<System::Collections::IEnumerator> ConnectionTool::InitializeTool()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions untracked;
    untracked.record = false;
    // Copied after record is cleared, so optional has both flags off while untracked keeps its
    // default logError.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional = untracked;
    optional.logError = false;
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(EditorInputBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<PortalPairRegistry>(this, pairRegistry, any, optional));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorPointerInput>(this, inputController, any, untracked));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<HighlightRegistry>(this, highlightRegistry, any, untracked));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<SwitchRegistry>(this, switchRegistry, any, untracked));
    Ostrevan::RoutineSet::AddStep(
        steps, ResolveComponent<HighlightElementHolder>(this, sourceHolder, System::String::FromUtf8(kSourceHolderName), untracked));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<LevelContainer>(this, levelContainer));
    co_yield Ostrevan::RoutineSet::Complete(steps);
    // The pair registry is a plain behaviour of the building interaction, not found by type.
    if (!pairRegistry)
        pairRegistry = QuarnEngine::Object::FindObjectOfType<PortalPairRegistry>();
    co_yield nullptr;
    // Subscribing comes after the lookups because Subscribe passes over a null inputController or
    // levelEditor, and nothing here subscribes a second time.
    Subscribe(true);
}

// Removes the callbacks before adding them, so a repeated Subscribe(true) still leaves one
// registration of each. The delegates are bound once and kept, which makes the ones removed the
// same objects that were added.
void ConnectionTool::Subscribe(bool subscribe)
{
    if (!m_OnGesture)
    {
        m_OnGesture = EditorGestureHandler::Bind<&ConnectionTool::OnGestureEvent>(this);
        m_OnTap = System::Action<int32_t>::Bind<&ConnectionTool::OnTapEvent>(this);
        m_OnCancel = System::Action<>::Bind<&ConnectionTool::CancelInteraction>(this);
    }
    if (inputController)
    {
        inputController->remove_GestureEvent(m_OnGesture);
        inputController->remove_TapEvent(m_OnTap);
        if (subscribe)
        {
            inputController->add_GestureEvent(m_OnGesture);
            inputController->add_TapEvent(m_OnTap);
        }
    }
    if (levelEditor)
    {
        levelEditor->remove_CancelRequested(m_OnCancel);
        if (subscribe)
            levelEditor->add_CancelRequested(m_OnCancel);
    }
}

void ConnectionTool::OnDestroy()
{
    // m_OnGesture is bound in the first Subscribe call. While it is null, initialisation has not
    // got that far and there is nothing to take back.
    if (m_OnGesture)
        Subscribe(false);
    EditorInputBehaviour::OnDestroy();
}

void ConnectionTool::OnRefresh()
{
    EditorInputBehaviour::OnRefresh();
    Ref<QuarnEngine::GameObject> root = levelContainer ? levelContainer->get_ContentRoot() : nullptr;
    // Compares the root object itself, with a missing container counting as a null root. The same
    // root ends the refresh without touching the list or notifying.
    if (root == contentRoot)
        return;
    contentRoot = root;
    targets->Clear();
    if (!root)
    {
        NotifyChanged();
        return;
    }
    Ref<System::Array<IHighlightElement>> found = root->GetComponentsInChildren<IHighlightElement>(true);
    for (int32_t i = 0; i < found->Length(); ++i)
        targets->Add((*found)[i]);
    // A second pass, so the elements found directly come before their relations. Nothing filters
    // duplicates: if A and B are found and each relates to the other, the list becomes A, B, B, A.
    for (int32_t i = 0; i < found->Length(); ++i)
    {
        Ref<ConnectableList> related = (*found)[i]->CollectRelated();
        for (int32_t j = 0; j < related->Count(); ++j)
            targets->Add((*related)[j]);
    }
    NotifyChanged();
}

bool ConnectionTool::IsConnecting()
{
    return editorState && editorState->get_Mode() == EditorMode::Connecting;
}

// editorState is tested apart from IsConnecting, which answers false without it. Otherwise
// CanAct(false) would pass with no state object, and BeginConnect would go on to call SetMode on
// null.
bool ConnectionTool::CanAct(bool connecting)
{
    return broadcaster && broadcaster->get_State() == LevelEditor::kEditingState && levelEditor &&
           levelEditor->get_Mode() == EditorToolMode::Objects && editorState && IsConnecting() == connecting;
}

Ref<IHighlightElement> ConnectionTool::Source()
{
    return sourceHolder ? sourceHolder->get_Held() : nullptr;
}

void ConnectionTool::BeginConnect(Ref<IHighlightElement> source)
{
    if (!CanAct(false))
        return;
    if (sourceHolder)
        sourceHolder->Hold(source);
    // The source is held and the mode set before the event goes out, so a listener finds both
    // already in place.
    editorState->SetMode(EditorMode::Connecting);
    if (Ref<ConnectionSourceHandler> started = connectStarted)
        started->Invoke(source);
}

// The target's kind picks the branch and the source must then fit it. A switch and a driven object
// may be chosen in either order: both branches call ConnectSwitch with the driven element first.
void ConnectionTool::CompleteConnect(Ref<IHighlightElement> target)
{
    if (!CanAct(true))
        return;
    Ref<IHighlightElement> source = Source();
    if (Ref<PairHighlight> portal = ScriptRuntime::As<PairHighlight>(target))
    {
        if (ScriptRuntime::Is<PairHighlight>(source))
            ConnectPortals(portal);
    }
    else if (Ref<SwitchHighlight> switchElement = ScriptRuntime::As<SwitchHighlight>(target))
    {
        if (Ref<SwitchTargetHighlight> driven = ScriptRuntime::As<SwitchTargetHighlight>(source))
            ConnectSwitch(driven, switchElement);
    }
    else if (Ref<SwitchTargetHighlight> driven = ScriptRuntime::As<SwitchTargetHighlight>(target))
    {
        if (Ref<SwitchHighlight> sourceSwitch = ScriptRuntime::As<SwitchHighlight>(source))
            ConnectSwitch(driven, sourceSwitch);
    }
}

// CompleteConnect has already found the source to be a PairHighlight, which is why Source() is
// used without a check. The connection ends here even when a missing registry or owner skips the
// relink.
void ConnectionTool::ConnectPortals(const Ref<PairHighlight>& target)
{
    Ref<LevelEditorObject> sourceOwner = Source()->get_Owner();
    Ref<LevelEditorObject> targetOwner = target->get_Owner();
    if (pairRegistry && sourceOwner && targetOwner)
        pairRegistry->Relink(sourceOwner->GetComponent<Portal>(), targetOwner->GetComponent<Portal>());
    EndConnect();
}

// Moves the driven object from its old channel to the switch's. With listensToOn set and no
// bothLists on either switch, just the on side is left and joined, and offChannel stays as it was.
// A missing registry, object or switch returns early with the connection still open.
void ConnectionTool::ConnectSwitch(const Ref<SwitchTargetHighlight>& target, const Ref<SwitchHighlight>& switchElement)
{
    Ref<SwitchableObject> driven = target->linked;
    if (!switchRegistry || !driven || !switchElement->linked)
        return;
    const bool onList = target->listensToOn;
    const bool bothLists = switchElement->bothLists;
    // Tells whether the object now listens to a switch with bothLists. Such a switch puts it on
    // both lists, so searching onListeners is enough. Then both sides must be left: moving from
    // switch 4 with bothLists to the on list of switch 7 would otherwise keep offChannel at 4.
    bool onBothListsBefore = false;
    System::Collections::Generic::List<SwitchChannel>& channels = *switchRegistry->channels;
    for (int32_t i = 0; i < channels.Count() && !onBothListsBefore; ++i)
    {
        Ref<SwitchChannel> channel = channels[i];
        if (!channel->owner || !channel->onListeners->Contains(driven))
            continue;
        Ref<SwitchHighlight> owner = channel->owner->GetComponentInChildren<SwitchHighlight>(true);
        onBothListsBefore = owner && owner->bothLists;
    }
    // A side without a channel (-1) is left alone: removing it would make a channel -1.
    const bool leaveOn = bothLists || onBothListsBefore || onList;
    const bool leaveOff = bothLists || onBothListsBefore || !onList;
    if (leaveOn && driven->onChannel != -1)
        switchRegistry->RemoveListener(driven, driven->onChannel, true);
    if (leaveOff && driven->offChannel != -1)
        switchRegistry->RemoveListener(driven, driven->offChannel, false);
    // The switch's id is the channel number. This follows the removals because they read onChannel
    // and offChannel as the old channels.
    driven->Subscribe(switchElement->linked->id, onList || bothLists, !onList || bothLists);
    EndConnect();
}

void ConnectionTool::Disconnect(Ref<IHighlightElement> element)
{
    Ref<SwitchTargetHighlight> target = ScriptRuntime::As<SwitchTargetHighlight>(element);
    if (!target || !target->HasRelations() || !switchRegistry)
        return;
    Ref<ConnectableList> related = target->CollectRelated();
    Ref<SwitchHighlight> switchElement = related->Count() != 0 ? ScriptRuntime::As<SwitchHighlight>((*related)[0]) : nullptr;
    if (!switchElement || !switchElement->linked)
        return;
    Ref<SwitchChannel> channel = switchRegistry->GetChannel(switchElement->linked->id);
    Ref<SwitchableObject> driven = target->linked;
    // Three cases: the on list alone is cleared and returns inside, both lists fall through to the
    // off part, and the off list alone skips this block. Each path notifies once, after its
    // changes.
    if (target->listensToOn || switchElement->bothLists)
    {
        channel->onListeners->Remove(driven);
        // The channel number goes back to -1 together with the list entry. ConnectSwitch takes any
        // other value as a channel that still has to be left.
        driven->onChannel = -1;
        if (target->listensToOn && !switchElement->bothLists)
        {
            driven->NotifyChanged();
            return;
        }
    }
    channel->offListeners->Remove(driven);
    driven->offChannel = -1;
    driven->NotifyChanged();
}

// The event comes last, so listeners see an empty holder and the Idle mode. The current mode is
// not tested here; that is up to the callers.
void ConnectionTool::EndConnect()
{
    if (sourceHolder)
        sourceHolder->Hold(nullptr);
    if (editorState)
        editorState->SetMode(EditorMode::Idle);
    if (Ref<System::Action<>> ended = connectEnded)
        ended->Invoke();
}

void ConnectionTool::CancelInteraction()
{
    // Without this test, a cancel request in another interaction mode would force that mode to
    // Idle and raise the ended event.
    if (IsConnecting())
        EndConnect();
}

void ConnectionTool::OnGestureEvent(Ref<System::Object>, int32_t kind, bool flag)
{
    if (kind == EditorPointerInput::kCancelGesture && !flag && IsConnecting())
        CancelInteraction();
}

void ConnectionTool::OnTapEvent(int32_t button)
{
    if (button == EditorPointerInput::kCancelTapButton && IsConnecting())
        CancelInteraction();
}

// Goes by the held source, not the mode. With no source, callers get the tool's own list, which a
// later OnRefresh clears and refills under them.
Ref<ConnectableList> ConnectionTool::GetTargets()
{
    return Source() ? ScriptRuntime::New<ConnectableList>() : targets;
}

// Four registered elements of the class give true, exactly three give false, as do a null element
// and a missing registry.
bool ConnectionTool::HasMoreThanThree(Ref<IHighlightElement> element)
{
    return highlightRegistry && element && highlightRegistry->GetCount(element.GetObject()->GetType()) > 3;
}

bool ConnectionTool::HasAnyOfKind()
{
    return highlightRegistry && highlightRegistry->GetCount(ScriptRuntime::TypeOf<PairHighlight>()) >= 1;
}

void ConnectionTool::TrackPointer()
{
    if (!CanAct(true))
        return;
    const QuarnEngine::Vector3 mouse = QuarnEngine::Input::get_mousePosition();
    pointerPosition = QuarnEngine::Vector2{mouse.x, mouse.y};
    // The position is stored first, so a listener reading get_PointerPosition gets the value it
    // was passed. The event goes out on every call while connecting, even if the pointer has not
    // moved.
    if (Ref<ConnectionPointerHandler> moved = pointerMoved)
        moved->Invoke(pointerPosition);
}
} // namespace Brenvik
