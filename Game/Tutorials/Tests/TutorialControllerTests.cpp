// The tutorial controller in a level scene built in code, stepped a frame at a time: when a tutorial
// starts (the start sequence, forcing, completion, the settings), the step routine's waits, jumps,
// timeouts, platforms, voices and the Reset between steps, the level result, the events of game
// notifications (the joint mover's modes among them), and the failing steps that end the tutorial.
#include "Game/Input/JointMover.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Saves/NamedFlagStore.h"
#include "Game/Saves/SavedStatistics.h"
#include "Game/Settings/AudioVolumeApplier.h"
#include "Game/Settings/GameSettings.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/Tutorials/LevelResult.h"
#include "Game/Tutorials/Panels/HighlightId.h"
#include "Game/Tutorials/Panels/TutorialCompletedPanel.h"
#include "Game/Tutorials/Panels/TutorialContinueButton.h"
#include "Game/Tutorials/Panels/TutorialHighlightOverlay.h"
#include "Game/Tutorials/Panels/TutorialHighlightPanel.h"
#include "Game/Tutorials/TutorialController.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/Tests/SoundModelBuilder.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Time.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

namespace GameTests
{
namespace TutorialControllerTests
{
using namespace Brenvik;
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

// A step's row; what a case leaves out is empty.
struct StepText
{
    // The tests fill this struct by position, so the order of the fields is part of how they read.
    // The label of a table's first row is not used: Build puts the level's id there.
    std::string label;
    std::string command;
    // Entries separated by commas, each an event name with an optional label to jump to, or a
    // timeout in seconds: "A:L1,B" jumps to L1 on A and continues on B, "Timeout:0.2" waits 0.2 s.
    // A step with an empty condition does not wait.
    std::string condition = {};
    std::string argument = {};
    std::string voice = {};
    // A step with no platforms runs; one that lists only other platforms is passed over but keeps
    // its index.
    std::vector<int32_t> platforms = {};
};

// A test describes its steps as rows, and Build turns them into a table and starts a controller on
// it; the test then fires events, runs frames and reads the step index, the state and the two
// counters. The services are made once per test and outlive a controller, so flags, volumes and
// the sequencer's state carry over from one Build to the next. Call Remove before building again,
// so that two controllers do not answer the same notifications.
class TutorialControllerTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        std::string folder = TestFolders::TemporaryFolder() + "/tutorial-controller-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        // The scene's sounds: the voice "vo" (an entry of the controller).
        using namespace AudioToolkitTestSupport;
        m_Sounds.ReplaceController({Category("voices", 1.0f, {Entry("vo", {ClipVariant(m_Sounds.Clip())})})});
        m_Audio = m_Sounds.Controller();
    }
    void TearDown() override
    {
        // This delegate is static: left set, it would let the next test's level result reach
        // handlers of this test.
        LevelResult::reached = Ref<System::Action<>>();
        // The fixture's own reference is dropped before the base class takes the scene apart.
        m_Audio = Ref<OstrevanAudio::AudioController>();
        MenuSceneFixture::TearDown();
        SaveGameStore::set_PendingImage(Ref<System::Array<uint8_t>>());
        std::filesystem::remove_all(m_Folder);
    }
    // The scene's services once: the level "level", the save image's settings and flags, the volumes,
    // the UI states, the permissions and the start sequencer (not done).
    void MakeServices()
    {
        MakeLevelState(0);
        Ref<SaveGameStore> store = AddInactiveSaveGameStore(Make("store"), m_Folder + "/progress.sav");
        store->get_gameObject()->SetActive(true);
        m_Settings = Make("settings")->AddComponent<GameSettings>();
        m_Flags = Make("flags")->AddComponent<NamedFlagStore>();
        Ref<QuarnEngine::GameObject> volumes = Make("volumes");
        // The component gets its three arrays before it first becomes active.
        volumes->SetActive(false);
        m_Volumes = volumes->AddComponent<AudioVolumeApplier>();
        m_Volumes->categoriesA = System::Array<System::String>::New(0);
        m_Volumes->categoriesB = System::Array<System::String>::New(0);
        m_Volumes->categoriesC = System::Array<System::String>::New(0);
        volumes->SetActive(true);
        // Two keys are enough: the popup commands write the first, and the notification test
        // changes "Menu".
        m_States = MakeUiStates({TutorialCommands::kPopupKey, "Menu"});
        m_Permissions = Make("permissions")->AddComponent<TutorialPermissions>();
        m_Sequencer = Make("sequencer")->AddComponent<SceneStartSequencer>();
        m_Tables = Make("tables")->AddComponent<GameTables>();
        // A plain object, not a component of the scene. Build hands the same one to each
        // controller, so a test can change the statistics and have the current controller hear it.
        m_Statistics = ScriptRuntime::New<SavedStatistics>();
        RunFrames(3);
        // This setting lets a tutorial start unforced; with it false, StartTutorial(false) returns
        // false.
        m_Settings->set_flagB(true);
    }
    // A table of one block for the level "level" (the first row's label), and a new controller; frames
    // run until it initialised. The sequencer is done first unless told otherwise.
    void Build(const std::vector<StepText>& texts, bool sequencerDone = true, const std::string& id = "level")
    {
        // The settings double as the mark that the services exist. A test that needs them before
        // its first Build calls MakeServices itself, and this check then keeps a second set from
        // being made.
        if (!m_Settings)
            MakeServices();
        // Set before the controller exists, so that it finds the sequence done and starts during
        // Build. Nothing sets the state back: after one Build with true, a later false does not
        // make the sequencer wait again.
        if (sequencerDone)
            m_Sequencer->set_State(SequencerState::Done);
        Ref<List<TutorialRow>> rows = ScriptRuntime::New<List<TutorialRow>>();
        bool first = true;
        for (const StepText& text : texts)
        {
            Ref<TutorialRow> row = ScriptRuntime::New<TutorialRow>();
            // The id goes on the first row whatever label the test gave it, as that row names the
            // level its block belongs to. With "other" the table has a block, but none for the
            // level "level".
            row->Label = Text((first ? id : text.label).c_str());
            first = false;
            row->Command = Text(text.command.c_str());
            row->Condition = Text(text.condition.c_str());
            row->Argument = Text(text.argument.c_str());
            row->Voice = Text(text.voice.c_str());
            for (int32_t platform : text.platforms)
                row->Platforms->Add(platform);
            rows->Add(row);
        }
        m_Tables->set_TutorialRows(rows);
        // Permissions start withdrawn, so a permission found granted at the end shows that the
        // tutorial's closing gave it back.
        m_Permissions->SetAll(false);
        m_Started = 0;
        m_Ended = 0;
        Ref<QuarnEngine::GameObject> holder = Make("tutorial");
        // Inactive until the fields and both handlers are set. With the sequencer done the start
        // comes before Build returns, and a handler added later would miss it.
        holder->SetActive(false);
        m_Controller = holder->AddComponent<TutorialController>();
        m_Controller->TutorialEnabled = true;
        m_Controller->logCommands = true;
        m_Controller->playerStatistics = m_Statistics;
        m_Controller->add_Started(System::Action<>::FromLambda([this] { ++m_Started; }));
        m_Controller->add_Ended(System::Action<>::FromLambda([this] { ++m_Ended; }));
        holder->SetActive(true);
        // Bounded, so a controller that does not initialise fails the assertion instead of looping
        // on.
        for (int frame = 0; frame < 10 && m_Controller->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(m_Controller->get_Status(), 2);
    }
    // Destroys the controller at once and leaves the services alone; flags and statistics keep
    // what the removed tutorial did to them.
    void Remove()
    {
        QuarnEngine::Object::DestroyImmediate(m_Controller->get_gameObject());
        m_Controller = Ref<TutorialController>();
    }
    // The step routine moves on when a frame runs, so run at least one after this before reading
    // the step index.
    void Fire(const char* name) { m_Controller->FireEvent(Text(name)); }
    // Compares the whole message, so a command whose name merely begins with Reset is not counted.
    int Resets(const LogCapture& log) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : log.GetEntries())
            count += std::string(entry.message.c_str()) == "Tutorial command Reset" ? 1 : 0;
        return count;
    }

    std::string m_Folder;
    Ref<OstrevanAudio::AudioController> m_Audio;
    Ref<GameSettings> m_Settings;
    Ref<NamedFlagStore> m_Flags;
    Ref<AudioVolumeApplier> m_Volumes;
    Ref<UiStateModel> m_States;
    Ref<TutorialPermissions> m_Permissions;
    Ref<SceneStartSequencer> m_Sequencer;
    Ref<SavedStatistics> m_Statistics;
    Ref<GameTables> m_Tables;
    Ref<TutorialController> m_Controller;
    int m_Started = 0;
    int m_Ended = 0;
};

