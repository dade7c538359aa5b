// The building menus' one-operation buttons, one table each: the state buttons (resume back to the state
// the pause left, kStopped forced, the building state chosen at the click, pause, kSecondary), undo of the
// last group, back with and without history (the sound plays either way), the section button refusing a
// section the level does not allow, and the clear button by level kind (kind 1 takes the player's kind-4
// objects with their partners, in the same undo group as the bridge; another kind logs and clears nothing);
// a pause and resume while building keep the bridge.
#include "Game/BuildButtons/BackButton.h"
#include "Game/BuildButtons/BuildStateButton.h"
#include "Game/BuildButtons/ClearBuildButton.h"
#include "Game/BuildButtons/ForceStateEightButton.h"
#include "Game/BuildButtons/PauseButton.h"
#include "Game/BuildButtons/RecordTable.h"
#include "Game/BuildButtons/ResumeButton.h"
#include "Game/BuildButtons/SectionButton.h"
#include "Game/BuildButtons/StateThreeButton.h"
#include "Game/BuildButtons/UndoButton.h"
#include "Game/LevelCatalog/LevelKinds.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Menus/Tests/BuildMenuScene.h"
#include "Game/Tests/LogCounting.h"
#include "Game/UiState/MenuHistory.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/UI/Button.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
namespace BuildMenuButtonTests
{
using Brenvik::LevelState;
using QuarnEngine::Vector2;
using Kinds = Brenvik::EditorObjectKindId;

class BuildMenuButtonTest : public BuildMenuScene
{
public:
    // The button with the canvas button it answers, initialised, on an object below the parent (by
    // default the editor tools, whose components its lookups then find).
    template <class T> Ref<T> MakeButton(Ref<QuarnEngine::GameObject> parent = {})
    {
        Ref<QuarnEngine::GameObject> holder = Make("button", parent ? parent : m_Tools);
        holder->AddComponent<QuarnEngine::UI::Button>();
        Ref<T> button = holder->AddComponent<T>();
        Settle();
        return button;
    }
    void SetKind(int32_t kind) { m_LevelSource->get_CurrentLevel()->kind = kind; }
    LevelState State() { return m_Broadcaster->get_State(); }
    // The changes the broadcaster announced: "forced a>b" (Event1) and "unforced a>b" (Event3).
    std::vector<std::string> m_Heard;
    Ref<Brenvik::StateChange> Note(const char* how)
    {
        return Brenvik::StateChange::FromLambda(
            [this, how](LevelState previous, LevelState state)
            { m_Heard.push_back(std::string(how) + " " + Change(previous, state)); });
    }
    static std::string Change(LevelState from, LevelState to)
    {
        return std::to_string(static_cast<int32_t>(from)) + ">" + std::to_string(static_cast<int32_t>(to));
    }
    void Listen()
    {
        m_Broadcaster->add_Event1(Note("forced"));
        m_Broadcaster->add_Event3(Note("unforced"));
    }
};

TEST_F(BuildMenuButtonTest, StateButtonsChangeTheLevelStateOnTheirClick)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        Brenvik::LevelState from;
        std::function<void(BuildMenuButtonTest&)> click;
        Brenvik::LevelState to;
        bool resumes = false;
    };
    auto pauseThenResume = [](BuildMenuButtonTest& test)
    {
        test.MakeButton<Brenvik::PauseButton>()->button->Press();
        EXPECT_EQ(test.State(), LevelState::kPaused);
        test.MakeButton<Brenvik::ResumeButton>()->button->Press();
    };
    auto press = [](auto button) { button->button->Press(); };
    const Case cases[] = {
        {"resume after a pause from the simulation", Brenvik::LevelKinds::kMain, LevelState::kSimulation,
         pauseThenResume, LevelState::kSimulation, true},
        {"resume after a pause from building", Brenvik::LevelKinds::kMain, LevelState::kBuilding, pauseThenResume,
         LevelState::kBuilding, true},
        {"resume after a pause from the finish, kind 1", Brenvik::LevelKinds::kAlternate, LevelState::kFinished,
         pauseThenResume, LevelState::kAltBuilding, true},
        {"stopped", Brenvik::LevelKinds::kMain, LevelState::kBuilding,
         [press](BuildMenuButtonTest& test) { press(test.MakeButton<Brenvik::ForceStateEightButton>()); },
         LevelState::kStopped},
        {"building in kind 0", Brenvik::LevelKinds::kMain, LevelState::kSimulation,
         [press](BuildMenuButtonTest& test) { press(test.MakeButton<Brenvik::BuildStateButton>()); },
         LevelState::kBuilding},
        {"building in kind 1", Brenvik::LevelKinds::kAlternate, LevelState::kSimulation,
         [press](BuildMenuButtonTest& test) { press(test.MakeButton<Brenvik::BuildStateButton>()); },
         LevelState::kAltBuilding},
        {"secondary", Brenvik::LevelKinds::kMain, LevelState::kBuilding,
         [press](BuildMenuButtonTest& test) { press(test.MakeButton<Brenvik::StateThreeButton>()); },
         LevelState::kSecondary},
    };
    Listen();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetKind(Brenvik::LevelKinds::kMain);
        m_Broadcaster->ChangeState(c.from, true);
        // The level's kind at the click decides, not the one when the state was entered.
        SetKind(c.kind);
        m_Heard.clear();
        c.click(*this);
        EXPECT_EQ(State(), c.to);
        // A resume does not enter its state anew: only the unforced change is announced.
        const std::vector<std::string> heard =
            c.resumes ? std::vector<std::string>{"forced " + Change(c.from, LevelState::kPaused),
                                                 "unforced " + Change(LevelState::kPaused, c.to)}
                      : std::vector<std::string>{"forced " + Change(c.from, c.to)};
        EXPECT_EQ(m_Heard, heard);
    }
}

