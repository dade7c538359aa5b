#pragma once
// SelectionController: moving a joint by hand while building. It is also the joint mover's site: the
// building pointer handlers pick up, move, place and remove through it. (Not the level session's selection
// manager, Session::SelectionManager, which holds the selected element.) Main thread only; the gesture
// callbacks arrive in the gesture source's update.
#include "Game/Bridge/JointMove.h"
#include "Game/Input/GestureSource.h"
#include "Game/Input/IJointMoveSite.h"
#include "Game/Input/InputDevice.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>
#include <limits>

namespace Brenvik
{
class BridgeController;
class BuildingSettings;
class PointerHistory;
class EditorInteractionState;
class InputModeController;
class LinkBuilder;
class SelectionMode;
class TutorialPermissions;
class UiHitTester;
namespace Session
{
class SelectionManager;
}

class SelectionController final : public StateListenerBehaviour, public IJointMoveSite
{
    SCRIPT_CLASS(SelectionController, StateListenerBehaviour)

public:
    using MoveCallback = System::Action<Ref<JointMove>>;

    // Presses of this gesture name never pick a joint up (another component owns them).
    SCRIPT_HIDDEN static constexpr const char* kReservedGesture = "reserved";
    SCRIPT_HIDDEN static constexpr const char* kMoveStartSound = "joint_pick_up";
    SCRIPT_HIDDEN static constexpr const char* kMoveCommitSound = "joint_put_down";
    // The input mode in which building input is ignored: one no device reports, set by other code.
    static constexpr InputDevice kIgnoredInputMode = static_cast<InputDevice>(3);

    void Ctor();
    // The eight references, the input mode and the tutorial permissions where unset, then the wait for
    // the state broadcaster.
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnActivate() override;
    void OnDisable();
    // A level-state change cancels a move in progress.
    void OnStateEvent1(LevelState previous, LevelState state) override;

    Ref<BridgeJoint> get_MovingJoint();
    bool get_IsMoveValid();
    // While a move is in progress: whether its links hold the link, its candidates the joint.
    bool ContainsLink(Ref<BridgeLink> link);
    bool ContainsJoint(Ref<BridgeJoint> joint);

    // The gesture source's press, drag and drag end (screen points). A long press on a selected joint that
    // is not anchored picks it up (SelectionMode goes active); the drag moves it over the 0.5 grid once the
    // finger has travelled minDragDistance centimetres, its links following and validated at every grid
    // step; the release commits or puts back. A move starts only while tutorial permission 20 is set.
    void OnLongPress(int32_t state, Ref<System::String> gestureName, QuarnEngine::Vector3 screenPoint);
    void OnDrag(float deltaX, float deltaY, QuarnEngine::Vector3 screenPoint);
    void OnDragEnd(int32_t state, QuarnEngine::Vector3 screenPoint);

    void BeginMove();
    // The world point is snapped to the model grid; the joint moves only once the drag passed its threshold.
    void MoveTo(QuarnEngine::Vector3 worldPoint);
    void MoveJointTo(Vector2 point);
    void CancelMove();
    // Links rebuilt at their new places, drivable ones first, and one undo group recorded, when every link
    // is valid or invalid links may be dropped (removeInvalidOnCommit); otherwise the joint and its links
    // go back.
    void CommitMove();
    void RebuildMovedLinks();
    void RecordMoveUndo();
    void EndMove();

    bool PickUpJoint(Ref<System::Object> part) override;
    bool StartJointMove() override;
    bool MoveJoint(Ref<System::Object> target, Vector2 screenPosition) override;
    bool GridPointAt(Vector2 screenPosition, ScriptRuntime::Out<Vector2> gridPoint) override;
    Ref<System::Object> JointNear(Vector2 screenPosition, float radius) override;
    int32_t PlaceJoint(bool alternate, Vector2 screenPosition, ScriptRuntime::Out<Ref<System::Object>> target) override;
    void CancelJointMove() override;
    // Only while tutorial permission 18 is set.
    bool RemoveBridgePart(Ref<System::Object> part) override;

    bool removeInvalidOnCommit = false;
    Ref<BridgeController> controller;
    Ref<LinkBuilder> linkBuilder;
    Ref<UiHitTester> uiHitTest;
    Ref<BuildingSettings> buildSettings;
    Ref<SelectionMode> selectionMode;
    Ref<EditorInteractionState> inputGate;
    Ref<Session::SelectionManager> selection;
    Ref<GestureSource> gestures;
    // "The minimal distance in centimeters you have to drag in order to initially move the joint."
    float minDragDistance = 0.3f;
    Ref<JointMove> move;
    Ref<PointerHistory> pointerHistory;
    Ref<InputModeController> inputMode;
    Ref<TutorialPermissions> permissions;
    Vector2 lastGridPoint{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    SCRIPT_EVENT(MoveStarted, MoveCallback)
    SCRIPT_EVENT(MoveUpdated, MoveCallback)
    SCRIPT_EVENT(MoveEnded, MoveCallback)
    Ref<JointMove::LinkInfos> rebuiltInfos;
    bool warnedNullLink = false;
    bool warnedValidationJoints = false;
    bool warnedRebuildJoints = false;
    Vector2 dragStart{};
    Vector2 dragCurrent{};

private:
    SCRIPT_HIDDEN bool IsGateOpen();
    SCRIPT_HIDDEN bool IsMoveActive();
    SCRIPT_HIDDEN bool IsJointMoveEnabled();
    SCRIPT_HIDDEN bool IsBuildingState();
    SCRIPT_HIDDEN void RaiseMove(Ref<MoveCallback> callback, Ref<JointMove> value);
    SCRIPT_HIDDEN void RaiseLinkSelections(Ref<JointMove::Links> links);
    SCRIPT_HIDDEN void Warn(bool& warned, const char* text);
    SCRIPT_HIDDEN void SubscribeGestures();
    SCRIPT_HIDDEN void FollowJoint();
    SCRIPT_HIDDEN bool HasMoveParts();
    SCRIPT_HIDDEN bool IsMovedJointGone();

    Ref<GestureSource::PressCallback> m_OnLongPress;
    Ref<GestureSource::DragCallback> m_OnDrag;
    Ref<GestureSource::DragEndCallback> m_OnDragEnd;
    bool m_Subscribed = false;
};
} // namespace Brenvik
