// The building screen's markers in a bridge scene: followers that show at once when enabled with their
// condition holding, stop listening when disabled (and leave no callback behind), follow the session's
// pick and the arrival count, the joint tint without a material; the guide line from the drag's end or
// the moved joint; the debug button switch in a player build; the zoom scaler's factor and its camera
// view; and a drag by the pointer showing the start and end markers and the guide line until the release.
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/DataComponents/DataComponentA.h"
#include "Game/BuildingInput/DebugButtonSwitch.h"
#include "Game/BuildingInput/DebugSwitch.h"
#include "Game/BuildingInput/GuideLine.h"
#include "Game/BuildingInput/LinkDragInput.h"
#include "Game/BuildingInput/MarkerSettings.h"
#include "Game/BuildingInput/MirroredSingleton.h"
#include "Game/BuildingInput/SpawnPoint.h"
#include "Game/BuildingInput/VisibilityFollowers/ArrivalCountVisibility.h"
#include "Game/BuildingInput/VisibilityFollowers/BuildEndJointVisibility.h"
#include "Game/BuildingInput/VisibilityFollowers/BuildJointTint.h"
#include "Game/BuildingInput/VisibilityFollowers/DebugVisibility.h"
#include "Game/BuildingInput/VisibilityFollowers/ElementSelectedVisibility.h"
#include "Game/BuildingInput/VisibilityFollowers/EnabledSingletonVisibility.h"
#include "Game/BuildingInput/VisibilityFollowers/FlippedSpawnVisibility.h"
#include "Game/BuildingInput/VisibilityFollowers/SelectionModeVisibility.h"
#include "Game/BuildingInput/VisibilityFollowers/ValidLinkVisibility.h"
#include "Game/BuildingInput/ZoomScaler.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/PointerInputController.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

namespace GameTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Runs the followers, guide line, debug button and zoom scaler in the bridge scene of the base
// fixture. Objects whose fields must be set before their hooks run are made asleep, configured and
// then woken. Most checks follow the triggering call with no frame between, so a component that
// waited for the next frame to refresh would fail them.
class BuildingMarkerTest : public LinkBuilderFixture
{
public:
    // A marker object (under parent when given) with the follower and one child it shows or hides; the
    // object wakes when active is set.
    template <class T>
    Ref<T> Marker(Ref<QuarnEngine::GameObject> parent, bool active = true,
                  const std::function<void(T&)>& configure = {})
    {
        // An empty parent gives a marker at the root. The tests pass a link, joint or spawn
        // point's object when the follower belongs under the thing it watches.
        Ref<QuarnEngine::GameObject> host = Make("marker", parent);
        // The object sleeps while it is put together. Added to an awake object, the follower would
        // run its enable hook before defaultVisible and the configured references were set.
        host->SetActive(false);
        // This has to stay the host's first child, because Shown looks at child 0.
        Make("shown", host);
        Ref<T> marker = host->AddComponent<T>();
        // With the default hidden, a child that shows has been shown by the follower's condition
        // and not by its starting state.
        marker->defaultVisible = false;
        // The default argument is an empty std::function, and calling one throws
        // std::bad_function_call, so the call needs this test.
        if (configure)
            configure(*marker);
        host->SetActive(active);
        return marker;
    }
    static bool Shown(const Ref<Brenvik::UiVisibilityController>& marker)
    {
        // Reads the child's own active flag, which does not depend on whether the objects above it
        // are awake. A sleeping parent therefore can't pass for a hidden marker.
        return marker->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf();
    }
    void Frames(int count = 2)
    {
        for (int frame = 0; frame < count; ++frame)
            RunFrame();
    }
    static Vector3 Point(const Ref<QuarnEngine::LineRenderer>& line, int32_t index)
    {
        // Reads the point from the native renderer behind the script object and converts it to the
        // script vector type, so that a test can compare it with ==. The index is passed on
        // unchecked; the tests use 0 and 1.
        const Vector3f point = static_cast<::LineRenderer*>(line->GetCachedPtr())->GetPosition(index);
        return Vector3{point.x, point.y, point.z};
    }
};
} // namespace