// The resume is no entry into the building state: the bridge is neither torn down nor rebuilt.
TEST_F(BuildMenuButtonTest, PauseAndResumeWhileBuildingKeepTheBridgeBuiltSoFar)
{
    m_Broadcaster->ChangeState(LevelState::kBuilding, true);
    Link(Brenvik::LinkType::Beam, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
    Link(Brenvik::LinkType::Beam, Vector2{2.0f, 0.0f}, Vector2{4.0f, 0.0f});
    Ref<Brenvik::PauseButton> pause = MakeButton<Brenvik::PauseButton>();
    Ref<Brenvik::ResumeButton> resume = MakeButton<Brenvik::ResumeButton>();
    pause->button->Press();
    resume->button->Press();
    Settle();
    EXPECT_EQ(State(), LevelState::kBuilding);
    EXPECT_EQ(m_Controller->links->Count(), 2);
    EXPECT_EQ(Segments(), 2);
}

TEST_F(BuildMenuButtonTest, UndoTakesBackTheLastGroupOfBuildingSteps)
{
    m_Broadcaster->ChangeState(LevelState::kBuilding, true);
    RecordedLink(Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
    m_Controller->Editing().BeginUndoGroup(false);
    RecordedLink(Vector2{2.0f, 0.0f}, Vector2{4.0f, 0.0f});
    RecordedLink(Vector2{4.0f, 0.0f}, Vector2{6.0f, 0.0f});
    m_Controller->Editing().EndUndoGroup();
    ASSERT_EQ(Segments(), 3);
    Ref<Brenvik::UndoButton> undo = MakeButton<Brenvik::UndoButton>();
    ASSERT_EQ(undo->construction.Get(), m_Controller.Get());
    undo->button->Press();
    EXPECT_EQ(Segments(), 1);
    undo->button->Press();
    EXPECT_EQ(Segments(), 0);
}

TEST_F(BuildMenuButtonTest, BackStepsTheHistoryAndPlaysItsSoundAlsoWithAnEmptyHistory)
{
    Ref<Brenvik::MenuHistory> history = Make("history")->AddComponent<Brenvik::MenuHistory>();
    Ref<System::Object> first = System::String::FromUtf8("first"), second = System::String::FromUtf8("second");
    history->Push(first);
    history->Push(second);
    Ref<Brenvik::BackButton> back = MakeButton<Brenvik::BackButton>(history->get_gameObject());
    back->clickSound = System::String::FromUtf8("click");
    struct Step
    {
        Ref<System::Object> current;
        int32_t count;
    };
    for (const Step& step : {Step{first, 1}, Step{nullptr, 0}, Step{nullptr, 0}})
    {
        OstrevanAudio::AudioController::ClearPlayed();
        back->button->Press();
        EXPECT_EQ(history->get_Current().Get(), step.current.Get());
        EXPECT_EQ(history->get_Count(), step.count);
        ASSERT_EQ(OstrevanAudio::AudioController::get_PlayedItems()->Count(), 1);
        EXPECT_EQ((*OstrevanAudio::AudioController::get_PlayedItems())[0]->ToUtf8(), "click");
    }
}

TEST_F(BuildMenuButtonTest, ASectionTheLevelDoesNotAllowChangesNeitherTheSelectionNorTheState)
{
    Ref<Brenvik::RecordTable> sections = Make("sections")->AddComponent<Brenvik::RecordTable>();
    int changes = 0;
    Settle();
    struct Case
    {
        int32_t section;
        bool solved;
        int32_t index;
        Brenvik::LevelState state;
        int changes;
    };
    // Mode 1 is always open, mode 2 once the level is solved, no other.
    const Case cases[] = {
        {2, false, 1, LevelState::kBuilding, 0},
        {3, true, 1, LevelState::kBuilding, 0},
        {1, false, 1, LevelState::kSimulation, 0},
        {2, true, 2, LevelState::kSimulation, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.section);
        Ref<Brenvik::SectionButton> button = MakeButton<Brenvik::SectionButton>(sections->get_gameObject());
        button->sectionIndex = c.section;
        sections->set_CurrentIndex(Brenvik::RecordTable::kDefaultIndex);
        sections->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([&changes](Ostrevan::IChangeSource*) { ++changes; }));
        changes = 0;
        if (c.solved)
            m_Progress->SetStatus(System::String::FromUtf8("level"), 1, true);
        else
            m_Progress->ClearStatus(System::String::FromUtf8("level"));
        m_Broadcaster->ChangeState(LevelState::kBuilding, true);
        button->button->Press();
        EXPECT_EQ(sections->get_CurrentIndex(), c.index);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(changes, c.changes);
        QuarnEngine::Object::DestroyImmediate(sections->get_gameObject());
        sections = Make("sections")->AddComponent<Brenvik::RecordTable>();
        Settle();
    }
}

TEST_F(BuildMenuButtonTest, ClearTakesTheBridgeAndByLevelKindThePlayersPortalsInOneUndoGroup)
{
    struct Case
    {
        int32_t kind;
        int32_t segments;
        int32_t objects;
        int32_t errors;
        int32_t steps;
    };
    // The build: two links, a rock and a portal pair of the player's, and a portal of the level's own.
    const Case cases[] = {
        {Brenvik::LevelKinds::kMain, 0, 4, 0, 1},
        {Brenvik::LevelKinds::kAlternate, 0, 2, 0, 1},
        {5, 2, 4, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        m_Broadcaster->ChangeState(LevelState::kBuilding, true);
        Link(Brenvik::LinkType::Beam, Vector2{0.0f, 0.0f}, Vector2{2.0f, 0.0f});
        Link(Brenvik::LinkType::Beam, Vector2{2.0f, 0.0f}, Vector2{4.0f, 0.0f});
        Place(kRock, 1.0f);
        Place(Kinds::Portal, 2.0f, 1);
        Place(Kinds::Portal, 3.0f, 1);
        PlaceLevelObject(Kinds::Portal, 5.0f, 2);
        m_Undo->Clear();
        Ref<Brenvik::ClearBuildButton> clear = MakeButton<Brenvik::ClearBuildButton>();
        ASSERT_TRUE(clear->placedObjects && clear->partnerLookup && clear->remover && clear->undoRecorder);
        SetKind(c.kind);
        LogCapture log;
        clear->button->Press();
        Settle();
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
        EXPECT_EQ(Segments(), c.segments);
        EXPECT_EQ(Objects(), c.objects);
        EXPECT_EQ(m_Registry->Count(kRock), 1) << "the rock stays";
        EXPECT_EQ(m_Undo->get_StepCount(), c.steps);
        if (c.steps > 0)
        {
            m_Controller->Editing().Undo();
            Settle();
            EXPECT_EQ(Segments(), 2) << "one undo gives everything back";
            EXPECT_EQ(Objects(), 4);
        }
        SetKind(Brenvik::LevelKinds::kMain);
        m_Controller->Editing().ClearBridge();
        while (Objects() > 0)
            m_Factory->Destroy(m_Registry->Get(0));
        Settle();
    }
}
} // namespace BuildMenuButtonTests
} // namespace GameTests
