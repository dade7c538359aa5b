// The UI hit test over the event system's ray casters: at least two untagged hits mean UI, tagged hits
// never count, the world canvas's caster is switched off around the suspending test (and back on also
// when the cast fails), and no script object is made after the first test. The pointer-device checks
// over touch support, the mouse and the Delete key.
#include "Game/Input/PointerDeviceCheck.h"
#include "Game/Input/UiHitTester.h"
#include "Game/Tests/InputSceneFixture.h"

#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "StandIns/ScriptRuntime/Heap.h"

namespace GameTests
{
using Brenvik::PointerDeviceCheck;
using Brenvik::UiHitTester;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
constexpr uint32_t kIgnoredTag = TagManager::kFirstUserTag;

// A screen canvas and a world canvas (with its switch), each holding 100 x 100 pixel graphics whose
// bottom left corner the test places; an event system; the tester.
class UiHitTesterTest : public InputSceneFixture
{
public:
    void SetUp() override
    {
        InputSceneFixture::SetUp();
        if (GetTagManagerIfExists() == nullptr)
        {
            m_Tags = Object::Produce<TagManager>();
            m_Tags->Reset();
            SetManagerInContext(kTagManagerSlot, m_Tags);
        }
        GetTagManagerIfExists()->RegisterTag(kIgnoredTag, UiHitTester::kExcludedTag);
        Make("events")->AddComponent<QuarnEngine::UI::EventSystem>();
        m_Screen = Make("screen canvas");
        m_Screen->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
        m_World = Make("world canvas");
        m_Switch = m_World->AddComponent<Brenvik::RaycastSwitch>();
        m_World->AddComponent<Brenvik::WorldCanvasRaycaster>();
        m_Tester = Make("tester")->AddComponent<UiHitTester>();
        EXPECT_EQ(m_Tester->suspendedTarget.Get(), m_Switch.Get()) << "found at initialisation";
    }
    void TearDown() override
    {
        m_Tester = nullptr;
        m_Switch = nullptr;
        InputSceneFixture::TearDown();
        if (m_Tags != nullptr)
        {
            DestroySingleObject(m_Tags);
            SetManagerInContext(kTagManagerSlot, nullptr);
        }
    }
    // A graphic covering (x, y) to (x + 100, y + 100), tagged when asked, after a frame.
    void AddGraphic(Ref<QuarnEngine::GameObject> canvas, float x, float y, bool tagged = false)
    {
        Ref<QuarnEngine::GameObject> go = Make("graphic", canvas);
        Ref<QuarnEngine::RectTransform> rect = go->AddComponent<QuarnEngine::RectTransform>();
        rect->set_sizeDelta(Vector2{100.0f, 100.0f});
        rect->set_pivot(Vector2{0.0f, 0.0f});
        rect->get_transform()->set_position(Vector3{x, y, 0.0f});
        go->AddComponent<QuarnEngine::CanvasRenderer>(); // drawn, so numbered in the drawing order
        go->AddComponent<QuarnEngine::UI::Image>();
        if (tagged)
            static_cast<::GameObject*>(go->GetCachedPtr())->SetTag(kIgnoredTag);
        // A frame's canvas update gives it its place in the drawing order, which ray casts read.
        RunFrame();
    }
    TagManager* m_Tags = nullptr;
    Ref<QuarnEngine::GameObject> m_Screen;
    Ref<QuarnEngine::GameObject> m_World;
    Ref<Brenvik::RaycastSwitch> m_Switch;
    Ref<UiHitTester> m_Tester;
};
} // namespace

TEST_F(UiHitTesterTest, TwoUntaggedHitsAreUiAndTaggedHitsNeverCount)
{
    AddGraphic(m_Screen, 0.0f, 0.0f);                 // covers 0..100
    AddGraphic(m_Screen, 50.0f, 0.0f);                // covers 50..150
    AddGraphic(m_Screen, 120.0f, 0.0f, true);         // tagged, covers 120..220
    AddGraphic(m_Screen, 400.0f, 0.0f, true);         // tagged
    AddGraphic(m_Screen, 420.0f, 0.0f, true);         // tagged
    struct Case
    {
        const char* name;
        float x;
        bool overUi;
    };
    const Case cases[] = {
        {"one untagged hit", 20.0f, false},
        {"two untagged hits", 70.0f, true},
        {"one untagged and one tagged", 130.0f, false},
        {"only tagged hits", 450.0f, false},
        {"no hit", 700.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_Tester->IsOverUi(c.x, 50.0f), c.overUi);
    }
    EXPECT_EQ(m_Tester->results->Count(), 0) << "the last test's hits";
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(UiHitTesterTest, NoScriptObjectIsMadeAfterTheFirstTest)
{
    AddGraphic(m_Screen, 0.0f, 0.0f);
    AddGraphic(m_Screen, 50.0f, 0.0f);
    AddGraphic(m_World, 60.0f, 0.0f, true);
    EXPECT_TRUE(m_Tester->IsOverUi(70.0f, 50.0f));
    EXPECT_TRUE(m_Tester->IsOverUiSuspending(70.0f, 50.0f));
    const int64_t before = ScriptRuntime::GetHeapStatistics().allocatedObjects;
    for (int i = 0; i < 20; ++i)
    {
        m_Tester->IsOverUi(static_cast<float>(i * 10), 50.0f);
        m_Tester->IsOverUiSuspending(static_cast<float>(i * 10), 50.0f);
    }
    EXPECT_EQ(ScriptRuntime::GetHeapStatistics().allocatedObjects, before);
}

TEST_F(UiHitTesterTest, TheWorldCanvasIsSwitchedOffDuringTheSuspendingTestAndOnAfterItEvenWhenItFails)
{
    AddGraphic(m_Screen, 0.0f, 0.0f);
    AddGraphic(m_World, 50.0f, 0.0f);
    EXPECT_TRUE(m_Tester->IsOverUi(70.0f, 50.0f)) << "screen and world graphic";
    EXPECT_FALSE(m_Tester->IsOverUiSuspending(70.0f, 50.0f)) << "the world canvas casts nothing meanwhile";
    EXPECT_TRUE(m_Switch->castEnabled);

    // Without a current event system the cast fails; the switch is on again all the same.
    QuarnEngine::UI::EventSystem::get_current()->set_enabled(false);
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { m_Tester->IsOverUiSuspending(70.0f, 50.0f); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_TRUE(m_Switch->castEnabled);
}

TEST_F(UiHitTesterTest, DeviceChecksFollowTouchSupportTheMouseAndTheDeleteKey)
{
    OstrevanAudio::MouseEventHub::State = {};
    EXPECT_TRUE(PointerDeviceCheck::HasPointerDevice()) << "touch is supported on this host";
    EXPECT_FALSE(PointerDeviceCheck::IsUsingMouse()) << "no touch down, the mouse still";
    OstrevanAudio::MouseEventHub::State.Mouse.Delta = Vector2{0.03f, 0.0f};
    EXPECT_FALSE(PointerDeviceCheck::IsMouseActive()) << "a squared movement of 0.0009";
    OstrevanAudio::MouseEventHub::State.Mouse.Delta = Vector2{0.04f, 0.0f};
    EXPECT_TRUE(PointerDeviceCheck::IsMouseActive());
    EXPECT_TRUE(PointerDeviceCheck::IsUsingMouse());
    OstrevanAudio::MouseEventHub::State = {};
    m_Input->SetKeyState(127, true);
    EXPECT_TRUE(PointerDeviceCheck::IsUsingMouse()) << "the Delete key held";
    m_Input->SetKeyState(127, false);
}
} // namespace GameTests