TEST_F(BuildingMarkerTest, AFollowerWhoseConditionHoldsShowsInsideTheEnableHook)
{
    MakeBuilderScene();
    Ref<Brenvik::BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    // Validity is set before the marker exists, so no later change event can be what shows it. The
    // enable hook has to evaluate the condition by itself.
    link->set_IsValid(true);
    Ref<Brenvik::ValidLinkVisibility> marker = Marker<Brenvik::ValidLinkVisibility>(link->get_gameObject());
    EXPECT_TRUE(Shown(marker)) << "shown by the enable hook itself, before any frame";
    Frames();
    EXPECT_TRUE(Shown(marker)) << "the initialisation's default state is followed by a refresh";
    // No frame runs between the change and the check below, so the marker has to hide from within
    // the setter's call.
    link->set_IsValid(false);
    EXPECT_FALSE(Shown(marker));
}

TEST_F(BuildingMarkerTest, AValidLinkMarkerIsDeafAfterDisablingAndLeavesNoCallback)
{
    MakeBuilderScene();
    Ref<Brenvik::BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    // The link may already have listeners of its own, so the counts below are relative: one more
    // than this while the marker is enabled, and exactly this again once it is disabled.
    const int32_t before = link->ValidityChanged->callbacks->Count();
    Ref<Brenvik::ValidLinkVisibility> marker = Marker<Brenvik::ValidLinkVisibility>(link->get_gameObject());
    Frames();
    EXPECT_EQ(link->ValidityChanged->callbacks->Count(), before + 1);
    marker->set_enabled(false);
    // The state is recorded after disabling, so the test takes no side on whether disabling hides
    // the child. It asks only that the flip of validity below does not change it.
    const bool shown = Shown(marker);
    link->set_IsValid(!link->get_IsValid());
    EXPECT_EQ(Shown(marker), shown) << "a disabled marker does not refresh";
    // Each round ends disabled, so the count must come back to the starting one. A disable that
    // left its callback behind would add one per round, ten in all, which a single round shows
    // less plainly.
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        marker->set_enabled(true);
        marker->set_enabled(false);
    }
    EXPECT_EQ(link->ValidityChanged->callbacks->Count(), before);
    // Validity was flipped while the marker was not listening, so what it shows now must come from
    // a fresh evaluation and not from a remembered state.
    marker->set_enabled(true);
    EXPECT_EQ(Shown(marker), link->get_IsValid()) << "enabled again it evaluates at once";
}

