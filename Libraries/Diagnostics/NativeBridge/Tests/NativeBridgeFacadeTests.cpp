// The native bridge's facade: its start-up run once and in order (also from two threads at once), the
// requests through the stub and through a test native side, the timing lines, listener registration,
// and events the native side posts from four threads while listeners come and go.
#include "Libraries/Diagnostics/NativeBridge/NativeBridge.h"
#include "Libraries/Diagnostics/NativeBridge/NativeBridgeFacade.h"
#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeJsonTestSupport.h"
#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace DiagnosticsTests::NativeBridgeFacadeTestsCpp
{
using namespace OstrevanDiagnostics;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::New;

namespace
{
std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

int TimingLines(const LogCapture& log)
{
    int lines = 0;
    for (const ::CapturedLogEntry& entry : log.GetEntries())
        if (std::string(entry.message.c_str()).find(NativeBridgeFacade::kTimingPrefix) != std::string::npos)
            ++lines;
    return lines;
}

int ListenerCount(const char* eventName)
{
    Ref<NativeBridge::ListenerList> listeners;
    if (!NativeBridge::eventListeners->TryGetValue(TextOf(eventName), ScriptRuntime::Out(listeners)))
        return -1;
    return listeners->Count();
}

const std::string kStartUp =
    std::string("start; callbacks; events; configure ") + CallbackNativeBridge::kConfiguration;
} // namespace

class NativeBridgeFacadeTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static void SetUpTestSuite()
    {
        RegisterBridgeTestScriptsOnce();
    }

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        NativeBridge::InitializeRegistries();
        NativeBridgeFacade::initialized = false;
        m_Native = New<TableNativeBridge>();
    }

    void TearDown() override
    {
        NativeBridge::eventListeners->Clear();
        NativeBridge::pendingCallbacks->Clear();
        NativeBridge::logger = nullptr;
        NativeBridgeFacade::initialized = false;
        m_Native = nullptr;
        ScriptAPIFixture::TearDown();
    }

    Ref<TableNativeBridge> m_Native;
};

TEST_F(NativeBridgeFacadeTest, TheFirstRequestRunsTheStartUpOnceInOrderAndTagsTheLog)
{
    EXPECT_EQ(NativeBridge::logger->tag->ToUtf8(), "TableNativeBridge");
    m_Native->Query();
    EXPECT_EQ(Joined(m_Native->Steps()), kStartUp + "; query {}");
    m_Native->QueryFlag(New<FlagRequest>());
    m_Native->AddPairListener(nullptr);
    EXPECT_EQ(Joined(m_Native->Steps()), kStartUp + "; query {}; flag {\"enabled\":false}");
    EXPECT_FALSE(m_Native->callbackHandler.IsNull());
    EXPECT_EQ(m_Native->nativeCallback.Get(), m_Native->callbackHandler.Get());
    EXPECT_EQ(m_Native->nativeEvents.Get(), m_Native->eventHandler.Get());
}

TEST_F(NativeBridgeFacadeTest, AFailingStepLeavesTheStartUpToRunAgainFromTheFirst)
{
    m_Native->failing = "events";
    EXPECT_EQ(RaisedBy([&] { m_Native->Query(); }).className, "InvalidOperationException");
    EXPECT_FALSE(NativeBridgeFacade::initialized);
    m_Native->failing.clear();
    m_Native->Query();
    EXPECT_EQ(Joined(m_Native->Steps()), "start; callbacks; events; " + kStartUp + "; query {}");
}

TEST_F(NativeBridgeFacadeTest, AMessageNativeSideStartsAndIsConfiguredForMessages)
{
    const Ref<MessageNativeSide> native = New<MessageNativeSide>();
    EXPECT_EQ(NativeBridge::logger->tag->ToUtf8(), "MessageNativeSide");
    native->Query();
    native->Query();
    EXPECT_EQ(native->steps, std::string("start; callbacks; events; configure ") + MessageNativeBridge::kConfiguration);
}

