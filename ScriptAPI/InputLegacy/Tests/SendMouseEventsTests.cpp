// The mouse dispatch over real 2D and 3D physics scenes: the messages each object receives over
// sequences of frames, how cameras contribute hits, and the GUI's use of the mouse.
#include "ScriptAPI/InputLegacy/Tests/MouseDispatchTestWorld.h"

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
