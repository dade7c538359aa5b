// The editor's panel controllers: a group usable in listed interaction modes only; a group usable while
// its kind may be placed once more, following registrations and removals; the variant choice hidden for
// a kind of one variant; the same-variant mark hidden while a source has no variant, inverted or not; and
// the bool state visibility; the level class visibility over the record classes; and the deselect button,
// which clears the selection only while the editor is idle.
#include "Game/EditorControls/PanelStates/BoolStateVisibility.h"
#include "Game/EditorControls/PanelStates/EditorModeInteractable.h"
#include "Game/EditorControls/PanelStates/KindPlaceableInteractable.h"
#include "Game/EditorControls/PanelStates/LevelClassVisibility.h"
#include "Game/EditorControls/PanelStates/SameVariantVisibility.h"
#include "Game/EditorControls/PanelStates/VariantChoiceVisibility.h"
#include "Game/EditorControls/Placement/DeselectButton.h"
#include "Game/EditorTools/KindPalette/EditorObjectKindHolder.h"
#include "Game/EditorTools/KindPalette/KindVariantSource.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/LevelCatalog/DownloadedLevelEntry.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Switches/BoolState.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace GameTests
{
namespace EditorPanelControlsTests
{
using Brenvik::EditorMode;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

// The panel tests put a controller on an inactive object, activate it and then read either a
// canvas group or the active flag of a child. The helpers keep two conventions the tests rely on:
// groups dim to 0.25 when unusable, and kind holders have their kind before they wake. Where a
// test replaces a source after activation, it calls the controller's update by hand, since
// assigning the field is not taken as a change.
class EditorPanelControlsTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
    }
    template <class T> Ref<T> MakeGroup(const char* name)
    {
        Ref<GameObject> go = Make(name);
        go->SetActive(false);
        // The canvas group is added before the controller, so it is already on the object when the
        // controller wakes.
        go->AddComponent<QuarnEngine::CanvasGroup>();
        Ref<T> group = go->AddComponent<T>();
        // The dimmed alpha is far from 1, which lets Usable recognise both states. A group made
        // without this value would fail its alpha check.
        group->alphaWhenNotInteractable = 0.25f;
        return group;
    }
    Ref<Brenvik::EditorObjectKindHolder> MakeKindHolder(Ref<Brenvik::EditorObjectKind> kind, const char* name = "kind")
    {
        Ref<GameObject> go = Make(name);
        go->SetActive(false);
        Ref<Brenvik::EditorObjectKindHolder> holder = go->AddComponent<Brenvik::EditorObjectKindHolder>();
        // The kind is set while the object is inactive, so the holder never wakes without one. The
        // holder is returned already active.
        holder->SetKind(kind);
        go->SetActive(true);
        return holder;
    }
    static bool Usable(const Ref<Brenvik::CanvasGroupInteractable>& group)
    {
        // Each call is also a check: the alpha must agree with the interactable flag, 1 when
        // usable and 0.25 when not. The group must have been through Settle, because its
        // canvasGroup is read without a null check.
        const bool usable = group->canvasGroup->get_interactable();
        EXPECT_FLOAT_EQ(group->canvasGroup->get_alpha(), usable ? 1.0f : 0.25f);
        return usable;
    }
};

TEST_F(EditorPanelControlsTest, AModeGroupIsUsableWhileIdleOnlyWhenOnlyIdleIsAllowed)
{
    Ref<Brenvik::EditorModeInteractable> group = MakeGroup<Brenvik::EditorModeInteractable>("idle only");
    // The list holds modes as numbers, and 0 is Idle.
    group->allowedModes->Add(0);
    group->get_gameObject()->SetActive(true);
    Settle();
    // Idle comes first and last, so the final row shows the group becoming usable again after two
    // modes that turned it off.
    for (auto [mode, usable] : {std::pair{EditorMode::Idle, true}, std::pair{EditorMode::Placing, false},
                                std::pair{EditorMode::Moving, false}, std::pair{EditorMode::Idle, true}})
    {
        m_Interaction->SetMode(mode);
        Settle();
        EXPECT_EQ(Usable(group), usable) << "mode " << static_cast<int>(mode);
    }
}

