/*
 * Checks the back end through its public interface, covering queueing, device registration,
 * removal and the start and stop flags. Each test builds its own backend, so event ids and device
 * ids start at 1 and exact numbers can be compared. Events are queued from the test's own thread,
 * which counts as the main thread, so they land in the growing buffer and not in the ring. Tests
 * that look at stored events then drain the backend and compare bytes.
 */
#include "Modules/NewInput/NewInputBackend.h"
#include "Modules/NewInput/Tests/NewInputTestSupport.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

using namespace NewInputTest;

namespace
{
// The smallest device the back end accepts: its answer to WantsPolling is fixed at construction,
// and the other calls do nothing. It has to outlive the backend's use of it, as only the pointer
// is registered.
class Callbacks final : public InputDeviceCallbacks
{
public:
    explicit Callbacks(bool wantsPolling = false) : m_WantsPolling(wantsPolling) {}
    int64_t ExecuteCommand(uint32_t, void*, int32_t) override { return 0; }
    void Poll() override {}
    bool WantsPolling() override { return m_WantsPolling; }

private:
    bool m_WantsPolling;
};
} // namespace

// 1024 is the largest size that is stored whole, because the limit is tested with >. The large
// event is not a state event, so it would be refused rather than split if the limit were any
// lower.
TEST(NewInputBackendQueue, EventsUpTo1024BytesAreStoredWholeWithIncreasingEventIds)
{
    NewInputBackend backend;
    std::vector<uint8_t> large = MakeEvent(InputFourCC('T', 'E', 'S', 'T'), 1024);
    std::vector<uint8_t> small = MakeEvent(InputEventType::kText, 24);
    ASSERT_TRUE(backend.QueueInputEvent(large.data()));
    ASSERT_TRUE(backend.QueueInputEvent(small.data()));
    // The caller's event carries the id it got.
    EXPECT_EQ(Read<uint32_t>(large.data(), InputEventLayout::kEventIdOffset), 1u);
    EXPECT_EQ(Read<uint32_t>(small.data(), InputEventLayout::kEventIdOffset), 2u);
    const auto events = Drain(backend);
    ASSERT_EQ(events.size(), 2u);
    // Whole vectors are compared, id field included: the id is written into the caller's bytes
    // before they are copied into the buffer.
    EXPECT_EQ(events[0], large);
    EXPECT_EQ(events[1], small);
    // Reading also rewinds the buffer, so the next event would start at 0 again.
    EXPECT_EQ(backend.GetMainThreadBytesUsed(), 0u);
}

// The 22-byte event ends at 22 and the next starts at 24, which makes 44 bytes used rather than
// 42. Padding is added only in front of a following event, never after the last.
TEST(NewInputBackendQueue, MainThreadEventsStartAtMultiplesOfFour)
{
    NewInputBackend backend;
    std::vector<uint8_t> first = MakeEvent(InputFourCC('A', 'A', 'A', 'A'), 22);
    std::vector<uint8_t> second = MakeEvent(InputFourCC('B', 'B', 'B', 'B'), 20);
    ASSERT_TRUE(backend.QueueInputEvent(first.data()));
    ASSERT_TRUE(backend.QueueInputEvent(second.data()));
    EXPECT_EQ(backend.GetMainThreadEventCount(), 2u);
    EXPECT_EQ(backend.GetMainThreadBytesUsed(), 44u);
    const uint8_t* stored = backend.GetMainThreadEvents();
    EXPECT_EQ(std::memcmp(stored, first.data(), 22), 0);
    // Bytes 22 and 23 are skipped by both comparisons, as nothing writes the padding.
    EXPECT_EQ(std::memcmp(stored + 24, second.data(), 20), 0);
}

TEST(NewInputBackendQueue, RefusesEventsOfInvalidSize)
{
    struct Case
    {
        uint32_t type;
        uint16_t size;
    };
    // 7 bytes; 19, which would have its event id written past its end; 1025 bytes of a kind that is
    // not a state event.
    const Case cases[] = {{InputEventType::kText, 7}, {InputEventType::kText, 19}, {InputEventType::kText, 1025}};
    NewInputBackend backend;
    for (const Case& c : cases)
    {
        std::vector<uint8_t> event = MakeEvent(c.type, c.size);
        // The copy shows that a refusal comes before any id is written into the event.
        const std::vector<uint8_t> before = event;
        EXPECT_FALSE(backend.QueueInputEvent(event.data())) << c.size;
        EXPECT_EQ(event, before) << c.size;
    }
    EXPECT_TRUE(Drain(backend).empty());
}

