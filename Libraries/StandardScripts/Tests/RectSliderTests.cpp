// The rectangle slider: limits and rounding as tables, drags with pointer events made by hand on a
// camera-less canvas, the end events, the handles' selection, and the default construction.
#include "Libraries/StandardScripts/Controls/RectSliderFactory.h"
#include "Libraries/StandardScripts/Tests/CanvasUiFixture.h"
#include "ScriptAPI/UI/Image.h"

#include <cmath>

namespace StandardScriptsTests
{
using Ostrevan::RectSlider;
using Ostrevan::RectSliderFactory;
using Ostrevan::RectSliderHandle;
using Ostrevan::RectSliderValue;
using QuarnEngine::GameObject;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Only sliders from MakeSlider report to m_Notified, and they all add to the same count. A test
// that sets up a value first therefore zeroes it just before the step it measures.
class RectSliderTest : public CanvasUiFixture
{
protected:
    // A bare control on an active object, counting its notifications.
    Ref<RectSlider> MakeSlider()
    {
        Ref<GameObject> go = Make("Slider");
        go->AddComponent<RectTransform>();
        Ref<RectSlider> slider = go->AddComponent<RectSlider>();
        slider->get_onValueChanged()->AddListener(
            System::Action<RectSliderValue>::FromLambda([this](RectSliderValue) { ++m_Notified; }));
        return slider;
    }
    // A factory slider whose 300 x 300 root covers the screen from (0, 0) to (300, 300).
    Ref<RectSlider> MakeCanvasSlider()
    {
        Ref<GameObject> root = RectSliderFactory::Create();
        m_Objects.push_back(root);
        // The position is the root's centre: 150 minus half of 300 puts the lower left corner at
        // (0, 0), so pointer positions in the tests can be read as pixels of the root.
        root->get_transform()->set_position(Vector3{150.0f, 150.0f, 0.0f});
        Ref<RectSlider> slider = root->GetComponent<RectSlider>();
        return slider;
    }
    // The centre is the midpoint of two opposite corners, so it does not depend on the rectangle's
    // pivot and stays right when the rectangle is rotated. The canvas has no camera, so the world
    // position serves directly as a pointer position.
    static Vector2 CentreOf(const Ref<RectTransform>& rect)
    {
        Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(4);
        rect->GetWorldCorners(corners);
        return Vector2{((*corners)[0].x + (*corners)[2].x) / 2.0f, ((*corners)[0].y + (*corners)[2].y) / 2.0f};
    }
    // Presses and moves once but does not release, so the handle is still held when a test reads
    // get_draggedHandle or goes on dragging. Tests that need the end of the drag call OnPointerUp
    // themselves.
    void Drag(const Ref<RectSlider>& slider, Vector2 from, Vector2 to)
    {
        slider->OnPointerDown(Pointer(from.x, from.y));
        slider->OnDrag(Pointer(to.x, to.y));
    }

