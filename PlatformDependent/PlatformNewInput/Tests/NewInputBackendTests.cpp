/*
 * Drives the back end through its public methods and compares what the module then has queued,
 * mostly as whole events byte by byte. Expected events are built from a header plus values put at
 * fixed offsets, so a stray write in another field fails a test too. Tests that vary the devices
 * or need fresh ids build their own module and back end for each case; the others use the
 * fixture's Start and Drain. Draining empties the queue but does not restart the event ids, which
 * is why expected ids count on through a test.
 */
#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "PlatformDependent/PlatformNewInput/Tests/NewInputPlatformTestSupport.h"

#include "StandIns/UIKit/TextEditors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <rapidjson/document.h>

using namespace NewInputPlatformTest;

namespace
{
constexpr uint32_t kTOUC = InputFourCC('T', 'O', 'U', 'C');
constexpr uint32_t kPEN = InputFourCC('P', 'E', 'N', ' ');
constexpr uint32_t kKEYS = InputFourCC('K', 'E', 'Y', 'S');
constexpr uint32_t kTEXT = InputFourCC('T', 'E', 'X', 'T');
constexpr uint32_t kIMES = 0x494D4553;
// Device ids with no controller, every sensor and no pen: five sensor devices come first.
constexpr uint16_t kKeyboard = 6;
constexpr uint16_t kTouchscreen = 7;
// Registered last, so this id holds only without a pen: a pen takes 8 and moves the on-screen
// keyboard to 9.
constexpr uint16_t kOnScreenKeyboard = 8;

// The screen position follows from three pixels to a point and a height of 600: x is 25 * 3 = 75
// and y is 600 - 50 * 3 = 450. Force and maximum force differ from 1 so that raw force (0.5),
// force over maximum (0.25) and the fixed pressure of a touch without force sensing (1) can be
// told apart.
PlatformTouch MakeTouch(uint64_t identity, TouchPhase phase, TouchType type = TouchType::Direct)
{
    PlatformTouch touch;
    touch.identity = identity;
    touch.phase = phase;
    touch.type = type;
    touch.locationX = 25.0f; // screen x 75
    touch.locationY = 50.0f; // screen y 450 from the bottom
    touch.timestamp = 95.0;  // 5 s after start-up
    touch.majorRadius = 4.0f;
    touch.force = 0.5f;
    touch.maximumPossibleForce = 2.0f;
    touch.altitudeAngle = 0.0f;
    touch.azimuthAngle = 0.0f;
    return touch;
}

// The touchscreen's 60-byte event of the fixture's touch.
Bytes TouchBytes(int32_t touchId, uint8_t phase, uint32_t eventId, uint8_t flags = 0)
{
    // The state starts at byte 24, so the offsets below count from the start of the event, not of
    // the state.
    Bytes bytes = StateHeader(kTOUC, 60, kTouchscreen, 5.0, eventId);
    Put(bytes, 24, touchId);
    Put(bytes, 28, 75.0f);
    Put(bytes, 32, 450.0f);
    Put(bytes, 44, 1.0f); // pressure without force touch
    Put(bytes, 48, 4.0f);
    Put(bytes, 52, 4.0f);
    Put(bytes, 56, phase);
    Put(bytes, 59, flags);
    return bytes;
}

struct TouchStep
{
    uint64_t identity;
    TouchPhase phase;
};
// The expected list is in queue order and can be shorter than the steps, because a refused step
// queues nothing.
struct TouchCase
{
    const char* name;
    std::vector<TouchStep> steps;
    std::vector<std::pair<int32_t, uint8_t>> expected; // touch id, phase code
    const char* logged;                                // an error entry, or null
};

void Process(iphone::NewInput::NewInputBackend& backend, const PlatformTouch& touch)
{
    backend.ProcessTouches(&touch, 1);
}
} // namespace

class NewInputBackendTest : public PlatformBackendFixture
{
};

