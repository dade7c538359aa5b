// The touch contact bridge: raw reports normalised into well-formed records (by kind and down flag, with
// the log lines of irregular reports), options that restart the capture only on a change, the active
// contact count, the dispatch log line and events, and handlers subscribed from eight threads at once.
#include "Libraries/Plugins/Input/TouchContactBridge.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::ContactHandler;
using OstrevanPlugins::ContactPhase;
using OstrevanPlugins::TouchContactBridge;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

class TouchContactBridgeTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The log line's time comes from the time manager.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        TouchContactBridge::ResetForTests();
    }
    void TearDown() override
    {
        TouchContactBridge::ResetForTests();
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Time);
        ScriptAPIFixture::TearDown();
    }
    TimeManager* m_Time = nullptr;
    // The queue as "Phase@x,y" texts.
    static std::vector<std::string> Queue()
    {
        std::vector<std::string> texts;
        const auto queue = TouchContactBridge::get_eventQueue();
        for (int32_t i = 0; i < queue->Count(); ++i)
        {
            const auto record = (*queue)[i];
            static const char* const kNames[] = {"Cancelled", "Began", "Moved", "Ended"};
            texts.push_back(std::string(kNames[static_cast<int32_t>(record->phase)]) + "@" +
                            std::to_string(static_cast<int>(record->position.x)) + "," +
                            std::to_string(static_cast<int>(record->position.y)));
        }
        return texts;
    }
    static std::vector<std::string> Lines(const LogCapture& log)
    {
        std::vector<std::string> lines;
        for (const CapturedLogEntry& entry : log.GetEntries())
            lines.emplace_back(entry.message.c_str());
        return lines;
    }
};

