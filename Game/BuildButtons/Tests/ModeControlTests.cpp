// The building mode controls over the joint mover: the adjacent button steps cyclically from the current
// mode's item (from before the first when no item holds it), skipping hidden items and buttons that are
// not interactable; a mode button sets its mode; the panel shows its children while its mode is current
// and ignores changes of dependencies it does not read; the toggle sets its mode when the player switches
// it on, and a toggle switched on by its refresh does not set the mode again; the mover's SetMode.
#include "Game/BuildButtons/ModeControls/AdjacentModeButton.h"
#include "Game/BuildButtons/ModeControls/ModeButton.h"
#include "Game/BuildButtons/ModeControls/ModeToggle.h"
#include "Game/BuildButtons/ModeControls/ModeValue.h"
#include "Game/BuildButtons/ModeControls/SelectedModePanel.h"
#include "Game/Input/JointMover.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Toggle.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
namespace ModeControlTests
{
using Brenvik::AdjacentModeButton;
using Brenvik::JointMover;
using Brenvik::ModeButton;
using Brenvik::ModeToggle;
using Brenvik::ModeValue;
using Brenvik::SelectedModePanel;
using QuarnEngine::GameObject;
using QuarnEngine::UI::Button;
using QuarnEngine::UI::Toggle;

class ModeControlTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        m_Mover = Make("joint mover")->AddComponent<JointMover>();
        m_Mover->add_ModeChanged(System::Action<int32_t>::FromLambda([this](int32_t mode) { m_Heard.push_back(mode); }));
    }

    // An inactive object holding the mode value; the caller adds its control and activates it.
    Ref<GameObject> MakeModeObject(const char* name, int32_t mode, Ref<GameObject> parent = {})
    {
        Ref<GameObject> go = Make(name, parent);
        go->SetActive(false);
        go->AddComponent<ModeValue>()->modeNumber = mode;
        return go;
    }
    // A mode item: its value with a button that sets it.
    Ref<ModeValue> MakeItem(int32_t mode)
    {
        Ref<GameObject> go = MakeModeObject("item", mode);
        go->AddComponent<Button>();
        go->AddComponent<ModeButton>();
        go->SetActive(true);
        return go->GetComponent<ModeValue>();
    }

    Ref<JointMover> m_Mover;
    std::vector<int32_t> m_Heard;
};

TEST_F(ModeControlTest, TheMoversSetModeKeepsThePreviousModeAndTellsOnlyChanges)
{
    int32_t notified = 0;
    m_Mover->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&notified](Ostrevan::IChangeSource*) { ++notified; }));
    m_Mover->SetMode(3);
    m_Mover->SetMode(3);
    m_Mover->SetMode(1);
    EXPECT_EQ(m_Mover->get_Mode(), 1);
    EXPECT_EQ(m_Mover->previousMode, 3);
    EXPECT_EQ(m_Heard, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(notified, 2);
}

