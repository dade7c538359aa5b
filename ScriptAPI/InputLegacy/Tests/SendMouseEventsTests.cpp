// The mouse dispatch over real 2D and 3D physics scenes: the messages each object receives over
// sequences of frames, how cameras contribute hits, and the GUI's use of the mouse.
#include "ScriptAPI/InputLegacy/Tests/MouseDispatchTestWorld.h"
#include "ScriptAPI/InputLegacy/Tests/MouseTestGUIElement.h"

#include "Runtime/Graphics/RenderTexture.h"
#include "ScriptAPI/InputLegacy/SendMouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace InputLegacyTests
{
using QuarnEngine::SendMouseEvents;

// Where a frame puts the mouse: over A, over B, over nothing.
enum class At
{
    A,
    B,
    Nothing,
};

struct FrameStep
{
    At at;
    bool held;
    const char* received;
    bool destroyABefore = false;
    bool mouseMovedBefore = false;
};

// A and B: 2D boxes at x -2 and 2 seen by one camera 10 in front of them; nothing lies at x 0.
class MouseMessagesTest : public MouseDispatchTest
{
protected:
    void SetUp() override
    {
        MouseDispatchTest::SetUp();
        m_Camera = &MakeCamera("Camera", Vector3f(0, 0, -10));
    }
    Vector2f PointOf(At at)
    {
        const float x = at == At::A ? -2.0f : at == At::B ? 2.0f : 0.0f;
        return ScreenPointOf(*m_Camera, Vector3f(x, 0, 0));
    }
    Camera* m_Camera = nullptr;
};

TEST_F(MouseMessagesTest, ButtonAndHoverSequencesSendEachObjectItsMessagesInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<FrameStep> frames;
    };
    const Case cases[] = {
        {"held over A and released over it",
         {{At::A, true, "A pressed; A entered; A hovering"},
          {At::A, true, "A dragged; A hovering"},
          {At::A, true, "A dragged; A hovering"},
          {At::A, false, "A clicked; A released; A hovering"},
          {At::A, false, "A hovering"}}},
        {"pressed over A and released over B: no click",
         {{At::A, true, "A pressed; A entered; A hovering"},
          {At::B, true, "A dragged; A exited; B entered; B hovering"},
          {At::B, false, "A released; B hovering"}}},
        {"pressed over nothing and released over A: nothing pressed",
         {{At::Nothing, true, ""}, {At::A, true, "A entered; A hovering"}, {At::A, false, "A hovering"}}},
        {"hover in, stay and out",
         {{At::Nothing, false, ""},
          {At::A, false, "A entered; A hovering"},
          {At::A, false, "A hovering"},
          {At::Nothing, false, "A exited"},
          {At::Nothing, false, ""}}},
        {"a destroyed target receives nothing more and counts as no hit",
         {{At::A, true, "A pressed; A entered; A hovering"},
          {At::A, true, "", true},
          {At::B, false, "B entered; B hovering"}}},
        {"after the GUI used the mouse the next frame finds no hits, then the flag is gone",
         {{At::A, false, "A entered; A hovering"},
          {At::A, false, "A exited", false, true},
          {At::A, false, "A entered; A hovering"}}},
        {"the GUI's use while held: the press stays and is released",
         {{At::A, true, "A pressed; A entered; A hovering"},
          {At::A, true, "A dragged; A exited", false, true},
          {At::A, false, "A clicked; A released; A entered; A hovering"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetDispatch();
        GameObject& a = Box2D("A", -2, 0);
        const int32_t ids[] = {a.GetInstanceID(), Box2D("B", 2, 0).GetInstanceID()};
        int frame = 0;
        for (const FrameStep& step : c.frames)
        {
            SCOPED_TRACE(frame++);
            if (step.destroyABefore)
                DestroyObjectHighLevel(&a);
            if (step.mouseMovedBefore)
                SendMouseEvents::SetMouseMoved();
            EXPECT_EQ(Frame(PointOf(step.at), step.held), step.received);
            EXPECT_FALSE(SendMouseEvents::mouseUsed);
        }
        for (int32_t id : ids)
            if (::Object* object = FindLiveObject(id))
                DestroyObjectHighLevel(object);
    }
}
} // namespace InputLegacyTests

namespace InputLegacyTests
{
TEST_F(MouseDispatchTest, ACameraRenderingIntoATextureIsSkippedWhenTheDispatchSkipsThem)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Box2D("A", 0, 0);
    const Vector2f point = ScreenPointOf(camera, Vector3f(0, 0, 0));
    RenderTexture* texture = Object::Produce<RenderTexture>();
    Keep(texture);
    texture->Reset();
    texture->SetWidth(static_cast<int32_t>(kScreenWidth));
    texture->SetHeight(static_cast<int32_t>(kScreenHeight));
    camera.SetTargetTexture(texture);
    EXPECT_EQ(Frame(point, false, 1), "");
    EXPECT_EQ(Frame(point, false, 0), "A entered; A hovering");
    EXPECT_EQ(Frame(point, false, 1), "A exited");
    camera.SetTargetTexture(nullptr);
}

// One camera over A at the screen's centre, changed as each case says before its one frame there.
TEST_F(MouseDispatchTest, ACameraAddsNoHitWhereItsRectangleMissesThePointOrItsMasksLeaveTheObjectOut)
{
    struct Case
    {
        const char* name;
        void (*change)(Camera& camera, GameObject& a);
        const char* received;
    };
    const Case cases[] = {
        {"unchanged", [](Camera&, GameObject&) {}, "A entered; A hovering"},
        {"the left quarter of the screen",
         [](Camera& camera, GameObject&) { camera.SetNormalizedViewportRect(Rectf(0, 0, 0.25f, 1)); }, ""},
        {"event mask 0", [](Camera& camera, GameObject&) { camera.SetEventMask(0); }, ""},
        {"culling mask without A's layer",
         [](Camera& camera, GameObject& a) {
             a.SetLayer(5);
             camera.SetCullingMask(~(1u << 5));
         },
         ""},
        {"event mask without A's layer",
         [](Camera& camera, GameObject& a) {
             a.SetLayer(5);
             camera.SetEventMask(~(1u << 5));
         },
         ""},
        {"A on layer 2, which mouse events never reach", [](Camera&, GameObject& a) { a.SetLayer(2); }, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetDispatch();
        Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
        GameObject& a = Box2D("A", 0, 0);
        const Vector2f point = ScreenPointOf(camera, Vector3f(0, 0, 0));
        c.change(camera, a);
        EXPECT_EQ(Frame(point, false), c.received);
        DestroyObjectHighLevel(&a);
        DestroyObjectHighLevel(&camera.GetGameObject());
    }
}

// Two cameras whose centres see A and B (2D) or A3 and B3 (3D): the later camera in the camera list wins.
TEST_F(MouseDispatchTest, WhereTwoCamerasSeeObjectsAtThePointTheLaterCamerasHitsWin)
{
    Camera& first = MakeCamera("First", Vector3f(0, 0, -10), 0.0f);
    Camera& second = MakeCamera("Second", Vector3f(100, 0, -10), 1.0f);
    Ref<System::Array<QuarnEngine::Camera>> cameras = QuarnEngine::Camera::get_allCameras();
    ASSERT_EQ(cameras->Length(), 2);
    ASSERT_EQ((*cameras)[1].Get(), WrapperOf<QuarnEngine::Camera>(&second).Get()) << "the list's order";
    Box2D("A", 0, 0);
    Box2D("B", 100, 0);
    Box3D("A3", Vector3f(0, 0, 5));
    Box3D("B3", Vector3f(100, 0, 5));
    const Vector2f centre = ScreenPointOf(first, Vector3f(0, 0, 0));
    EXPECT_EQ(Frame(centre, false), "B3 entered; B3 hovering; B entered; B hovering");
    first.SetDepth(2.0f); // now the later one
    EXPECT_EQ(Frame(centre, false), "B3 exited; A3 entered; A3 hovering; B exited; A entered; A hovering");
}

// A later camera that sees nothing at the point: it clears the earlier camera's hits only when it
// clears to the sky or a colour.
TEST_F(MouseDispatchTest, ALaterCamerasMissClearsTheHitOnlyWhenItClearsToTheSkyOrAColour)
{
    struct Case
    {
        QuarnEngine::CameraClearFlags flags;
        const char* received;
    };
    using Flags = QuarnEngine::CameraClearFlags;
    const Case cases[] = {
        {Flags::Skybox, ""},
        {Flags::SolidColor, ""},
        {Flags::Depth, "A3 entered; A3 hovering; A entered; A hovering"},
        {Flags::Nothing, "A3 entered; A3 hovering; A entered; A hovering"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.flags));
        ResetDispatch();
        Camera& first = MakeCamera("First", Vector3f(0, 0, -10), 0.0f);
        Camera& second = MakeCamera("Second", Vector3f(100, 0, -10), 1.0f);
        second.SetClearFlags(static_cast<uint32_t>(c.flags));
        GameObject& a = Box2D("A", 0, 0);
        GameObject& a3 = Box3D("A3", Vector3f(0, 0, 5));
        EXPECT_EQ(Frame(ScreenPointOf(first, Vector3f(0, 0, 0)), false), c.received);
        for (GameObject* each : {&a, &a3, &first.GetGameObject(), &second.GetGameObject()})
            DestroyObjectHighLevel(each);
    }
}

// The ray reaches the camera's far plane: |(far - near) / z| along a direction whose z is not about 0
// (longer for a point off the centre), and without end along one parallel to the screen's plane.
TEST_F(MouseDispatchTest, TheRayReachesTheFarPlaneAndWithoutEndParallelToTheScreen)
{
    struct Case
    {
        const char* name;
        float x;
        float far;
        bool hit;
    };
    const Case cases[] = {
        {"centre, far plane short of A", 0, 9.9f, false},
        {"centre, far plane beyond A", 0, 10.1f, true},
        {"off the centre, far plane short of A", 5, 9.9f, false},
        {"off the centre, far plane beyond A's depth: the longer path still reaches it", 5, 10.1f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetDispatch();
        Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
        camera.SetFar(c.far);
        GameObject& a = Box2D("A", c.x, 0);
        EXPECT_EQ(Frame(ScreenPointOf(camera, Vector3f(c.x, 0, 0)), false), c.hit ? "A entered; A hovering" : "");
        DestroyObjectHighLevel(&a);
        DestroyObjectHighLevel(&camera.GetGameObject());
    }
    ResetDispatch();
    Camera& sideways = MakeCamera("Sideways", Vector3f(0, 0, 0));
    sideways.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
    sideways.SetFar(10.0f);
    Box3D("Far", Vector3f(500, 0, 0));
    EXPECT_EQ(Frame(Vector2f(kScreenWidth / 2, kScreenHeight / 2), false), "Far entered; Far hovering");
}
} // namespace InputLegacyTests

namespace InputLegacyTests
{
// A camera with a GUI layer: the element under the point is the GUI-element hit (sent before the 2D
// hit), an element moved away clears it; a camera without the layer finds no element.
TEST_F(MouseDispatchTest, TheGUIElementUnderThePointIsAHitOfItsOwnForCamerasWithAGUILayer)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Box2D("A", 0, 0);
    GameObject& label = MakeAt("Label", Vector3f(0, 0, 0));
    MouseTestGUIElement& element =
        *static_cast<MouseTestGUIElement*>(AddComponent(label, MouseTestGUIElement::GetTypeStatic()));
    element.m_Rect = Rectf(350, 250, 100, 100);
    Record(label);
    const Vector2f centre(kScreenWidth / 2, kScreenHeight / 2);

    EXPECT_EQ(Frame(centre, false), "A entered; A hovering") << "no GUI layer: no element";
    AddComponent(camera.GetGameObject(), GUILayer::GetTypeStatic());
    EXPECT_EQ(Frame(centre, false), "Label entered; Label hovering; A hovering");
    EXPECT_EQ(Frame(centre, true), "Label pressed; Label hovering; A pressed; A hovering");
    element.m_Rect = Rectf(0, 0, 10, 10);
    EXPECT_EQ(Frame(centre, false), "Label released; Label exited; A clicked; A released; A hovering");
}
} // namespace InputLegacyTests
