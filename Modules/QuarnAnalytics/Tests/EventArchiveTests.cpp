// Event containers on disk and the producer that fills them: the folder's files byte for byte, the
// loader's treatment of odd lines, progress files and lost last lines, the archive listing, and the
// producer's closing rules (count, group, header change, forced saves, the flush timer, pausing,
// both slots held) on a real cloud worker that the test waits on.
#include "Modules/QuarnAnalytics/Dispatcher/DataProducer.h"
#include "Modules/QuarnAnalytics/Dispatcher/EventContainer.h"
#include "Modules/QuarnAnalytics/Dispatcher/StatsWriter.h"
#include "Modules/QuarnAnalytics/Tests/DispatcherTestSupport.h"
#include "Runtime/LogSink/Format.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace EventArchiveTests
{
namespace
{
using namespace QuarnEngine::Analytics;

// Gives each test an archive folder below a temporary root. Containers get there through Save,
// through the producer, or by hand with WriteContainerFolder; the tests then compare the raw bytes
// with File or read the folder back with Load. ProducerTest builds on this fixture and adds the
// clock, the worker and a recording listener.
class EventArchiveTest : public testing::Test
{
protected:
    std::string Archive() const { return m_Folder.Root() + "/archive"; }
    std::string File(const std::string& container, const char* name) const
    {
        // A file that does not exist reads as "<missing>", so a test can tell an absent file from
        // an empty one.
        return FoundationTestFolder::Read(Archive() + "/" + container + "/" + name);
    }
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. After
    // a failed load the container is still returned, and the message names the folder.
    EventContainer Load(const std::string& name)
    {
        EventContainer container;
        container.folder = Archive().c_str();
        EXPECT_TRUE(container.Load(name.c_str(), m_Buffer, sizeof(m_Buffer))) << name;
        return container;
    }

    FoundationTestFolder m_Folder;
    // Kept well below the 5000 characters of the long event further down, so that one line has to
    // be put together from several reads.
    char m_Buffer[2048];
};

TEST_F(EventArchiveTest, AContainerOfThreeEventsWithAGroupHeaderIsWrittenByteForByte)
{
    mkdir(Archive().c_str(), 0700);
    EventContainer container;
    container.folder = Archive().c_str();
    // The same text is set on the container and on its events, and it also appears twice on disk:
    // alone in "s" and as the (s)| line of "e". The group header follows the same pattern with "g"
    // and (g)|.
    container.sessionHeader = container.events.sessionHeader = "{\"sessionid\":7}";
    container.groupHeader = container.events.groupHeader = "2";
    container.headersDirty = true;
    container.Append("{\"a\":1}", 0);
    container.Append("{\"b\":2}", kEventFlagSaveContainer);
    container.Append("{\"c\":3}", kEventFlagCloseContainer);
    ASSERT_TRUE(container.Save());

    // The folder name is the id, a dot and the hash as eight hex digits with leading zeros. The
    // hash covers the session header alone; the group header "2" has no part in it.
    const core::string expectedName = Format("%llu.%08x", static_cast<unsigned long long>(container.id),
                                             HeaderHash("{\"sessionid\":7}"));
    EXPECT_EQ(container.name, expectedName);
    const std::string name = container.name.c_str();
    EXPECT_EQ(File(name, "s"), "{\"sessionid\":7}");
    EXPECT_EQ(File(name, "g"), "2");
    EXPECT_EQ(File(name, "c"), "3");
    // A flag stands in parentheses before its event: the save flag gives (2), the close flag (1),
    // and an event with flag 0 has no prefix.
    EXPECT_EQ(File(name, "e"), "(s)|{\"sessionid\":7}\n(g)|2\n{\"a\":1}\n(2){\"b\":2}\n(1){\"c\":3}\n");
    // Nothing has been sent yet, so there is no progress file at all, not one holding 0.
    EXPECT_EQ(File(name, "p"), "<missing>");
    EXPECT_FALSE(container.dirty);
    // Counts events with the close flag: of the three appended, just the last has it.
    EXPECT_EQ(container.events.closingEventCount, 1u);

    // Progress is kept on the next save; the file is rewritten from its start.
    container.sentCount = 2;
    // The first Save left dirty false, so changing sentCount directly needs the mark set again by
    // hand.
    container.dirty = true;
    ASSERT_TRUE(container.Save());
    EXPECT_EQ(File(name, "p"), "2");
    EventContainer loaded = Load(name);
    EXPECT_EQ(loaded.sentCount, 2u);
    EXPECT_EQ(loaded.groupHeader, core::string("2"));
    EXPECT_EQ(loaded.events.lineFlags, (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(loaded.id, container.id);
}

TEST_F(EventArchiveTest, TheLoaderReadsFlagLinesOddLinesProgressAndDropsAnUnfinishedLastLine)
{
    struct Case
    {
        const char* what;
        std::string e;
        // Empty means that no "p" file is written, not that an empty one is.
        std::string p;
        std::vector<std::string> lines;
        std::vector<uint32_t> flags;
        uint64_t sent;
    };
    // 6 characters before the filler, 5000 of filler and 2 after it make 5008, more than two full
    // buffers of 2048.
    const std::string longEvent = "{\"x\":\"" + std::string(5000, 'y') + "\"}";
    // A prefix is a flag only when digits stand between both brackets: (4) gives flag 4 and an
    // empty event, while (x), () and (12 stay part of the text with flag 0.
    const Case cases[] = {
        {"flag-0 events after the header lines", "(s)|{\"h\":1}\n(g)|2\n{\"a\":1}\n{\"b\":2}\n", "",
         {"{\"a\":1}", "{\"b\":2}"}, {0, 0}, 0},
        {"a flag line", "(1){\"a\":1}\n", "", {"{\"a\":1}"}, {1}, 0},
        {"( lines of another form are plain text", "(x){\"a\":1}\n(\n()\n(12\n", "",
         {"(x){\"a\":1}", "(", "()", "(12"}, {0, 0, 0, 0}, 0},
        {"a flag line with nothing after it", "(4)\n", "", {""}, {4}, 0},
        {"empty lines are skipped", "\n\n{\"a\":1}\n\n", "", {"{\"a\":1}"}, {0}, 0},
        {"the last line without a line feed is lost", "{\"a\":1}\n{\"b\":2}", "", {"{\"a\":1}"}, {0}, 0},
        {"a line longer than the read buffer", longEvent + "\n{\"z\":0}\n", "", {longEvent, "{\"z\":0}"}, {0, 0}, 0},
        {"p of 3 on 10 events", std::string(10 * 8, ' '), "3", {}, {}, 3},
        {"a p beyond the events is held to them", "{\"a\":1}\n", "9", {"{\"a\":1}"}, {0}, 1},
        {"a negative p counts as none", "{\"a\":1}\n", "-4", {"{\"a\":1}"}, {0}, 0},
    };
    int index = 0;
    // Each row is taken by copy because the table is const and one row is filled in below.
    for (Case c : cases)
    {
        // The row with a "p" of 3 is a placeholder. Its 80 spaces give way to ten lines, {"n":0}
        // to {"n":9}, with the matching expectations. The test is on the value of p, so another
        // row using "3" would be overwritten too.
        if (c.p == "3")
        {
            c.e.clear();
            for (int i = 0; i < 10; ++i)
            {
                c.e += Format("{\"n\":%d}\n", i).c_str();
                c.lines.push_back(Format("{\"n\":%d}", i).c_str());
                c.flags.push_back(0);
            }
        }
        // Every other container lacks "s": the events alone must load it.
        const bool withHeader = index % 2 == 0;
        // The id is seconds times 100000 plus a running number. The first row gives
        // 170000000000000, and the index stays far below 100000, so idSeconds is 1700000000 for
        // each row while the folders stay distinct.
        const std::string name = std::to_string(1700000000ull * 100000 + index++) + ".0000abcd";
        std::map<std::string, std::string> files = {{"e", c.e}};
        if (withHeader)
            files["s"] = "{\"h\":1}";
        if (!c.p.empty())
            files["p"] = c.p;
        WriteContainerFolder(Archive(), name, files);
        EventContainer loaded = Load(name);
        std::vector<std::string> lines;
        for (const core::string& line : loaded.events.lines)
            lines.push_back(line.c_str());
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(loaded.events.lineFlags, c.flags) << c.what;
        EXPECT_EQ(loaded.sentCount, c.sent) << c.what;
        EXPECT_EQ(loaded.sessionHeader, core::string(withHeader ? "{\"h\":1}" : "")) << c.what;
        EXPECT_EQ(loaded.idSeconds, 1700000000u) << c.what;
    }
}

// The folder holds only a count file. Load refuses it, yet FinishContainer works from the name
// alone and removes the folder together with the file in it.
TEST_F(EventArchiveTest, AFolderWithoutEventsOrHeaderIsUnreadableAndFinishingRemovesIt)
{
    WriteContainerFolder(Archive(), "170000000000001.00000001", {{"c", "1"}});
    EventContainer container;
    container.folder = Archive().c_str();
    EXPECT_FALSE(container.Load("170000000000001.00000001", m_Buffer, sizeof(m_Buffer)));
    FinishContainer(Archive().c_str(), "170000000000001.00000001");
    EXPECT_FALSE(FolderExists(Archive() + "/170000000000001.00000001"));
}

// Ids are compared as numbers: 20, 300, 1000, where text order would put 1000 first. Of two
// folders with one id the smaller name stays, whatever the order of creation: 20.000000ff is
// written before 20.00000001 and still loses.
TEST_F(EventArchiveTest, TheListingIsSortedByIdAndKeepsTheFirstOfOneId)
{
    for (const char* name : {"300.0000000a", "20.000000ff", "300.0000000b", "1000.00000001", "20.00000001"})
        WriteContainerFolder(Archive(), name, {{"e", "{}\n"}});
    std::vector<std::string> names;
    for (const core::string& name : ListArchive(Archive().c_str()))
        names.push_back(name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"20.00000001", "300.0000000a", "1000.00000001"}));
    EXPECT_EQ(ContainerHashFromName("20.000000ff"), 0xffu);
    // A leading blank and a plus sign are accepted; a negative id becomes 0 instead of wrapping to
    // a huge unsigned number.
    EXPECT_EQ(ContainerIdFromName(" +42.1"), 42u);
    EXPECT_EQ(ContainerIdFromName("-42.1"), 0u);
}

// --- the producer ---

struct ClosedContainer
{
    std::string name;
    std::string sessionHeader;
    std::string groupHeader;
    std::vector<std::string> events;
};

// Keeps a copy of what the producer hands over; can hold every slot it is given.
class RecordingListener final : public IDataProducerListener
{
public:
    void OnContainerStarted(EventContainer& container) override { started.push_back(container.name.c_str()); }
    void OnContainerClosed(EventContainer& container) override
    {
        // The text is copied during the callback, so later checks do not depend on what the
        // producer does with the container afterwards.
        ClosedContainer copy{container.name.c_str(), container.sessionHeader.c_str(), container.groupHeader.c_str(), {}};
        for (const core::string& line : container.events.lines)
            copy.events.push_back(line.c_str());
        closed.push_back(copy);
        // A held slot cannot be filled again. Leaving this false gives the slot back at once,
        // which the tests with more than two containers need.
        container.heldByDispatcher = holdSlots;
    }
    // There is no lock here: the tests read or clear these lists only after Drain, or before
    // anything is queued.
    std::vector<std::string> started;
    std::vector<ClosedContainer> closed;
    bool holdSlots = false;
};

// Runs a DataProducer on its own scheduler. Queue only hands an event over; the effects may be
// checked once Drain has returned.
class ProducerTest : public EventArchiveTest
{
protected:
    void SetUp() override
    {
        mkdir(Archive().c_str(), 0700);
        ASSERT_TRUE(m_Scheduler.Initialize());
        ASSERT_TRUE(m_Producer.Initialize(Archive().c_str(), &m_Scheduler));
        m_Producer.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the producer goes first, while the scheduler it was given still
        // runs and the listener still exists.
        m_Producer.ShutDown();
        m_Scheduler.Shutdown();
    }
    void Queue(const char* json, int32_t flags = 0, int32_t group = 0, const char* url = "")
    {
        DispatchEventData* event = DispatchEventData::Create();
        event->m_Name = "probe";
        event->m_Json = json;
        event->m_Flags = flags;
        event->m_DispatchGroup = group;
        event->m_Url = url;
        // Expects acceptance, so a test of a refused event has to call QueueEvent itself. The
        // test's reference is given up right after, and the event must not be touched from then
        // on.
        EXPECT_TRUE(m_Producer.QueueEvent(event));
        event->Release();
    }
    void Drain() { ASSERT_TRUE(WaitForCloudWorker(m_Scheduler)); }
    // One inner list per container in closing order, so a single comparison checks both how events
    // were grouped and when each group closed.
    std::vector<std::vector<std::string>> ClosedEvents() const
    {
        std::vector<std::vector<std::string>> events;
        for (const ClosedContainer& container : m_Listener.closed)
            events.push_back(container.events);
        return events;
    }

    // Declared first and so destroyed last: the producer and scheduler are gone before the
    // previous clock source is put back.
    SteppedEngineClock m_Clock;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    RecordingListener m_Listener;
};

// Start takes the session header, the number of events that closes a container, and the flush
// seconds. The 0 here keeps time out of the result.
TEST_F(ProducerTest, ContainersCloseByCountFlagGroupAndHeaderChange)
{
    using Events = std::vector<std::vector<std::string>>;
    // The limit of 1: each event alone.
    ASSERT_TRUE(m_Producer.Start("{\"h\":1}", 1, 0));
    Queue("{\"a\":1}");
    Queue("{\"b\":2}");
    Drain();
    EXPECT_EQ(ClosedEvents(), (Events{{"{\"a\":1}"}, {"{\"b\":2}"}}));

    // Group 3 always alone, also after another event of the same address.
    m_Listener.closed.clear();
    // The limit is an argument of Start, so going from 1 to 10 takes a stop and a new start.
    ASSERT_TRUE(m_Producer.Stop());
    ASSERT_TRUE(m_Producer.Start("{\"h\":1}", 10, 0));
    // The first raw event closes the container of a, and each raw event then gets its own. b opens
    // a fourth, which c closes through its flag with 2 of 10 events.
    Queue("{\"a\":1}");
    Queue("{\"raw\":1}", 0, 3, "http://127.0.0.1:9/raw");
    Queue("{\"raw\":2}", 0, 3, "http://127.0.0.1:9/raw");
    Queue("{\"b\":2}");
    Queue("{\"c\":3}", kEventFlagCloseContainer);
    Drain();
    EXPECT_EQ(ClosedEvents(), (Events{{"{\"a\":1}"}, {"{\"raw\":1}"}, {"{\"raw\":2}"}, {"{\"b\":2}", "{\"c\":3}"}}));
    ASSERT_EQ(m_Listener.closed.size(), 4u);
    // A group header is the group number, a bar and the address; group 0 without an address leaves
    // it empty.
    EXPECT_EQ(m_Listener.closed[1].groupHeader, "3|http://127.0.0.1:9/raw");
    EXPECT_EQ(m_Listener.closed[3].groupHeader, "");

    // A new session header closes the container first; the next one carries the new header.
    m_Listener.closed.clear();
    Queue("{\"d\":4}");
    // The header changes between the two events' jobs, as a session change comes after what was queued.
    Drain();
    m_Producer.SetSessionHeader("{\"h\":2}");
    Queue("{\"e\":5}");
    // The container of e has neither a full count nor a closing flag, so Flush is what closes it.
    ASSERT_TRUE(m_Producer.Flush());
    Drain();
    ASSERT_EQ(ClosedEvents(), (Events{{"{\"d\":4}"}, {"{\"e\":5}"}}));
    EXPECT_EQ(m_Listener.closed[0].sessionHeader, "{\"h\":1}");
    EXPECT_EQ(m_Listener.closed[1].sessionHeader, "{\"h\":2}");
    // Every closed container is on disk under its name.
    for (const ClosedContainer& container : m_Listener.closed)
        EXPECT_TRUE(FolderExists(Archive() + "/" + container.name)) << container.name;
}

// The save flag writes the container but leaves it open: two saves report one start and no close,
// and both events end up in the same folder.
TEST_F(ProducerTest, AForcedSaveWritesAtOnceAndReportsTheContainersStart)
{
    ASSERT_TRUE(m_Producer.Start("{\"h\":1}", 10, 0));
    Queue("{\"a\":1}", kEventFlagSaveContainer);
    Queue("{\"b\":2}", kEventFlagSaveContainer);
    Drain();
    ASSERT_EQ(m_Listener.started.size(), 1u);
    EXPECT_TRUE(m_Listener.closed.empty());
    // With an empty group header no (g)| line is written.
    EXPECT_EQ(File(m_Listener.started[0], "e"), "(s)|{\"h\":1}\n(2){\"a\":1}\n(2){\"b\":2}\n");
}

TEST_F(ProducerTest, TheFlushTimerClosesOnlyWhileRunningAndNeverWithZeroSeconds)
{
    struct Case
    {
        const char* what;
        uint32_t flushSeconds;
        bool pause;
        bool armed;
        size_t closedAfterTimer;
    };
    const Case cases[] = {
        {"30 seconds, running", 30, false, true, 1},
        {"0 seconds: never armed", 0, false, false, 0},
        {"paused: filled, not closed by time", 30, true, true, 0},
    };
    for (const Case& c : cases)
    {
        m_Listener.closed.clear();
        ASSERT_TRUE(m_Producer.Start("{\"h\":1}", 100, c.flushSeconds)) << c.what;
        if (c.pause)
        {
            // A paused producer still takes plain events, unlike a stopped one, and still arms its
            // timer; only closing by time is held back.
            ASSERT_TRUE(m_Producer.Pause());
        }
        Queue("{\"a\":1}");
        Queue("{\"b\":2}");
        Drain();
        EXPECT_EQ(m_Producer.IsFlushTimerArmed(), c.armed) << c.what;
        // 29 seconds are one short of the limit, so nothing may close. The further second makes
        // exactly 30, which is enough.
        m_Clock.StepSeconds(29);
        m_Producer.Update();
        Drain();
        EXPECT_TRUE(m_Listener.closed.empty()) << c.what;
        m_Clock.StepSeconds(1);
        m_Producer.Update();
        Drain();
        EXPECT_EQ(m_Listener.closed.size(), c.closedAfterTimer) << c.what;
        // Stop closes whatever is still open. In the first row the timer has already done so and
        // Stop adds nothing; in the other two the container closes here. Each row therefore ends
        // with one container of two events.
        ASSERT_TRUE(m_Producer.Stop()) << c.what;
        Drain();
        ASSERT_EQ(m_Listener.closed.size(), 1u) << c.what;
        EXPECT_EQ(m_Listener.closed[0].events.size(), 2u) << c.what;
    }
}

TEST_F(ProducerTest, WithBothSlotsHeldTheEventIsDroppedAndStoppedProducersTakeOnlyFlaggedEvents)
{
    // With a limit of 1 each event closes a container, and the listener keeps both slots. The
    // third event is still accepted by QueueEvent and is lost only when its job finds no free
    // slot.
    m_Listener.holdSlots = true;
    ASSERT_TRUE(m_Producer.Start("{\"h\":1}", 1, 0));
    Queue("{\"a\":1}");
    Queue("{\"b\":2}");
    Queue("{\"dropped\":3}");
    Drain();
    EXPECT_EQ(ClosedEvents(), (std::vector<std::vector<std::string>>{{"{\"a\":1}"}, {"{\"b\":2}"}}));
    StatsWriter writer;
    m_Producer.WriteStatistics(writer);
    // All three events are named "probe", so a count of 2 shows that the dropped one is not
    // counted.
    EXPECT_EQ(std::string(writer.Finish().c_str()),
              "{\"archived_recent_containers\":2,\"queued_events\":2,\"queued_event_names\":{\"probe\":2}}");

    ASSERT_TRUE(m_Producer.Stop());
    DispatchEventData* plain = DispatchEventData::Create();
    plain->m_Json = "{}";
    // Here the refusal shows in the return value. The same event can then be offered again with
    // the flag that a stopped producer accepts.
    EXPECT_FALSE(m_Producer.QueueEvent(plain));
    plain->m_Flags = kEventFlagAcceptWhileStopped;
    EXPECT_TRUE(m_Producer.QueueEvent(plain));
    plain->Release();
    Drain();
}
} // namespace
} // namespace EventArchiveTests
