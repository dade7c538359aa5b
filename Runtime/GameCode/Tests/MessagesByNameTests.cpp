// Messages posted to game objects by name: delivery order, failed deliveries, posts from inside a
// delivery and from worker threads, and the texts the script methods receive.
#include "Runtime/GameCode/MessagesByName.h"
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"
#include "Runtime/Scripting/SendScriptMessage.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <functional>
#include <thread>

namespace MessagesByNameTestsLocal
{
struct Received
{
    std::string object;
    std::string method;
    std::string argument;
    bool onMainThread = false;
};

// Has no lock: the worker threads only post, and FakeDelivery runs inside the passes, which the
// tests start on the main thread.
std::vector<Received> g_Received;
// Methods the fake script components have; others are not received.
std::vector<std::string> g_KnownMethods;
// Runs inside a delivery, which lets a test post or ask for a pass from there; empty means no
// hook.
std::function<void(const Received&)> g_OnReceive;

// Stands in for the script side. Returning false makes the pass print that the object has no
// receiver. The argument comes as a script string behind a general object pointer and is turned
// back into text for the record.
bool FakeDelivery(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    bool known = false;
    for (const std::string& method : g_KnownMethods)
        known |= method == methodName;
    if (!known)
        return false;
    Received received{gameObject.GetName(), methodName,
                      ScriptingStringToCoreString(reinterpret_cast<ScriptingStringPtr>(argument)).c_str(),
                      CurrentThread::IsMainThread()};
    // Recorded before the hook runs, so a message is in the list ahead of whatever the hook sets
    // off. The hook is given the local copy, which stays valid if the list grows.
    g_Received.push_back(received);
    if (g_OnReceive)
        g_OnReceive(received);
    return true;
}

class MessagesByNameTest : public GameCodeTest
{
protected:
    void SetUp() override
    {
        // The queue outlives a single test. Draining comes first, so that whatever it records or
        // logs is wiped by the clears below.
        DeliverQueuedMessages(); // nothing left from another test
        g_Received.clear();
        g_KnownMethods = {"OnResult", "OnSecond"};
        SetScriptMessageDelivery(&FakeDelivery);
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The delivery and the hook are global and would otherwise still be in place for the next
        // test.
        SetScriptMessageDelivery(nullptr);
        g_OnReceive = nullptr;
        GameCodeTest::TearDown();
    }
};
} // namespace MessagesByNameTestsLocal
using namespace MessagesByNameTestsLocal;

TEST_F(MessagesByNameTest, MessagesToOneObjectArriveInPostingOrderInOnePass)
{
    MakeGameObject("Bridge");
    PostMessageToObject("Bridge", "OnResult", "A");
    PostMessageToObject("Bridge", "OnSecond", "B");
    EXPECT_EQ(GetQueuedMessageCount(), 2u);
    EXPECT_TRUE(g_Received.empty()) << "posting delivers nothing";

    DeliverQueuedMessages();
    ASSERT_EQ(g_Received.size(), 2u);
    EXPECT_EQ(g_Received[0].method + g_Received[0].argument, "OnResultA");
    EXPECT_EQ(g_Received[1].method + g_Received[1].argument, "OnSecondB");
    EXPECT_EQ(GetQueuedMessageCount(), 0u);
    EXPECT_EQ(m_Log.GetConsoleText(), "");
}

// The bare name finds an object below a parent as well, and a leading slash starts the path at the
// root.
TEST_F(MessagesByNameTest, ObjectIsFoundByPathAndByName)
{
    GameObject* parent = MakeGameObject("Level");
    MakeGameObject("Switch", parent);
    PostMessageToObject("Level/Switch", "OnResult", "by path");
    PostMessageToObject("Switch", "OnResult", "by name");
    PostMessageToObject("/Level", "OnResult", "root path");
    DeliverQueuedMessages();
    ASSERT_EQ(g_Received.size(), 3u);
    EXPECT_EQ(g_Received[0].object, "Switch");
    EXPECT_EQ(g_Received[1].object, "Switch");
    EXPECT_EQ(g_Received[2].object, "Level");
}

// An inactive object counts as not found. A null object name is printed as empty text, which
// leaves two spaces in the third line.
TEST_F(MessagesByNameTest, UnknownOrInactiveObjectPrintsNotFoundAndIsNotRetried)
{
    MakeGameObject("Sleeping", nullptr, false);
    PostMessageToObject("Nobody", "OnResult", "x");
    PostMessageToObject("Sleeping", "OnResult", "y");
    PostMessageToObject(nullptr, "OnResult", "z");
    DeliverQueuedMessages();
    EXPECT_TRUE(g_Received.empty());
    EXPECT_EQ(m_Log.GetConsoleText(), "SendMessage: object Nobody not found!\n"
                                      "SendMessage: object Sleeping not found!\n"
                                      "SendMessage: object  not found!\n");
    m_Log.Clear();
    DeliverQueuedMessages();
    EXPECT_EQ(m_Log.GetConsoleText(), "") << "a failed message is dropped";
}