TEST_F(TutorialControllerTest, StartsAtOnceWhenTheSequenceIsDoneAndOnCompletedOtherwise)
{
    // Nothing fires A, which keeps the tutorial on its first step and in the Running state.
    Build({{"", "Notify", "A"}});
    EXPECT_EQ(m_Started, 1);
    EXPECT_EQ(m_Controller->get_State(), TutorialState::Running);
    EXPECT_FALSE(m_Flags->GetFlag(Text("level"))) << "a first load records the id as not done";
}

TEST_F(TutorialControllerTest, WaitsForTheSequencersCompletion)
{
    Build({{"", "Notify", "A"}}, false);
    EXPECT_EQ(m_Started, 0);
    EXPECT_EQ(m_Controller->get_State(), TutorialState::Idle);
    // No frame runs between this and the check below: the start happens inside the state change
    // itself.
    m_Sequencer->set_State(SequencerState::Done);
    EXPECT_EQ(m_Started, 1);
}

TEST_F(TutorialControllerTest, ACompletedTutorialStartsOnlyWhenForcedAndTutorialsOffStartNothing)
{
    // The sequencer is not done, so nothing starts by itself and each start below comes from a
    // StartTutorial call.
    Build({{"", "Notify", "A"}}, false);
    m_Flags->SetFlag(Text("level"), true);
    EXPECT_FALSE(m_Controller->StartTutorial(false));
    // A refused start of a completed tutorial still counts as an end and leaves the state
    // Finished, so listeners waiting for the end are not left hanging.
    EXPECT_EQ(m_Ended, 1);
    EXPECT_EQ(m_Controller->get_State(), TutorialState::Finished);
    EXPECT_TRUE(m_Controller->StartTutorial(true));
    EXPECT_EQ(m_Started, 1);
    m_Settings->set_flagB(false);
    // The flag is cleared first, so that the setting is the one reason left to refuse the next
    // unforced start.
    m_Flags->SetFlag(Text("level"), false);
    EXPECT_FALSE(m_Controller->StartTutorial(false)) << "tutorials off in the settings";
    EXPECT_TRUE(m_Controller->StartTutorial(true));
    m_Controller->TutorialEnabled = false;
    EXPECT_FALSE(m_Controller->StartTutorial(false));
}

