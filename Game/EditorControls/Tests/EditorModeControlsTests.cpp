// The editor's mode and layer controls: a mode button's highlight follows the mode and its click on the
// current mode announces nothing; the layer indicators show layer 0 and 1 only; the visibility
// controllers follow the mode and the layer; and the input gate locks the pointer input's drags by the
// level's state, the editor's tool mode and the interaction mode.
#include "Game/EditorControls/ModeControls/EditorModeButton.h"
#include "Game/EditorControls/ModeControls/EditorModeVisibility.h"
#include "Game/EditorControls/ModeControls/TerrainLayerButton.h"
#include "Game/EditorControls/ModeControls/TerrainLayerVisibility.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/PointerInputController.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"

#include <string>

namespace GameTests
{
namespace EditorModeControlsTests
{
using Brenvik::EditorMode;
using Brenvik::EditorToolMode;
using Brenvik::LevelState;
using QuarnEngine::GameObject;

// The controls are wired to the base scene's editor and driven in two ways. The button and
// visibility tests click or use the editor's setters and then call Settle, so notifications do the
// work. The gate test writes the state, tool and interaction fields directly and calls OnRefresh
// for every combination, so it checks the decision alone.
class EditorModeControlsTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
        // The listener needs the editor that MakeScene provides, so it is added last. It ignores
        // both modes and only counts.
        m_Editor->add_ModeChanged(Brenvik::ModeChange::FromLambda([this](EditorToolMode, EditorToolMode) { ++m_Announced; }));
    }
    // A control on an inactive object with one child, woken by Settle.
    template <class T> Ref<T> MakeControl(const char* name, Ref<GameObject>& child)
    {
        Ref<GameObject> go = Make(name);
        go->SetActive(false);
        // The child is handed back through the reference parameter, while the component is
        // returned with its object still inactive, so the caller can fill in fields first.
        child = Make("child", go);
        return go->AddComponent<T>();
    }

    int m_Announced = 0;
};

TEST_F(EditorModeControlsTest, AModeButtonsHighlightFollowsTheModeAndTheCurrentModesButtonAnnouncesNothing)
{
    Ref<GameObject> terrainLight;
    Ref<GameObject> objectsLight;
    Ref<Brenvik::EditorModeButton> terrain = MakeControl<Brenvik::EditorModeButton>("terrain", terrainLight);
    terrain->highlight = terrainLight;
    terrain->modeValue = EditorToolMode::Terrain;
    Ref<Brenvik::EditorModeButton> objects = MakeControl<Brenvik::EditorModeButton>("objects", objectsLight);
    objects->highlight = objectsLight;
    objects->modeValue = EditorToolMode::Objects;
    // Activation comes after highlight and modeValue are set on both buttons, so their first
    // update already has what it needs.
    terrain->get_gameObject()->SetActive(true);
    objects->get_gameObject()->SetActive(true);
    Settle();
    EXPECT_FALSE(terrainLight->get_activeSelf());
    EXPECT_TRUE(objectsLight->get_activeSelf());

    objects->OnClick();
    // Settling before the count is read also catches an announcement that would arrive only in a
    // later frame.
    Settle();
    EXPECT_EQ(m_Announced, 0) << "the editor is in that mode already";
    EXPECT_EQ(m_Editor->get_Mode(), EditorToolMode::Objects);

    terrain->OnClick();
    Settle();
    // The counter was never reset: the first click left it at 0, so 1 means exactly one
    // announcement for the real change.
    EXPECT_EQ(m_Announced, 1);
    EXPECT_TRUE(terrainLight->get_activeSelf());
    EXPECT_FALSE(objectsLight->get_activeSelf());
}