// A null method name is treated as empty text and fails like an unknown one, so its line ends in
// "function !".
TEST_F(MessagesByNameTest, ObjectWithoutTheMethodPrintsNoReceiver)
{
    MakeGameObject("Bridge");
    PostMessageToObject("Bridge", "OnMissing", "x");
    PostMessageToObject("Bridge", nullptr, "x");
    DeliverQueuedMessages();
    EXPECT_TRUE(g_Received.empty());
    EXPECT_EQ(m_Log.GetConsoleText(), "SendMessage: object Bridge does not have receiver for function OnMissing!\n"
                                      "SendMessage: object Bridge does not have receiver for function !\n");
}

TEST_F(MessagesByNameTest, NoInstalledDeliveryMeansNoReceiver)
{
    SetScriptMessageDelivery(nullptr);
    MakeGameObject("Bridge");
    PostMessageToObject("Bridge", "OnResult", "x");
    DeliverQueuedMessages();
    EXPECT_EQ(m_Log.GetConsoleText(), "SendMessage: object Bridge does not have receiver for function OnResult!\n");
}

// At the receiver, null cannot be told from an empty text. The last argument has a two-byte and a
// four-byte UTF-8 character; a conversion through UTF-16 has to carry the latter as a surrogate
// pair.
TEST_F(MessagesByNameTest, NullEmptyAndNonAsciiArgumentsArriveAsTheirText)
{
    MakeGameObject("Bridge");
    PostMessageToObject("Bridge", "OnResult", nullptr);
    PostMessageToObject("Bridge", "OnResult", "");
    PostMessageToObject("Bridge", "OnResult", "caf\xC3\xA9 \xF0\x9F\x9A\x97");
    DeliverQueuedMessages();
    ASSERT_EQ(g_Received.size(), 3u);
    EXPECT_EQ(g_Received[0].argument, "");
    EXPECT_EQ(g_Received[1].argument, "");
    EXPECT_EQ(g_Received[2].argument, "caf\xC3\xA9 \xF0\x9F\x9A\x97");
}

TEST_F(MessagesByNameTest, MessagePostedDuringDeliveryArrivesInTheSamePass)
{
    MakeGameObject("Bridge");
    g_OnReceive = [](const Received& received) {
        // Only the first message posts another. Without this condition each delivery would post
        // again, and as new messages join the running pass, it would not end.
        if (received.argument == "first")
            PostMessageToObject("Bridge", "OnSecond", "posted from a method");
    };
    PostMessageToObject("Bridge", "OnResult", "first");
    DeliverQueuedMessages();
    ASSERT_EQ(g_Received.size(), 2u);
    EXPECT_EQ(g_Received[1].argument, "posted from a method");
    EXPECT_EQ(GetQueuedMessageCount(), 0u);
}

// The message posted from the method joins the queue behind "third", so OnMissing is logged before
// Nobody. The nested call returns without delivering, and the outer pass takes both.
TEST_F(MessagesByNameTest, PassRequestedFromADeliveredMethodDoesNothing)
{
    MakeGameObject("Bridge");
    g_OnReceive = [](const Received& received) {
        if (received.argument == "first")
        {
            PostMessageToObject("Nobody", "OnResult", "second");
            DeliverQueuedMessages(); // must not free the texts of the running pass
        }
    };
    PostMessageToObject("Bridge", "OnResult", "first");
    PostMessageToObject("Bridge", "OnMissing", "third");
    DeliverQueuedMessages();
    ASSERT_EQ(g_Received.size(), 1u);
    EXPECT_EQ(m_Log.GetConsoleText(), "SendMessage: object Bridge does not have receiver for function OnMissing!\n"
                                      "SendMessage: object Nobody not found!\n");
    EXPECT_EQ(GetQueuedMessageCount(), 0u);
}

TEST_F(MessagesByNameTest, MessagesFromWorkerThreadsArriveOnTheMainThreadInEachThreadsOrder)
{
    MakeGameObject("Bridge");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([t] {
            // The text is a temporary that dies once the call is done, so posting has to keep its
            // own copy.
            for (int i = 0; i < kPerThread; ++i)
                PostMessageToObject("Bridge", "OnResult", (std::to_string(t) + ":" + std::to_string(i)).c_str());
        });
    }
    // Deliveries run while the threads post: each message arrives once, in some pass.
    for (int pass = 0; pass < 5; ++pass)
        DeliverQueuedMessages();
    // After the join no thread can still post, so one more pass takes what is left of the 800
    // messages.
    for (std::thread& thread : threads)
        thread.join();
    DeliverQueuedMessages();

    ASSERT_EQ(g_Received.size(), static_cast<size_t>(kThreads * kPerThread));
    // Holds the index expected next from each thread. Only the order within one thread is checked;
    // messages of different threads may mix freely.
    std::vector<int> next(kThreads, 0);
    for (const Received& received : g_Received)
    {
        EXPECT_TRUE(received.onMainThread);
        const size_t colon = received.argument.find(':');
        const int thread = std::stoi(received.argument.substr(0, colon));
        const int index = std::stoi(received.argument.substr(colon + 1));
        EXPECT_EQ(index, next[thread]) << "thread " << thread << " out of order";
        // Set from the index received, so a gap is reported once and not again for each later
        // message of that thread.
        next[thread] = index + 1;
    }
}