// One byte over the limit is the smallest case that splits: 1025 - 24 leaves 1001 state bytes,
// sent as 996 and 5.
TEST(NewInputBackendQueue, OversizedStateEventsTravelAsDeltaChunks)
{
    NewInputBackend backend;
    const uint32_t format = InputFourCC('X', 'R', 'S', '0');
    std::vector<uint8_t> state = MakeEvent(InputEventType::kState, 1025, 7, 4.25);
    Write(state, InputEventLayout::kStateFormatOffset, format);
    for (size_t i = 0; i < 1001; ++i)
        state[24 + i] = uint8_t(i * 7);
    ASSERT_TRUE(backend.QueueInputEvent(state.data()));
    const auto events = Drain(backend);
    ASSERT_EQ(events.size(), 2u);
    const uint32_t offsets[] = {0, 996};
    const uint32_t chunks[] = {996, 5};
    for (size_t e = 0; e < 2; ++e)
    {
        const uint8_t* delta = events[e].data();
        EXPECT_EQ(Read<uint32_t>(delta, InputEventLayout::kTypeOffset), InputEventType::kDelta);
        // 996 + 28 gives 1024, the largest whole event, and 5 + 28 gives 33.
        EXPECT_EQ(Read<uint16_t>(delta, InputEventLayout::kSizeOffset), chunks[e] + 28);
        EXPECT_EQ(Read<uint16_t>(delta, InputEventLayout::kDeviceIdOffset), 7);
        EXPECT_EQ(Read<double>(delta, InputEventLayout::kTimeOffset), 4.25);
        // The deltas get ids 1 and 2, so the oversized event itself used none.
        EXPECT_EQ(Read<uint32_t>(delta, InputEventLayout::kEventIdOffset), e + 1);
        EXPECT_EQ(Read<uint32_t>(delta, InputEventLayout::kStateFormatOffset), format);
        EXPECT_EQ(Read<uint32_t>(delta, InputEventLayout::kDeltaStateOffsetOffset), offsets[e]);
        EXPECT_EQ(std::memcmp(delta + 28, state.data() + 24 + offsets[e], chunks[e]), 0);
    }
}

// Exactly 1024 events of 1024 bytes fit into 1 MiB. Ten more are queued, and each of those pushes
// out one old event, so the reader should find numbers 10 to 1033.
TEST(NewInputBackendQueue, UnreadBufferStaysWithinItsBoundDroppingTheOldestWithOneWarning)
{
    NewInputBackend backend;
    LogCapture capture;
    const uint32_t perEvent = 1024;
    const uint32_t fits = NewInputBackend::kMaxMainThreadBufferBytes / perEvent;
    for (uint32_t i = 0; i < fits + 10; ++i)
    {
        std::vector<uint8_t> event = MakeEvent(InputFourCC('T', 'E', 'S', 'T'), uint16_t(perEvent));
        // Offset 20 is the first byte after the header, so the number survives the id being
        // written.
        Write(event, 20, i);
        ASSERT_TRUE(backend.QueueInputEvent(event.data()));
    }
    EXPECT_LE(backend.GetMainThreadBytesUsed(), NewInputBackend::kMaxMainThreadBufferBytes);
    // The size grows in steps of 1024 and only while an event within the bound does not fit, so it
    // can pass the bound by less than one step.
    EXPECT_LE(backend.GetMainThreadBufferSize(),
              NewInputBackend::kMaxMainThreadBufferBytes + NewInputBackend::kMainThreadBufferGrowth);
    const auto events = Drain(backend);
    ASSERT_EQ(events.size(), fits);
    // The ten oldest went; the rest are in order.
    for (uint32_t i = 0; i < fits; ++i)
        ASSERT_EQ(Read<uint32_t>(events[i].data(), 20), i + 10);
    const auto entries = capture.GetEntries();
    // Ten drops give one entry, because the backend remembers that it has warned.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("oldest queued events are dropped"), core::string::npos);
}

// Before any registration the count is 0, so both id 0 and id 1 are turned away. The same id 1 is
// accepted once a device has it.
TEST(NewInputBackendQueue, SimpleEventsNeedAnIssuedDeviceId)
{
    NewInputBackend backend;
    backend.QueueSimpleInputEvent(InputFourCC('P', 'I', 'N', 'G'), 0, 1.0);
    backend.QueueSimpleInputEvent(InputFourCC('P', 'I', 'N', 'G'), 1, 1.0);
    EXPECT_TRUE(Drain(backend).empty());
    ASSERT_EQ(backend.RegisterInputDevice("{}", nullptr), 1);
    backend.QueueSimpleInputEvent(InputFourCC('P', 'I', 'N', 'G'), 1, -1.0);
    // This code needs more than 16 bits, so it shows that the character field keeps all 32.
    backend.QueueTextInputEvent(InputEventType::kText, 1, 0x1F600, 3.0);
    const auto events = Drain(backend);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].size(), 20u);
    EXPECT_EQ(Read<uint32_t>(events[0].data(), 0), InputFourCC('P', 'I', 'N', 'G'));
    // A negative time is the time now.
    EXPECT_GE(Read<double>(events[0].data(), InputEventLayout::kTimeOffset), 0.0);
    EXPECT_EQ(events[1].size(), 24u);
    EXPECT_EQ(Read<uint32_t>(events[1].data(), InputEventLayout::kTextCharacterOffset), 0x1F600u);
    EXPECT_EQ(Read<double>(events[1].data(), InputEventLayout::kTimeOffset), 3.0);
}