TEST_F(BuildingMarkerTest, TheSelectedMarkerFollowsTheSessionsPick)
{
    MakeBuilderScene();
    Ref<Brenvik::BridgeLink> link = Link(Brenvik::LinkType::Road, Vector2{0, 0}, Vector2{2, 0});
    Ref<Brenvik::BridgeLink> other = Link(Brenvik::LinkType::Road, Vector2{2, 0}, Vector2{4, 0});
    Ref<Brenvik::ElementSelectedVisibility> marker = Marker<Brenvik::ElementSelectedVisibility>(link->get_gameObject());
    Frames();
    EXPECT_FALSE(Shown(marker)) << "hidden without a selection holder";

    // The holder appears after the marker was enabled and had run its frames without one, so the
    // marker must also work with a holder that comes late.
    Ref<Brenvik::Session::SelectionManager> holder = Make("selection")->AddComponent<Brenvik::Session::SelectionManager>();
    Frames();
    struct Case
    {
        const char* what;
        Ref<System::Object> picked;
        bool shown;
    };
    // The rows share one holder with no reset between them. Picking the other element must hide a
    // marker that the first row has just shown, and picking nothing must keep it hidden.
    const Case cases[] = {{"its own element picked", Ref<System::Object>(link), true},
                          {"another element picked", Ref<System::Object>(other), false},
                          {"nothing picked", Ref<System::Object>(), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        holder->SetPicked(c.picked); // the element's selection event refreshes the marker
        EXPECT_EQ(Shown(marker), c.shown);
    }
}

TEST_F(BuildingMarkerTest, TheArrivalCountMarkerShowsFromTheFirstArrival)
{
    MakeBuilderScene();
    Ref<Brenvik::ArrivalZone> zone = Make("zone")->AddComponent<Brenvik::ArrivalZone>();
    // The zone is handed over while the marker still sleeps, so it is in place when the enable
    // hook runs.
    Ref<Brenvik::ArrivalCountVisibility> marker =
        Marker<Brenvik::ArrivalCountVisibility>({}, true, [&](auto& m) { m.zone = zone; });
    Frames();
    struct Case
    {
        int32_t arrivals;
        bool shown;
    };
    for (const Case c : {Case{0, false}, Case{1, true}})
    {
        SCOPED_TRACE(c.arrivals);
        zone->arrivedIds->Clear();
        // Adds distinct ids from 0 upwards: one arrival gives the list the single id 0. The marker
        // must go by the number of entries, since going by the id's value would read that row as
        // zero.
        for (int32_t id = 0; id < c.arrivals; ++id)
            zone->arrivedIds->Add(id);
        // The list is edited directly, so the refresh is asked for by hand instead of relying on
        // the zone to announce an arrival.
        marker->OnRefresh();
        EXPECT_EQ(Shown(marker), c.shown);
    }
}

TEST_F(BuildingMarkerTest, FlagFollowersShowWhileTheirSourceSaysSo)
{
    MakeBuilderScene();
    Ref<Brenvik::DebugSwitch> debugSwitch = Make("debug")->AddComponent<Brenvik::DebugSwitch>();
    Ref<Brenvik::SelectionMode> mode = Make("mode")->AddComponent<Brenvik::SelectionMode>();
    Ref<Brenvik::MirroredSingleton> mirrored = Make("mirrored")->AddComponent<Brenvik::MirroredSingleton>();
    Ref<Brenvik::SpawnPoint> point = Make("spawn")->AddComponent<Brenvik::SpawnPoint>();
    Ref<Brenvik::DebugVisibility> debug =
        Marker<Brenvik::DebugVisibility>({}, true, [&](auto& m) { m.debugSwitch = debugSwitch; });
    // This marker and the next are given neither a parent nor a reference, so they have to find
    // the selection mode and the mirrored singleton themselves. The flip marker hangs under its
    // spawn point instead.
    Ref<Brenvik::SelectionModeVisibility> moving = Marker<Brenvik::SelectionModeVisibility>({});
    Ref<Brenvik::EnabledSingletonVisibility> enabled = Marker<Brenvik::EnabledSingletonVisibility>({});
    Ref<Brenvik::FlippedSpawnVisibility> flipped = Marker<Brenvik::FlippedSpawnVisibility>(point->get_gameObject());
    Frames();
    struct Case
    {
        const char* what;
        Ref<Brenvik::UiVisibilityController> marker;
        std::function<void(bool)> set;
    };
    // The setters capture the test's local references by reference, so the table must not outlive
    // this function. Holding the markers by their common base type lets one loop drive all four.
    const Case cases[] = {
        {"the debug switch", debug, [&](bool on) { debugSwitch->debugFlag = on; }},
        {"the selection mode", moving, [&](bool on) { mode->set_Active(on); }},
        {"the mirrored singleton", enabled, [&](bool on) { mirrored->set_enabled(on); }},
        {"the spawn point's flip", flipped, [&](bool on) { point->flipped = on; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // On comes first, since the markers start hidden: the first step proves that the marker
        // can show, the second that it goes back.
        for (const bool on : {true, false})
        {
            c.set(on);
            // debugFlag and flipped are plain fields whose writing announces nothing, so every row
            // refreshes by hand to treat the four sources alike.
            c.marker->OnRefresh();
            EXPECT_EQ(Shown(c.marker), on);
        }
    }
}

TEST_F(BuildingMarkerTest, TheJointTintWithoutAMaterialStillShowsOnTheDragStart)
{
    MakeBuilderScene();
    Make("markers")->AddComponent<Brenvik::MarkerSettings>();
    Ref<Brenvik::BridgeJoint> start = Joint(Vector2{0, 0});
    Ref<Brenvik::BuildJointTint> tint = Marker<Brenvik::BuildJointTint>(start->get_gameObject());
    Frames();
    EXPECT_FALSE(Shown(tint));
    // BeginDrag names the start joint and EnterDragMode follows it. The assertion after them makes
    // sure that a drag is really running, as otherwise a hidden tint would say nothing about the
    // tint itself.
    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    ASSERT_TRUE(m_Builder->IsDragging());
    EXPECT_TRUE(Shown(tint)) << "the builder's change reaches the tint";
    // Confirms that the tint had no material during the check above, so showing the child must not
    // depend on one being set.
    EXPECT_FALSE(tint->material);
    m_Builder->EndDrag();
    EXPECT_FALSE(Shown(tint)) << "selection mode is off after the drag";
}

TEST_F(BuildingMarkerTest, TheGuideLineDrawsFromTheDragOrTheMovedJoint)
{
    MakeBuilderScene();
    Ref<Brenvik::SelectionMode> mode = Make("mode")->AddComponent<Brenvik::SelectionMode>();
    Ref<Brenvik::BridgeJoint> start = Joint(Vector2{0, 0});
    // The joint selection sits on an object that stays asleep: the test holds its move.
    Ref<QuarnEngine::GameObject> selectionHost = Make("joint selection");
    // Asleep, the controller runs none of its own hooks, so its move stays exactly what the test
    // puts there.
    selectionHost->SetActive(false);
    Ref<Brenvik::SelectionController> selection = selectionHost->AddComponent<Brenvik::SelectionController>();
    Ref<QuarnEngine::GameObject> host = Make("guide");
    host->SetActive(false);
    // The line's second point is the guide's own position, so a place away from the origin tells
    // it apart from the renderer's initial points, (0, 0, 0) and (0, 0, 1).
    host->get_transform()->set_position(Vector3{3.0f, 1.0f, 0.0f});
    Ref<QuarnEngine::LineRenderer> line = host->AddComponent<QuarnEngine::LineRenderer>();
    Ref<Brenvik::GuideLine> guide = host->AddComponent<Brenvik::GuideLine>();
    guide->selection = selection;
    host->SetActive(true);
    Frames();
    EXPECT_FALSE(line->get_enabled()) << "no drag and selection mode off";
    EXPECT_EQ(Point(line, 0), (Vector3{0.0f, 0.0f, 0.0f})) << "a hidden line keeps its points";
    EXPECT_EQ(Point(line, 1), (Vector3{0.0f, 0.0f, 1.0f}));

    m_Builder->BeginDrag(start);
    m_Builder->EnterDragMode();
    // The builder works in model units and the scene is twice as large: the end (1, 0.5) is
    // expected at (2, 1, 0) below.
    m_Builder->SetEnd(Vector2{1.0f, 0.5f});
    ASSERT_TRUE(m_Builder->IsDragging());
    // With selection mode off, the drag is the only reason left for the line to show, which keeps
    // this half of the test apart from the moved joint's half.
    ASSERT_FALSE(mode->get_Active());
    EXPECT_TRUE(line->get_enabled()) << "a drag draws even with selection mode off";
    EXPECT_EQ(Point(line, 0), (Vector3{2.0f, 1.0f, 0.0f})) << "the drag's end point in scene units";
    EXPECT_EQ(Point(line, 1), (Vector3{3.0f, 1.0f, 0.0f}));
    m_Builder->EndDrag();
    EXPECT_FALSE(line->get_enabled());

    // A joint being moved: the selection controller's move holds it while selection mode is on.
    Ref<Brenvik::BridgeJoint> moved = Joint(Vector2{-1.0f, 2.0f});
    // A move with empty lists for its link data and links: the moved joint is what the line needs
    // from it. The joint's (-1, 2) doubles to (-2, 4, 0) in the scene.
    selection->move = ScriptRuntime::New<Brenvik::JointMove>(
        Vector2{-1.0f, 2.0f}, ScriptRuntime::New<Brenvik::JointMove::LinkInfos>(), moved,
        ScriptRuntime::New<Brenvik::JointMove::Links>());
    // The move is set before the mode goes on, because the line is checked right after this call
    // and must already find the joint.
    mode->set_Active(true);
    EXPECT_TRUE(line->get_enabled());
    EXPECT_EQ(Point(line, 0), (Vector3{-2.0f, 4.0f, 0.0f})) << "from the moved joint";
    selection->move = nullptr;
    mode->set_Active(false);
}

TEST_F(BuildingMarkerTest, TheDebugButtonSwitchDisablesItsBehaviourInAPlayerBuildWithoutTheFlag)
{
    MakeBuilderScene();
    // The test speaks for a player build alone, so it stops here when run inside the editor.
    ASSERT_FALSE(QuarnEngine::Application::get_isEditor());
    Ref<QuarnEngine::GameObject> host = Make("debug button");
    host->SetActive(false);
    Ref<Brenvik::DebugSwitch> debugSwitch = host->AddComponent<Brenvik::DebugSwitch>();
    Ref<Brenvik::DataComponentA> switched = Make("switched")->AddComponent<Brenvik::DataComponentA>();
    Ref<Brenvik::DebugButtonSwitch> button = host->AddComponent<Brenvik::DebugButtonSwitch>();
    button->behaviour = switched;
    button->debugSwitch = debugSwitch;
    host->SetActive(true);
    Frames();
    // A click copies the flag to the behaviour's enabled state: clear disables it, set enables it
    // again below.
    button->OnClick();
    EXPECT_FALSE(switched->get_enabled()) << "debug flag clear";
    debugSwitch->debugFlag = true;
    button->OnClick();
    EXPECT_TRUE(switched->get_enabled());
    // The switch is taken away and its flag cleared while the behaviour is enabled. A click that
    // still reached the old switch would disable the behaviour, so staying enabled proves that the
    // click did nothing.
    button->debugSwitch = nullptr;
    debugSwitch->debugFlag = false;
    button->OnClick();
    EXPECT_TRUE(switched->get_enabled()) << "without a switch a click does nothing";
}

TEST_F(BuildingMarkerTest, TheZoomScalersFactorWeighsTheZoomByTheViewsMaximum)
{
    MakeBuilderScene();
    Ref<Brenvik::ZoomScaler> scaler = Make("scaler")->AddComponent<Brenvik::ZoomScaler>();
    struct Case
    {
        float fraction, maxSize, factor;
    };
    // The rows fit 1 + 1.5 * t with t = fraction * min(maxSize / 80, 1). For 0.5 of 40, t is 0.5 *
    // 0.5 = 0.25 and the factor 1.375. The row with 160 shows the cap: without it t would be 2 and
    // the factor 4 instead of 2.5.
    const Case cases[] = {{0.5f, 80.0f, 1.75f}, {0.0f, 80.0f, 1.0f}, {1.0f, 80.0f, 2.5f}, {1.0f, 160.0f, 2.5f},
                          {0.5f, 40.0f, 1.375f}, {1.0f, 40.0f, 1.75f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fraction) + " of " + std::to_string(c.maxSize));
        EXPECT_FLOAT_EQ(scaler->ScaleFactor(c.fraction, c.maxSize), c.factor);
        // Comparing floats with == is exact here, since the value comes unchanged from the same
        // literal in the table.
        if (c.maxSize == 40.0f)
            EXPECT_LE(scaler->ScaleFactor(c.fraction, c.maxSize), 1.75f) << "t is at most a half";
    }
}

TEST_F(BuildingMarkerTest, TheZoomScalerFollowsTheCameraViewFromItsBaseScale)
{
    MakeBuilderScene();
    Ref<QuarnEngine::GameObject> object = Make("scaled");
    object->SetActive(false);
    // The base scale is set before the scaler is added. Its x and y differ from z, so the checks
    // below can tell multiplying the base from writing one factor to all three.
    object->get_transform()->set_localScale(Vector3{2.0f, 2.0f, 1.0f});
    Ref<Brenvik::ZoomScaler> scaler = object->AddComponent<Brenvik::ZoomScaler>();
    int32_t changes = 0;
    // Listening starts while the object sleeps, so a change announced by the enable hook would be
    // counted too, and none may be without a camera view.
    scaler->add_ScaleChanged(System::Action<>::FromLambda([&] { ++changes; }));
    object->SetActive(true);
    EXPECT_EQ(object->get_transform()->get_localScale(), (Vector3{2.0f, 2.0f, 1.0f})) << "no camera view: unchanged";
    EXPECT_EQ(changes, 0);
    // Disabled until the camera exists, so that enabling it again makes it look for the view a
    // second time.
    scaler->set_enabled(false);

    Ref<QuarnEngine::GameObject> view = Make("view");
    view->SetActive(false);
    view->AddComponent<QuarnEngine::Camera>();
    view->get_transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
    Ref<Brenvik::CameraViewController> camera = view->AddComponent<Brenvik::CameraViewController>();
    camera->minHalfHeight = 20.0f;
    camera->maxHalfHeight = 80.0f;
    view->SetActive(true);
    Frames();
    scaler->set_enabled(true);
    // The fraction is (50 - 20) / (80 - 20) = 0.5 and the maximum is 80, so the factor is 1.75.
    // The base scale (2, 2, 1) becomes (3.5, 3.5, 1.75). Scaling from the current scale instead of
    // the base would compound over several changes.
    camera->set_VisibleHalfHeight(50.0f); // halfway between the limits
    EXPECT_FLOAT_EQ(camera->get_ZoomFraction(), 0.5f);
    const Vector3 scale = object->get_transform()->get_localScale();
    EXPECT_FLOAT_EQ(scale.x, 3.5f);
    EXPECT_FLOAT_EQ(scale.y, 3.5f);
    EXPECT_FLOAT_EQ(scale.z, 1.75f);
    // A lower bound, because enabling the scaler with a view present may announce a change before
    // the zoom does.
    EXPECT_GE(changes, 1);
    scaler->set_enabled(false);
    const int32_t heard = changes;
    // The zoom goes to its lower limit, where the factor would be 1 instead of 1.75. A scaler
    // still listening would have a real change to announce, so the unchanged count means
    // something.
    camera->set_VisibleHalfHeight(20.0f);
    EXPECT_EQ(changes, heard) << "no listener after disabling";
}

TEST_F(BuildingMarkerTest, ADragByThePointerShowsTheStartAndEndMarkersAndTheGuideLineUntilTheRelease)
{
    MakeBuilderScene();
    Make("markers")->AddComponent<Brenvik::MarkerSettings>();
    Ref<QuarnEngine::GameObject> host = Make("pointer");
    host->SetActive(false);
    Ref<Brenvik::PointerInputController> pointer = host->AddComponent<Brenvik::PointerInputController>();
    host->AddComponent<Brenvik::EditorInteractionState>();
    Ref<Brenvik::LinkDragInput> input = host->AddComponent<Brenvik::LinkDragInput>();
    // Pointer and builder are set while the host sleeps, so the input finds both when it wakes and
    // starts listening.
    input->pointer = pointer;
    input->builder = m_Builder;
    host->SetActive(true);
    Ref<Brenvik::BridgeJoint> start = Joint(Vector2{0, 0});
    Ref<Brenvik::BridgeJoint> end = Joint(Vector2{2, 0});
    Ref<Brenvik::BuildJointTint> startMarker = Marker<Brenvik::BuildJointTint>(start->get_gameObject());
    Ref<Brenvik::BuildEndJointVisibility> endMarker = Marker<Brenvik::BuildEndJointVisibility>(end->get_gameObject());
    Ref<QuarnEngine::GameObject> guideHost = Make("guide");
    Ref<QuarnEngine::LineRenderer> line = guideHost->AddComponent<QuarnEngine::LineRenderer>();
    // This guide is given no selection controller, so its line can come only from the drag.
    guideHost->AddComponent<Brenvik::GuideLine>();
    Frames();
    EXPECT_FALSE(Shown(startMarker));
    EXPECT_FALSE(Shown(endMarker));
    EXPECT_FALSE(line->get_enabled());

    auto screen = [](Vector2 model) {
        const Vector3 point = ScreenOf(model);
        return Vector2{point.x, point.y};
    };
    // The pointer's events are raised directly, without a device. The press lands on the start
    // joint and the drag on the end joint; of the drag's three vectors the middle one carries the
    // position, and the other two stay zero.
    pointer->PointerPressed->Invoke(0, screen(Vector2{0.0f, 0.0f}));
    pointer->Dragged->Invoke(Vector2{}, screen(Vector2{2.0f, 0.0f}), Vector2{});
    ASSERT_TRUE(m_Builder->IsDragging());
    // The drag must end on the very joint that stands there, not on a free point at the same
    // place, or the end marker under that joint would have no reason to show.
    ASSERT_EQ(m_Builder->GetEndJoint().Get(), end.Get());
    EXPECT_TRUE(Shown(startMarker));
    EXPECT_TRUE(Shown(endMarker));
    EXPECT_TRUE(line->get_enabled());
    // The end joint's model position (2, 0) doubled into scene units.
    EXPECT_EQ(Point(line, 0), (Vector3{4.0f, 0.0f, 0.0f})) << "from the drag's end";

    pointer->PointerReleased->Invoke(0, screen(Vector2{2.0f, 0.0f}));
    EXPECT_FALSE(m_Builder->IsDragging());
    // The joints were made without a link between them, so the one counted here was built by the
    // release.
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 1);
    EXPECT_FALSE(Shown(startMarker));
    EXPECT_FALSE(Shown(endMarker));
    EXPECT_FALSE(line->get_enabled());
}
} // namespace GameTests
