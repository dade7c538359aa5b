// The placement buttons: a kind at its limit places nothing and the button still looks released; the
// toggle switches on when the building controller takes its tool (placing at the pointer) and cancels
// the placement when switched off; a variant replacement copies the pose of the anchor and of as many
// parts as the old object has, and a variant whose prefab has no level editor object is refused with an
// error, leaving the selected object and no copy behind.
#include "Game/Bridge/BridgeController.h"
#include "Game/BuildButtons/ModeControls/ModeValue.h"
#include "Game/EditorControls/Placement/KindPlacement.h"
#include "Game/EditorControls/Placement/KindPlacementButton.h"
#include "Game/EditorControls/Placement/KindPlacementToggle.h"
#include "Game/EditorControls/Placement/ReplaceWithVariantButton.h"
#include "Game/EditorTools/KindPalette/KindVariantSource.h"
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"

namespace GameTests
{
namespace PlacementButtonTests
{
using Brenvik::EditorMode;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

class PlacementButtonTest : public EditorToolScene
{
public:
    // The same number is put on the panel's ModeValue and passed to SelectTool, which is what ties
    // the toggle under the panel to the controller's tool.
    static constexpr int32_t kRockTool = 3;

    // The placement tool and the building controller exist before any button is made, so a button
    // can find them while it initialises. The tests assert those references before they rely on
    // them.
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
        m_Placement = Make("Placement Tool")->AddComponent<Brenvik::ObjectPlacementTool>();
        m_Building = Make("Building")->AddComponent<Brenvik::BridgeController>();
        // The panel the buttons sit in: the kind hint and the tool they stand for.
        m_Panel = Make(Brenvik::KindPlacement::kKindHintName);
        // The panel is switched on only when both the hint holder and the tool number are on it.
        m_Panel->SetActive(false);
        m_Hint = m_Panel->AddComponent<Brenvik::EditorObjectKindHolder>();
        m_Panel->AddComponent<Brenvik::ModeValue>()->modeNumber = kRockTool;
        m_Panel->SetActive(true);
        Settle();
        // Mouse input and a fixed pointer position give a placement a known place to start from:
        // (10, 20), which the toggle test expects as the held object's position.
        m_InputMode->SetMode(Brenvik::InputDevice::MouseKeyboard);
        GetInputManager().SetMousePosition(Vector2f(10.0f, 20.0f));
    }
    // The rock kind's holder: the placement components' kind source.
    Ref<Brenvik::EditorObjectKindHolder> MakeRockSource(Ref<GameObject> on)
    {
        Ref<Brenvik::EditorObjectKindHolder> holder = on->AddComponent<Brenvik::EditorObjectKindHolder>();
        holder->SetKind(m_Editor->FindObjectKind(kRock));
        return holder;
    }
    static Ref<QuarnEngine::UI::PointerEventData> Press()
    {
        return ScriptRuntime::New<QuarnEngine::UI::PointerEventData>();
    }