TEST_F(NativeBridgeFacadeTest, TwoThreadsMakingTheFirstRequestRunTheStartUpOnce)
{
    std::atomic<bool> failed{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < 2; ++t)
        callers.emplace_back(
            [&]
            {
                ScriptRuntime::AttachCurrentThread();
                if (!RaisedBy([&] { m_Native->Query(); }).className.empty())
                    failed = true;
                ScriptRuntime::DrainDeferredReleases();
            });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(Joined(m_Native->Steps()), kStartUp + "; query {}; query {}");
}

TEST_F(NativeBridgeFacadeTest, RequestsSendRecordJsonAndReadTheReplyWithOneTimingLineEach)
{
    m_Native->replies["{\"text1\":\"t\"}"] = R"({"head":"answer"})";
    m_Native->replies["{\"values\":[\"a\",\"b\"]}"] = R"({"error":"list refused"})";
    m_Native->replies["{\"name\":\"k\",\"value\":null}"] = R"({"error":"pair refused"})";
    m_Native->replies["{\"enabled\":true}"] = "[]";

    const Ref<TextRequest> text = New<TextRequest>();
    text->text1 = TextOf("t");
    EXPECT_EQ(m_Native->QueryText(text)->head->ToUtf8(), "answer");
    const Ref<TextListRequest> list = New<TextListRequest>();
    list->values = New<System::Collections::Generic::List<System::String>>();
    list->values->Add(TextOf("a"));
    list->values->Add(TextOf("b"));
    EXPECT_EQ(RaisedBy([&] { m_Native->QueryTextList(list); }).className, "BridgeException");
    const Ref<PairRequest> pair = New<PairRequest>();
    pair->first = TextOf("k");
    const ScriptAPIFixtures::Raised refused = RaisedBy([&] { m_Native->SendPair(pair); });
    EXPECT_EQ(refused.className, "BridgeException");
    EXPECT_EQ(refused.message, "pair refused");
    const Ref<FlagRequest> flag = New<FlagRequest>();
    flag->flag = true;
    EXPECT_EQ(RaisedBy([&] { m_Native->QueryFlag(flag); }).className, "NullReferenceException");
    EXPECT_EQ(TimingLines(m_Log), 4);

    m_Native->failing = "query {}";
    EXPECT_EQ(RaisedBy([&] { m_Native->Query(); }).className, "InvalidOperationException");
    EXPECT_EQ(TimingLines(m_Log), 4);
}

