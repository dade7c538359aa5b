// The object editor controls: visibility by interaction mode ({2, 4}: placing and dragging), the frame
// shown while its owner is focused or selected, the kind action visibility, and the close button, which
// ends only a context menu.
#include "Game/EditorControls/ObjectControls/CloseContextMenuButton.h"
#include "Game/EditorControls/ObjectControls/InteractionModeVisibility.h"
#include "Game/EditorControls/ObjectControls/KindActionVisibility.h"
#include "Game/EditorControls/ObjectControls/SelectedObjectFrame.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/Tests/LevelEditorTestScripts.h"

namespace GameTests
{
namespace ObjectEditorControlsTests
{
using Brenvik::EditorMode;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

class ObjectEditorControlsTest : public EditorToolScene
{
public:
    // The base set-up runs first, then MakeScene, before any test body uses m_Interaction or
    // m_Selection.
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
    }
};

TEST_F(ObjectEditorControlsTest, AModeVisibilityOfPlacingAndDraggingShowsInThoseModesOnly)
{
    Ref<GameObject> go = Make("modes");
    // The object stays inactive while the component is added and its mode list filled, so
    // activation finds the list complete.
    go->SetActive(false);
    Ref<GameObject> child = Make("child", go);
    Ref<Brenvik::InteractionModeVisibility> visibility = go->AddComponent<Brenvik::InteractionModeVisibility>();
    // The list holds plain mode numbers; the table below expects these two to be Placing and
    // Moving.
    visibility->visibleModes->Add(2);
    visibility->visibleModes->Add(4);
    go->SetActive(true);
    Settle();
    // Shown and hidden modes alternate, so each step needs the child to flip and a state left from
    // the step before fails the check.
    for (auto [mode, shown] : {std::pair{EditorMode::Placing, true}, std::pair{EditorMode::Idle, false},
                               std::pair{EditorMode::Moving, true}, std::pair{EditorMode::ContextMenu, false}})
    {
        m_Interaction->SetMode(mode);
        // The child is read only after Settle, which leaves the component time to react after
        // SetMode has returned.
        Settle();
        EXPECT_EQ(child->get_activeSelf(), shown) << "mode " << static_cast<int>(mode);
    }
}

TEST_F(ObjectEditorControlsTest, TheFrameShowsWhileItsOwnerIsFocusedOrSelected)
{
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, Vector3{});
    Ref<Brenvik::LevelEditorObject> other = Place(kRock, Vector3{3.0f, 0.0f, 0.0f});
    Ref<GameObject> go = Make("frame");
    go->SetActive(false);
    Ref<GameObject> child = Make("child", go);
    Ref<FixedHandle> handle = go->AddComponent<FixedHandle>();
    // The handle on the same object supplies the owner, and the frame compares that owner with the
    // focused and the selected object.
    handle->owner = rock;
    Ref<Brenvik::SelectedObjectFrame> frame = go->AddComponent<Brenvik::SelectedObjectFrame>();
    go->SetActive(true);
    Settle();
    struct Case
    {
        const char* what;
        Ref<Brenvik::LevelEditorObject> focused;
        Ref<Brenvik::LevelEditorObject> selected;
        bool shown;
    };
    // The rows run in order on one frame. The third has the focus on the other rock, so selection
    // alone must show the frame; the last has no focus at all and a foreign selection, so a null
    // focus must not count as a match.
    const Case cases[] = {{"focused", rock, {}, true},
                          {"focus moved elsewhere", other, {}, false},
                          {"selected, focus elsewhere", other, rock, true},
                          {"another selected", {}, other, false}};
    for (const Case& c : cases)
    {
        // Both fields are written directly, and OnRefresh is called by hand to make the frame
        // judge them again.
        m_Selection->focused = c.focused;
        m_Selection->selected = c.selected;
        frame->OnRefresh();
        EXPECT_EQ(child->get_activeSelf(), c.shown) << c.what;
    }
}

TEST_F(ObjectEditorControlsTest, TheKindActionVisibilityFollowsTheOwnersKindAndTheDefaultBeforeTheSource)
{
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, Vector3{});
    Ref<Brenvik::LevelEditorObject> fixed = Place(kFixed, Vector3{2.0f, 0.0f, 0.0f});
    Ref<GameObject> go = Make("action");
    go->SetActive(false);
    Ref<GameObject> child = Make("child", go);
    Ref<FixedHandle> handle = go->AddComponent<FixedHandle>();
    Ref<Brenvik::KindActionVisibility> visibility = go->AddComponent<Brenvik::KindActionVisibility>();
    // False here is what the third row expects once there is neither an owner nor an initialised
    // source.
    visibility->defaultVisible = false;
    go->SetActive(true);
    Settle();
    struct Case
    {
        const char* what;
        Ref<Brenvik::LevelEditorObject> owner;
        bool initialized;
        bool shown;
    };
    // The rows share one component, so their order matters. The first two decide by the owner's
    // kind. With no owner, an uninitialised source gives the default, false, while an initialised
    // one leaves the child as it was, which is the false from the row before.
    const Case cases[] = {{"a kind with its action", rock, true, true},
                          {"a kind without", fixed, true, false},
                          {"no owner, the source not initialised: the default", {}, false, false},
                          {"no owner: unchanged", {}, true, false}};
    for (const Case& c : cases)
    {
        handle->owner = c.owner;
        handle->initialized = c.initialized;
        visibility->OnRefresh();
        EXPECT_EQ(child->get_activeSelf(), c.shown) << c.what;
    }
}

TEST_F(ObjectEditorControlsTest, TheCloseButtonEndsAContextMenuAndLeavesOtherModes)
{
    Ref<GameObject> go = Make("close");
    go->SetActive(false);
    Ref<Brenvik::CloseContextMenuButton> button = go->AddComponent<Brenvik::CloseContextMenuButton>();
    go->SetActive(true);
    Settle();
    // Only ContextMenu changes, to Idle; Moving must come out as Moving, so a click cannot break
    // off a drag.
    for (auto [mode, after] : {std::pair{EditorMode::ContextMenu, EditorMode::Idle}, std::pair{EditorMode::Moving, EditorMode::Moving}})
    {
        // The mode field is set directly, without going through SetMode, and the result is read
        // straight after the click with no Settle, so OnClick has to change the mode before it
        // returns.
        m_Interaction->mode = mode;
        button->OnClick();
        EXPECT_EQ(m_Interaction->get_Mode(), after);
    }
}
} // namespace ObjectEditorControlsTests
} // namespace GameTests
