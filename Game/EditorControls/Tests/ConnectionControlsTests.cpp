// The connection controls: the disconnect button usable only with a ready source whose element has
// relations; the connectable visibility hidden while a connection is open and shown again after it; the
// relation and state visibilities of the selected element; the menu's connect button keeping the element
// it found first; the switch target finder matching the on-list flag; the portal group usable only with
// more than three portal elements in the level; the pass-through adapters; and the row buttons of an
// object's switch-driven row.
#include "Game/EditorControls/Connections/ConnectableVisibility.h"
#include "Game/EditorControls/Connections/DisconnectButton.h"
#include "Game/EditorControls/Connections/ElementStateVisibility.h"
#include "Game/EditorControls/Connections/HasRelationsVisibility.h"
#include "Game/EditorControls/ElementPassThroughAdapter.h"
#include "Game/EditorControls/MenuConnectButton.h"
#include "Game/EditorControls/ObjectControls/AddRowItemButton.h"
#include "Game/EditorControls/ObjectControls/ConnectableGroup.h"
#include "Game/EditorControls/ObjectControls/IndexedComponentPassThroughAdapter.h"
#include "Game/EditorControls/ObjectControls/RemoveRowItemButton.h"
#include "Game/EditorControls/PassThroughSource.h"
#include "Game/EditorControls/SwitchTargetFinder.h"
#include "Game/EditorControls/SwitchTargetPassThroughAdapter.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/EditorHandles/Tests/ConnectionScene.h"
#include "Game/Highlights/HighlightElementHolder.h"
#include "Game/LevelLoading/LevelContainer.h"
#include "Game/Switches/SwitchableRow.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace GameTests
{
namespace ConnectionControlsTests
{
using Brenvik::ConnectionTool;
using QuarnEngine::GameObject;

// Adds to the shared connection scene a level container, a connection tool below its source
// holder, and an inactive UI object with an element source the tests can set. A test puts the
// components it examines on m_Ui or on children of it, then either activates it and settles, or
// calls the components directly while it stays inactive.
class ConnectionControlsTest : public ConnectionScene
{
public:
    void SetUp() override
    {
        ConnectionScene::SetUp();
        MakeConnectionScene();
        m_Container = m_Tools->AddComponent<Brenvik::LevelContainer>();
        // The holder object is made first because the tool is parented to it; the menu test later
        // reads the held element through the tool's sourceHolder.
        Ref<GameObject> holderObject = Make(ConnectionTool::kSourceHolderName);
        holderObject->AddComponent<Brenvik::HighlightElementHolder>();
        m_Tool = Make("Connection Tool", holderObject)->AddComponent<ConnectionTool>();
        Settle();
        m_Ui = Make("connection ui");
        // Inactive while a test is still adding components, so that one that looks up its
        // neighbours, as the disconnect button does its source, finds them all on activation.
        m_Ui->SetActive(false);
        m_Source = m_Ui->AddComponent<FixedElementSource>();
    }
    void TearDown() override
    {
        // The fixture lets go of its own references before the base takes the scene down.
        m_Tool = nullptr;
        m_Container = nullptr;
        ConnectionScene::TearDown();
    }

    Ref<Brenvik::LevelContainer> m_Container;
    Ref<ConnectionTool> m_Tool;
    Ref<GameObject> m_Ui;
    Ref<FixedElementSource> m_Source;
};

// Runs one button through four combinations of source and element, with a refresh after each
// change.
TEST_F(ConnectionControlsTest, DisconnectIsUsableOnlyWithAReadySourceWhoseElementHasRelations)
{
    Ref<Brenvik::SwitchHighlight> driving = MakeSwitch();
    Ref<Brenvik::SwitchTargetHighlight> linked = MakeTarget();
    Ref<Brenvik::SwitchTargetHighlight> lonely = MakeTarget();
    // This subscription to the switch's channel is the relation; lonely is made the same way
    // without it, so the two targets differ in that alone.
    linked->linked->Subscribe(ChannelOf(driving), true, false);
    Ref<QuarnEngine::UI::Button> engineButton = m_Ui->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::DisconnectButton> button = m_Ui->AddComponent<Brenvik::DisconnectButton>();
    m_Ui->SetActive(true);
    Settle();
    // The lookup is checked here on its own, because the loop overwrites selectionSource by hand.
    ASSERT_EQ(button->selectionSource.GetObject(), static_cast<System::Object*>(m_Source.Get()));
    struct Case
    {
        const char* what;
        bool sourceSet;
        Ref<Brenvik::IHighlightElement> element;
        bool usable;
    };
    // The usable case comes first, so the second one shows a refresh turning the button off. That
    // second case leaves the linked element on m_Source and takes the source from the button
    // alone, so its false comes from the missing source and not from the element.
    const Case cases[] = {{"a linked element", true, linked, true},
                          {"no source, though the element is linked", false, linked, false},
                          {"an element without relations", true, lonely, false},
                          {"no element", true, {}, false}};
    for (const Case& c : cases)
    {
        m_Source->element = c.element;
        button->selectionSource = c.sourceSet ? Ref<Brenvik::IHighlightElementSource>(m_Source) : nullptr;
        button->OnRefresh();
        EXPECT_EQ(engineButton->get_interactable(), c.usable) << c.what;
    }
}

// Takes three visibilities through one connection: the connectable one before, during and after
// it, the relation one before and after, and the state one while it is open.
TEST_F(ConnectionControlsTest, TheConnectableVisibilityHidesWhileAConnectionIsOpenAndTheElementVisibilitiesFollowIt)
{
    Ref<GameObject> root = Make("content");
    Ref<Brenvik::SwitchHighlight> driving = MakeSwitch();
    Ref<Brenvik::SwitchTargetHighlight> linked = MakeTarget();
    linked->linked->Subscribe(ChannelOf(driving), true, false);
    driving->get_transform()->SetParent(root->get_transform());
    m_Container->set_ContentRoot(root);
    m_Source->element = driving;
    Ref<GameObject> connectableChild = Make("connectable", m_Ui);
    Ref<Brenvik::ConnectableVisibility> connectable = m_Ui->AddComponent<Brenvik::ConnectableVisibility>();
    Ref<GameObject> relationsObject = Make("relations", m_Ui);
    // This object and the state object start inactive on their own, so that each visibility has
    // its child, and the state one its value, before it first runs.
    relationsObject->SetActive(false);
    Ref<GameObject> relationsChild = Make("child", relationsObject);
    Ref<Brenvik::HasRelationsVisibility> relations = relationsObject->AddComponent<Brenvik::HasRelationsVisibility>();
    Ref<GameObject> stateObject = Make("state", m_Ui);
    stateObject->SetActive(false);
    Ref<GameObject> stateChild = Make("child", stateObject);
    Ref<Brenvik::ElementStateVisibility> state = stateObject->AddComponent<Brenvik::ElementStateVisibility>();
    state->value = Brenvik::HighlightStates::kSource;
    m_Ui->SetActive(true);
    // Activating m_Ui does not change the children's own flags, so both have to be switched on as
    // well.
    relationsObject->SetActive(true);
    stateObject->SetActive(true);
    Settle();
    connectable->OnRefresh();
    // The checks read activeSelf, the object's own flag, which a hidden parent leaves alone. The
    // relation and state objects are themselves children of m_Ui, where the connectable visibility
    // sits, so a check of the effective state would mix the answers.
    EXPECT_TRUE(connectableChild->get_activeSelf());
    relations->OnRefresh();
    EXPECT_TRUE(relationsChild->get_activeSelf());

    m_Tool->BeginConnect(driving);
    connectable->OnRefresh();
    EXPECT_FALSE(connectableChild->get_activeSelf()) << "no targets while connecting";
    // The state is set outright, so the check does not depend on what BeginConnect left. The
    // element and the open connection stay the same for both values; just the move from kShown to
    // kSource turns the child on.
    driving->set_State(Brenvik::HighlightStates::kShown);
    state->OnRefresh();
    EXPECT_FALSE(stateChild->get_activeSelf());
    driving->set_State(Brenvik::HighlightStates::kSource);
    state->OnRefresh();
    EXPECT_TRUE(stateChild->get_activeSelf());

    m_Tool->EndConnect();
    connectable->OnRefresh();
    EXPECT_TRUE(connectableChild->get_activeSelf());
    // A new target without a subscription takes the switch's place, so the relation visibility has
    // to ask the source's present element and drop its earlier answer.
    m_Source->element = MakeTarget();
    relations->OnRefresh();
    EXPECT_FALSE(relationsChild->get_activeSelf());
}

// Points the menu at a second object after the button has found its element, then checks that both
// a refresh and a click stay with the first.
TEST_F(ConnectionControlsTest, TheMenuConnectButtonKeepsTheElementItFoundFirst)
{
    Ref<Brenvik::SwitchTargetHighlight> first = MakeTarget();
    Ref<Brenvik::SwitchTargetHighlight> second = MakeTarget();
    m_Ui->AddComponent<QuarnEngine::UI::Button>();
    Ref<FixedHandle> menu = m_Ui->AddComponent<FixedHandle>();
    // The FixedHandle plays the menu's source: its owner is the object on which the button looks
    // for an element.
    menu->owner = first->get_Owner();
    Ref<Brenvik::MenuConnectButton> button = m_Ui->AddComponent<Brenvik::MenuConnectButton>();
    m_Ui->SetActive(true);
    Settle();
    ASSERT_EQ(button->element.GetObject(), static_cast<System::Object*>(first.Get()));

    menu->owner = second->get_Owner();
    button->OnRefresh();
    EXPECT_EQ(button->element.GetObject(), static_cast<System::Object*>(first.Get())) << "the menu opened for another object";
    // The menu is opened first so that the click has a context menu to close; the mode checked at
    // the end shows that the connection took its place.
    m_Interaction->OpenContextMenu(QuarnEngine::Vector2{});
    button->OnClick();
    // The menu names the second object by now, so finding the first in the holder proves that the
    // click used the kept element and did not search again.
    EXPECT_EQ(m_Tool->sourceHolder->get_Held().GetObject(), static_cast<System::Object*>(first.Get()));
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Connecting);
}

// Puts two targets with opposite flags into one object's hierarchy, the off-list one on an
// inactive child.
TEST_F(ConnectionControlsTest, TheSwitchTargetFinderTakesTheFirstTargetWithTheWantedList)
{
    Ref<Brenvik::SwitchTargetHighlight> onList = MakeTarget(true);
    Ref<Brenvik::LevelEditorObject> owner = onList->get_Owner();
    Ref<GameObject> below = Make("off listener", owner->get_gameObject());
    below->SetActive(false);
    below->AddComponent<Brenvik::SwitchableObject>();
    Ref<Brenvik::SwitchTargetHighlight> offList = below->AddComponent<Brenvik::SwitchTargetHighlight>();
    offList->listensToOn = false;
    Ref<Brenvik::SwitchTargetFinder> finder = m_Ui->AddComponent<Brenvik::SwitchTargetFinder>();
    // Both passes search the same hierarchy. The false pass has to reject onList and reach the
    // inactive child, which a search of active objects alone would miss.
    for (auto [match, expected] : {std::pair{true, onList.Get()}, std::pair{false, offList.Get()}})
    {
        finder->matchListensToOn = match;
        EXPECT_EQ(finder->Transform(owner).Get(), expected) << "matching " << match << ", the inactive one included";
    }
    // Both flags are false now, so a search for true runs through all the targets and ends without
    // a match. The call with nullptr below covers the early return for no object.
    onList->listensToOn = false;
    finder->matchListensToOn = true;
    EXPECT_FALSE(finder->Transform(owner)) << "no target on the on-list";
    EXPECT_FALSE(finder->Transform(nullptr));
}

// Calls Transform directly on each adapter, so m_Ui is not activated and no source is connected.
TEST_F(ConnectionControlsTest, ThePassThroughAdaptersGiveBackWhatTheyAreHanded)
{
    Ref<Brenvik::SwitchTargetHighlight> target = MakeTarget();
    Ref<Brenvik::LevelEditorObject> owner = target->get_Owner();
    Ref<Brenvik::IndexedComponent> indexed = owner->get_gameObject()->AddComponent<Brenvik::IndexedComponent>();
    Ref<Brenvik::ElementPassThroughAdapter> element = m_Ui->AddComponent<Brenvik::ElementPassThroughAdapter>();
    Ref<Brenvik::SwitchTargetPassThroughAdapter> switchTarget =
        m_Ui->AddComponent<Brenvik::SwitchTargetPassThroughAdapter>();
    Ref<Brenvik::IndexedComponentPassThroughAdapter> component =
        m_Ui->AddComponent<Brenvik::IndexedComponentPassThroughAdapter>();
    Ref<Brenvik::PassThroughSource> object = m_Ui->AddComponent<Brenvik::PassThroughSource>();
    // Each row: what the adapter gives for a value and for none.
    struct Case
    {
        const char* adapter;
        System::Object* given;
        System::Object* passed;
        System::Object* passedNone;
    };
    // The results are computed while the table is built, and the loop just compares them. Reducing
    // them to plain object pointers lets four reference types share one row type and makes the
    // check one of identity: an adapter that gave back a copy would fail.
    const Case cases[] = {
        {"element", target.Get(), element->Transform(Ref<Brenvik::IHighlightElement>(target)).GetObject(),
         element->Transform(nullptr).GetObject()},
        {"switch target", target.Get(), switchTarget->Transform(target).Get(), switchTarget->Transform(nullptr).Get()},
        {"indexed component", indexed.Get(), component->Transform(indexed).Get(), component->Transform(nullptr).Get()},
        {"editor object", owner.Get(), object->Transform(owner).Get(), object->Transform(nullptr).Get()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.adapter);
        EXPECT_EQ(c.passed, c.given);
        EXPECT_EQ(c.passedNone, nullptr);
    }
}

// Takes the number of portals from three to four, across the limit, and checks when the group
// takes notice.
TEST_F(ConnectionControlsTest, APortalsGroupIsUsableOnlyWithMoreThanThreePortalElements)
{
    Ref<Brenvik::PairHighlight> portal = MakePortal(0, 0.0f);
    MakePortal(0, 3.0f);
    MakePortal(1, 6.0f);
    Ref<FixedHandle> owner = m_Ui->AddComponent<FixedHandle>();
    owner->owner = portal->get_Owner();
    Ref<QuarnEngine::CanvasGroup> canvasGroup = m_Ui->AddComponent<QuarnEngine::CanvasGroup>();
    Ref<Brenvik::ConnectableGroup> group = m_Ui->AddComponent<Brenvik::ConnectableGroup>();
    m_Ui->SetActive(true);
    Settle();
    // The steps below rely on the element being cached already, so that is made certain first.
    ASSERT_EQ(group->cachedElement.GetObject(), static_cast<System::Object*>(portal.Get()));
    EXPECT_FALSE(canvasGroup->get_interactable()) << "three portal elements";

    // There are four portals from here on, yet a refresh alone still answers from what it kept at
    // three.
    MakePortal(1, 9.0f);
    group->OnRefresh();
    EXPECT_FALSE(canvasGroup->get_interactable()) << "the cached element keeps the answer until a change";
    // The pre-refresh has to come before the refresh: it makes the group look again, and four is
    // more than three.
    group->OnPreRefresh();
    group->OnRefresh();
    EXPECT_TRUE(canvasGroup->get_interactable()) << "four portal elements";
}

// Works one row with room for two items through its add and remove buttons. The steps form a
// sequence in which each starts from the count the one before it left, so they cannot be
// reordered.
TEST_F(ConnectionControlsTest, TheAddButtonTurnsOffAtTheRowsCapacityAndOnAgainAfterARemoval)
{
    Ref<Brenvik::LevelEditorObject> owner = Place(kRock, QuarnEngine::Vector3{});
    Ref<GameObject> lamp = Make("lamp", m_Prefabs);
    lamp->AddComponent<Brenvik::SwitchableObject>();
    Ref<GameObject> rowObject = Make("row", owner->get_gameObject());
    // The row stays inactive until its prefab and capacity are set, so that it does not start
    // without them.
    rowObject->SetActive(false);
    Ref<Brenvik::SwitchableRow> row = rowObject->AddComponent<Brenvik::SwitchableRow>();
    row->itemPrefab = lamp;
    row->maxItems = 2;
    rowObject->SetActive(true);
    m_Ui->AddComponent<FixedHandle>()->owner = owner;
    // Each handler gets an object with an engine button of its own, so the add button's usable
    // state is read apart from the remove button's.
    Ref<GameObject> addObject = Make("add", m_Ui);
    Ref<QuarnEngine::UI::Button> addButton = addObject->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::AddRowItemButton> add = addObject->AddComponent<Brenvik::AddRowItemButton>();
    Ref<GameObject> removeObject = Make("remove", m_Ui);
    removeObject->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::RemoveRowItemButton> remove = removeObject->AddComponent<Brenvik::RemoveRowItemButton>();
    m_Ui->SetActive(true);
    Settle();
    // Both buttons must have found the same row, or the counts below would say nothing about how
    // they work together.
    ASSERT_EQ(add->itemRow.Get(), row.Get());
    ASSERT_EQ(remove->itemRow.Get(), row.Get());
    struct Step
    {
        const char* what;
        Ref<Brenvik::ButtonClickHandler> clicked;
        int32_t items;
        bool addUsable;
    };
    // The count runs 0, 1, 2, 2, 1, 0, 0, and the add button is off just while it is 2. The third
    // and the last step click at the two ends of the range, where the count must stay.
    const Step steps[] = {{"one item", add, 1, true},
                          {"at capacity", add, 2, false},
                          {"a click at capacity adds nothing", add, 2, false},
                          {"after a removal", remove, 1, true},
                          {"empty", remove, 0, true},
                          {"a removal from an empty row", remove, 0, true}};
    EXPECT_TRUE(addButton->get_interactable()) << "an empty row";
    for (const Step& step : steps)
    {
        // The handler is called directly, whatever the engine button's usable state, so the click
        // at capacity tests the limit behind the button and not merely the disabled button.
        step.clicked->OnClick();
        // Settling after each click lets the changed row reach the add button before its state is
        // read.
        Settle();
        EXPECT_EQ(row->items->Count(), step.items) << step.what;
        EXPECT_EQ(addButton->get_interactable(), step.addUsable) << step.what;
    }
}
} // namespace ConnectionControlsTests
} // namespace GameTests
