// The connection controls: the disconnect button usable only with a ready source whose element has
// relations; the connectable visibility hidden while a connection is open and shown again after it; and
// the relation and state visibilities of the selected element.
#include "Game/EditorControls/ConnectionControls.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/EditorHandles/Tests/ConnectionScene.h"
#include "Game/Highlights/HighlightValueHolders.h"
#include "Game/LevelLoading/LevelContainer.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "ScriptAPI/UI/Button.h"

namespace GameTests
{
namespace ConnectionControlsTests
{
using Brenvik::ConnectionTool;
using QuarnEngine::GameObject;

class ConnectionControlsTest : public ConnectionScene
{
public:
    void SetUp() override
    {
        ConnectionScene::SetUp();
        MakeConnectionScene();
        m_Container = m_Tools->AddComponent<Brenvik::LevelContainer>();
        Ref<GameObject> holderObject = Make(ConnectionTool::kSourceHolderName);
        holderObject->AddComponent<Brenvik::HighlightElementHolder>();
        m_Tool = Make("Connection Tool", holderObject)->AddComponent<ConnectionTool>();
        Settle();
        m_Ui = Make("connection ui");
        m_Ui->SetActive(false);
        m_Source = m_Ui->AddComponent<FixedElementSource>();
    }
    void TearDown() override
    {
        m_Tool = nullptr;
        m_Container = nullptr;
        ConnectionScene::TearDown();
    }

    Ref<Brenvik::LevelContainer> m_Container;
    Ref<ConnectionTool> m_Tool;
    Ref<GameObject> m_Ui;
    Ref<FixedElementSource> m_Source;
};

TEST_F(ConnectionControlsTest, DisconnectIsUsableOnlyWithAReadySourceWhoseElementHasRelations)
{
    Ref<Brenvik::SwitchHighlight> driving = MakeSwitch();
    Ref<Brenvik::SwitchTargetHighlight> linked = MakeTarget();
    Ref<Brenvik::SwitchTargetHighlight> lonely = MakeTarget();
    linked->linked->Subscribe(ChannelOf(driving), true, false);
    Ref<QuarnEngine::UI::Button> engineButton = m_Ui->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::DisconnectButton> button = m_Ui->AddComponent<Brenvik::DisconnectButton>();
    m_Ui->SetActive(true);
    Settle();
    ASSERT_EQ(button->selectionSource.GetObject(), static_cast<System::Object*>(m_Source.Get()));
    struct Case
    {
        const char* what;
        bool sourceSet;
        Ref<Brenvik::IHighlightElement> element;
        bool usable;
    };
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
    relationsObject->SetActive(false);
    Ref<GameObject> relationsChild = Make("child", relationsObject);
    Ref<Brenvik::HasRelationsVisibility> relations = relationsObject->AddComponent<Brenvik::HasRelationsVisibility>();
    Ref<GameObject> stateObject = Make("state", m_Ui);
    stateObject->SetActive(false);
    Ref<GameObject> stateChild = Make("child", stateObject);
    Ref<Brenvik::ElementStateVisibility> state = stateObject->AddComponent<Brenvik::ElementStateVisibility>();
    state->value = Brenvik::HighlightStates::kSource;
    m_Ui->SetActive(true);
    relationsObject->SetActive(true);
    stateObject->SetActive(true);
    Settle();
    connectable->OnRefresh();
    EXPECT_TRUE(connectableChild->get_activeSelf());
    relations->OnRefresh();
    EXPECT_TRUE(relationsChild->get_activeSelf());

    m_Tool->BeginConnect(driving);
    connectable->OnRefresh();
    EXPECT_FALSE(connectableChild->get_activeSelf()) << "no targets while connecting";
    driving->set_State(Brenvik::HighlightStates::kShown);
    state->OnRefresh();
    EXPECT_FALSE(stateChild->get_activeSelf());
    driving->set_State(Brenvik::HighlightStates::kSource);
    state->OnRefresh();
    EXPECT_TRUE(stateChild->get_activeSelf());

    m_Tool->EndConnect();
    connectable->OnRefresh();
    EXPECT_TRUE(connectableChild->get_activeSelf());
    m_Source->element = MakeTarget();
    relations->OnRefresh();
    EXPECT_FALSE(relationsChild->get_activeSelf());
}
} // namespace ConnectionControlsTests
} // namespace GameTests