TEST_F(TutorialControllerTest, ConditionsContinueOrJumpAndAJumpToTheCurrentStepGoesOn)
{
    // Index 0 leaves on A to L1 or on B to the next step, index 1 waits for C, index 2 carries the
    // label L1 and the same condition as index 0, and index 3 waits for D.
    Build({{"", "Notify", "A:L1,B"}, {"", "Notify", "C"}, {"L1", "Notify", "A:L1,B"}, {"", "Notify", "D"}});
    RunFrame();
    EXPECT_EQ(m_Controller->get_StepIndex(), 0);
    Fire("B");
    RunFrame();
    EXPECT_EQ(m_Controller->get_StepIndex(), 1) << "B continues with the next step";
    Fire("C");
    RunFrame();
    EXPECT_EQ(m_Controller->get_StepIndex(), 2);
    // L1 is index 2, where the tutorial already is. Entering it again would wait for the same
    // events once more; instead the step counts as done and index 3 follows.
    Fire("A");
    RunFrame();
    EXPECT_EQ(m_Controller->get_StepIndex(), 3) << "A jumps to L1, the current step: the step after it";
    Fire("D");
    RunFrame();
    EXPECT_EQ(m_Ended, 1);
    EXPECT_EQ(m_Controller->get_State(), TutorialState::Finished);
}