TEST_F(EditorPanelControlsTest, AKindGroupTurnsOffAtItsLimitAndOnAgainAfterARemoval)
{
    Ref<Brenvik::EditorObjectKind> rock = m_Editor->FindObjectKind(kRock);
    // The limit is set before the group first evaluates the kind. With a limit of 2 the group is
    // usable at 0 and 1 placed rocks, unusable at 2, and usable again when the removal brings the
    // count back to 1.
    rock->limit = 2;
    Ref<Brenvik::KindPlaceableInteractable> group = MakeGroup<Brenvik::KindPlaceableInteractable>("rock button");
    Ref<Brenvik::EditorObjectKindHolder> holder = MakeKindHolder(rock);
    group->get_gameObject()->SetActive(true);
    Settle();
    // The scene's reference, whatever the lookup found.
    group->kindSource = holder;
    // The source was replaced after initialisation, so the group has to be recalculated by hand
    // before its first check.
    group->UpdateInteractable();
    ASSERT_TRUE(Usable(group));
    Ref<Brenvik::LevelEditorObject> first = Place(kRock, Vector3{});
    EXPECT_TRUE(Usable(group));
    Ref<Brenvik::LevelEditorObject> second = Place(kRock, Vector3{2.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Usable(group)) << "the second of two";
    // Nothing settles between the removal and the check, so the group must react to the registry's
    // notification directly.
    m_Registry->Unregister(second);
    EXPECT_TRUE(Usable(group));
}

TEST_F(EditorPanelControlsTest, TheVariantChoiceHidesForOneVariantAndTheSameVariantMarkHidesWithoutBothSources)
{
    Ref<Brenvik::EditorObjectKind> rock = m_Editor->FindObjectKind(kRock);
    Ref<GameObject> choiceObject = Make("choice");
    choiceObject->SetActive(false);
    Ref<GameObject> choiceChild = Make("child", choiceObject);
    Ref<Brenvik::VariantChoiceVisibility> choice = choiceObject->AddComponent<Brenvik::VariantChoiceVisibility>();
    Ref<Brenvik::EditorObjectKindHolder> holder = MakeKindHolder(rock);
    choiceObject->SetActive(true);
    Settle();
    // The target is assigned after Settle for a known source, and the explicit refresh makes the
    // controller read it.
    choice->target = holder;
    choice->OnRefresh();
    EXPECT_FALSE(choiceChild->get_activeSelf()) << "one variant";
    // This takes the kind from one variant to two, which is the point where a choice exists. The
    // added variant at index 1 is used again in the loop below.
    rock->variants->Add(ScriptRuntime::New<Brenvik::EditorObjectVariant>());
    choice->OnRefresh();
    EXPECT_TRUE(choiceChild->get_activeSelf());

    Ref<Brenvik::EditorObjectVariant> variant = (*rock->variants)[0];
    // Each pass builds its own mark and sources, so nothing carries over from the pass before
    // except the kind with its two variants.
    for (bool invert : {false, true})
    {
        SCOPED_TRACE(invert ? "inverted" : "not inverted");
        Ref<GameObject> markObject = Make("same variant");
        markObject->SetActive(false);
        Ref<GameObject> markChild = Make("child", markObject);
        Ref<Brenvik::SameVariantVisibility> mark = markObject->AddComponent<Brenvik::SameVariantVisibility>();
        mark->invert = invert;
        Ref<GameObject> sources = Make("sources");
        // Keeping the sources inactive holds them uninitialised through the next two checks. Both
        // expect a hidden mark whatever invert says, so the missing sources are decided before the
        // inversion is applied.
        sources->SetActive(false);
        Ref<Brenvik::KindVariantSource> chosen = sources->AddComponent<Brenvik::KindVariantSource>();
        Ref<Brenvik::KindVariantSource> other = sources->AddComponent<Brenvik::KindVariantSource>();
        markObject->SetActive(true);
        mark->target = chosen;
        mark->otherVariantSource = other;
        mark->OnRefresh();
        EXPECT_FALSE(markChild->get_activeSelf()) << "neither source has initialised";
        // Equal values alone must not show the mark. Without this step, a controller that compared
        // values and ignored initialisation would pass.
        chosen->SetValue(variant);
        other->SetValue(variant);
        mark->OnRefresh();
        EXPECT_FALSE(markChild->get_activeSelf()) << "values, but the sources are still initialising";

        // The holder goes on the same object as the two sources and supplies their kind before
        // activation, so both initialise on the first variant.
        sources->AddComponent<Brenvik::EditorObjectKindHolder>()->SetKind(rock);
        sources->SetActive(true);
        Settle();
        mark->OnRefresh();
        EXPECT_EQ(markChild->get_activeSelf(), !invert) << "both on the first variant";
        // The other source moves to the second variant while the chosen one stays on the first.
        // Not inverted, the mark goes from shown to hidden; inverted, from hidden to shown.
        other->fixedIndex = 1;
        Settle();
        mark->OnRefresh();
        EXPECT_EQ(markChild->get_activeSelf(), invert) << "another variant";
    }
}
TEST_F(EditorPanelControlsTest, TheBoolStateVisibilityTakesTheCurrentStateAndFollowsItsChanges)
{
    Ref<GameObject> go = Make("bool state");
    go->SetActive(false);
    Ref<GameObject> child = Make("child", go);
    Ref<Brenvik::BoolState> state = go->AddComponent<Brenvik::BoolState>();
    // The field is written before activation, so no change is reported and the visibility has to
    // read the current value when it initialises.
    state->state = true;
    go->AddComponent<Brenvik::BoolStateVisibility>();
    go->SetActive(true);
    Settle();
    EXPECT_TRUE(child->get_activeSelf());
    // The setter is used from here on, and the checks follow without Settle, so the child must
    // change within the call.
    state->set_State(false);
    EXPECT_FALSE(child->get_activeSelf());
    state->set_State(true);
    EXPECT_TRUE(child->get_activeSelf());
}

TEST_F(EditorPanelControlsTest, DeselectClearsTheSelectionWhileIdleAndDoesNothingWhileDragging)
{
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, Vector3{});
    Ref<GameObject> go = Make("deselect");
    go->SetActive(false);
    Ref<Brenvik::DeselectButton> button = go->AddComponent<Brenvik::DeselectButton>();
    go->SetActive(true);
    Settle();
    // The button was given no reference, so this confirms that it found the scene's interaction
    // state, the object whose mode the loop changes.
    ASSERT_EQ(button->editorState.Get(), m_Interaction.Get());
    // Idle is last because it is the only mode that clears the selection. The two earlier rows
    // show the click being ignored.
    for (auto [mode, kept] : {std::pair{EditorMode::Moving, true}, std::pair{EditorMode::Connecting, true},
                              std::pair{EditorMode::Idle, false}})
    {
        m_Selection->SetSelected(rock);
        // The rock is selected again on every pass and checked before the click, so an empty
        // selection afterwards can only be the button's doing.
        ASSERT_EQ(m_Selection->get_Selected().Get(), static_cast<System::Object*>(rock.Get()));
        m_Interaction->mode = mode;
        button->OnClick();
        EXPECT_EQ(static_cast<bool>(m_Selection->get_Selected()), kept) << "mode " << static_cast<int>(mode);
    }
}