// Uses up every id, then goes on. The loop also proves that ids come in order from 1, and the two
// failures show that the message is printed for each refused registration, with its description.
TEST(NewInputBackendDevices, RegistrationStopsAfter65535IdsAndEarlierIdsStayValid)
{
    NewInputBackend backend;
    LogCapture capture;
    for (uint32_t i = 1; i <= NewInputBackend::kMaxRegistrations; ++i)
        ASSERT_EQ(backend.RegisterInputDevice("{}", nullptr), i);
    // The 65535th registration is still a normal one, so nothing may be printed up to here.
    EXPECT_EQ(capture.GetConsoleText(), "");
    EXPECT_EQ(backend.RegisterInputDevice("{\"n\":65536}", nullptr), 0);
    EXPECT_EQ(backend.RegisterInputDevice("{\"n\":65537}", nullptr), 0);
    EXPECT_EQ(capture.GetConsoleText(),
              "Couldn't register input device ({\"n\":65536}); exceeded maximum number of device registrations "
              "(65535)\nCouldn't register input device ({\"n\":65537}); exceeded maximum number of device "
              "registrations (65535)\n");
    EXPECT_STREQ(backend.GetDeviceDescription(65535), "{}");
    // The count has reached 65537 by now, above any 16-bit id, and the check still lets the last
    // issued id through.
    backend.QueueSimpleInputEvent(InputFourCC('P', 'I', 'N', 'G'), 65535, 1.0);
    EXPECT_EQ(Drain(backend).size(), 1u);
}

// The quotes in the product name must be escaped for the text to parse, and the empty serial must
// still appear as a member. Parsing the result instead of comparing text keeps the test
// independent of spacing.
TEST(NewInputBackendDevices, DescriptionHoldsTheSixMembersInOrder)
{
    NewInputBackend backend;
    const uint16_t id = backend.RegisterInputDeviceWithDescription("iOS", "Touchscreen", "Screen \"1\"", "Maker",
                                                                   "", "2", nullptr);
    ASSERT_EQ(id, 1);
    rapidjson::Document document;
    document.Parse(backend.GetDeviceDescription(id));
    ASSERT_TRUE(document.IsObject());
    const char* const names[] = {"interface", "type", "product", "manufacturer", "serial", "version"};
    const char* const values[] = {"iOS", "Touchscreen", "Screen \"1\"", "Maker", "", "2"};
    ASSERT_EQ(document.MemberCount(), 6u);
    for (rapidjson::SizeType i = 0; i < 6; ++i)
    {
        // The parser keeps members in the order of the text, so going by index checks the order as
        // well as the names.
        const auto member = document.MemberBegin() + i;
        EXPECT_STREQ(member->name.GetString(), names[i]);
        EXPECT_STREQ(member->value.GetString(), values[i]);
    }
}

TEST(NewInputBackendDevices, RemovalQueuesTheEventThenDropsTheCallbackEntry)
{
    NewInputBackend backend;
    Callbacks first;
    Callbacks second;
    ASSERT_EQ(backend.RegisterInputDevice("{}", &first), 1);
    ASSERT_EQ(backend.RegisterInputDevice("{}", &second), 2);
    // Devices that do not want polling get an entry too; it is the callbacks pointer that counts.
    EXPECT_EQ(backend.GetCallbackEntryCount(), 2u);
    backend.RemoveInputDevice(1, 5.0);
    EXPECT_EQ(backend.GetCallbackEntryCount(), 1u);
    // The record stays.
    EXPECT_STREQ(backend.GetDeviceDescription(1), "{}");
    const auto events = Drain(backend);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Read<uint32_t>(events[0].data(), 0), InputEventType::kDeviceRemoved);
    EXPECT_EQ(Read<uint16_t>(events[0].data(), InputEventLayout::kDeviceIdOffset), 1);
    // Id 0 is never issued: nothing is queued and the entries stay.
    backend.RemoveInputDevice(0, 5.0);
    EXPECT_TRUE(Drain(backend).empty());
    EXPECT_EQ(backend.GetCallbackEntryCount(), 1u);
}

// The flag behind IsPollingThreadRunning is set inside RegisterInputDevice itself, so the answer
// is final when that returns and the test needs no waiting.
TEST(NewInputBackendPolling, CallbacksThatDoNotWantPollingStartNoThread)
{
    NewInputBackend backend;
    Callbacks quiet(false);
    ASSERT_EQ(backend.RegisterInputDevice("{}", &quiet), 1);
    EXPECT_FALSE(backend.IsPollingThreadRunning());
}

TEST(NewInputBackendLifecycle, InitializePrintsItsLineAndClearsTheStopFlag)
{
    NewInputBackend backend;
    // A new backend already has the flag clear, so it is set first; otherwise the check after
    // Initialize would prove nothing. No polling thread runs here, so Shutdown has nothing to wait
    // for.
    backend.Shutdown();
    EXPECT_TRUE(backend.IsStopped());
    // Starts after Shutdown, so the captured text is what Initialize alone prints.
    LogCapture capture;
    backend.Initialize();
    EXPECT_FALSE(backend.IsStopped());
    EXPECT_EQ(capture.GetConsoleText(), "New input system (experimental) initialized\n");
}