TEST_F(TutorialControllerTest, TimeoutsCountScaledTimeAndUnscaledBelowTimeScaleOne)
{
    // The frames a 0.2 s timeout lasts at each time scale.
    std::vector<int> frames;
    for (float timeScale : {1.0f, 2.0f, 0.5f})
    {
        // The second step waits for an event that is not fired, so the index rests at 1 once the
        // timeout is over.
        Build({{"", "Delay", "Timeout:0.2"}, {"", "Notify", "Z"}});
        // Set after Build, so that the controller initialises at normal speed in each pass.
        QuarnEngine::Time::set_timeScale(timeScale);
        RunFrame();
        int count = 0;
        // The cap ends the loop when a timeout does not run out; the comparisons below then fail
        // on the count.
        while (m_Controller->get_StepIndex() == 0 && count < 100)
        {
            RunFrame();
            ++count;
        }
        frames.push_back(count);
        // The time scale is global and would otherwise slow or speed up the next pass and later
        // tests.
        QuarnEngine::Time::set_timeScale(1.0f);
        Remove();
    }
    // With four frames or fewer the one frame of slack allowed below would blur half, equal and
    // double counts.
    ASSERT_GT(frames[0], 4);
    // Suppose the timeout takes 10 frames at scale 1. Scale 2 may then take 6 at most, and scale
    // 0.5 has to take 9 to 11, where scaled time would need about 20.
    EXPECT_LE(frames[1], frames[0] / 2 + 1) << "twice as fast in scaled time";
    EXPECT_LE(frames[2], frames[0] + 1) << "slow motion counts unscaled time, not twice the frames";
    EXPECT_GE(frames[2], frames[0] - 1);
}

TEST_F(TutorialControllerTest, NextStepEndsATimeoutButNotAnEventWait)
{
    // The timeout is far longer than the few frames run here, so leaving the first step can be due
    // to NextStep alone.
    Build({{"", "Delay", "Timeout:100"}, {"", "Notify", "A"}, {"", "Notify", "B"}});
    RunFrame();
    m_Controller->NextStep();
    RunFrame();
    RunFrame();
    EXPECT_EQ(m_Controller->get_StepIndex(), 1);
    // This step waits for A, so the call leaves it where it is; the third row is there to give a
    // wrong advance somewhere to go.
    m_Controller->NextStep();
    RunFrames(3);
    EXPECT_EQ(m_Controller->get_StepIndex(), 1);
}

