// One touch script of touch, key, mouse and pad lines played through the shell's deliveries in stepped
// frames: on a desktop the lines reach the active receiver through the engine's input and the
// input-state layer, each handler reporting its device; on a device only the touch reaches Input.
#include "Classes/iPhone_Sensors.h"
#include "Game/Tests/InputSceneFixture.h"

#include "Libraries/AudioToolkit/Input/KeyboardAndMouseSampler.h"
#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "ScriptAPI/Core/Input.h"

#include <algorithm>

namespace GameTests
{
using QuarnEngine::Input;

namespace
{
const char kScript[] = "0.00 1 0 100 100\n"
                       "0.04 1 3 100 100\n"
                       "0.10 key 32 down\n"
                       "0.20 key 32 up\n"
                       "0.30 mouse 200 150 1 0 0 0\n"
                       "0.34 mouse 200 150 0 0 0 2\n"
                       "0.40 pad 0 button2 1\n"
                       "0.44 pad 0 button2 0\n"
                       "0.50 pad 0 leftx 0.5\n"
                       "0.54 pad 0 leftx 0\n";

class InputEndToEndTest : public InputSceneFixture
{
public:
    void SetUp() override
    {
        InputSceneFixture::SetUp();
        StartInput(false);
        SetTouchScreenGeometry(1280.0f, 720.0f, 1280.0f, 720.0f);
        Ref<OstrevanAudio::EngineInputSampler> sampler = ScriptRuntime::As<OstrevanAudio::EngineInputSampler>(
            m_Layer->GetComponent<OstrevanAudio::KeyboardAndMouseDispatcher>()->sampler);
        ASSERT_TRUE(sampler);
        sampler->buttonNames = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
        sampler->buttonNames->Add(System::String::FromUtf8("Jump"));
    }
    void TearDown() override
    {
        ResetSensorsAndControllers();
        StopInput();
        SetTouchScreenGeometry(1.0f, 1.0f, 1.0f, 1.0f);
        InputSceneFixture::TearDown();
    }
    // Plays the script in 0.02 s frames (and a few more), as the shell does: the lines due, the
    // frame's touches, then the player loop. Returns the receiver's lines, and what Input saw.
    Lines Play(RecordingReceiver& receiver)
    {
        TouchScriptPlayer script;
        EXPECT_TRUE(script.LoadText(kScript, sizeof(kScript) - 1, "desk.touches"));
        Lines heard;
        for (int frame = 0; frame < 40; ++frame)
        {
            script.DeliverUntil(frame * 0.02 + 1e-6, Deliveries());
            ProcessTouchesForFrame();
            UpdateGameControllers();
            RunFrame();
            m_MaxTouches = std::max(m_MaxTouches, Input::get_touchCount());
            m_SawSpace = m_SawSpace || Input::GetKey(QuarnEngine::KeyCode::Space);
            for (std::string& line : receiver.Take())
                heard.push_back(line);
        }
        return heard;
    }
    // Whether the lines hold these, in this order (others may come between).
    static bool HoldsInOrder(const Lines& lines, const Lines& wanted)
    {
        size_t next = 0;
        for (const std::string& line : lines)
            if (next < wanted.size() && line == wanted[next])
                ++next;
        return next == wanted.size();
    }
    int32_t m_MaxTouches = 0;
    bool m_SawSpace = false;
};
} // namespace

TEST_F(InputEndToEndTest, ADesktopScriptReachesTheActiveReceiverWithItsDevices)
{
    Ref<RecordingReceiver> receiver = MakeReceiver("receiver");
    receiver->set_enabled(true);
    const Lines heard = Play(*receiver);
    EXPECT_TRUE(HoldsInOrder(heard, {"button Jump pressed [mouse]", "button Jump released [mouse]",
                                     "pointer 200,150 [mouse]", "primary pressed [mouse]",
                                     "primary released [mouse]", "scroll 2 [mouse]", "0 Submit pressed [pad]",
                                     "0 Submit released [pad]", "0 left stick 0.5,0 [pad]", "0 left stick 0,0 [pad]"}))
        << ::testing::PrintToString(heard);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "0 left stick 0,0 [pad]"), 1) << "the return to rest, once";
    EXPECT_EQ(m_MaxTouches, 1);
    EXPECT_TRUE(m_SawSpace);
    EXPECT_TRUE(Input::get_mousePresent());
}

TEST_F(InputEndToEndTest, OnADeviceOnlyTheTouchReachesInputAndTheReceiverHearsNothing)
{
    SetDesktop(false);
    Ref<RecordingReceiver> receiver = MakeReceiver("receiver");
    receiver->set_enabled(true);
    const Lines heard = Play(*receiver);
    EXPECT_EQ(heard, Lines{});
    EXPECT_EQ(m_MaxTouches, 1);
    EXPECT_FALSE(m_SawSpace);
    EXPECT_FALSE(Input::get_mousePresent());
    Ref<System::Array<System::String>> names = Input::GetJoystickNames();
    for (int32_t i = 0; i < names->Length(); ++i)
        EXPECT_EQ((*names)[i]->ToUtf8(), "") << "no pad is named";
}
} // namespace GameTests