TEST_F(ModeControlTest, TheAdjacentButtonClicksTheNextShownInteractableItemCyclically)
{
    struct Case
    {
        const char* what;
        int32_t mode;             // the mover's mode before the click
        bool backwards;
        std::vector<int> hidden;  // indices of the four items (modes 10, 11, 12, 13)
        std::vector<int> blocked; // items whose buttons are not interactable
        int32_t after;
    };
    const Case cases[] = {
        {"from the last item forward to the first", 13, false, {}, {}, 10},
        {"from the first item backwards to the last", 10, true, {}, {}, 13},
        {"over hidden items", 10, false, {1, 2}, {}, 13},
        {"over a button that is not interactable", 11, false, {}, {2}, 13},
        {"no current item, forward: the first item", 5, false, {}, {}, 10},
        {"no current item, backwards: the item before the last", 5, true, {}, {}, 12},
        {"every other item hidden: nothing happens", 12, false, {0, 1, 3}, {}, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Ref<ModeValue>> items;
        for (int32_t mode = 10; mode < 14; ++mode)
            items.push_back(MakeItem(mode));
        Ref<GameObject> go = Make("adjacent");
        go->SetActive(false);
        Ref<Button> button = go->AddComponent<Button>();
        Ref<AdjacentModeButton> adjacent = go->AddComponent<AdjacentModeButton>();
        for (const Ref<ModeValue>& item : items)
            adjacent->items->Add(item);
        adjacent->backwards = c.backwards;
        go->SetActive(true);
        RunFrame();
        for (int index : c.hidden)
        {
            items[index]->get_gameObject()->SetActive(false);
            EXPECT_EQ(items[index]->get_Value(), 10 + index) << "a hidden item keeps its mode";
        }
        for (int index : c.blocked)
            items[index]->GetComponent<Button>()->set_interactable(false);
        m_Mover->mode = c.mode;

        button->Press();

        EXPECT_EQ(m_Mover->get_Mode(), c.after);
    }
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}

TEST_F(ModeControlTest, ANullItemStopsTheAdjacentButtonWithANullReference)
{
    Ref<GameObject> go = Make("adjacent");
    go->SetActive(false);
    Ref<AdjacentModeButton> adjacent = go->AddComponent<AdjacentModeButton>();
    adjacent->items->Add(MakeItem(1));
    adjacent->items->Add(Ref<ModeValue>());
    go->SetActive(true);
    RunFrame();
    EXPECT_THROW(adjacent->OnClick(), ScriptRuntime::ManagedException);
    EXPECT_EQ(m_Mover->get_Mode(), 0);
}

TEST_F(ModeControlTest, AModeButtonSetsItsMode)
{
    Ref<ModeValue> item = MakeItem(2);
    RunFrame();
    item->GetComponent<Button>()->Press();
    EXPECT_EQ(m_Mover->get_Mode(), 2);
    EXPECT_EQ(m_Heard, std::vector<int32_t>{2});
}

TEST_F(ModeControlTest, ThePanelFollowsTheCurrentModeAndIgnoresUnrelatedChanges)
{
    Ref<GameObject> go = MakeModeObject("panel", 1);
    Ref<GameObject> child = Make("shown", go);
    Ref<SelectedModePanel> panel = go->AddComponent<SelectedModePanel>();
    go->SetActive(true);
    RunFrame();
    ASSERT_TRUE(panel->get_HasVisibility());
    EXPECT_FALSE(child->get_activeSelf()) << "mode 0 is current";

    m_Mover->SetMode(1);
    RunFrame();
    EXPECT_TRUE(child->get_activeSelf());

    // The mode moves on unnoticed; a change of something the panel does not read leaves it as it is.
    m_Mover->mode = 4;
    Ref<Ostrevan::ExtendedBehaviour> unrelated = Make("unrelated")->AddComponent<Ostrevan::ExtendedBehaviour>();
    panel->OnDependencyChanged(unrelated.Get());
    RunFrame();
    EXPECT_TRUE(child->get_activeSelf());

    m_Mover->SetMode(0);
    RunFrame();
    EXPECT_FALSE(child->get_activeSelf());
}

TEST_F(ModeControlTest, TheToggleSetsItsModeWhenSwitchedOnAndARefreshSwitchesItOnWithoutSettingIt)
{
    struct Made
    {
        Ref<Toggle> toggle;
        Ref<ModeToggle> control;
    };
    auto makeToggle = [this](int32_t mode) {
        Ref<GameObject> go = MakeModeObject("toggle", mode);
        Made made{go->AddComponent<Toggle>(), go->AddComponent<ModeToggle>()};
        go->SetActive(true);
        return made;
    };
    Made first = makeToggle(0);
    Made second = makeToggle(1);
    RunFrame();
    EXPECT_TRUE(first.control->listening);
    EXPECT_TRUE(first.toggle->get_isOn()) << "mode 0 was current at the first refresh";
    EXPECT_FALSE(second.toggle->get_isOn());

    second.toggle->set_isOn(true);
    EXPECT_EQ(m_Mover->get_Mode(), 1) << "switched on by the player";
    EXPECT_EQ(m_Heard, std::vector<int32_t>{1});
    RunFrame();
    EXPECT_TRUE(first.toggle->get_isOn()) << "a refresh never switches a toggle off";

    // Switched on by its refresh, the toggle is not listened to while it raises its event.
    first.toggle->SetIsOnWithoutNotify(false);
    std::vector<bool> listeningWhenRaised;
    first.toggle->onValueChanged->AddListener(System::Action<bool>::FromLambda(
        [&](bool) { listeningWhenRaised.push_back(first.control->listening); }));
    m_Mover->SetMode(0);
    RunFrame();
    EXPECT_TRUE(first.toggle->get_isOn());
    EXPECT_EQ(listeningWhenRaised, std::vector<bool>{false});
    EXPECT_TRUE(first.control->listening) << "listening again after the refresh";
    EXPECT_EQ(m_Heard, (std::vector<int32_t>{1, 0}));

    first.control->set_enabled(false);
    EXPECT_FALSE(first.control->listening);
    first.toggle->set_isOn(false);
    first.toggle->set_isOn(true);
    m_Mover->SetMode(1);
    RunFrame();
    EXPECT_EQ(m_Mover->get_Mode(), 1) << "a disabled toggle sets nothing";
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}
} // namespace ModeControlTests
} // namespace GameTests