TEST_F(TutorialControllerTest, TheSameCommandTwiceKeepsItsPopupAndASkippedPlatformStillCounts)
{
    // Rows name platforms by this utility's numbers, so the runtime platform is converted first;
    // adding 1 gives a number that is not the current platform's.
    const int32_t here = static_cast<int32_t>(Ostrevan::PlatformUtility::FromRuntimePlatform(QuarnEngine::Application::get_platform()));
    // Opened before Build, because the first steps already run inside it and a Reset there has to
    // be seen.
    LogCapture log;
    Build({{"", "ShowPopup2", "A"}, {"", "ShowPopup2", "B"}, {"", "ShowPopup2", "C", "", "", {here + 1}}, {"", "ShowPopup2", "D"}});
    RunFrame();
    EXPECT_EQ(m_States->GetValue(Text(TutorialCommands::kPopupKey))->ToUtf8(), "TutorialPopup2");
    Fire("A");
    RunFrame();
    Fire("B");
    // B ends index 1. Index 2 belongs to another platform and does not wait for its C, so the
    // tutorial comes to rest at index 3.
    RunFrames(2);
    EXPECT_EQ(m_Controller->get_StepIndex(), 3) << "the step of another platform is skipped";
    EXPECT_EQ(Resets(log), 0) << "no Reset between steps of the same command";
    EXPECT_EQ(CountOf(log, LogType::Error), 0);
}

TEST_F(TutorialControllerTest, AVoiceLowersTheEffectsVolumeAndRestoresIt)
{
    struct Case
    {
        float volumeC;
        float volumeB;
        float during;
    };
    // The expected values fit half of volumeC as an upper limit on volumeB: 0.8 brings 1.0 down to
    // 0.4 and leaves 0.3, already below it, alone. With volumeC at 0 there is no lowering, or the
    // effects would fall silent for a voice nobody hears.
    for (const Case& c : {Case{0.8f, 1.0f, 0.4f}, Case{0.8f, 0.3f, 0.3f}, Case{0.0f, 1.0f, 1.0f}})
    {
        SCOPED_TRACE(c.volumeB);
        if (!m_Settings)
            MakeServices();
        // Both volumes are set before Build, since the first step starts its voice there, and in
        // each pass, since the applier is shared by all three.
        m_Volumes->set_VolumeC(c.volumeC);
        m_Volumes->set_VolumeB(c.volumeB);
        Build({{"", "Notify", "A", "", "vo"}, {"", "Notify", "B"}});
        RunFrames(2);
        EXPECT_FLOAT_EQ(m_Volumes->get_VolumeB(), c.during);
        // The next step has no voice, so going on to it is what brings the old volume back.
        Fire("A");
        RunFrames(2);
        EXPECT_FLOAT_EQ(m_Volumes->get_VolumeB(), c.volumeB);
        Remove();
    }
}

TEST_F(TutorialControllerTest, SkippingATutorialWhileAVoicePlaysRestoresTheVolume)
{
    MakeServices();
    m_Volumes->set_VolumeC(0.8f);
    m_Volumes->set_VolumeB(1.0f);
    Build({{"", "Notify", "A", "", "vo"}, {"", "Notify", "B"}});
    RunFrames(2);
    // Makes sure the volume is lowered at this point; without it the check after the skip could
    // pass with nothing restored.
    ASSERT_FLOAT_EQ(m_Volumes->get_VolumeB(), 0.4f);
    // The volume is back as soon as the call returns; no frame runs before the check.
    m_Controller->SkipTutorial();
    EXPECT_FLOAT_EQ(m_Volumes->get_VolumeB(), 1.0f);
    EXPECT_FLOAT_EQ(m_Settings->get_VolumeB(), 1.0f) << "the saved setting is the player's own";
}

TEST_F(TutorialControllerTest, TheLevelResultEndsARunningTutorialOnce)
{
    Build({{"", "Notify", "A"}});
    LevelResult::Raise();
    EXPECT_EQ(m_Ended, 1);
    EXPECT_EQ(m_Controller->get_State(), TutorialState::Finished);
    EXPECT_TRUE(m_Permissions->get_Permission05()) << "the closing command gives every permission back";
    // The tutorial is already finished, so a second result must not report another end.
    LevelResult::Raise();
    EXPECT_EQ(m_Ended, 1);
    // The finished controller still listens to the statistics, so the level's flag can be set
    // after the tutorial has ended.
    m_Statistics->SetCompletion(0, 1.0f);
    EXPECT_TRUE(m_Flags->GetFlag(Text("level"))) << "a statistics change marks the tutorial done";
}