TEST_F(TouchContactBridgeTest, ARawReportGivesWellFormedRecordsByKindAndDownFlag)
{
    struct Case
    {
        int32_t kind;
        bool down;
        std::vector<std::string> records;
        bool downAfter;
        const char* logged; // part of the one log line, or nullptr for none
    };
    const Case cases[] = {
        {0, true, {"Ended@5,6"}, false, nullptr},
        {0, false, {}, false, nullptr},
        {1, true, {"Ended@1,2", "Began@5,6"}, true, "Began for a contact that is down"},
        {1, false, {"Began@5,6"}, true, nullptr},
        {2, true, {"Moved@5,6"}, true, nullptr},
        {2, false, {"Began@5,6", "Moved@5,6"}, true, "Moved for a contact that is up"},
        {3, true, {"Ended@5,6"}, false, nullptr},
        {3, false, {}, false, "Ended for a contact that is up"},
    };
    TouchContactBridge::set_logContactInput(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.down ? ", down" : ", up"));
        LogCapture log;
        bool down = c.down;
        TouchContactBridge::ProcessContact(down, c.kind, Vector2{5, 6}, Vector2{1, 2});
        EXPECT_EQ(Queue(), c.records);
        EXPECT_EQ(down, c.downAfter);
        const std::vector<std::string> lines = Lines(log);
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u);
        if (c.logged)
        {
            EXPECT_EQ(lines[0].rfind("[TouchContactBridge] ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(" | "), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
    }
    TouchContactBridge::set_logContactInput(false);
    LogCapture quiet;
    bool down = false;
    TouchContactBridge::ProcessContact(down, 2, Vector2{5, 6}, Vector2{1, 2});
    EXPECT_TRUE(quiet.GetEntries().empty()) << "irregular reports log only when asked";
}

TEST_F(TouchContactBridgeTest, RepeatedAndMissingReportsStillGiveOneWellFormedSequence)
{
    bool down = false;
    std::vector<std::string> all;
    for (int32_t kind : {2, 2, 1, 2, 3, 3, 0, 1, 0})
    {
        TouchContactBridge::ProcessContact(down, kind, Vector2{static_cast<float>(kind), 0}, Vector2{9, 9});
        for (const std::string& record : Queue())
            all.push_back(record.substr(0, record.find('@')));
    }
    EXPECT_EQ(all, (std::vector<std::string>{"Began", "Moved", "Moved", "Ended", "Began", "Moved", "Ended", "Began",
                                             "Ended"}));
}

TEST_F(TouchContactBridgeTest, AnOptionRestartsTheCaptureOnlyWhenItsValueChanges)
{
    EXPECT_FALSE(TouchContactBridge::IsCaptureActive()) << "no capture layer sets it here";
    EXPECT_TRUE(TouchContactBridge::get_captureOption3());
    struct Option
    {
        const char* name;
        bool (*get)();
        void (*set)(bool);
    };
    const Option options[] = {
        {"option 1", &TouchContactBridge::get_captureOption1, &TouchContactBridge::set_captureOption1},
        {"option 2", &TouchContactBridge::get_captureOption2, &TouchContactBridge::set_captureOption2},
        {"option 3", &TouchContactBridge::get_captureOption3, &TouchContactBridge::set_captureOption3},
    };
    for (const Option& option : options)
    {
        SCOPED_TRACE(option.name);
        TouchContactBridge::captureState = TouchContactBridge::kCaptureActive;
        option.set(option.get());
        EXPECT_TRUE(TouchContactBridge::IsCaptureActive()) << "the same value does not restart";
        option.set(!option.get());
        EXPECT_EQ(TouchContactBridge::captureState, 0);
    }
    TouchContactBridge::captureState = TouchContactBridge::kCaptureActive;
    TouchContactBridge::set_logContactInput(true);
    TouchContactBridge::set_logDispatch(true);
    EXPECT_TRUE(TouchContactBridge::IsCaptureActive()) << "the log flags restart nothing";
}

TEST_F(TouchContactBridgeTest, ActiveContactCountCountsThePointerAndEachDownSlot)
{
    EXPECT_EQ(TouchContactBridge::ActiveContactCount(), 0);
    TouchContactBridge::ResetPointer();
    TouchContactBridge::SetContact(2, true, Vector2{1, 1});
    TouchContactBridge::SetContact(5, true, Vector2{2, 2});
    EXPECT_EQ(TouchContactBridge::ActiveContactCount(), 3);
    EXPECT_TRUE(TouchContactBridge::IsContactDown(5));
    EXPECT_FALSE(TouchContactBridge::IsContactDown(4));
    EXPECT_EQ(TouchContactBridge::GetContactPosition(2).x, 1.0f);
    EXPECT_THROW(TouchContactBridge::IsContactDown(8), ScriptRuntime::ManagedException);
    EXPECT_THROW(TouchContactBridge::GetContactPosition(-1), ScriptRuntime::ManagedException);
}

TEST_F(TouchContactBridgeTest, ADispatchLogsItsFourPartsAndRaisesTheEvent)
{
    std::vector<std::string> raised;
    Ref<ContactHandler> handler = ContactHandler::FromLambda([&](ContactPhase phase, int32_t id, Vector2 position) {
        raised.push_back(std::to_string(static_cast<int32_t>(phase)) + "/" + std::to_string(id) + "/" +
                         std::to_string(static_cast<int>(position.x)));
    });
    TouchContactBridge::add_ContactEvent(handler);
    Ref<OstrevanPlugins::ContactRecord> record = ScriptRuntime::New<OstrevanPlugins::ContactRecord>();
    record->phase = ContactPhase::Moved;
    record->position = Vector2{3, 4};
    {
        LogCapture log;
        record->Dispatch(7);
        EXPECT_TRUE(log.GetEntries().empty()) << "dispatch logs only when asked";
    }
    TouchContactBridge::set_logDispatch(true);
    LogCapture log;
    record->Dispatch(7);
    record->DispatchValue(0.5f);
    EXPECT_EQ(raised, (std::vector<std::string>{"2/7/3", "2/7/3"}));
    const std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 2u);
    const std::string body = lines[0].substr(lines[0].find(" | ") + 3);
    EXPECT_EQ(body, "dispatch Moved at " + record->position.ToString()->ToUtf8() + " contact 7");
    EXPECT_EQ(lines[1].substr(lines[1].find(" | ") + 3),
              "dispatch Moved at " + record->position.ToString()->ToUtf8() + " value 0.5");
    TouchContactBridge::remove_ContactEvent(handler);
    record->Dispatch(7);
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(TouchContactBridgeTest, EightThreadsSubscribingAndRemovingLoseNoHandler)
{
    constexpr int32_t kThreads = 8;
    constexpr int32_t kEach = 40;
    std::atomic<int32_t> calls{0};
    std::vector<std::vector<Ref<ContactHandler>>> handlers(kThreads);
    for (auto& list : handlers)
        for (int32_t i = 0; i < kEach; ++i)
            list.push_back(ContactHandler::FromLambda([&calls](ContactPhase, int32_t, Vector2) { ++calls; }));
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int32_t i = 0; i < kEach; ++i)
                TouchContactBridge::add_ContactEvent(handlers[t][i]);
            for (int32_t i = 0; i < kEach; i += 2)
                TouchContactBridge::remove_ContactEvent(handlers[t][i]);
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    Ref<OstrevanPlugins::ContactRecord> record = ScriptRuntime::New<OstrevanPlugins::ContactRecord>();
    record->Dispatch(0);
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}
} // namespace PluginsTests