// Ids are handed out in order of registration, so reading the descriptions by id checks the order
// as well as the set of devices.
TEST_F(NewInputBackendTest, InitializeRegistersTheDevicesInOrderWithTheirDescriptions)
{
    struct Case
    {
        bool stylus;
        std::vector<std::string> types; // in id order, from 1
    };
    const Case cases[] = {
        {false, {"Accelerometer", "Gyroscope", "Gravity", "Attitude", "LinearAcceleration", "Keyboard", "Touchscreen",
                 "Keyboard"}},
        {true, {"Accelerometer", "Gyroscope", "Gravity", "Attitude", "LinearAcceleration", "Keyboard", "Touchscreen",
                "Pen", "Keyboard"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stylus ? "with a pen" : "without a pen");
        ::NewInputBackend module;
        // Set before the back end is made and initialized, because it decides whether a pen is
        // registered.
        g_StylusSupported = c.stylus;
        iphone::NewInput::NewInputBackend backend(module, TestPlatform());
        ASSERT_TRUE(backend.Initialize());
        // Stops here on a wrong count, before the loop asks for descriptions of ids that may not
        // exist.
        ASSERT_EQ(module.GetRegistrationCount(), c.types.size());
        for (size_t i = 0; i < c.types.size(); ++i)
        {
            rapidjson::Document description;
            description.Parse(module.GetDeviceDescription(uint16_t(i + 1)));
            ASSERT_TRUE(description.IsObject());
            EXPECT_STREQ(description["interface"].GetString(), "iOS");
            EXPECT_EQ(c.types[i], description["type"].GetString()) << "device " << i + 1;
        }
        // Two devices have the type "Keyboard"; the product name shows that the last one is the
        // on-screen keyboard.
        EXPECT_STREQ(rapidjson::Document().Parse(module.GetDeviceDescription(uint16_t(c.types.size())))["product"].GetString(),
                     "On-Screen Keyboard");
        // An id of 0 means that no pen is registered.
        EXPECT_EQ(backend.GetPenDeviceId(), c.stylus ? 8 : 0);
        // Nothing is queued at start.
        EXPECT_TRUE(NewInputTest::Drain(module).empty());
    }
}

// Covers the normal life of a touch, touches that join midway and steps out of order. In the first
// case the second touch gets id 2 although touch 1 has ended, since released ids are not handed
// out again at once.
TEST_F(NewInputBackendTest, TouchesBecomeTouchscreenStatesWithPhasesAndIds)
{
    const TouchCase cases[] = {
        {"begin, move, end, then the next touch",
         {{1, TouchPhase::Began}, {1, TouchPhase::Moved}, {1, TouchPhase::Ended}, {2, TouchPhase::Began}},
         {{1, 1}, {1, 2}, {1, 3}, {2, 1}},
         nullptr},
        {"a stationary touch and a cancel",
         {{1, TouchPhase::Began}, {1, TouchPhase::Stationary}, {1, TouchPhase::Canceled}},
         {{1, 1}, {1, 2}, {1, 4}},
         nullptr},
        {"a moved touch whose began was never seen begins", {{7, TouchPhase::Moved}}, {{1, 1}}, nullptr},
        {"a stationary unknown touch begins", {{7, TouchPhase::Stationary}, {7, TouchPhase::Moved}}, {{1, 1}, {1, 2}}, nullptr},
        {"a touch begun twice", {{1, TouchPhase::Began}, {1, TouchPhase::Began}}, {{1, 1}}, "Touch was already allocated"},
        {"an end never begun", {{1, TouchPhase::Ended}}, {}, "Touch was already deallocated"},
        {"a cancel never begun", {{1, TouchPhase::Canceled}}, {}, "Touch was already deallocated"},
        {"an unknown phase", {{1, TouchPhase(5)}}, {}, "Unknown touch event: 5"},
    };
    // A new module and back end for each case start both touch ids and event ids at 1 again.
    for (const TouchCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::NewInputBackend module;
        LogCapture log;
        iphone::NewInput::NewInputBackend backend(module, TestPlatform());
        backend.Initialize();
        for (const TouchStep& step : c.steps)
            Process(backend, MakeTouch(step.identity, step.phase));
        // Drained once after all steps, so the order of the events across steps is checked too.
        const std::vector<Bytes> events = NewInputTest::Drain(module);
        ASSERT_EQ(events.size(), c.expected.size());
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(events[i], TouchBytes(c.expected[i].first, c.expected[i].second, uint32_t(i + 1))) << "event " << i;
        // A case that expects no error searches for "Touch" instead and requires that no entry
        // contains it.
        EXPECT_EQ(c.logged != nullptr, log.HasEntryContaining(c.logged != nullptr ? c.logged : "Touch"));
        if (c.logged != nullptr)
            EXPECT_EQ(log.GetEntries()[0].type, LogType::Error);
    }
}

// The first touch comes before force touch is switched on and keeps the pressure 1; the second
// reports its force.
TEST_F(NewInputBackendTest, AnIndirectTouchSetsFlagBitZeroAndForceTouchGivesThePressure)
{
    iphone::NewInput::NewInputBackend& backend = Start();
    Process(backend, MakeTouch(1, TouchPhase::Began, TouchType::Indirect));
    SetForceTouchAvailable(true);
    Process(backend, MakeTouch(2, TouchPhase::Began));
    // Switched back before the first ASSERT, which could leave the test early with the setting
    // still on.
    SetForceTouchAvailable(false);
    const std::vector<Bytes> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], TouchBytes(1, 1, 1, 1));
    Bytes forced = TouchBytes(2, 1, 2);
    // The force goes in as it is, 0.5, and is not divided by the maximum of 2 as it is for a pen.
    Put(forced, 44, 0.5f);
    EXPECT_EQ(events[1], forced);
}

