/*
 * Turns named stored bridges into tutorial events. Initialization resolves the collaborators and
 * subscribes to ended moves; a refresh that finds the level source changed decodes the current
 * level's goal bridges, aligns them and puts up their views. The decoded model left in each goal
 * is what later checks work from, so a goal without one cannot fire. Edits and ended moves both
 * lead to CheckGoals, which compares one snapshot of the player's bridge with those models.
 */
#include "Game/Tutorials/Goals/TutorialBridgeGoals.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Tutorials/Goals/BridgeContainment.h"
#include "Game/Tutorials/Goals/BridgeModelView.h"
#include "Game/Tutorials/Goals/GoalsDetail.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Button.h"

#include <string>

namespace Brenvik
{
using Ostrevan::RoutineSet;

namespace
{
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace

Ref<System::Object> TutorialBridgeGoals::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> TutorialBridgeGoals::InitializeSteps()
{
    // The set comes first because the lines after the yield need what it resolves:
    // operationTracker is used there to subscribe.
    co_yield RoutineSet::Of6(Ostrevan::ExtendedBehaviour::OnInitialize(),
                             Ref<System::Object>(ResolveComponent<BridgeController>(this, construction)),
                             Ref<System::Object>(ResolveComponent<TutorialController>(this, tutorial)),
                             Ref<System::Object>(ResolveComponent<LevelSource>(this, levelSource)),
                             Ref<System::Object>(ResolveComponent<SelectionController>(this, operationTracker)),
                             Ref<System::Object>(ResolveComponent<SelectionMode>(this, moveFlag)));
    bridgeSaves = GetComponent<NamedBridgeStore>();
    m_MoveEndedHandler = System::Action<Ref<JointMove>>::Bind<&TutorialBridgeGoals::OnMoveEnded>(this);
    // The delegate is kept in a field so that OnDestroy can take off the same one.
    operationTracker->add_MoveEnded(m_MoveEndedHandler);
}

void TutorialBridgeGoals::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    // Enabling does not rely on InitializeSteps having filled construction, so the controller is
    // looked up here if it is not set yet.
    if (!construction)
        construction = Find<BridgeController>(this, Ref<System::String>());
    // With no controller nothing is subscribed and m_EditedHandler stays null, which OnDisable
    // checks; a later enable tries again.
    if (!construction)
        return;
    m_EditedHandler = System::Action<>::Bind<&TutorialBridgeGoals::CheckGoalsNow>(this);
    construction->add_BridgeEdited(m_EditedHandler);
}

void TutorialBridgeGoals::OnDisable()
{
    if (construction && m_EditedHandler)
        construction->remove_BridgeEdited(m_EditedHandler);
    m_EditedHandler = nullptr;
    Ostrevan::ExtendedBehaviour::OnDisable();
}

void TutorialBridgeGoals::OnDestroy()
{
    // The handler is null if the object is destroyed before InitializeSteps got past its yield;
    // there is then nothing to remove.
    if (operationTracker && m_MoveEndedHandler)
        operationTracker->remove_MoveEnded(m_MoveEndedHandler);
    m_MoveEndedHandler = nullptr;
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void TutorialBridgeGoals::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (HasChanged(Ref<System::Object>(levelSource)))
        ShowGoals();
}

void TutorialBridgeGoals::OnMoveEnded(Ref<JointMove>)
{
    CheckGoals();
}

void TutorialBridgeGoals::CheckGoalsNow()
{
    CheckGoals();
}

bool TutorialBridgeGoals::IsCurrentLevels(const Ref<TutorialBridgeGoal>& goal)
{
    // Needs a current level: with none it throws instead of answering false, so ShowGoals looks
    // for one before it calls.
    Ref<PlayableEntry> level = levelSource->get_CurrentLevel();
    if (!level)
        ScriptRuntime::ThrowNullReference();
    return System::String::Equals(goal->levelId.Get(), level->get_Id().Get());
}

void TutorialBridgeGoals::ShowGoals()
{
    if (!levelSource->get_CurrentLevel() || !goals)
        return;
    for (int32_t i = 0; i < goals->Count(); ++i)
        if (IsCurrentLevels((*goals)[i]))
            ShowGoal((*goals)[i]);
}

void TutorialBridgeGoals::ShowGoal(const Ref<TutorialBridgeGoal>& goal)
{
    Ref<NamedBridgeEntry> entry = bridgeSaves->FindEntry(goal->bridgeName);
    if (!entry)
    {
        // For a bridge named ramp and the level L1 this gives: Tutorial bridge goal: no stored
        // bridge "ramp" for the level "L1". A null name or id becomes empty text.
        const std::string message = kMissingBridgeText[0] + Utf8(goal->bridgeName) + kMissingBridgeText[1] +
                                    Utf8(GoalsDetail::CurrentLevelId(levelSource)) + kMissingBridgeText[2];
        QuarnEngine::Debug::LogError(System::String::FromUtf8(message), Ref<QuarnEngine::Object>(this));
        return;
    }
    Ref<BridgeModelMessage> model = NamedBridgeStore::DeserializeEntry(entry);
    if (!model)
        return;
    // Containment compares exact coordinates, so the model is shifted before it is kept for the
    // checks and handed to the view.
    construction->ShiftBridgeModel(model);
    goal->bridge = model;
    // One batch spans the instantiation and the setting of model and name, and is disposed only
    // once the view has both.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    Ref<QuarnEngine::GameObject> view = Ostrevan::PoolExtensions::Instantiate(
        goalViewPrefab, Ref<QuarnEngine::Transform>(), System::Nullable<QuarnEngine::Vector3>::Of(QuarnEngine::Vector3{}),
        {}, {}, System::String::FromUtf8(Utf8(goal->bridgeName) + kViewSuffix), Ostrevan::PoolExtensions::kActivateLikePrefab);
    Ref<BridgeModelView> shown = view->GetComponent<BridgeModelView>();
    shown->SetModel(goal->bridge);
    shown->set_bridgeName(goal->bridgeName);
    batch.Dispose();
}

void TutorialBridgeGoals::CheckGoals()
{
    // Nothing is compared while the move flag is active; OnMoveEnded asks for the check again when
    // the move is over.
    if (moveFlag && moveFlag->get_Active())
        return;
    Ref<BridgeModelMessage> current;
    for (int32_t i = 0; goals && i < goals->Count(); ++i)
    {
        Ref<TutorialBridgeGoal> goal = (*goals)[i];
        if (!IsCurrentLevels(goal) || !goal->bridge)
            continue;
        // Built for the first goal that needs it and reused for the rest: three goals on this
        // level cost one build, and a level without goals costs none.
        if (!current)
            current = construction->BuildBridgeModel();
        // No record of fired goals is kept, so the event fires again at each check while the
        // player's bridge still contains the goal.
        if (BridgeContainment::Contains(current, goal->bridge))
            tutorial->FireEvent(goal->eventName);
    }
}
} // namespace Brenvik