TEST_F(NativeBridgeFacadeTest, ANullRequestFailsAfterTheStartUpAndBeforeTheNativeCall)
{
    EXPECT_EQ(RaisedBy([&] { m_Native->QueryText(nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(Joined(m_Native->Steps()), kStartUp);
    EXPECT_EQ(RaisedBy([&] { m_Native->SendPair(nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(Joined(m_Native->Steps()), kStartUp);
    EXPECT_EQ(TimingLines(m_Log), 0);
}

TEST_F(NativeBridgeFacadeTest, TheStubAnswersEveryRequestWithTheFixedTextAndTheHolderKeepsOne)
{
    const Ref<NativeBridgeFacade> stub = NativeBridge::get_Implementation();
    ASSERT_FALSE(stub.IsNull());
    EXPECT_EQ(stub.Get(), NativeBridge::get_Implementation().Get());
    EXPECT_STREQ(stub->GetClass()->GetName(), "NativeBridgeStub");
    NativeBridge::logger = New<BridgeLogger>(TextOf("Stub"));
    const Ref<BridgeReply> replies[] = {stub->Query(), stub->QueryText(New<TextRequest>()),
                                        stub->QueryTextList(New<TextListRequest>()), stub->QueryFlag(New<FlagRequest>())};
    for (const Ref<BridgeReply>& reply : replies)
    {
        ASSERT_FALSE(reply.IsNull());
        EXPECT_TRUE(reply->head.IsNull());
    }
    stub->SendPair(New<PairRequest>());
    EXPECT_EQ(TimingLines(m_Log), 5);
    EXPECT_EQ(stub->NativeQueryFlag(TextOf("anything"))->ToUtf8(), NativeBridgeFacade::kQueryText);
}

TEST_F(NativeBridgeFacadeTest, HandlersAddAnAdapterEachAndRemoveTheFirstEqualOne)
{
    const Ref<EventCollector> collector = New<EventCollector>();
    const auto handler = [&] { return PairEventHandler::Bind<&EventCollector::OnPair>(collector.Get()); };
    EXPECT_EQ(ListenerCount(NativeBridgeFacade::kPairEvent), -1);
    m_Native->AddPairListener(handler());
    m_Native->AddPairListener(handler());
    EXPECT_EQ(ListenerCount(NativeBridgeFacade::kPairEvent), 2);
    m_Native->RemovePairListener(handler());
    EXPECT_EQ(ListenerCount(NativeBridgeFacade::kPairEvent), 1);
    m_Native->PostEvent(std::string(R"({"eventName":")") + NativeBridgeFacade::kPairEvent + R"(","data":{"head":"h"}})");
    EXPECT_EQ(collector->count, 1);
    m_Native->RemovePairListener(handler());
    m_Native->RemovePairListener(handler());
    EXPECT_EQ(ListenerCount(NativeBridgeFacade::kPairEvent), 0);
    m_Native->RemoveItemListListener(ItemListEventHandler::Bind<&EventCollector::OnItemList>(collector.Get()));
    EXPECT_EQ(ListenerCount(NativeBridgeFacade::kItemListEvent), -1);

    m_Native->AddEntryMapListener(nullptr);
    m_Native->RemoveEntryMapListener(nullptr);
    EXPECT_EQ(ListenerCount(NativeBridgeFacade::kEntryMapEvent), 0);
}

TEST_F(NativeBridgeFacadeTest, TheNativeSidesResultsAndEventsArriveThroughItsHandlers)
{
    m_Native->Query();
    const Ref<RecordingListener> pending = New<RecordingListener>();
    NativeBridge::pendingCallbacks->set_Item(TextOf("c1"), pending);
    m_Native->PostResult(R"({"callbackId":"c1","data":{"v":1}})");
    EXPECT_EQ(pending->calls.size(), 1U);
    const Ref<EventCollector> collector = New<EventCollector>();
    m_Native->AddPairItemListener(PairItemEventHandler::FromLambda([&](PairItemEvent* record) { collector->OnPair(nullptr); }));
    m_Native->OnNativeEvent(TextOf(std::string(R"({"eventName":")") + NativeBridgeFacade::kPairItemEvent + "\"}"));
    m_Native->PostEvent(std::string(R"({"eventName":")") + NativeBridgeFacade::kPairItemEvent + R"(","data":{}})");
    EXPECT_EQ(collector->count, 1);
    EXPECT_EQ(RaisedBy([&] { m_Native->FailNotSupported(TextOf("x")); }).className, "NotSupportedException");
}

TEST_F(NativeBridgeFacadeTest, EventsFromFourThreadsReachEveryListenerRegisteredMeanwhile)
{
    constexpr int kThreads = 4;
    constexpr int kEvents = 100;
    const Ref<EventCollector> steady = New<EventCollector>();
    m_Native->AddPairListener(PairEventHandler::Bind<&EventCollector::OnPair>(steady.Get()));
    const std::string event = std::string(R"({"eventName":")") + NativeBridgeFacade::kPairEvent + R"(","data":{"head":"h"}})";
    std::atomic<bool> failed{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back(
            [&]
            {
                ScriptRuntime::AttachCurrentThread();
                for (int i = 0; i < kEvents; ++i)
                    if (!RaisedBy([&] { m_Native->PostEvent(event); }).className.empty())
                        failed = true;
                ScriptRuntime::DrainDeferredReleases();
            });
    std::vector<Ref<EventCollector>> passing;
    for (int i = 0; i < 50; ++i)
    {
        passing.push_back(New<EventCollector>());
        const Ref<PairEventHandler> handler = PairEventHandler::Bind<&EventCollector::OnPair>(passing.back().Get());
        m_Native->AddPairListener(handler);
        m_Native->RemovePairListener(handler);
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(steady->count, kThreads * kEvents);
    for (const Ref<EventCollector>& collector : passing)
        EXPECT_LE(collector->count, kThreads * kEvents);
    EXPECT_EQ(ListenerCount(NativeBridgeFacade::kPairEvent), 1);
}
} // namespace DiagnosticsTests::NativeBridgeFacadeTestsCpp