TEST_F(EditorPanelControlsTest, TheLevelClassVisibilityShowsTheListedRecordClassesOnly)
{
    Ref<GameObject> go = Make("level class");
    go->SetActive(false);
    Ref<GameObject> child = Make("child", go);
    Ref<Brenvik::LevelClassVisibility> visibility = go->AddComponent<Brenvik::LevelClassVisibility>();
    // Classes 0 and 2 are listed and 1 is left out between them, so a test for a range instead of
    // membership would wrongly show the player's own level.
    visibility->allowedClasses->Add(0);
    visibility->allowedClasses->Add(2);
    go->SetActive(true);
    Settle();
    ASSERT_EQ(visibility->target.GetObject(), static_cast<System::Object*>(m_LevelSource.Get()));
    struct Case
    {
        const char* what;
        Ref<Brenvik::PlayableEntry> level;
        bool shown;
    };
    // The rows go shown, hidden, shown, hidden, so each refresh has to change the child. The last
    // row has no level, and that must hide the child without reading a class.
    const Case cases[] = {{"a catalogue level (class 0)", MakeLevel(0, false, false), true},
                          {"the player's own level (class 1)", MakeLevel(0, false, true), false},
                          {"a downloaded level (class 2)",
                           ScriptRuntime::New<Brenvik::DownloadedLevelEntry>(ScriptRuntime::New<Brenvik::DownloadRecord>(
                               0, System::String::FromUtf8("level.dat"), 7, nullptr)),
                           true},
                          {"no level", nullptr, false}};
    for (const Case& c : cases)
    {
        // The level is written straight to the field, so the refresh on the next line is what
        // makes the visibility look at it.
        m_LevelSource->currentLevel = c.level;
        visibility->OnRefresh();
        EXPECT_EQ(child->get_activeSelf(), c.shown) << c.what;
    }
}
} // namespace EditorPanelControlsTests
} // namespace GameTests