// Initialize is not called, since handing out ids needs no registered device.
TEST_F(NewInputBackendTest, TouchIdsWrapThroughTheNegativeNumbersAndSkipZero)
{
    struct Case
    {
        int32_t last;
        int32_t first;
        int32_t second;
    };
    // Each row gives the last id used and the two that must follow. The lowest int32_t is written
    // as a subtraction because 2147483648 does not fit an int, so negating it would not give an
    // int. The row starting at 0 is an ordinary first touch.
    const Case cases[] = {{2147483646, 2147483647, -2147483647 - 1}, {-2, -1, 1}, {0, 1, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "after " << c.last);
        ::NewInputBackend module;
        iphone::NewInput::NewInputBackend backend(module, TestPlatform());
        backend.SetLastTouchIdForTests(c.last);
        int32_t first = 0, second = 0, found = 0;
        ASSERT_TRUE(backend.AllocateTouchId(11, first));
        ASSERT_TRUE(backend.AllocateTouchId(12, second));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        ASSERT_TRUE(backend.FindTouchId(11, found));
        EXPECT_EQ(found, c.first);
        // Release returns the id one last time; after it the identity is unknown again.
        ASSERT_TRUE(backend.ReleaseTouchId(11, found));
        EXPECT_FALSE(backend.FindTouchId(11, found));
    }
}

// The pen and the touchscreen have separate events, so a stylus touch must show up with the pen's
// format and device id. Without a pen the module refuses the event, and nothing may fall back to
// the touchscreen.
TEST_F(NewInputBackendTest, AStylusTouchIsAPenStateNeverATouchAndNothingWithoutAPen)
{
    for (bool pen : {true, false})
    {
        SCOPED_TRACE(pen ? "with a pen" : "without a pen");
        ::NewInputBackend module;
        g_StylusSupported = pen;
        iphone::NewInput::NewInputBackend backend(module, TestPlatform());
        backend.Initialize();
        PlatformTouch touch = MakeTouch(1, TouchPhase::Began, TouchType::Stylus);
        // Two different angles, neither of them 0, so that swapped angles or swapped tilt axes
        // would change the result.
        touch.altitudeAngle = 0.5f;
        touch.azimuthAngle = 0.25f;
        backend.ProcessTouches(&touch, 1);
        touch.phase = TouchPhase::Ended;
        backend.ProcessTouches(&touch, 1);
        const std::vector<Bytes> events = NewInputTest::Drain(module);
        if (!pen)
        {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 2u);
        for (uint32_t i = 0; i < 2; ++i)
        {
            Bytes expected = StateHeader(kPEN, 60, 8, 5.0, i + 1);
            Put(expected, 24, 75.0f);
            Put(expected, 28, 450.0f);
            Put(expected, 40, std::cos(0.5f) * std::cos(0.25f));
            Put(expected, 44, std::cos(0.5f) * std::sin(0.25f));
            Put(expected, 48, 0.25f); // force 0.5 of at most 2
            // The tip button is set by the begin and cleared by the end; all the other state is
            // the same in both events.
            Put(expected, 56, uint16_t(i == 0 ? 1 : 0));
            EXPECT_EQ(events[i], expected) << "event " << i;
        }
    }
}

// The unknown phase leaves the buttons alone, so the second event repeats the tip bit set by the
// first touch.
TEST_F(NewInputBackendTest, AnUnknownStylusPhaseIsLoggedAndTheStateStillSent)
{
    g_StylusSupported = true;
    iphone::NewInput::NewInputBackend& backend = Start();
    PlatformTouch touch = MakeTouch(1, TouchPhase::Began, TouchType::Stylus);
    backend.ProcessStylusTouch(touch);
    touch.phase = TouchPhase(7);
    backend.ProcessStylusTouch(touch);
    const std::vector<Bytes> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(NewInputTest::Read<uint16_t>(events[1].data(), 56), 1u); // the tip stays down
    EXPECT_TRUE(m_Log.HasEntryContaining("Unknown stylus event: 7"));
}

