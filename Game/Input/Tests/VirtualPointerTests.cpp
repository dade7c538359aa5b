// The virtual pointer: kept inside the screen, announcing only real changes, and recentred (the lower
// half pixel of an odd size) when the input mode becomes the pad mode.
#include "Game/Input/VirtualPointer.h"

#include "Game/Tests/PointerSceneFixture.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace VirtualPointerTests
{
using Brenvik::VirtualPointer;
using QuarnEngine::Vector2;

// Each test calls Start first; until then m_Pointer is null and nothing is counted.
class VirtualPointerTest : public PointerSceneFixture
{
public:
    // The screen size is set before the scene is built because the pointer computes its centre
    // from it while initialising.
    void Start(uint32_t width, uint32_t height)
    {
        UseScreen(width, height);
        Build(true);
        RunFrame();
        m_Pointer = VirtualPointer::get_Instance();
        // Counts from here on, so the tests compare m_Notifications with a total that begins at 0.
        m_Pointer->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notifications; }));
    }

    Ref<VirtualPointer> m_Pointer;
    int m_Notifications = 0;
};

TEST_F(VirtualPointerTest, SetPointClampsIntoTheScreenAndAnnouncesOnlyAChange)
{
    Start(100, 100);
    EXPECT_EQ(m_Pointer->get_Point(), (Vector2{50, 50})) << "starts at the centre";
    struct Case
    {
        float x, y;
        Vector2 stored;
        bool changed;
    };
    // The rows depend on their order, as each starts from the point the row before left. {150,
    // 150} is stored as {100, 100}, so the third row changes nothing; it also shows that the full
    // width and height are still inside.
    const Case cases[] = {{-5, 20, {0, 20}, true},
                          {150, 150, {100, 100}, true},
                          {100, 100, {100, 100}, false},
                          {30, 40, {30, 40}, true},
                          {30, 40, {30, 40}, false}};
    int notifications = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(m_Pointer->SetPoint(c.x, c.y), c.changed);
        EXPECT_EQ(m_Pointer->get_Point(), c.stored);
        // The running total goes 1, 2, 2, 3, 3, so a missing or extra notification fails at the
        // row that caused it.
        notifications += c.changed ? 1 : 0;
        EXPECT_EQ(m_Notifications, notifications);
    }
}

TEST_F(VirtualPointerTest, ThePadModeRecentresOnTheLowerHalfPixel)
{
    Start(101, 51);
    // Integer halves: 101 / 2 is 50 and 51 / 2 is 25.
    EXPECT_EQ(m_Pointer->get_Point(), (Vector2{50, 25}));
    m_Pointer->SetPoint(3, 4);
    m_Mode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    m_Mode->SetMode(Brenvik::InputDevice::Touch);
    EXPECT_EQ(m_Pointer->get_Point(), (Vector2{3, 4})) << "other modes leave it";
    m_Mode->SetMode(Brenvik::InputDevice::Gamepad);
    EXPECT_EQ(m_Pointer->get_Point(), (Vector2{50, 25}));
}

TEST_F(VirtualPointerTest, ADestroyedPointerLeavesTheModesEvent)
{
    Start(100, 100);
    // The mode controller outlives the pointer here, so the pointer's OnDestroy has to take its
    // handler off the event before the mode changes.
    QuarnEngine::Object::DestroyImmediate(m_Pointer->get_gameObject());
    m_Pointer = nullptr;
    m_Mode->SetMode(Brenvik::InputDevice::Gamepad); // would reach the destroyed pointer
    EXPECT_EQ(m_Notifications, 0);
}
} // namespace VirtualPointerTests
} // namespace GameTests
