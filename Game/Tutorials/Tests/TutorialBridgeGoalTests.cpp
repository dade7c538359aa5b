// Tutorial bridge goals over a bridge scene with its joint move controller and a tutorial controller that
// logs the events fired: every goal the player's bridge contains fires at each edit, a goal of another
// level is neither shown nor tested, nothing fires while a joint moves (the move's end checks), a goal
// naming a bridge not stored is logged once and skipped; the tutorial panel and the replay button.
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/GestureSource.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/UiHitTester.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Settings/AudioVolumeApplier.h"
#include "Game/Settings/GameSettings.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/GameTables.h"
#include "Game/Tutorials/Goals/BridgeModelView.h"
#include "Game/Tutorials/Goals/TutorialBridgeGoal.h"
#include "Game/Tutorials/Goals/TutorialBridgeGoals.h"
#include "Game/Tutorials/Panels/TutorialAvailablePanel.h"
#include "Game/Tutorials/Panels/TutorialReplayButton.h"
#include "Game/Tutorials/TutorialController.h"
#include "Game/UiState/UiStateEntry.h"
#include "Game/UiState/UiStateModel.h"
#include "ScriptAPI/UI/Button.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>

namespace GameTests
{
namespace TutorialBridgeGoalTests
{
using Brenvik::TutorialBridgeGoal;
using Brenvik::TutorialBridgeGoals;
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// Edits go through the real bridge and results are read from the log. A test calls MakeTutorial
// first, then MakeGoals, which fills the store and leaves the bridge empty, then Build for each
// edit; Fired and Views give the outcome. The tutorial controller turns a goal's event into a log
// line, so a test that counts events needs both helpers and a LogCapture opened before the edit.
class TutorialBridgeGoalTest : public LinkBuilderFixture
{
public:
    void SetUp() override
    {
        LinkBuilderFixture::SetUp();
        // mkdtemp writes the unique name over the six X's in place, so the template has to be a
        // writable string with the X's at its end.
        std::string folder = TestFolders::TemporaryFolder() + "/bridge-goals-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        MakeBuilderScene();
        Ref<GameObject> store = Make("store");
        AddInactiveSaveGameStore(store, m_Folder + "/progress.sav")->get_gameObject()->SetActive(true);
        Make("settings")->AddComponent<Brenvik::GameSettings>();
        Make("flags")->AddComponent<Brenvik::NamedFlagStore>();
        Ref<GameObject> volumes = Make("volumes");
        // The holder stays inactive until the component has its three arrays, so it does not
        // become active with unset ones.
        volumes->SetActive(false);
        Ref<Brenvik::AudioVolumeApplier> applier = volumes->AddComponent<Brenvik::AudioVolumeApplier>();
        applier->categoriesA = System::Array<System::String>::New(0);
        applier->categoriesB = System::Array<System::String>::New(0);
        applier->categoriesC = System::Array<System::String>::New(0);
        volumes->SetActive(true);
        // Done from the outset, so that no start sequence holds back the tutorial controller
        // MakeTutorial adds later.
        Make("sequencer")->AddComponent<Brenvik::SceneStartSequencer>()->set_State(Brenvik::SequencerState::Done);
        m_Tables = Make("tables")->AddComponent<Brenvik::GameTables>();
        // The building input below the bridge, the goals below it: both are found above the goals.
        m_Input = Make("building input", m_Controller->get_gameObject());
        // Inactive while the components are added one by one: they wake together at the
        // SetActive(true) below, when each can find its siblings.
        m_Input->SetActive(false);
        m_Input->AddComponent<Brenvik::GestureSource>()->rayCamera = m_Controller->rayCamera;
        AddModelCursor(*m_Input);
        m_Mode = m_Input->AddComponent<Brenvik::SelectionMode>();
        m_Input->AddComponent<Brenvik::EditorInteractionState>();
        m_Input->AddComponent<Brenvik::UiHitTester>();
        m_Input->AddComponent<Brenvik::Session::SelectionManager>();
        // One instance may already exist in the scene; a second is not added beside it.
        if (!Brenvik::InputModeController::DoesInstanceExist())
            m_Input->AddComponent<Brenvik::InputModeController>();
        m_Movement = m_Input->AddComponent<Brenvik::SelectionController>();
        Ref<Brenvik::UiStateModel> states = m_Input->AddComponent<Brenvik::UiStateModel>();
        states->entries = System::Array<Brenvik::UiStateEntry>::New(0);
        m_Input->AddComponent<Brenvik::TutorialPermissions>()->SetAll(true);
        m_Input->SetActive(true);
        // A few frames pass here so that the components' first updates are over before a test
        // opens its log capture.
        RunFrames(3);
    }
    void TearDown() override
    {
        // The goal views are the scene's, not the test's: they go with the test.
        Ref<System::Array<QuarnEngine::Object>> views =
            QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<Brenvik::BridgeModelView>());
        // The array was filled before the loop, so its length holds while the objects go. They are
        // destroyed at once, which keeps them out of the Views() count of the next test.
        for (int32_t i = 0; i < views->Length(); ++i)
            QuarnEngine::Object::DestroyImmediate(
                ScriptRuntime::Cast<QuarnEngine::Component>((*views)[i].Get())->get_gameObject());
        LinkBuilderFixture::TearDown();
        // The pending image is static and would carry over into the next test. It is cleared after
        // the scene is torn down and before the folder goes, so the save store's objects are gone
        // by the time their file is deleted.
        Brenvik::SaveGameStore::set_PendingImage(Ref<System::Array<uint8_t>>());
        std::filesystem::remove_all(m_Folder);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    // The tutorial controller over a table with a block for the level "level" (or none).
    void MakeTutorial(bool withBlock)
    {
        Ref<System::Collections::Generic::List<Brenvik::TutorialRow>> rows =
            ScriptRuntime::New<System::Collections::Generic::List<Brenvik::TutorialRow>>();
        // Without a block the table is an empty list, not a null one.
        if (withBlock)
        {
            Ref<Brenvik::TutorialRow> row = ScriptRuntime::New<Brenvik::TutorialRow>();
            row->Label = S("level");
            row->Command = S("Notify");
            // No test here fires an event of this name, so the tutorial stays on its single step
            // and keeps running while the goals fire theirs.
            row->Condition = S("Never");
            row->Argument = S("");
            row->Voice = S("");
            rows->Add(row);
        }
        m_Tables->set_TutorialRows(rows);
        Ref<GameObject> holder = Make("tutorial");
        holder->SetActive(false);
        m_Tutorial = holder->AddComponent<Brenvik::TutorialController>();
        m_Tutorial->TutorialEnabled = true;
        // Fired reads the events from the log, so the controller has to write them there.
        m_Tutorial->logCommands = true;
        holder->SetActive(true);
        // Ten frames at most: a controller that does not reach status 2 fails the assertion below
        // instead of hanging the test.
        for (int frame = 0; frame < 10 && m_Tutorial->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(m_Tutorial->get_Status(), 2);
    }
    // Goals over bridges stored by name: each stored bridge is the model of the links given.
    void MakeGoals(const std::vector<std::pair<std::string, std::vector<std::pair<Vector2, Vector2>>>>& stored,
                   const std::vector<Ref<TutorialBridgeGoal>>& goals)
    {
        Ref<GameObject> go = Make("goals", m_Input);
        // Inactive until the store is filled and the goals are listed; the first refresh looks the
        // bridges up by name and would miss those stored later.
        go->SetActive(false);
        Ref<Brenvik::NamedBridgeStore> store = go->AddComponent<Brenvik::NamedBridgeStore>();
        Ref<BridgeModelMessage> model;
        // The source returns the local model through a reference, so each StoreBridge below takes
        // the model built just before it. The sink drops what it is given, as no test here loads a
        // bridge back.
        store->SetBridgeAccess(Brenvik::BridgeDataSource::FromLambda([&model] { return model; }),
                               Brenvik::BridgeDataSink::FromLambda([](Ref<BridgeModelMessage>) {}));
        for (const auto& [name, links] : stored)
        {
            // Plain Link calls, not Build: preparing a stored bridge is no edit the goals should
            // hear of.
            for (const auto& [a, b] : links)
                Link(Brenvik::LinkType::Beam, a, b);
            model = m_Controller->BuildBridgeModel();
            store->StoreBridge(S(name.c_str()));
            // Cleared after each round, so the next stored bridge holds its own links alone and
            // the test itself starts from an empty bridge.
            m_Controller->Editing().ClearBridge();
        }
        m_Goals = go->AddComponent<TutorialBridgeGoals>();
        m_Goals->goals = ScriptRuntime::New<System::Collections::Generic::List<TutorialBridgeGoal>>();
        for (const Ref<TutorialBridgeGoal>& goal : goals)
            m_Goals->goals->Add(goal);
        m_ViewPrefab = Make("goal view", m_Prefabs());
        m_ViewPrefab->AddComponent<Brenvik::BridgeModelView>();
        m_Goals->goalViewPrefab = m_ViewPrefab;
        go->SetActive(true);
        RunFrames(3); // the first refresh shows the goals of the level that is current
    }
    // A method in spite of its prefix. It makes the holder at the first call and returns the same
    // one afterwards. The holder is inactive, which keeps the template below it out of the Views()
    // count: two goals shown give 2, not 3.
    Ref<GameObject> m_Prefabs()
    {
        if (!m_PrefabHolder)
        {
            m_PrefabHolder = Make("view prefabs");
            m_PrefabHolder->SetActive(false);
        }
        return m_PrefabHolder;
    }
    // A link placed as the link builder places one: the bridge reports the edit.
    void Build(Vector2 a, Vector2 b)
    {
        Link(Brenvik::LinkType::Beam, a, b);
        // Raised after the link is in place, because the goals compare the bridge as it stands at
        // this call.
        m_Controller->RaiseBridgeChanged(false);
    }
    // The bridge name has to be one of the names given to MakeGoals; with another name the goal
    // gets no view and does not fire.
    static Ref<TutorialBridgeGoal> Goal(const char* level, const char* eventName, const char* bridge)
    {
        Ref<TutorialBridgeGoal> goal = ScriptRuntime::New<TutorialBridgeGoal>();
        goal->levelId = S(level);
        goal->eventName = S(eventName);
        goal->bridgeName = S(bridge);
        return goal;
    }
    // Counts the log entries that contain the text, not exact matches. An event whose name begins
    // with another's would be counted for both, so the names used within one test must not be
    // prefixes of each other.
    static int Fired(const LogCapture& log, const char* eventName)
    {
        const std::string line = std::string("Tutorial event ") + eventName;
        int count = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            count += std::string(entry.message.c_str()).find(line) != std::string::npos;
        return count;
    }
    int Views() { return QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<Brenvik::BridgeModelView>())->Length(); }