// The steps build on each other: the two bytes of a row are the state of the whole keyboard after
// it, not the change it made. Codes -1 and 311 lie outside the table and queue nothing, while 310
// is still accepted.
TEST_F(NewInputBackendTest, KeyStatesCarryTheWholeKeyboardAndIgnoreCodesOutsideTheTable)
{
    struct Step
    {
        int32_t code;
        bool pressed;
        bool queued;
        uint8_t byte0; // key bits 0 to 7
        uint8_t byte1; // key bits 8 to 15
    };
    // Key 15 is bit 15 % 8 = 7 of byte 15 / 8 = 1, hence 0x80 in the second byte. Code 46 maps to
    // key 0, yet its press is queued and sets bit 0.
    const Step steps[] = {
        {311, true, false, 0, 0},        {-1, true, false, 0, 0},         {97, true, true, 0, 0x80}, // "a": key 15
        {46, true, true, 0x01, 0x80},    {46, false, true, 0x00, 0x80},   // "." maps to 0: bit 0
        {32, true, true, 0x02, 0x80},    {97, false, true, 0x02, 0x00},   // "space": key 1
        {310, true, true, 0x02, 0x00},
    };
    iphone::NewInput::NewInputBackend& backend = Start();
    uint32_t eventId = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "code " << step.code << (step.pressed ? " down" : " up"));
        backend.SetKeyState(step.code, step.pressed);
        const std::vector<Bytes> events = Drain();
        ASSERT_EQ(events.size(), step.queued ? 1u : 0u);
        if (!step.queued)
            continue;
        // The id advances only for a queued event, so the refused codes leave no gap.
        Bytes expected = StateHeader(kKEYS, 40, kKeyboard, kNow, ++eventId);
        Put(expected, 24, step.byte0);
        Put(expected, 25, step.byte1);
        // Key 57 is bit 57 % 8 = 1 of byte 57 / 8 = 7, which lies at 24 + 7 = 31.
        if (step.code == 310)
            Put(expected, 31, uint8_t(0x02)); // "left cmd": key 57
        EXPECT_EQ(events[0], expected);
    }
}

// Pairs each legacy code with its key number. The last four rows give 0, which is also the key
// number of ".", so 0 alone does not tell an unmapped code from that key.
TEST_F(NewInputBackendTest, TheKeyTableMapsTheLegacyCodesOfItsRows)
{
    const std::pair<int32_t, int32_t> rows[] = {{32, 1},  {13, 2},   {9, 3},    {96, 4},   {39, 5},   {59, 6},
                                                {44, 8},  {47, 9},   {92, 10},  {93, 11},  {91, 12},  {45, 13},
                                                {61, 14}, {97, 15},  {122, 40}, {49, 41},  {57, 49},  {48, 50},
                                                {304, 51}, {308, 53}, {306, 55}, {310, 57}, {27, 60},  {276, 61},
                                                {275, 62}, {273, 63}, {274, 64}, {8, 65},   {301, 72}, {271, 77},
                                                {267, 78}, {268, 79}, {270, 80}, {269, 81}, {266, 82}, {272, 83},
                                                {256, 84}, {265, 93}, {46, 0},   {127, 0},  {303, 0},  {0, 0}};
    iphone::NewInput::NewInputBackend& backend = Start();
    for (const auto& [code, key] : rows)
        EXPECT_EQ(backend.GetKeyNumber(code), key) << "code " << code;
    // Key 7, between ";" at 6 and "," at 8, must not come out of any code in the table.
    for (int32_t code = 0; code < iphone::NewInput::kLegacyKeyCodeCount; ++code)
        EXPECT_NE(backend.GetKeyNumber(code), 7) << "code " << code;
}

