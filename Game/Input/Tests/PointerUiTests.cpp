// A press over the canvas UI: the pointer input controller raises no press, and the release, drag and
// pan that follow are silenced until a press off the UI.
#include "Game/Input/UiHitTester.h"
#include "Game/Tests/PointerSceneFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

namespace GameTests
{
using QuarnEngine::Vector2;
namespace
{
// Two graphics of a screen canvas over (0, 0) to (100, 100): two hits, so UI; an empty world canvas.
class PointerUiTest : public PointerSceneFixture
{
public:
    void SetUp() override
    {
        PointerSceneFixture::SetUp();
        if (GetTagManagerIfExists() == nullptr)
        {
            m_Tags = Object::Produce<TagManager>();
            m_Tags->Reset();
            SetManagerInContext(kTagManagerSlot, m_Tags);
        }
        GetTagManagerIfExists()->RegisterTag(TagManager::kFirstUserTag, Brenvik::UiHitTester::kExcludedTag);
        Make("events")->AddComponent<QuarnEngine::UI::EventSystem>();
        Ref<QuarnEngine::GameObject> canvas = Make("screen canvas");
        canvas->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
        for (int i = 0; i < 2; ++i)
        {
            Ref<QuarnEngine::GameObject> go = Make("graphic", canvas);
            Ref<QuarnEngine::RectTransform> rect = go->AddComponent<QuarnEngine::RectTransform>();
            rect->set_sizeDelta(Vector2{100.0f, 100.0f});
            rect->set_pivot(Vector2{0.0f, 0.0f});
            rect->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
            go->AddComponent<QuarnEngine::CanvasRenderer>(); // drawn, so numbered in the drawing order
            go->AddComponent<QuarnEngine::UI::Image>();
        }
        Ref<QuarnEngine::GameObject> world = Make("world canvas"); // switched off while presses are tested
        world->AddComponent<Brenvik::RaycastSwitch>();
        world->AddComponent<Brenvik::WorldCanvasRaycaster>();
        Make("tester")->AddComponent<Brenvik::UiHitTester>();
        Build(false);
    }
    void TearDown() override
    {
        PointerSceneFixture::TearDown();
        if (m_Tags != nullptr)
        {
            DestroySingleObject(m_Tags);
            SetManagerInContext(kTagManagerSlot, nullptr);
            m_Tags = nullptr;
        }
    }
    TagManager* m_Tags = nullptr;
};
} // namespace

TEST_F(PointerUiTest, APressOverUiSilencesReleaseDragAndPanUntilAPressOffTheUi)
{
    ASSERT_TRUE(m_Controller->uiHitTester);
    EXPECT_TRUE(m_Controller->uiHitTester->IsOverUiSuspending(50.0f, 50.0f));
    EXPECT_FALSE(m_Controller->uiHitTester->IsOverUiSuspending(300.0f, 360.0f));
    // View points: y 670 is 50 pixels above the bottom.
    const Lines over = Play("0.00 1 0 50 670\n0.04 1 1 80 670\n0.08 1 1 90 670\n0.12 1 3 90 670\n");
    EXPECT_EQ(Only(over, {"pressed", "released", "tapped", "dragged", "panned"}), Lines{}) << ::testing::PrintToString(over);
    const Lines off = Play("0.00 1 0 300 360\n0.04 1 1 320 360\n0.08 1 3 320 360\n");
    EXPECT_EQ(Only(off, {"pressed", "released", "tapped", "panned"}),
              (Lines{"pressed 0 300,360", "panned 320,360 by 20,0", "released 0 320,360", "tapped 0 300,360 320,360",
                     "panned 320,360 by 0,0"}))
        << ::testing::PrintToString(off);
}
} // namespace GameTests