    Ref<Brenvik::ObjectPlacementTool> m_Placement;
    Ref<Brenvik::BridgeController> m_Building;
    Ref<GameObject> m_Panel;
    Ref<Brenvik::EditorObjectKindHolder> m_Hint;
};

TEST_F(PlacementButtonTest, AKindAtItsLimitPlacesNothingButTheButtonLooksReleased)
{
    // Being a child of the panel is what lets the button find the panel's hint as its kindHolder,
    // as asserted below.
    Ref<GameObject> go = Make("rock button", m_Panel);
    go->SetActive(false);
    Ref<QuarnEngine::UI::Button> engineButton = go->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::KindPlacementButton> button = go->AddComponent<Brenvik::KindPlacementButton>();
    Ref<Brenvik::EditorObjectKindHolder> rock = MakeRockSource(go);
    go->SetActive(true);
    Settle();
    ASSERT_EQ(button->kindSource.Get(), rock.Get());
    ASSERT_EQ(button->kindHolder.Get(), m_Hint.Get());
    ASSERT_EQ(button->placementTool.Get(), m_Placement.Get());

    // Three rocks, at x = 0, 2 and 4, use up the kind's limit.
    for (int32_t i = 0; i < 3; ++i)
        Place(kRock, Vector3{2.0f * static_cast<float>(i), 0.0f, 0.0f});
    // Only a pointer-down is sent and no pointer-up follows, so the change out of Pressed checked
    // below has to come from the button's own OnClick.
    engineButton->OnPointerDown(Press());
    ASSERT_EQ(engineButton->get_currentSelectionState(), QuarnEngine::UI::Selectable::SelectionState::Pressed);
    button->OnClick();
    EXPECT_EQ(m_Interaction->get_Mode(), EditorMode::Idle) << "the third rock was the last";
    EXPECT_EQ(m_Registry->Count(kRock), 3);
    EXPECT_NE(engineButton->get_currentSelectionState(), QuarnEngine::UI::Selectable::SelectionState::Pressed);

    // With one rock off the registry the count falls from 3 to 2, and the same press and click now
    // start a placement. The button must look released in this case as well.
    m_Registry->Unregister(m_Registry->Get(0));
    engineButton->OnPointerDown(Press());
    button->OnClick();
    EXPECT_EQ(m_Interaction->get_Mode(), EditorMode::Placing);
    EXPECT_NE(engineButton->get_currentSelectionState(), QuarnEngine::UI::Selectable::SelectionState::Pressed);

    // The handlers are called with no event data, so they must work without reading it. Entering
    // puts the rock kind in the panel's hint and leaving empties it again.
    button->OnPointerEnter(nullptr);
    Settle();
    EXPECT_EQ(m_Hint->get_Value().Get(), m_Editor->FindObjectKind(kRock).Get()) << "the hint while the pointer is over";
    button->OnPointerExit(nullptr);
    Settle();
    EXPECT_FALSE(m_Hint->get_Value());
}

TEST_F(PlacementButtonTest, TheToggleTurnsOnWithItsToolAndCancelsThePlacementWhenSwitchedOff)
{
    Ref<GameObject> go = Make("rock toggle", m_Panel);
    go->SetActive(false);
    Ref<QuarnEngine::UI::Toggle> toggle = go->AddComponent<QuarnEngine::UI::Toggle>();
    // The toggle is put in the off state without raising its change event, so nothing reacts
    // before the test begins.
    toggle->SetIsOnWithoutNotify(false);
    Ref<Brenvik::KindPlacementToggle> placement = go->AddComponent<Brenvik::KindPlacementToggle>();
    Ref<Brenvik::EditorObjectKindHolder> rock = MakeRockSource(go);
    go->SetActive(true);
    Settle();
    ASSERT_EQ(placement->kindSource.Get(), rock.Get());
    ASSERT_EQ(placement->toggle.Get(), toggle.Get());
    ASSERT_EQ(placement->buildingController.Get(), m_Building.Get());
    EXPECT_FALSE(toggle->get_isOn());

    // The tool is selected on the controller and the toggle itself is not touched, so it must
    // follow the controller and start the placement as it turns on.
    m_Building->SelectTool(kRockTool);
    Settle();
    EXPECT_TRUE(toggle->get_isOn());
    ASSERT_EQ(m_Interaction->get_Mode(), EditorMode::Placing);
    ASSERT_TRUE(m_Placement->heldObject);
    // The pointer's (10, 20) appears unchanged as the world position, with z at 0.
    EXPECT_EQ(m_Placement->heldObject->get_transform()->get_position(), (Vector3{10.0f, 20.0f, 0.0f}));

    // Unlike SetIsOnWithoutNotify, this raises the change event, which is what cancels the
    // placement. The mode is back to Idle at once, while the registry is read only after Settle,
    // when the held object has gone.
    toggle->set_isOn(false);
    EXPECT_EQ(m_Interaction->get_Mode(), EditorMode::Idle);
    Settle();
    EXPECT_EQ(m_Registry->Count(kRock), 0) << "the cancelled placement's object is gone";
}

class VariantReplaceTest : public PlacementButtonTest
{
public:
    // A rock prefab whose anchor and parts each have a pivot child, the parts 5 above it.
    void AddPartedPrefab(const char* key, int32_t parts)
    {
        // The parts differ from the anchor only by their local offset of (0, 5, 0), so a part that
        // was given no pose can be told by that offset.
        Ref<GameObject> prefab = AddPrefab(key, kRock);
        Make("anchor", prefab);
        for (int32_t i = 0; i < parts; ++i)
            Make("part", prefab)->get_transform()->set_localPosition(Vector3{0.0f, 5.0f, 0.0f});
        // Added last, when the anchor and part children are already there to be wired as pivots.
        prefab->AddComponent<PivotWiring>();
    }
    // The button over a rock placed from the prefab, with the variant source at the variant.
    Ref<Brenvik::ReplaceWithVariantButton> MakeButton(const char* oldKey, const char* newKey)
    {
        Ref<Brenvik::EditorObjectKind> kind = m_Editor->FindObjectKind(kRock);
        Ref<Brenvik::EditorObjectVariant> variant = ScriptRuntime::New<Brenvik::EditorObjectVariant>();
        variant->prefabKey = System::String::FromUtf8(newKey);
        // The variant is appended to the kind, and fixedIndex below is Count() - 1, so the source
        // picks this one however many variants the kind already has.
        kind->variants->Add(variant);
        // The old object comes from the factory and is marked as spawned, then settles, so that it
        // is the one registered rock before the button exists.
        m_Old = m_Factory->Create(System::String::FromUtf8(oldKey));
        Brenvik::LevelEditorObject::MarkSpawned(m_Old);
        Settle();
        Ref<GameObject> go = Make("replace");
        // The button is added before its kind and variant sources; keeping the object inactive
        // until all are present makes that order harmless.
        go->SetActive(false);
        go->AddComponent<FixedHandle>()->owner = m_Old;
        Ref<Brenvik::ReplaceWithVariantButton> button = go->AddComponent<Brenvik::ReplaceWithVariantButton>();
        go->AddComponent<Brenvik::EditorObjectKindHolder>()->SetKind(kind);
        go->AddComponent<Brenvik::KindVariantSource>()->fixedIndex = kind->variants->Count() - 1;
        go->SetActive(true);
        Settle();
        return button;
    }

