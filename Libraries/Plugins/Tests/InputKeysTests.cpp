// Key lists over the engine's key states (held, pressed this frame, a missing list), the key axes, the
// dead-zone mapping of a stick value, and the raw axis read of names the engine has no axis for.
#include "Libraries/Plugins/Input/InputKeys.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace PluginsTests
{
using OstrevanPlugins::InputKeys;
using QuarnEngine::KeyCode;
using ScriptRuntime::Ref;
using Keys = Ref<System::Array<KeyCode>>;

// Sets key states straight in the input manager. InputEndFrame is what separates a key pressed
// this frame from one merely held.
class InputKeysTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Builds the array type that the key functions take; List({}) gives an array of length 0,
    // which is not the same as a missing one.
    static Keys List(std::initializer_list<KeyCode> codes)
    {
        Keys keys = System::Array<KeyCode>::New(static_cast<int32_t>(codes.size()));
        int32_t i = 0;
        for (KeyCode code : codes)
            (*keys)[i++] = code;
        return keys;
    }
    void Hold(KeyCode code) { m_Input->SetKeyState(static_cast<int32_t>(code), true); }
};
// The axis is +1 for the first list and -1 for the second, and the two cancel when both are held.
// The steps go from Up alone, through Up and S, to S alone.
TEST_F(InputKeysTest, KeyAxisIsZeroOneMinusOneOrZeroWhenNoneOneSideOrBothAreHeld)
{
    const Keys up = List({KeyCode::W, KeyCode::Up});
    const Keys down = List({KeyCode::S, KeyCode::Down});
    EXPECT_EQ(InputKeys::KeyAxis(up, down), 0);
    Hold(KeyCode::Up);
    EXPECT_EQ(InputKeys::KeyAxis(up, down), 1) << "the second key of the list counts";
    EXPECT_EQ(InputKeys::KeyAxisDown(up, down), 1) << "it went down this frame";
    Hold(KeyCode::S);
    EXPECT_EQ(InputKeys::KeyAxis(up, down), 0);
    // Ends the frame in which the keys went down. Afterwards S still counts as held, giving -1,
    // but no longer as pressed, giving 0.
    m_Input->InputEndFrame();
    m_Input->SetKeyState(static_cast<int32_t>(KeyCode::Up), false);
    m_Input->InputEndFrame();
    EXPECT_EQ(InputKeys::KeyAxis(up, down), -1);
    EXPECT_EQ(InputKeys::KeyAxisDown(up, down), 0) << "held since an earlier frame is no key down";
}

TEST_F(InputKeysTest, AMissingListActsAsAnEmptyOneWhenKeysAreHeld)
{
    Hold(KeyCode::A);
    const Keys a = List({KeyCode::A});
    // Runs the same checks on a null reference and on an empty array. No frame ends in this test,
    // so A counts as both held and just pressed throughout.
    for (const Keys& none : {Keys(), List({})})
    {
        SCOPED_TRACE(none ? "empty list" : "missing list");
        EXPECT_FALSE(InputKeys::AnyKeyHeld(none));
        EXPECT_FALSE(InputKeys::AnyKeyDown(none));
        EXPECT_EQ(InputKeys::KeyAxis(none, none), 0);
        EXPECT_EQ(InputKeys::KeyAxis(a, none), 1);
        EXPECT_EQ(InputKeys::KeyAxis(none, a), -1);
        EXPECT_EQ(InputKeys::KeyAxisDown(none, a), -1);
        EXPECT_EQ(InputKeys::KeyAxisDown(a, none), 1);
    }
    // The same key gives true through a real list, so the false results above come from the lists
    // and not from a key state that was never set.
    EXPECT_TRUE(InputKeys::AnyKeyHeld(a));
    EXPECT_TRUE(InputKeys::AnyKeyDown(a));
}

TEST(InputKeys, ApplyDeadZoneMapsTheBandOntoTheOutputRangeWithTheSign)
{
    struct Case
    {
        float value;
        float dead;
        float upper;
        float outMin;
        float outMax;
        float expected;
    };
    // The size of the value is mapped and its sign put back: for -0.5, (0.5 - 0.1) / (0.9 - 0.1) =
    // 0.5 of the way from 0 to 10, so -5. The dead-zone edge belongs to the band, so 0.1 gives 2
    // while 0.09 gives 0, and values past the upper bound stop at 10. In the last case the band
    // has no width and the upper bound wins, so no division by zero may decide the result.
    const Case cases[] = {
        {-0.5f, 0.1f, 0.9f, 0, 10, -5},  {0.95f, 0.1f, 0.9f, 0, 10, 10}, {-0.95f, 0.1f, 0.9f, 0, 10, -10},
        {0.1f, 0.1f, 0.9f, 2, 10, 2},    {-0.1f, 0.1f, 0.9f, 2, 10, -2}, {0.09f, 0.1f, 0.9f, 2, 10, 0},
        {-0.09f, 0.1f, 0.9f, 2, 10, 0},  {0.9f, 0.1f, 0.9f, 2, 10, 10},  {0, 0, 0.9f, 2, 10, 2},
        {0.5f, 0.5f, 0.5f, 2, 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("value " + std::to_string(c.value) + " dead " + std::to_string(c.dead) + " upper " +
                     std::to_string(c.upper));
        EXPECT_FLOAT_EQ(InputKeys::ApplyDeadZone(c.value, c.dead, c.upper, c.outMin, c.outMax), c.expected);
    }
}

TEST_F(InputKeysTest, AnAxisNameNoAxisHasReadsZeroWithNothingLogged)
{
    // Capturing starts before the reads, so a message logged by either of them would show up in
    // the entries.
    LogCapture log;
    EXPECT_EQ(InputKeys::GetAxisRawSafe(System::String::FromUtf8("No Such Axis")), 0.0f);
    EXPECT_EQ(InputKeys::GetAxisRawSafe(nullptr), 0.0f) << "the engine refuses a missing name with an argument exception";
    EXPECT_TRUE(log.GetEntries().empty());
}
} // namespace PluginsTests
