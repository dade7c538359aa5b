/*
 * Checks how a GUI layer on a camera picks the element under a point and in which order it draws
 * elements, and how the static registry of element IDs treats duplicates and queued changes. The
 * fixture builds one camera object with a layer on an 800 by 600 screen. Tests then create
 * elements whose rectangle, z and object layer decide the result; they never hand them to the
 * layer, which finds them by itself. Drawing is observed through a static log of names that the
 * test elements share.
 */
#include "Runtime/Camera/GUILayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/TestGUIElement.h"

#include <string>
#include <vector>

namespace
{
// The null entry marks the end of the list, so new component names go before it.
const char* const kElementParts[] = {"Transform", "TestGUIElement", nullptr};
const char* const kLayerCameraParts[] = {"Transform", "Camera", "GUILayer", nullptr};

class GUILayerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // The log is static and outlives a test; without this, names drawn by an earlier test
        // would show up in the comparison of the drawing order.
        TestGUIElement::RenderLog().clear();
        SetTestScreenSize(800.0f, 600.0f);
        GameObject& cameraObject = CreateActiveGameObjectWithComponents("GUI camera", kLayerCameraParts);
        m_Made.push_back(&cameraObject);
        m_Camera = cameraObject.QueryComponent<Camera>();
        m_Camera->Reset();
        m_Layer = cameraObject.QueryComponent<GUILayer>();
    }

    // The z goes into the transform's position, not into the rectangle, and the layer belongs to
    // the game object. Both are what the hit and drawing tests vary.
    TestGUIElement& MakeElement(const char* name, const Rectf& rect, float z, uint32_t layer = 0)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kElementParts);
        m_Made.push_back(&gameObject);
        gameObject.SetLayer(layer);
        gameObject.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, z));
        TestGUIElement& element = *gameObject.QueryComponent<TestGUIElement>();
        element.m_Rect = rect;
        return element;
    }

    Camera* m_Camera = nullptr;
    GUILayer* m_Layer = nullptr;
};
} // namespace

TEST(GUIElementRegistry, InsertingTwiceKeepsOneEntryAndErasingAnAbsentIDDoesNothing)
{
    ASSERT_TRUE(GUIElementRegistry::Exists());
    // The registry is shared static state that may hold other IDs, so the test counts this one ID
    // instead of the list's size and erases it again at the end.
    const int32_t id = 987654321;
    EXPECT_TRUE(GUIElementRegistry::Insert(id));
    EXPECT_FALSE(GUIElementRegistry::Insert(id));
    EXPECT_FALSE(GUIElementRegistry::Erase(id + 2));
    EXPECT_EQ(std::count(GUIElementRegistry::GetIDs().begin(), GUIElementRegistry::GetIDs().end(), id), 1);
    EXPECT_TRUE(GUIElementRegistry::Erase(id));
    EXPECT_FALSE(GUIElementRegistry::Erase(id));

    // Queued changes apply in order: add, remove, add leaves the ID registered once.
    GUIElementRegistry::QueueAdd(id);
    GUIElementRegistry::QueueRemove(id);
    GUIElementRegistry::QueueAdd(id);
    // A second add in a row: the count of 1 below shows that a queued duplicate is dropped like a
    // direct one.
    GUIElementRegistry::QueueAdd(id);
    GUIElementRegistry::ApplyPendingChanges();
    EXPECT_EQ(std::count(GUIElementRegistry::GetIDs().begin(), GUIElementRegistry::GetIDs().end(), id), 1);
    EXPECT_TRUE(GUIElementRegistry::Erase(id));
}