TEST_F(TutorialControllerTest, NotificationsBecomeEventNames)
{
    // A state change becomes "UiState.", the key, "=" and the value, so setting "Menu" to "open"
    // gives the name the first step waits for. A change of the completion gives "ResultReached".
    // The last row keeps the tutorial running after both.
    Build({{"", "Notify", "UiState.Menu=open"}, {"", "Notify", "ResultReached"}, {"", "Notify", "Z"}});
    RunFrame();
    m_States->SetValue(Text("Menu"), Text("open"));
    RunFrame();
    EXPECT_EQ(m_Controller->get_StepIndex(), 1);
    m_Statistics->SetCompletion(0, 0.5f);
    RunFrame();
    EXPECT_EQ(m_Controller->get_StepIndex(), 2);
}

TEST_F(TutorialControllerTest, TheJointMoversModesTwoAndThreeBecomeTheirEvents)
{
    // The mover is made before Build, so it is in the scene when the controller initialises.
    Ref<JointMover> mover = Make("joint mover")->AddComponent<JointMover>();
    Build({{"", "Notify", TutorialEvents::kMode2}, {"", "Notify", TutorialEvents::kMode3}, {"", "Notify", "Z"}});
    RunFrame();
    struct Step
    {
        int32_t mode;
        int32_t stepAfter;
    };
    // Mode 1 moves nothing. The first 3 comes while the step waits for mode 2 and is not kept for
    // later: after the 2 the index stays at 1, and a second 3 is needed to reach 2.
    const Step steps[] = {{1, 0}, {3, 0}, {2, 1}, {1, 1}, {3, 2}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mode);
        mover->SetMode(step.mode);
        RunFrame();
        EXPECT_EQ(m_Controller->get_StepIndex(), step.stepAfter);
    }
}

TEST_F(TutorialControllerTest, AFailingStepEndsTheTutorialAndAnUnknownCommandGoesOn)
{
    struct Case
    {
        const char* name;
        StepText failing;
        // The errors expected in the log. An error alone does not decide the end: the unknown
        // command logs one and the tutorial goes on.
        int errors;
        bool ends;
    };
    const Case cases[] = {
        {"a camera index that is no number", {"", "FocusCamera", "", "two"}, 1, true},
        {"an unknown command", {"", "NoSuchCommand"}, 1, false},
        {"shown children twice", {"", "ShowChildren", "", "panel"}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> panel = Make("panel");
        Ref<QuarnEngine::GameObject> child = Make("child", panel);
        if (!m_Settings)
            MakeServices();
        // Opened after the services exist, so that errors logged while making them would not be
        // counted as the step's.
        LogCapture log;
        // The case's step sits at index 1, between a step that works and one that waits. A
        // tutorial that goes on therefore rests at index 2. In the last case the children are
        // already shown by index 0, and showing them again is no error.
        Build({{"", "ShowChildren", "", "panel"}, c.failing, {"", "Notify", "A"}});
        RunFrames(3);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
        EXPECT_EQ(m_Ended, c.ends ? 1 : 0);
        // Build withdrew the permissions, so the one found granted here was given back when the
        // failing step ended the tutorial.
        if (c.ends)
            EXPECT_TRUE(m_Permissions->get_Permission05()) << "permissions restored";
        else
            EXPECT_EQ(m_Controller->get_StepIndex(), 2);
        Remove();
    }
}
} // namespace TutorialControllerTests
} // namespace GameTests

