#pragma once
// TutorialBridgeGoals: tutorial steps that wait for a bridge. It shows the goal bridges of the current level
// (stored by name in the NamedBridgeStore on its object, aligned to the level) as copies of a view prefab and,
// at every edit of the player's bridge and at the end of every joint move (none while a joint moves), fires the
// tutorial event of each goal the player's bridge contains. A goal naming a bridge not stored is logged and
// skipped; one whose stored bridge does not decode is skipped. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Tutorials/Goals/TutorialBridgeGoal.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
class BridgeController;
class JointMove;
class LevelSource;
class NamedBridgeStore;
class SelectionController;
class SelectionMode;
class TutorialController;

class TutorialBridgeGoals final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TutorialBridgeGoals, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kViewSuffix = " (goal)";
    SCRIPT_HIDDEN static constexpr const char* kMissingBridgeText[] = {"Tutorial bridge goal: no stored bridge \"",
                                                                       "\" for the level \"", "\""};

    Ref<System::Object> OnInitialize() override;
    // Engine messages, after (enable) or before (disable, destroy) the base's.
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnRefresh() override;
    void OnMoveEnded(Ref<JointMove> move);
    void CheckGoalsNow();
    void ShowGoals();
    void CheckGoals();

    Ref<BridgeController> construction;
    Ref<TutorialController> tutorial;
    Ref<LevelSource> levelSource;
    Ref<NamedBridgeStore> bridgeSaves;
    Ref<SelectionController> operationTracker;
    Ref<SelectionMode> moveFlag;
    SCRIPT_ATTR(Tooltip("Define a bridge, a level and the tutorial event to be fired.\nWith this you can add a event condition with the same name to the tutorial\nThe tutorial can then wait for the event.\nThe event will be fired when the user builds at least the bridge defined here."))
    Ref<System::Collections::Generic::List<TutorialBridgeGoal>> goals;
    Ref<QuarnEngine::GameObject> goalViewPrefab;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    bool IsCurrentLevels(const Ref<TutorialBridgeGoal>& goal);
    void ShowGoal(const Ref<TutorialBridgeGoal>& goal);

    Ref<System::Action<>> m_EditedHandler;
    Ref<System::Action<Ref<JointMove>>> m_MoveEndedHandler;
};
} // namespace Brenvik
