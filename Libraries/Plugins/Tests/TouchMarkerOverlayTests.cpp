// The touch marker overlay's fingers and boxes: the bridge's contacts by slot (none without a capture),
// the source switch, and a finger's box placed in GUI pixels from the top of the screen.
#include "Libraries/Plugins/Demo/TouchMarkerOverlay.h"
#include "Libraries/Plugins/Input/TouchContactBridge.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

namespace PluginsTests
{
using OstrevanPlugins::TouchContactBridge;
using OstrevanPlugins::TouchMarkerOverlay;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class TouchMarkerOverlayTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        TouchContactBridge::ResetForTests();
        m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("overlay"));
        m_Overlay = m_Owner->AddComponent<TouchMarkerOverlay>();
    }
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Owner);
        TouchContactBridge::ResetForTests();
        ScriptAPIFixture::TearDown();
    }

    Ref<QuarnEngine::GameObject> m_Owner;
    Ref<TouchMarkerOverlay> m_Overlay;
};

TEST_F(TouchMarkerOverlayTest, BridgeContactsGiveOneFingerPerSlotDown)
{
    m_Overlay->Start();
    EXPECT_TRUE(TouchContactBridge::get_captureOption2());
    EXPECT_TRUE(m_Overlay->Fingers().empty()) << "no capture, no contacts";
    TouchContactBridge::SetContact(3, true, Vector2{40, 50});
    TouchContactBridge::SetContact(5, true, Vector2{60, 70});
    TouchContactBridge::SetContact(5, false, Vector2{60, 70});
    const auto fingers = m_Overlay->Fingers();
    ASSERT_EQ(fingers.size(), 1u);
    EXPECT_EQ(fingers[0].first, 3);
    EXPECT_FLOAT_EQ(fingers[0].second.x, 40.0f);
    // The engine's touches instead: none in a test.
    m_Overlay->showEngineTouches = true;
    EXPECT_TRUE(m_Overlay->Fingers().empty());
}

TEST_F(TouchMarkerOverlayTest, AFingerBoxIsCentredWithTheGuiYFromTheTop)
{
    const int32_t height = 480;
    const Rect corner = TouchMarkerOverlay::MarkerRect(Vector2{15, static_cast<float>(height - 16)}, height);
    EXPECT_FLOAT_EQ(corner.m_XMin, 0.0f);
    EXPECT_FLOAT_EQ(corner.m_YMin, 0.0f);
    EXPECT_FLOAT_EQ(corner.m_Width, 30.0f);
    EXPECT_FLOAT_EQ(corner.m_Height, 30.0f);
    const Rect bottom = TouchMarkerOverlay::MarkerRect(Vector2{100, 0}, height);
    EXPECT_FLOAT_EQ(bottom.m_XMin, 85.0f);
    EXPECT_FLOAT_EQ(bottom.m_YMin, 464.0f);
}
} // namespace PluginsTests