    // Kept so that a test can compare it with the registry's object after the click. After a
    // successful replacement it refers to an object that is gone and serves only for that
    // comparison.
    Ref<Brenvik::LevelEditorObject> m_Old;
};

TEST_F(VariantReplaceTest, AVariantWithMorePartsTakesOnlyThePosesOfTheOldParts)
{
    AddPartedPrefab("one part", 1);
    AddPartedPrefab("two parts", 2);
    Ref<Brenvik::ReplaceWithVariantButton> button = MakeButton("one part", "two parts");
    ASSERT_TRUE(button->variantSource && button->variantSource->get_Value());
    Ref<QuarnEngine::Transform> oldAnchor = m_Old->snapAnchor->pivot;
    Ref<QuarnEngine::Transform> oldPart = (*m_Old->parts)[0]->pivot;
    ASSERT_NE(oldAnchor.Get(), nullptr);
    // If a pivot still pointed into the prefab, the moves below would change the prefab, and the
    // new object could match without any pose having been copied.
    ASSERT_TRUE(oldAnchor->IsChildOf(m_Old->get_transform())) << "the copy's pivots are its own";
    // These values differ from the prefab's own, where the anchor is unscaled at the origin and
    // the part sits 5 above it, so finding them on the new object shows that they were copied.
    oldAnchor->set_position(Vector3{4.0f, 1.0f, 0.0f});
    oldAnchor->set_localScale(Vector3{2.0f, 2.0f, 1.0f});
    oldPart->set_position(Vector3{7.0f, -3.0f, 0.0f});

    button->OnClick();
    Settle();
    ASSERT_EQ(m_Registry->Count(kRock), 1);
    // With the count at 1, index 0 is the only rock left, and it must be the new object.
    Ref<Brenvik::LevelEditorObject> made = m_Registry->Get(0);
    EXPECT_NE(made.Get(), m_Old.Get()) << "the old object is gone";
    ASSERT_EQ(made->parts->Count(), 2);
    EXPECT_EQ(made->snapAnchor->pivot->get_position(), (Vector3{4.0f, 1.0f, 0.0f}));
    EXPECT_EQ(made->snapAnchor->pivot->get_localScale(), (Vector3{2.0f, 2.0f, 1.0f}));
    EXPECT_EQ((*made->parts)[0]->pivot->get_position(), (Vector3{7.0f, -3.0f, 0.0f}));
    // The old object has one part and the new one two, so one pose is copied and the second part
    // keeps the prefab's offset.
    EXPECT_EQ((*made->parts)[1]->pivot->get_localPosition(), (Vector3{0.0f, 5.0f, 0.0f})) << "no old part to copy";
}

TEST_F(VariantReplaceTest, AVariantWithoutALevelEditorObjectIsRefusedAndLeavesNoCopy)
{
    AddPartedPrefab("one part", 1);
    Ref<GameObject> plain = Make("plain", m_Prefabs);
    // Put into the factory's table directly, with no level editor object added, so the factory can
    // find the key but the replacement cannot use the result.
    m_Factory->prefabs->Add(System::String::FromUtf8("plain"), plain);
    Ref<Brenvik::ReplaceWithVariantButton> button = MakeButton("one part", "plain");
    Ref<QuarnEngine::Transform> root = Brenvik::EditorObjectFactory::GetContentRoot();
    // Counted after MakeButton, so the old rock is included. An equal count after the click means
    // that the refused copy was removed and the old rock kept.
    const int32_t children = root->get_childCount();

    button->OnClick();
    Settle();
    EXPECT_EQ(CountLogged("has no LevelEditorObject"), 1);
    ASSERT_EQ(m_Registry->Count(kRock), 1);
    EXPECT_EQ(m_Registry->Get(0).Get(), m_Old.Get()) << "the selected object stays";
    EXPECT_EQ(root->get_childCount(), children);
    // The prefab itself has this name as well, so the check relies on Find not seeing the objects
    // under m_Prefabs.
    EXPECT_FALSE(GameObject::Find(System::String::FromUtf8("plain")));
}
} // namespace PlacementButtonTests
} // namespace GameTests
