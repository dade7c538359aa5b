// The level scene's elements that follow the level's state and the validator's result, and the fill by
// the current level's number (a bad id of an own level logs once and falls back to 1/60).
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelList/LevelNumberFill.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Validation/LevelValidator.h"
#include "Game/Validation/StateAndValidationVisibility.h"
#include "Game/Validation/ValidationResultVisibility.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace StateValidationVisibilityTests
{
using Brenvik::LevelState::kAltBuilding;
using Brenvik::LevelState::kBuilding;
using Brenvik::LevelState::kFinished;
using Brenvik::LevelState::kPaused;
using Brenvik::LevelState::kSecondary;
using Brenvik::LevelState::kSimulation;
using Brenvik::LevelState::kStopped;
using namespace Brenvik::ValidationStates;

// Holds a state source, a validator and the element under test on inactive objects, and the
// visibility tests write the two state fields directly, so a row tests exactly the pair it names.
// Those tests call OnRefresh themselves and read the child's flag straight after, with no frame in
// between.
class StateValidationVisibilityTest : public SimulationSceneFixture
{
public:
    // The element is switched off before the component goes on, so the component is not enabled,
    // and both sources are assigned by hand. Every call replaces m_Child, so Shown speaks for the
    // element made last.
    template <class T> Ref<T> MakeVisibility()
    {
        Ref<QuarnEngine::GameObject> go = Make("element");
        go->SetActive(false);
        m_Child = Make("child", go);
        Ref<T> visibility = go->AddComponent<T>();
        visibility->stateSource = m_Broadcaster;
        visibility->validator = m_Validator;
        return visibility;
    }
    // Reads the child's own flag and not its state in the hierarchy: the parent stays inactive
    // here, so the hierarchy's answer would be false in every case.
    bool Shown() { return m_Child->get_activeSelf(); }

    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        Ref<QuarnEngine::GameObject> go = Make("validator");
        go->SetActive(false);
        m_Validator = go->AddComponent<Brenvik::LevelValidator>();
        go = Make("state");
        go->SetActive(false);
        m_Broadcaster = go->AddComponent<Brenvik::StateBroadcaster>();
    }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<Brenvik::LevelValidator> m_Validator;
    Ref<QuarnEngine::GameObject> m_Child;
};

TEST_F(StateValidationVisibilityTest, StateAndValidationShowsBuildingAndEditingUntilTheLevelIsValid)
{
    struct Case
    {
        Brenvik::LevelState state;
        int32_t validation;
        bool shown;
    };
    // Stopped is the state listed with all four results, and there only kValid hides the element.
    // Secondary and building show it even for a valid level, while simulation, paused and finished
    // hide it. One element runs through the rows in order, so a refresh must both hide it (row
    // two) and bring it back (row three).
    const Case cases[] = {
        {kStopped, kNotValidated, true}, {kStopped, kValid, false},      {kStopped, kWarnings, true},
        {kStopped, kErrors, true},       {kSimulation, kNotValidated, false}, {kSecondary, kValid, true},
        {kBuilding, kValid, true},       {kAltBuilding, kErrors, true},   {kPaused, kNotValidated, false},
        {kFinished, kNotValidated, false},
    };
    Ref<Brenvik::StateAndValidationVisibility> visibility = MakeVisibility<Brenvik::StateAndValidationVisibility>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state=" << c.state << " validation=" << c.validation);
        m_Broadcaster->state = c.state;
        m_Validator->state = c.validation;
        visibility->OnRefresh();
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(StateValidationVisibilityTest, ValidationResultShowsOnlyAValidLevel)
{
    Ref<Brenvik::ValidationResultVisibility> visibility = MakeVisibility<Brenvik::ValidationResultVisibility>();
    // Warnings count as not valid here: of the four results, kValid alone may leave the child
    // active.
    for (int32_t validation : {kNotValidated, kValid, kWarnings, kErrors})
    {
        SCOPED_TRACE(testing::Message() << "validation=" << validation);
        m_Validator->state = validation;
        visibility->OnRefresh();
        EXPECT_EQ(Shown(), validation == kValid);
    }
}

TEST_F(StateValidationVisibilityTest, LevelNumberFillShowsCatalogueLevelsBySixtiethsAndOthersAtOneSixtieth)
{
    auto prerequisites = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::CatalogEntry>>();
    const auto own = [&](const char* id) {
        return Ref<Brenvik::PlayableEntry>(ScriptRuntime::New<Brenvik::LevelEntry>(
            System::String::FromUtf8(id), Ref<System::Object>(), Ref<System::Object>(), prerequisites, 1, 1, 0));
    };
    // Builds a level that is not a LevelEntry but can carry the same id, to show that the kind of
    // entry decides whether the id is used as a number.
    const auto Players = [&](const char* id) {
        Ref<Brenvik::PlayableEntry> level = MakeLevel(0, false, true);
        level->id = System::String::FromUtf8(id);
        return level;
    };
    struct Case
    {
        Ref<Brenvik::PlayableEntry> level;
        float fill;
        int errors;
    };
    // The fill is the number over 60 with no clamping: 15 gives 0.25, 75 gives 1.25 and -3 gives
    // -0.05. Spaces and a plus sign are accepted, so " +60 " gives 1. Text that is no number logs
    // one error and gives 1/60. No level at all, or the other kind of level with id "15", gives
    // 1/60 silently.
    const Case cases[] = {
        {own("15"), 0.25f, 0}, {own(" +60 "), 1.0f, 0}, {own("75"), 1.25f, 0}, // the image clamps that
        {own("-3"), -0.05f, 0}, {own("level"), 1.0f / 60.0f, 1}, {{}, 1.0f / 60.0f, 0},
        {Players("15"), 1.0f / 60.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "id=" << (c.level ? c.level->get_Id()->ToUtf8() : "none"));
        // A new capture for each case keeps an error logged by one id out of the next one's count.
        LogCapture log;
        EXPECT_FLOAT_EQ(Brenvik::LevelNumberFill::FillOf(c.level), c.fill);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
    }
}

TEST_F(StateValidationVisibilityTest, LevelNumberFillWritesTheImageOnceTheLevelSourceIsReady)
{
    MakeLevelState(0);
    // The id is set before the fill component exists, so its first look at the level already finds
    // 30.
    m_LevelSource->currentLevel->id = System::String::FromUtf8("30");
    Ref<QuarnEngine::GameObject> go = Make("fill");
    go->SetActive(false);
    Ref<QuarnEngine::UI::Image> image = go->AddComponent<QuarnEngine::UI::Image>();
    Ref<Brenvik::LevelNumberFill> fill = go->AddComponent<Brenvik::LevelNumberFill>();
    go->SetActive(true);
    RunFrame();
    RunFrame();
    // The component found the image on its own object after it was enabled. This has to hold
    // first, since the refresh below writes 30/60 = 0.5 into that image.
    ASSERT_EQ(fill->image.Get(), image.Get());
    fill->OnRefresh();
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.5f);
}
} // namespace StateValidationVisibilityTests
} // namespace GameTests