TEST_F(GUILayerTest, HitTestTakesLeftAndBottomEdgesButNotRightTopOrLayerTwo)
{
    // The rectangle is x, y, width and height, so hits run from 100 up to but not including 150
    // across, and from 100 up to but not including 140 upwards.
    TestGUIElement& box = MakeElement("Box", Rectf(100.0f, 100.0f, 50.0f, 40.0f), 0.0f);
    MakeElement("Ignored", Rectf(400.0f, 300.0f, 50.0f, 50.0f), 5.0f, 2);
    struct Case
    {
        Vector2f point;
        bool hitsBox;
        const char* what;
    };
    const Case cases[] = {
        {{100.0f, 100.0f}, true, "left bottom corner"},  {{100.0f, 120.0f}, true, "left edge"},
        {{120.0f, 100.0f}, true, "bottom edge"},         {{149.9f, 139.9f}, true, "just inside right top"},
        {{150.0f, 120.0f}, false, "right edge"},         {{120.0f, 140.0f}, false, "top edge"},
        {{99.9f, 120.0f}, false, "left of it"},          {{120.0f, 99.9f}, false, "below it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_Layer->HitTest(*m_Camera, c.point), c.hitsBox ? &box : nullptr);
    }
    // The camera draws layer 2, but its elements are never hit.
    ASSERT_NE(m_Camera->GetCullingMask() & (1u << 2), 0u);
    // The point lies inside "Ignored", which spans 400 to 450 and 300 to 350, so its layer is the
    // sole reason for the miss.
    EXPECT_EQ(m_Layer->HitTest(*m_Camera, Vector2f(420.0f, 320.0f)), nullptr);
    // Outside the camera's viewport nothing is hit.
    EXPECT_EQ(m_Layer->HitTest(*m_Camera, Vector2f(-1.0f, 10.0f)), nullptr);
    // On a screen 800 wide, x = 800 is already outside, just as the right edge of an element is.
    EXPECT_EQ(m_Layer->HitTest(*m_Camera, Vector2f(800.0f, 10.0f)), nullptr);
}

TEST_F(GUILayerTest, HitTestPrefersTheLargestZAndTheFirstOnTies)
{
    TestGUIElement& low = MakeElement("Low", Rectf(0.0f, 0.0f, 200.0f, 200.0f), 1.0f);
    // "High" spans 50 to 150 and lies wholly within "Low", so (60, 60) is in both and z decides,
    // while (10, 10) is in "Low" alone.
    TestGUIElement& high = MakeElement("High", Rectf(50.0f, 50.0f, 100.0f, 100.0f), 3.0f);
    EXPECT_EQ(m_Layer->HitTest(*m_Camera, Vector2f(60.0f, 60.0f)), &high);
    EXPECT_EQ(m_Layer->HitTest(*m_Camera, Vector2f(10.0f, 10.0f)), &low);
    TestGUIElement& tie = MakeElement("Tie", Rectf(50.0f, 50.0f, 100.0f, 100.0f), 3.0f);
    // Instance-ID order: the element with the smaller ID wins a tie.
    TestGUIElement* first = high.GetInstanceID() < tie.GetInstanceID() ? &high : &tie;
    EXPECT_EQ(m_Layer->HitTest(*m_Camera, Vector2f(60.0f, 60.0f)), first);
}

TEST_F(GUILayerTest, RenderDrawsTheMaskedElementsBackToFrontByZ)
{
    MakeElement("Middle", Rectf(), 2.0f);
    MakeElement("Front", Rectf(), 5.0f);
    MakeElement("Back", Rectf(), -1.0f);
    MakeElement("Masked", Rectf(), 0.0f, 9);
    TestGUIElement& disabled = MakeElement("Disabled", Rectf(), 1.0f);
    disabled.SetEnabled(false);
    // The mask clears bit 9 alone. "Masked" (z 0) and "Disabled" (z 1) would both sort between
    // "Back" and "Middle", so a failure to skip either would show in the log.
    m_Layer->Render(*m_Camera, ~(1u << 9), Rectf(0.0f, 0.0f, 800.0f, 600.0f));
    EXPECT_EQ(TestGUIElement::RenderLog(), (std::vector<std::string>{"Back", "Middle", "Front"}));

    // The camera's render calls the enabled layer; a disabled layer is not found.
    EXPECT_EQ(FindEnabledGUILayer(*m_Camera), m_Layer);
    m_Layer->SetEnabled(false);
    EXPECT_EQ(FindEnabledGUILayer(*m_Camera), nullptr);
}
