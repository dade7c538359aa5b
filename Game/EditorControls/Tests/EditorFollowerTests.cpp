// The editor's followers and small components: the state switch enables its behaviour in the editor
// states 8 and 9 only; the collider rebuild follows the path's changes once the collider has a body; a
// contributor's items leave the shared list once, however often it is disabled; the touch target is
// widened for touch and restored for the mouse; and the selection kind visibility shows listed kinds only.
#include "Game/EditorControls/ColliderRebuildOnChange.h"
#include "Game/EditorControls/EditorStateBehaviourSwitch.h"
#include "Game/EditorControls/ModeControls/EditorMarkerBehaviour.h"
#include "Game/EditorControls/ObjectListContributor.h"
#include "Game/EditorControls/ScreenAnchoredMarker.h"
#include "Game/EditorControls/SelectionKindVisibility.h"
#include "Game/EditorControls/SharedObjectList.h"
#include "Game/EditorControls/TouchTargetScaler.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <vector>

namespace GameTests
{
namespace EditorFollowerTests
{
using Brenvik::LevelState;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

// The tests share one pattern: build the object switched off, fill in its fields, then activate it
// and call Settle, so that the component under test initialises against finished wiring. After
// that a test changes one input, such as the level state, the path, the input mode or the
// selection, and reads the visible result. Some steps go through a setter that reports the change;
// others write a field and call OnRefresh by hand, which separates the component's decision from
// its notification.
class EditorFollowerTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
    }
    Ref<GameObject> Inactive(const char* name, Ref<GameObject> parent = {})
    {
        // The object is switched off before it is returned, so components the test adds to it stay
        // unstarted until the test activates it.
        Ref<GameObject> go = Make(name, parent);
        go->SetActive(false);
        return go;
    }
    void SetPath(const Ref<Brenvik::PolylinePath>& path, std::vector<std::pair<float, float>> points)
    {
        // A fresh list is built for each call, so a second path shares nothing with the first.
        // Points are x, y pairs and z is fixed at 0.
        auto list = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PathPoint>>();
        for (auto [x, y] : points)
            list->Add(Brenvik::PathPoint{x, y, 0.0f});
        path->SetPoints(list, false);
    }
};

TEST_F(EditorFollowerTest, TheStateSwitchEnablesItsBehaviourInTheEditorStatesOnly)
{
    Ref<GameObject> go = Inactive("switched");
    Ref<Brenvik::EditorMarkerBehaviour> target = go->AddComponent<Brenvik::EditorMarkerBehaviour>();
    go->AddComponent<Brenvik::EditorStateBehaviourSwitch>();
    // The state is set before activation, so the first check covers the value read at
    // initialisation, not a reaction to a change.
    SetState(LevelState::kAltBuilding);
    go->SetActive(true);
    Settle();
    EXPECT_TRUE(target->get_enabled()) << "taken and set at initialisation";
    struct Case
    {
        LevelState state;
        bool enabled;
    };
    // The expected values alternate. The behaviour starts enabled, then goes false, true, false,
    // true, false, so every row needs a real flip and a single missed change fails the test.
    const Case cases[] = {{LevelState::kSimulation, false}, {LevelState::kStopped, true}, {LevelState::kFinished, false},
                          {LevelState::kAltBuilding, true}, {LevelState::kBuilding, false}};
    for (const Case& c : cases)
    {
        // There is no Settle after this call: the switch has to have acted by the time the check
        // runs.
        SetState(c.state);
        EXPECT_EQ(target->get_enabled(), c.enabled) << "state " << static_cast<int>(c.state);
    }
}

