// Building by hand with the pointer: a primary press on a joint begins a drag, the pointer's drags move
// the link's end, the release places the link there; presses away from joints or with other buttons
// start nothing, a refused release keeps the builder's code, and the building interaction is busy
// exactly while a drag lasts.
#include "Game/Bridge/Tests/LinkBuilderFixture.h"
#include "Game/BuildingInput/LinkDragInput.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/PointerInputController.h"

#include <gtest/gtest.h>

namespace GameTests
{
using QuarnEngine::Vector2;

namespace
{
class LinkDragInputTest : public LinkBuilderFixture
{
public:
    void MakeDragScene()
    {
        MakeBuilderScene();
        Ref<QuarnEngine::GameObject> host = Make("pointer");
        host->SetActive(false); // the references are set before it wakes
        m_Pointer = host->AddComponent<Brenvik::PointerInputController>();
        m_Interaction = host->AddComponent<Brenvik::EditorInteractionState>();
        m_Input = host->AddComponent<Brenvik::LinkDragInput>();
        m_Input->pointer = m_Pointer;
        m_Input->builder = m_Builder;
        host->SetActive(true);
        for (int frame = 0; frame < 2; ++frame)
            RunFrame(); // the drag input resolves the pointer and the builder, then subscribes
    }
    // The pointer's events as the controller raises them, at model points.
    void Press(int32_t button, Vector2 model) { m_Pointer->PointerPressed->Invoke(button, Screen(model)); }
    void DragTo(Vector2 model) { m_Pointer->Dragged->Invoke(Vector2{}, Screen(model), Vector2{}); }
    void Release(int32_t button, Vector2 model) { m_Pointer->PointerReleased->Invoke(button, Screen(model)); }
    static Vector2 Screen(Vector2 model)
    {
        const QuarnEngine::Vector3 point = ScreenOf(model);
        return Vector2{point.x, point.y};
    }

    Ref<Brenvik::PointerInputController> m_Pointer;
    Ref<Brenvik::EditorInteractionState> m_Interaction;
    Ref<Brenvik::LinkDragInput> m_Input;
};
} // namespace

TEST_F(LinkDragInputTest, APressOnAJointDragsALinkThatTheReleasePlacesAtTheReleasePoint)
{
    MakeDragScene();
    Joint(Vector2{0, 0});
    Press(0, Vector2{0.1f, 0.0f});
    ASSERT_TRUE(m_Builder->IsDragging()) << "a press within reach of the joint picks it";
    EXPECT_FALSE(m_Interaction->get_IsIdle()) << "the camera keeps still while the drag lasts";
    DragTo(Vector2{1.0f, 0.0f});
    EXPECT_EQ(m_Builder->GetEndPoint(), (Vector2{1.0f, 0.0f}));
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0) << "a drag shows a preview only";
    Release(0, Vector2{2.1f, 0.1f});
    EXPECT_FALSE(m_Builder->IsDragging());
    EXPECT_TRUE(m_Interaction->get_IsIdle());
    ASSERT_EQ(m_Controller->Structure().LinkCount(), 1);
    Ref<Brenvik::BridgeLink> link = (*m_Controller->links)[0];
    EXPECT_EQ(link->GetJointPosition(0), (Vector2{0.0f, 0.0f}));
    EXPECT_EQ(link->GetJointPosition(1), (Vector2{2.0f, 0.0f})) << "the release point on the grid";
    EXPECT_EQ(m_Input->placedCount, 1);
    EXPECT_EQ(m_Input->lastRefusal, Brenvik::LinkRefusal::None);
}

TEST_F(LinkDragInputTest, APressAwayFromJointsOrWithAnotherButtonStartsNoDrag)
{
    MakeDragScene();
    Joint(Vector2{0, 0});
    struct Case
    {
        const char* what;
        int32_t button;
        Vector2 at;
    };
    const Case cases[] = {{"no joint within reach", 0, Vector2{1.0f, 1.0f}},
                          {"the secondary button", 1, Vector2{0.0f, 0.0f}},
                          {"the middle button", 2, Vector2{0.0f, 0.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Press(c.button, c.at);
        EXPECT_FALSE(m_Builder->IsDragging());
        DragTo(Vector2{2.0f, 0.0f});
        Release(c.button, Vector2{2.0f, 0.0f});
        EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
        EXPECT_EQ(m_Input->placedCount, 0);
        EXPECT_TRUE(m_Interaction->get_IsIdle());
    }
}

TEST_F(LinkDragInputTest, ARefusedReleaseKeepsTheBuildersCodeAndEndsTheDrag)
{
    MakeDragScene();
    Joint(Vector2{0, 0});
    Press(0, Vector2{0.0f, 0.0f});
    ASSERT_TRUE(m_Builder->IsDragging());
    Release(0, Vector2{0.0f, 0.0f}); // on the start: too short
    EXPECT_EQ(m_Input->lastRefusal, Brenvik::LinkRefusal::BadLength);
    EXPECT_EQ(m_Input->placedCount, 0);
    EXPECT_EQ(m_Controller->Structure().LinkCount(), 0);
    EXPECT_FALSE(m_Builder->IsDragging()) << "the next press may begin a drag again";
    EXPECT_TRUE(m_Interaction->get_IsIdle());
    Press(0, Vector2{0.0f, 0.0f});
    EXPECT_TRUE(m_Builder->IsDragging());
}
} // namespace GameTests