TEST_F(EditorModeControlsTest, TheLayerIndicatorsShowLayerZeroAndOneOnlyAndTheVisibilitiesFollowModeAndLayer)
{
    // MakeControl always makes a child, but this button uses its own two indicators instead.
    Ref<GameObject> unused;
    Ref<Brenvik::TerrainLayerButton> button = MakeControl<Brenvik::TerrainLayerButton>("layer one", unused);
    button->layer = 1;
    button->firstIndicator = Make("first", button->get_gameObject());
    button->secondIndicator = Make("second", button->get_gameObject());
    Ref<GameObject> modeChild;
    Ref<Brenvik::EditorModeVisibility> byMode = MakeControl<Brenvik::EditorModeVisibility>("by mode", modeChild);
    byMode->modeValue = EditorToolMode::Paths;
    Ref<GameObject> layerChild;
    Ref<Brenvik::TerrainLayerVisibility> byLayer = MakeControl<Brenvik::TerrainLayerVisibility>("by layer", layerChild);
    byLayer->layer = 1;
    for (Ref<GameObject> go : {button->get_gameObject(), byMode->get_gameObject(), byLayer->get_gameObject()})
        go->SetActive(true);
    Settle();
    // The scene starts on layer 0: the first indicator is on, while the visibility set to layer 1
    // hides its child.
    EXPECT_TRUE(button->firstIndicator->get_activeSelf());
    EXPECT_FALSE(button->secondIndicator->get_activeSelf());
    EXPECT_FALSE(layerChild->get_activeSelf());
    EXPECT_FALSE(modeChild->get_activeSelf());

    // The click sets the layer and the next line sets the mode. One Settle then has to carry both
    // changes to the three controls.
    button->OnClick();
    m_Editor->set_Mode(EditorToolMode::Paths);
    Settle();
    EXPECT_EQ(m_Editor->get_TerrainLayer(), 1);
    EXPECT_FALSE(button->firstIndicator->get_activeSelf());
    EXPECT_TRUE(button->secondIndicator->get_activeSelf());
    EXPECT_TRUE(layerChild->get_activeSelf());
    EXPECT_TRUE(modeChild->get_activeSelf());

    m_Editor->set_TerrainLayer(2);
    // The indicators are refreshed by hand after the layer is set, while the layer visibility is
    // left to follow the change itself.
    button->UpdateIndicators();
    Settle();
    EXPECT_FALSE(button->firstIndicator->get_activeSelf()) << "layer 2 is neither of the two";
    EXPECT_FALSE(button->secondIndicator->get_activeSelf());
    EXPECT_FALSE(layerChild->get_activeSelf());
}

TEST_F(EditorModeControlsTest, TheGateLocksDragsByTheLevelStateTheToolModeAndTheInteractionMode)
{
    Ref<GameObject> holder = Make("gate");
    holder->SetActive(false);
    // The holder is never activated, so the references are assigned by hand and the gate acts only
    // when the test calls OnRefresh.
    Ref<Brenvik::EditorInputGate> gate = holder->AddComponent<Brenvik::EditorInputGate>();
    gate->levelEditor = m_Editor;
    gate->editorState = m_Interaction;
    gate->stateBroadcaster = m_States;
    gate->controller = holder->AddComponent<Brenvik::PointerInputController>();
    // The order must match the digits in the table below, because the result string is built by
    // walking this array.
    const EditorMode interactions[] = {EditorMode::Idle, EditorMode::Placing, EditorMode::Connecting, EditorMode::Moving,
                                       EditorMode::ContextMenu};
    struct Case
    {
        LevelState state;
        EditorToolMode tool;
        // One digit per interaction mode 0, 2, 3, 4, 5: 1 locks.
        const char* locks;
    };
    // Take kStopped with Objects, "01011": Idle and Connecting leave dragging free, while Placing,
    // Moving and ContextMenu lock it. With Terrain or Paths, kStopped locks in every interaction
    // mode and kAltBuilding in none.
    const Case cases[] = {
        {LevelState::kFinished, EditorToolMode::Terrain, "00000"},
        {LevelState::kFinished, EditorToolMode::Objects, "00000"},
        {LevelState::kFinished, EditorToolMode::Paths, "00000"},
        {LevelState::kStopped, EditorToolMode::Terrain, "11111"},
        {LevelState::kStopped, EditorToolMode::Objects, "01011"},
        {LevelState::kStopped, EditorToolMode::Paths, "11111"},
        {LevelState::kAltBuilding, EditorToolMode::Terrain, "00000"},
        {LevelState::kAltBuilding, EditorToolMode::Objects, "01011"},
        {LevelState::kAltBuilding, EditorToolMode::Paths, "00000"},
    };
    for (const Case& c : cases)
    {
        m_States->state = c.state;
        m_Editor->mode = c.tool;
        std::string locked;
        for (EditorMode interaction : interactions)
        {
            m_Interaction->mode = interaction;
            gate->OnRefresh();
            // One controller serves all rows, so a 0 after a 1 also shows that a refresh releases
            // an earlier lock, as when "11111" is followed by "01011".
            locked += gate->controller->panLocked ? '1' : '0';
        }
        EXPECT_EQ(locked, c.locks) << "state " << static_cast<int>(c.state) << ", tool " << static_cast<int>(c.tool);
    }
    // The tool is still Paths from the last row, which with kStopped would lock in every
    // interaction mode, so the unlocked result comes from the missing editor.
    gate->levelEditor = nullptr;
    m_States->state = LevelState::kStopped;
    gate->OnRefresh();
    EXPECT_FALSE(gate->controller->panLocked) << "a level without an editor never locks";
}
} // namespace EditorModeControlsTests
} // namespace GameTests