TEST_F(NewInputBackendTest, TextEventsComeOnePerUTF16UnitOnTheirKeyboards)
{
    iphone::NewInput::NewInputBackend& backend = Start();
    UIKeyCommand command;
    backend.SendKeyCommandText(command); // an empty input sends nothing
    EXPECT_TRUE(Drain().empty());
    // The second character takes two bytes in UTF-8 but a single UTF-16 unit, so the text gives
    // two events and not three.
    command.input = "a\xC3\xA9"; // "a", then U+00E9
    backend.SendKeyCommandText(command);
    std::vector<Bytes> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    Bytes expected = Header(kTEXT, 24, kKeyboard, kNow, 1);
    Put(expected, 20, uint32_t('a'));
    EXPECT_EQ(events[0], expected);
    // Only the event id at 16 and the character at 20 differ from the first event.
    Put(expected, 16, uint32_t(2));
    Put(expected, 20, uint32_t(0xE9));
    EXPECT_EQ(events[1], expected);

    // Done twice without new text sends the same text twice; shown clears it.
    backend.SetComposition("hi");
    // Discards the composition's own event, so that only text events are counted below.
    Drain();
    backend.OnKeyboardStatus(1);
    backend.OnKeyboardStatus(1);
    events = Drain();
    ASSERT_EQ(events.size(), 4u);
    const char text[] = "hihi";
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(EventType(events[i]), kTEXT);
        EXPECT_EQ(DeviceId(events[i]), kOnScreenKeyboard);
        EXPECT_EQ(NewInputTest::Read<uint32_t>(events[i].data(), 20), uint32_t(text[i]));
    }
    EXPECT_EQ(backend.GetCompositionText(), "hi");
    // Each of these statuses clears the text, so it is set anew every time round.
    for (int32_t status : {0, 2, 3})
    {
        SCOPED_TRACE(testing::Message() << "status " << status);
        backend.SetComposition("x");
        backend.OnKeyboardStatus(status);
        EXPECT_TRUE(backend.GetCompositionText().empty());
    }
    // Clears the composition events of the loop. The text is empty by now, so status 1 has nothing
    // to send, and the unknown status 9 sends nothing either.
    Drain();
    backend.OnKeyboardStatus(1);
    backend.OnKeyboardStatus(9);
    EXPECT_TRUE(Drain().empty());
}

// The event has a fixed size with room for 64 units: 24 + 2 * 64 = 152 bytes. An empty composition
// still sends one, with a count of 0.
TEST_F(NewInputBackendTest, ACompositionIsOneIMEEventOfItsUnitsCutAt64)
{
    struct Case
    {
        std::string text;
        int32_t count;
    };
    const Case cases[] = {{"", 0}, {"ab", 2}, {std::string(64, 'x'), 64}, {std::string(70, 'y'), 64}};
    iphone::NewInput::NewInputBackend& backend = Start();
    uint32_t eventId = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text.size() << " bytes");
        backend.SetComposition(c.text.c_str());
        const std::vector<Bytes> events = Drain();
        ASSERT_EQ(events.size(), 1u);
        Bytes expected = Header(kIMES, 152, kOnScreenKeyboard, kNow, ++eventId);
        Put(expected, 20, c.count);
        for (int32_t i = 0; i < c.count; ++i)
            Put(expected, 24 + 2 * size_t(i), uint16_t(c.text[size_t(i)]));
        EXPECT_EQ(events[0], expected);
        // Only the event is cut: for the 70-byte text it carries 64 units while the back end keeps
        // all 70.
        EXPECT_EQ(backend.GetCompositionText(), c.text);
    }
}

// A platform time of 100 is the fixture's present, so 99.5 must land half a second before it.
TEST_F(NewInputBackendTest, TimestampsAndViewPointsConvertToTheEnginesClockAndScreen)
{
    iphone::NewInput::NewInputBackend& backend = Start();
    EXPECT_DOUBLE_EQ(backend.ConvertEventTimestamp(100.0), kNow);
    EXPECT_DOUBLE_EQ(backend.ConvertEventTimestamp(99.5), kNow - 0.5);
    struct Case
    {
        float x, y, screenX, screenY;
    };
    // The view measures from the top and the screen from the bottom, at three pixels to a point: y
    // 0 becomes 600, y 200 becomes 0, and (50, 100) becomes (150, 300).
    const Case cases[] = {{0, 0, 0, 600}, {100, 200, 300, 0}, {50, 100, 150, 300}};
    for (const Case& c : cases)
    {
        // No expected value is negative, so an output left unwritten would fail the comparison.
        float x = -1, y = -1;
        backend.ConvertViewPointToScreen(c.x, c.y, x, y);
        EXPECT_FLOAT_EQ(x, c.screenX);
        EXPECT_FLOAT_EQ(y, c.screenY);
    }
}