TEST_F(EditorFollowerTest, TheColliderIsRebuiltOnAPathChangeOnlyOnceItHasABody)
{
    // This prepares the simulation but creates no physics world, which is what lets the first half
    // of the test run without a fixture.
    MakeSimulation();
    Ref<GameObject> go = Inactive("path object");
    go->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
    Ref<Brenvik::FarseerBoxCollider> box = go->AddComponent<Brenvik::FarseerBoxCollider>();
    Ref<Brenvik::PolylinePath> path = go->AddComponent<Brenvik::PolylinePath>();
    go->AddComponent<Brenvik::ColliderRebuildOnChange>();
    go->SetActive(true);
    Settle();
    ASSERT_FALSE(box->get_hasFixture()) << "no physics world yet";
    SetPath(path, {{0, 0}, {1, 0}});
    EXPECT_FALSE(box->get_hasFixture()) << "a change before the body leaves the collider alone";

    // Creating the world gives the box its fixture. The assertion must hold before any bounds are
    // read, since the widths below are measured on that fixture.
    m_World->CreateWorld(false);
    ASSERT_TRUE(box->get_hasFixture());
    // The polygon's skin adds a little to the box: 0.05 tells 1 from 3.
    EXPECT_NEAR(box->GetBounds().get_size().x, 1.0f, 0.05f);
    // Only the field changes here, so the measured width stays at 1. That makes the later 3
    // attributable to the path change alone.
    box->size = QuarnEngine::Vector2{3.0f, 1.0f};
    EXPECT_NEAR(box->GetBounds().get_size().x, 1.0f, 0.05f) << "nothing rebuilt before the change";
    // The new path is 2 long but the expected width is 3: the rebuilt fixture takes its width from
    // the box's size, and the path serves only as the trigger.
    SetPath(path, {{0, 0}, {2, 0}});
    EXPECT_NEAR(box->GetBounds().get_size().x, 3.0f, 0.05f);
}

TEST_F(EditorFollowerTest, AContributorDisabledTwiceRemovesItsItemsOnceAndNotifiesEachTime)
{
    Ref<GameObject> listHolder = Inactive("list");
    Ref<Brenvik::SharedObjectList> list = listHolder->AddComponent<Brenvik::SharedObjectList>();
    int notified = 0;
    list->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&notified](Ostrevan::IChangeSource*) { ++notified; }));
    Ref<GameObject> a = Make("a");
    Ref<GameObject> b = Make("b");
    Ref<GameObject> go = Inactive("contributor", listHolder);
    Ref<Brenvik::ObjectListContributor> contributor = go->AddComponent<Brenvik::ObjectListContributor>();
    contributor->items->Add(a);
    listHolder->SetActive(true);
    // The second item goes straight into the list without the contributor, so it raises no
    // notification, and it must survive the removal below.
    list->objects->Add(b);
    go->SetActive(true);
    Settle();
    // The test never assigns the target. The contributor, a child of the list's object, has to
    // find the list by itself during activation.
    ASSERT_EQ(contributor->target.Get(), list.Get());
    ASSERT_EQ(list->objects->Count(), 2);
    EXPECT_EQ(notified, 1);

    go->SetActive(false);
    // Deactivating the object is the first disable and this direct call is the second. The list
    // goes from 2 items to 1 and stays there, while the count goes from 1 on activation to 2 and
    // then 3.
    contributor->OnDeactivate();
    ASSERT_EQ(list->objects->Count(), 1);
    EXPECT_EQ((*list->objects)[0].Get(), b.Get()) << "only the contributor's own item left";
    EXPECT_EQ(notified, 3);
}

TEST_F(EditorFollowerTest, TheTouchTargetIsWidenedForTouchAndRestoredForTheMouse)
{
    // Touch is chosen before activation, so the widening must already happen at initialisation.
    m_InputMode->SetMode(Brenvik::InputDevice::Touch);
    Ref<GameObject> go = Inactive("target");
    // The starting x is 2 and not 1, so that restoring the original scale can be told from
    // resetting it to 1. Touch takes x from 2 to 3 and leaves y and z alone.
    go->get_transform()->set_localScale(Vector3{2.0f, 1.0f, 1.0f});
    Ref<Brenvik::FarseerBoxCollider> box = Make("hit area", go)->AddComponent<Brenvik::FarseerBoxCollider>();
    go->AddComponent<Brenvik::TouchTargetScaler>();
    go->SetActive(true);
    Settle();
    EXPECT_TRUE(box->get_enabled());
    // The test adds no body itself, so finding one on the parent of the hit area shows that
    // setting up the components supplied it.
    EXPECT_TRUE(go->GetComponent<Brenvik::FarseerRigidbody>()) << "the colliders' body";
    EXPECT_EQ(go->get_transform()->get_localScale(), (Vector3{3.0f, 1.0f, 1.0f}));

    m_InputMode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    Settle();
    EXPECT_EQ(go->get_transform()->get_localScale(), (Vector3{2.0f, 1.0f, 1.0f}));
}