    int m_Notified = 0;
};

namespace
{
// The action keeps a reference to the counter, so the counter must live for as long as the event
// can still be raised.
Ref<System::Action<>> CountInto(int& counter)
{
    return System::Action<>::FromLambda([&counter] { ++counter; });
}
} // namespace

TEST_F(RectSliderTest, NewControlKeepsAllZeroAndUnitLimitsWhenEnabled)
{
    Ref<RectSlider> slider = MakeSlider();
    // The upper limits are 1 but the new value's maxima are 0: enabling does not stretch the value
    // to fill its range, and it raises no notification.
    EXPECT_TRUE(slider->get_value().Equals(RectSliderValue{0, 0, 0, 0, 0}));
    EXPECT_EQ(slider->get_minX(), 0.0f);
    EXPECT_EQ(slider->get_maxX(), 1.0f);
    EXPECT_EQ(slider->get_maxY(), 1.0f);
    EXPECT_TRUE(slider->get_clampToLimits());
    // With no drag area assigned, the control's own rectangle is used.
    EXPECT_EQ(slider->get_dragArea(), slider->get_gameObject()->GetComponent<RectTransform>());
    EXPECT_EQ(m_Notified, 0);
}

// In the first row xMin may not pass xMax - minWidth = 1 - 0.2 = 0.8, so 0.9 becomes 0.8. The last
// row shows that this bound holds even with clamping off; only the outer limits are lifted, as
// -0.5 shows. In the row with -0.5 clamped, the result 0 equals the stored xMin, so nothing is
// notified.
TEST_F(RectSliderTest, ComponentSettersRoundAndBoundWhenGivenTheseInputs)
{
    struct Case
    {
        const char* name;
        float minWidth;
        bool clamp;
        float input;
        float stored;
        int notified;
    };
    // The value starts at (0, 1, 0, 1); each row sets xMin.
    for (const Case& c : {Case{"below the minimum size", 0.2f, true, 0.9f, 0.8f, 1},
                          Case{"rounded down", 0.0f, true, 0.123f, 0.12f, 1},
                          Case{"half to even", 0.0f, true, 0.125f, 0.12f, 1},
                          Case{"below the range", 0.0f, true, -0.5f, 0.0f, 0},
                          Case{"below the range unclamped", 0.0f, false, -0.5f, -0.5f, 1},
                          Case{"above the bound unclamped", 0.2f, false, 0.95f, 0.8f, 1}})
    {
        SCOPED_TRACE(c.name);
        Ref<RectSlider> slider = MakeSlider();
        slider->set_value(RectSliderValue{0, 1, 0, 1, 0});
        slider->set_minWidth(c.minWidth);
        slider->set_clampToLimits(c.clamp);
        // The value set up above has already notified, so the count restarts here to cover the one
        // setter call.
        m_Notified = 0;
        slider->set_xMin(c.input);
        EXPECT_FLOAT_EQ(slider->get_xMin(), c.stored);
        EXPECT_EQ(m_Notified, c.notified);
    }
    Ref<RectSlider> slider = MakeSlider();
    slider->set_value(RectSliderValue{0.123f, 1, 0, 1, 0});
    EXPECT_EQ(slider->get_xMin(), 0.123f); // the value setter does not round
    slider->set_clampToLimits(false);
    // Here the y minimum, 2, is above the y maximum, -1: with clamping off the whole-value setter
    // stores even an inverted rectangle unchanged.
    slider->set_value(RectSliderValue{-3, 7, 2, -1, 45});
    EXPECT_TRUE(slider->get_value().Equals(RectSliderValue{-3, 7, 2, -1, 45}));
}

// The stored component re-clamped by the whole-value pass notifies a second time.
TEST_F(RectSliderTest, ComponentChangeNotifiesTwiceWhenTheReclampChangesTheValue)
{
    Ref<RectSlider> slider = MakeSlider();
    // Clamping has to be off for xMax = 2 to get past the limit of 1. Switching it on again leaves
    // that 2 in place, which gives the later setter something to re-clamp.
    slider->set_clampToLimits(false);
    slider->set_value(RectSliderValue{0.5f, 2.0f, 0, 1, 0});
    slider->set_clampToLimits(true);
    m_Notified = 0;
    slider->set_xMin(0.3f); // xMax 2 is brought back to 1 by the re-clamp
    // One notification is for xMin becoming 0.3, the other for xMax going from 2 to 1.
    EXPECT_EQ(m_Notified, 2);
    EXPECT_FLOAT_EQ(slider->get_xMin(), 0.3f);
    EXPECT_EQ(slider->get_xMax(), 1.0f);
}

TEST_F(RectSliderTest, LoweringTheRangeReclampsAndNotifiesWhenTheValueLeavesIt)
{
    Ref<RectSlider> slider = MakeSlider();
    slider->set_value(RectSliderValue{0.2f, 0.8f, 0, 1, 0});
    m_Notified = 0;
    // The new limit cuts xMax from 0.8 to 0.5 and leaves xMin at 0.2, which is one change of the
    // value and one notification.
    slider->set_maxX(0.5f);
    EXPECT_EQ(slider->get_xMax(), 0.5f);
    EXPECT_EQ(m_Notified, 1);
    // Setting the same limit again changes nothing, so the count stays at 1.
    slider->set_maxX(0.5f);
    EXPECT_EQ(m_Notified, 1);
}

TEST_F(RectSliderTest, EmptyRangeLeavesTheAnchorsFiniteAndAsTheyWereWhenTheValueChanges)
{
    Ref<RectSlider> slider = MakeSlider();
    Ref<RectTransform> selection = MakeRect("Selection", slider->get_gameObject());
    slider->set_selectionRect(selection);
    slider->set_value(RectSliderValue{0.25f, 0.75f, 0, 1, 0});
    // In the range 0 to 1 the anchor equals the value, which gives a known position to compare
    // with later.
    ASSERT_EQ(selection->get_anchorMin().x, 0.25f);
    // Clamping goes off first so that the value can still be 0.1 to 0.9 when the x range shrinks
    // to nothing. A position within a range of width 0 would need a division by 0, so the x
    // anchors must keep 0.25 and 0.75.
    slider->set_clampToLimits(false);
    slider->set_maxX(0.0f);
    slider->set_value(RectSliderValue{0.1f, 0.9f, 0, 1, 0});
    EXPECT_EQ(selection->get_anchorMin().x, 0.25f);
    EXPECT_EQ(selection->get_anchorMax().x, 0.75f);
    EXPECT_TRUE(std::isfinite(selection->get_anchorMax().y));
}

TEST_F(RectSliderTest, MoveHandleStopsAtTheRangeEdgeKeepingItsSizeWhenDraggedToACorner)
{
    Ref<RectSlider> slider = MakeCanvasSlider();
    slider->set_value(RectSliderValue{0.2f, 0.4f, 0.2f, 0.4f, 0});
    int started = 0;
    slider->add_moveStarted(CountInto(started));
    // The target is the root's upper right corner. The selection is 0.2 wide and high, so it must
    // come to rest at 0.8 to 1 on both axes instead of being squeezed against the limit.
    Drag(slider, CentreOf(slider->moveHandle), Vector2{300.0f, 300.0f});
    EXPECT_EQ(slider->get_draggedHandle(), slider->moveHandle);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(slider->get_xMax(), 1.0f, 1e-5f);
    EXPECT_NEAR(slider->get_yMax(), 1.0f, 1e-5f);
    EXPECT_NEAR(slider->get_value().get_width(), 0.2f, 1e-5f);
    EXPECT_NEAR(slider->get_value().get_height(), 0.2f, 1e-5f);
    // The same press goes on, now to a point outside the root on the opposite side; the width must
    // survive the second stop as well.
    slider->OnDrag(Pointer(-50.0f, -50.0f));
    EXPECT_NEAR(slider->get_xMin(), 0.0f, 1e-5f);
    EXPECT_NEAR(slider->get_value().get_width(), 0.2f, 1e-5f);
}

TEST_F(RectSliderTest, RotateHandleGivesTheAbsoluteAngleWhenDraggedAroundTheCentre)
{
    Ref<RectSlider> slider = MakeCanvasSlider();
    slider->rotateHandle->set_anchorMin(Vector2{1.0f, 0.5f}); // resting at the right of the centre
    slider->rotateHandle->set_anchorMax(Vector2{1.0f, 0.5f});
    // Angles are taken around the centre (150, 150), with 0 to the right and counter-clockwise
    // positive: (50, 150) lies to the left and gives 180, (150, 250) above gives 90, (150, 50)
    // below gives -90.
    struct Case
    {
        Vector2 to;
        float angle;
    };
    for (const Case& c : {Case{{50.0f, 150.0f}, 180.0f}, Case{{150.0f, 250.0f}, 90.0f}, Case{{150.0f, 50.0f}, -90.0f}})
    {
        SCOPED_TRACE(c.angle);
        // Starting again from 0 makes the expected angle independent of the row before; the drag
        // must give the pointer's own angle, not add a turn to the old one.
        slider->set_angle(0.0f);
        Drag(slider, CentreOf(slider->rotateHandle), c.to);
        EXPECT_EQ(slider->get_draggedHandle(), slider->rotateHandle);
        EXPECT_NEAR(slider->get_angle(), c.angle, 1e-3f);
        slider->OnPointerUp(Pointer(c.to.x, c.to.y));
    }
}

TEST_F(RectSliderTest, EdgeHandlesMapThePointerThroughTheDragAreaWhenDragged)
{
    // The member pointers name the handle to drag and the getter to read, so one loop serves the
    // four edges.
    struct Case
    {
        const char* name;
        Ref<RectTransform> RectSlider::*handle;
        Vector2 to;
        float (RectSlider::*read)();
        float expected;
    };
    // The results are not the pointer's plain share of the 300-pixel root: 100 / 300 would round
    // to 0.33, where 0.3 is expected. They hold for the slider as the factory lays it out.
    for (const Case& c : {Case{"left", &RectSlider::xMinHandle, {100.0f, 150.0f}, &RectSlider::get_xMin, 0.3f},
                          Case{"right", &RectSlider::xMaxHandle, {250.0f, 150.0f}, &RectSlider::get_xMax, 0.87f},
                          Case{"top", &RectSlider::yMaxHandle, {150.0f, 240.0f}, &RectSlider::get_yMax, 0.83f},
                          Case{"bottom", &RectSlider::yMinHandle, {150.0f, 60.0f}, &RectSlider::get_yMin, 0.17f}})
    {
        SCOPED_TRACE(c.name);
        // A new slider for each row keeps one edge's drag from moving the handles or bounds of the
        // next.
        Ref<RectSlider> slider = MakeCanvasSlider();
        Drag(slider, CentreOf((*slider).*c.handle), c.to);
        EXPECT_EQ(slider->get_draggedHandle(), (*slider).*c.handle);
        EXPECT_FLOAT_EQ(((*slider).*c.read)(), c.expected);
    }
}

TEST_F(RectSliderTest, PointerUpRaisesOnlyTheMatchingEndedEventWhenReleased)
{
    Ref<RectSlider> slider = MakeCanvasSlider();
    int moveEnded = 0, rotateEnded = 0, resizeEnded = 0;
    slider->add_moveEnded(CountInto(moveEnded));
    slider->add_rotateEnded(CountInto(rotateEnded));
    slider->add_resizeEnded(CountInto(resizeEnded));

    Drag(slider, CentreOf(slider->rotateHandle), Vector2{0.0f, 150.0f});
    slider->OnPointerUp(Pointer(0.0f, 150.0f));
    EXPECT_EQ(rotateEnded, 1);
    EXPECT_EQ(moveEnded + resizeEnded, 0);
    // The release also lets go of the handle, so a later press starts with none held.
    EXPECT_TRUE(slider->get_draggedHandle().IsNull());

    // A press that takes no handle still counts as a resize when released: resizeEnded is the
    // event raised for anything other than moving or rotating.
    slider->OnPointerDown(Pointer(100.0f, 200.0f)); // inside the selection, on no handle
    EXPECT_TRUE(slider->get_draggedHandle().IsNull());
    slider->OnPointerUp(Pointer(100.0f, 200.0f));
    EXPECT_EQ(resizeEnded, 1);
    // The sum is still the one rotation from the first drag, so the second release raised neither
    // of the other two events.
    EXPECT_EQ(rotateEnded + moveEnded, 1);
}

TEST_F(RectSliderTest, HandleKeepsItsSelectionWhileDraggingAndDeselectsWhenReleased)
{
    Ref<RectSlider> slider = MakeCanvasSlider();
    slider->set_navigationMode(QuarnEngine::UI::Selectable::NavigationMode::None);
    Ref<RectSliderHandle> handle = slider->moveHandle->get_gameObject()->GetComponent<RectSliderHandle>();
    using State = QuarnEngine::UI::Selectable::SelectionState;
    handle->Select();
    ASSERT_EQ(handle->get_currentSelectionState(), State::Selected);
    // The press goes to the handle, not to the slider; the next check shows that the handle passes
    // it on and the slider takes up the drag.
    handle->OnPointerDown(Pointer(CentreOf(slider->moveHandle).x, CentreOf(slider->moveHandle).y));
    ASSERT_EQ(slider->get_draggedHandle(), slider->moveHandle);
    // Selecting another object takes the selection away from the handle in the middle of its drag.
    // The handle must not drop to Normal yet; the check allows any other state, since a held
    // handle may show as pressed.
    m_EventSystem->SetSelectedGameObject(Make("Elsewhere"));
    EXPECT_NE(handle->get_currentSelectionState(), State::Normal);
    // The release completes the postponed deselection, even though the pointer is by now far from
    // the handle.
    handle->OnPointerUp(Pointer(0.0f, 0.0f));
    EXPECT_EQ(handle->get_currentSelectionState(), State::Normal);
}

TEST_F(RectSliderTest, FactoryHandlesSitUnderTheSelectionOnTheUiLayerAndDragThemselvesWhenPressed)
{
    Ref<RectSlider> slider = MakeCanvasSlider();
    Ref<RectTransform> selection = slider->get_selectionRect();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->get_transform()->get_parent(), slider->get_transform());
    EXPECT_EQ(slider->get_gameObject()->get_layer(), 5);
    // Four edge handles, the move handle and the rotate handle, all direct children of the
    // selection, so they follow it when its anchors change.
    EXPECT_EQ(selection->get_transform()->get_childCount(), 6);
    for (const Ref<RectTransform>& handle : {slider->xMinHandle, slider->xMaxHandle, slider->yMaxHandle,
                                             slider->yMinHandle, slider->moveHandle, slider->rotateHandle})
    {
        SCOPED_TRACE(handle->get_gameObject()->get_name()->ToUtf8());
        EXPECT_EQ(handle->get_transform()->get_parent(), selection->get_transform());
        EXPECT_EQ(handle->get_gameObject()->get_layer(), 5);
        EXPECT_TRUE(handle->get_gameObject()->GetComponent<QuarnEngine::UI::Image>());
        Vector2 centre = CentreOf(handle);
        // Pressing each handle at its centre must pick that very handle, so no other handle may
        // win at that point. The release afterwards clears it before the next one is tried.
        slider->OnPointerDown(Pointer(centre.x, centre.y));
        EXPECT_EQ(slider->get_draggedHandle(), handle);
        slider->OnPointerUp(Pointer(centre.x, centre.y));
    }
}

TEST_F(RectSliderTest, LayersFollowTheHierarchyWhenParentedAndSetRecursively)
{
    Ref<GameObject> parent = Make("Parent");
    parent->set_layer(5);
    Ref<GameObject> child = Make("Child");
    Ref<GameObject> grandchild = Make("Grandchild", child);
    // A null parent is accepted and leaves the child as it was: no parent and layer 0.
    RectSliderFactory::SetParentAndLayer(child, Ref<GameObject>());
    EXPECT_TRUE(child->get_transform()->get_parent().IsNull());
    EXPECT_EQ(child->get_layer(), 0);
    RectSliderFactory::SetParentAndLayer(child, parent);
    EXPECT_EQ(child->get_transform()->get_parent(), parent->get_transform());
    // The grandchild is checked because it is two levels below the parent: the layer has to reach
    // the whole subtree, not just the object being attached.
    EXPECT_EQ(grandchild->get_layer(), 5);
    RectSliderFactory::SetLayerRecursively(parent, 2);
    EXPECT_EQ(grandchild->get_layer(), 2);
}
} // namespace StandardScriptsTests