    std::string m_Folder;
    Ref<Brenvik::GameTables> m_Tables;
    Ref<GameObject> m_Input, m_ViewPrefab, m_PrefabHolder;
    Ref<Brenvik::SelectionMode> m_Mode;
    Ref<Brenvik::SelectionController> m_Movement;
    Ref<Brenvik::TutorialController> m_Tutorial;
    Ref<TutorialBridgeGoals> m_Goals;
};

using Links = std::vector<std::pair<Vector2, Vector2>>;

TEST_F(TutorialBridgeGoalTest, EveryGoalOfTheLevelThatTheBridgeContainsFiresAtEachEdit)
{
    MakeTutorial(true);
    MakeGoals({{"left", Links{{{0, 0}, {2, 0}}}}, {"right", Links{{{2, 0}, {4, 0}}}}},
              {Goal("level", "LeftBuilt", "left"), Goal("level", "RightBuilt", "right"),
               Goal("other level", "OtherBuilt", "left")});
    EXPECT_EQ(Views(), 2) << "the other level's goal is not shown";
    // Opened after the goals are set up, and never reset: the counts below add up over both edits.
    LogCapture log;
    Build({0, 0}, {2, 0});
    EXPECT_EQ(Fired(log, "LeftBuilt"), 1);
    EXPECT_EQ(Fired(log, "RightBuilt"), 0);
    // The bridge now has two links and "left" has one, so a goal asks for its links to be
    // contained, not for an equal bridge. "left" goes from 1 to 2, "right" from 0 to 1.
    Build({2, 0}, {4, 0});
    EXPECT_EQ(Fired(log, "LeftBuilt"), 2) << "again at the next edit";
    EXPECT_EQ(Fired(log, "RightBuilt"), 1);
    EXPECT_EQ(Fired(log, "OtherBuilt"), 0) << "another level's goal is not tested";
}

TEST_F(TutorialBridgeGoalTest, NothingFiresWhileAJointMovesAndTheMoveEndChecks)
{
    MakeTutorial(true);
    MakeGoals({{"left", Links{{{0, 0}, {2, 0}}}}}, {Goal("level", "LeftBuilt", "left")});
    LogCapture log;
    // The active selection mode is what marks a joint move as under way; the same edit fires in
    // the other tests, where the mode is off.
    m_Mode->set_Active(true);
    Build({0, 0}, {2, 0});
    EXPECT_EQ(Fired(log, "LeftBuilt"), 0);
    // Switched off before the move's end is reported, so that the check made there is not held
    // back as well.
    m_Mode->set_Active(false);
    m_Goals->OnMoveEnded(Ref<Brenvik::JointMove>()); // what the controller's move end calls
    EXPECT_EQ(Fired(log, "LeftBuilt"), 1);
    // The handler was called by hand above, so this checks separately that the controller's move
    // end has a listener at all.
    ASSERT_TRUE(m_Movement->MoveEnded);
}

TEST_F(TutorialBridgeGoalTest, AGoalNamingABridgeNotStoredIsLoggedOnceAndSkipped)
{
    MakeTutorial(true);
    // Opened before MakeGoals, unlike in the other tests, because the missing name is reported by
    // the refresh that runs inside it.
    LogCapture log;
    // The goal with the missing bridge comes first in the list, so the one view and the one event
    // expected below also show that it does not stop the goals after it.
    MakeGoals({{"left", Links{{{0, 0}, {2, 0}}}}}, {Goal("level", "Missing", "nowhere"), Goal("level", "LeftBuilt", "left")});
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
    EXPECT_EQ(Views(), 1);
    Build({0, 0}, {2, 0});
    EXPECT_EQ(Fired(log, "Missing"), 0);
    EXPECT_EQ(Fired(log, "LeftBuilt"), 1);
}

TEST_F(TutorialBridgeGoalTest, TheReplayButtonWaitsForALevelWithATutorialThatIsNotRunning)
{
    // Both passes share the services from SetUp; the table's rows and the tutorial controller are
    // made anew in each.
    for (bool withBlock : {false, true})
    {
        SCOPED_TRACE(withBlock);
        MakeTutorial(withBlock);
        Ref<GameObject> go = Make("replay");
        go->SetActive(false);
        Ref<QuarnEngine::UI::Button> button = go->AddComponent<QuarnEngine::UI::Button>();
        Ref<Brenvik::TutorialReplayButton> replay = go->AddComponent<Brenvik::TutorialReplayButton>();
        Ref<GameObject> panelObject = Make("tutorial panel");
        panelObject->SetActive(false);
        Make("content", panelObject);
        Ref<Brenvik::TutorialAvailablePanel> panel = panelObject->AddComponent<Brenvik::TutorialAvailablePanel>();
        go->SetActive(true);
        panelObject->SetActive(true);
        RunFrames(3);
        EXPECT_EQ(panel->get_IsVisible(), withBlock);
        // The state is set by hand and OnRefresh called directly, so the result does not depend on
        // how far the tutorial's steps have come. Running disables the button in both passes.
        m_Tutorial->set_State(Brenvik::TutorialState::Running);
        replay->OnRefresh();
        EXPECT_FALSE(button->get_interactable()) << "running or without a tutorial";
        m_Tutorial->set_State(Brenvik::TutorialState::Finished);
        replay->OnRefresh();
        // With the state Finished, the block alone decides: disabled in the first pass, enabled in
        // the second.
        EXPECT_EQ(button->get_interactable(), withBlock);
        if (withBlock)
        {
            replay->OnClick();
            RunFrames(1);
            EXPECT_EQ(m_Tutorial->get_State(), Brenvik::TutorialState::Running) << "a finished tutorial starts again";
        }
        // Destroyed at once, so that the next pass has a single tutorial controller in the scene.
        QuarnEngine::Object::DestroyImmediate(m_Tutorial->get_gameObject());
    }
}
} // namespace TutorialBridgeGoalTests
} // namespace GameTests