namespace GameTests
{
namespace TutorialControllerTests
{
class TutorialPanelsTest : public TutorialControllerTest
{
public:
    // Gives the panel its id while the holder is inactive, so the id is set when the panel wakes.
    // The id is what a Highlight step's argument has to match.
    Ref<TutorialHighlightPanel> Panel(const char* id)
    {
        Ref<QuarnEngine::GameObject> holder = Make(id);
        holder->SetActive(false);
        Make("child", holder);
        holder->AddComponent<HighlightId>()->Id = Text(id);
        Ref<TutorialHighlightPanel> panel = holder->AddComponent<TutorialHighlightPanel>();
        holder->SetActive(true);
        return panel;
    }
};

TEST_F(TutorialPanelsTest, HighlightShowsTheNamedPanelsOnlyAndClearHidesThem)
{
    // The argument is split at semicolons and its names are compared as they stand: "a;b" names
    // two panels, while "a " with its blank is not "a".
    Build({{"", "Highlight", "A", "a;b"}, {"", "Highlight", "B", "a "}, {"", "ClearHighlight", "C"}});
    Ref<TutorialHighlightPanel> a = Panel("a");
    Ref<TutorialHighlightPanel> b = Panel("b");
    Ref<TutorialHighlightPanel> c = Panel("c");
    Ref<QuarnEngine::GameObject> overlayHolder = Make("overlay");
    Ref<TutorialHighlightOverlay> overlay = overlayHolder->AddComponent<TutorialHighlightOverlay>();
    // The panels and the overlay are made after the tutorial has started, so they have to take up
    // the highlight already in force during these frames.
    RunFrames(3);
    EXPECT_TRUE(a->get_IsVisible());
    EXPECT_TRUE(b->get_IsVisible());
    EXPECT_FALSE(c->get_IsVisible());
    EXPECT_TRUE(overlay->get_IsVisible());
    Fire("A");
    RunFrames(2);
    EXPECT_FALSE(a->get_IsVisible()) << "\"a \" with its trailing blank names no panel";
    // The overlay follows the highlight command and not the panels matched, so it stays although
    // "a " matches none.
    EXPECT_TRUE(overlay->get_IsVisible());
    Fire("B");
    RunFrames(2);
    EXPECT_FALSE(b->get_IsVisible());
    EXPECT_FALSE(overlay->get_IsVisible());
}

TEST_F(TutorialPanelsTest, TheCompletedPanelNeedsABlockForTheLevel)
{
    Build({{"", "Notify", "A"}});
    // Set before the panel is made, so that the panel finds the tutorial already completed.
    m_Flags->SetFlag(Text("level"), true);
    Ref<TutorialCompletedPanel> panel = Make("completed")->AddComponent<TutorialCompletedPanel>();
    RunFrames(2);
    EXPECT_TRUE(panel->get_IsVisible());
    QuarnEngine::Object::DestroyImmediate(panel->get_gameObject());
    Remove();
    // The flag store outlives the removed controller and the flag is still true, so the missing
    // block is the one thing that can keep the panel hidden.
    Build({{"", "Notify", "A"}}, true, "other");
    Ref<TutorialCompletedPanel> without = Make("completed")->AddComponent<TutorialCompletedPanel>();
    RunFrames(2);
    EXPECT_TRUE(m_Flags->GetFlag(Text("level")));
    EXPECT_FALSE(without->get_IsVisible()) << "a level without a block never shows it";
}

TEST_F(TutorialPanelsTest, AContinueClickWithNothingWaitingChangesNothing)
{
    Build({{"", "Notify", "A"}, {"", "Notify", "B"}});
    Ref<TutorialContinueButton> button = Make("continue")->AddComponent<TutorialContinueButton>();
    // The button has no controller of its own here, so it is given the one under test.
    button->tutorial = m_Controller;
    RunFrame();
    button->OnClick();
    RunFrames(2);
    // No event was fired, so the one entry is the name the current step waits for, not a queue of
    // events received. The count is asserted first because the next line reads index 0.
    ASSERT_EQ(m_Controller->pendingEvents->Count(), 1);
    EXPECT_EQ((*m_Controller->pendingEvents)[0]->ToUtf8(), "A");
    EXPECT_EQ(m_Controller->get_StepIndex(), 0);
}
} // namespace TutorialControllerTests
} // namespace GameTests