TEST_F(EditorFollowerTest, TheSelectionKindVisibilityShowsListedKindsOfAnInitialisedSourceOnly)
{
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, Vector3{});
    Ref<Brenvik::LevelEditorObject> portal = Place(Brenvik::EditorObjectKindId::Portal, Vector3{});
    Ref<GameObject> go = Inactive("by kind");
    Ref<GameObject> child = Make("child", go);
    // This handle plays the selection source. The rows below set its owner and its initialised
    // flag directly.
    Ref<FixedHandle> handle = go->AddComponent<FixedHandle>();
    Ref<Brenvik::SelectionKindVisibility> visibility = go->AddComponent<Brenvik::SelectionKindVisibility>();
    visibility->kinds->Add(Brenvik::EditorObjectKinds::ToNumber(kRock));
    go->SetActive(true);
    Settle();
    struct Case
    {
        const char* what;
        Ref<Brenvik::LevelEditorObject> selected;
        bool initialized;
        bool shown;
    };
    // The last row selects the same rock as the second and differs only in the flag, so a hidden
    // child there can only come from the source not being initialised.
    const Case cases[] = {{"nothing selected", {}, true, false},
                          {"a listed kind", rock, true, true},
                          {"another kind", portal, true, false},
                          {"a source not initialised", rock, false, false}};
    for (const Case& c : cases)
    {
        handle->owner = c.selected;
        handle->initialized = c.initialized;
        visibility->OnRefresh();
        EXPECT_EQ(child->get_activeSelf(), c.shown) << c.what;
    }
}
TEST_F(EditorFollowerTest, AnUnknownInputModePutsTheMarkerOverTheLowerLeftCornerWhichMovesEveryFrameOnlyWhenAsked)
{
    Ref<GameObject> ui = Make("canvas");
    Ref<QuarnEngine::Canvas> canvas = ui->AddComponent<QuarnEngine::Canvas>();
    Ref<QuarnEngine::RectTransform> canvasRect = ui->GetComponent<QuarnEngine::RectTransform>();
    ASSERT_TRUE(canvasRect);
    canvasRect->set_sizeDelta(QuarnEngine::Vector2{800.0f, 600.0f});
    Ref<GameObject> go = Inactive("marker", ui);
    Ref<QuarnEngine::RectTransform> rect = go->AddComponent<QuarnEngine::RectTransform>();
    Ref<Brenvik::ScreenAnchoredMarker> marker = go->AddComponent<Brenvik::ScreenAnchoredMarker>();
    go->SetActive(true);
    Settle();
    ASSERT_EQ(marker->markerRect.Get(), rect.Get());
    QuarnEngine::Vector2 corner{};
    // The expected corner comes from the engine's own conversion of screen point (0, 0), so the
    // test does not depend on how the canvas is placed or scaled.
    ASSERT_TRUE(QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, QuarnEngine::Vector2{},
                                                                                      nullptr, corner));
    const QuarnEngine::Vector2 elsewhere{5.0f, 7.0f};
    // If the two positions were equal, the checks for moved and not moved could not be told apart.
    ASSERT_NE(corner, elsewhere);

    // The field is written directly instead of through SetMode, so no change is reported and the
    // next frame must leave the marker where it is.
    m_InputMode->Mode = static_cast<Brenvik::InputDevice>(3);
    rect->set_anchoredPosition(elsewhere);
    RunFrame();
    EXPECT_EQ(rect->get_anchoredPosition(), elsewhere) << "no change reported, no move";
    marker->OnRefresh();
    EXPECT_EQ(rect->get_anchoredPosition(), corner);

    rect->set_anchoredPosition(elsewhere);
    // With the flag set, one frame is enough to bring the marker back, with no call to OnRefresh.
    marker->followEveryFrame = true;
    RunFrame();
    EXPECT_EQ(rect->get_anchoredPosition(), corner);
}
} // namespace EditorFollowerTests
} // namespace GameTests
