// Script delegates on a graph made by script code: node events posted while the graph mixes reach
// their handlers at the next update, in order, with the node and its graph; a removed handler hears
// nothing; a throwing handler is logged and the next one runs; an update request's callback runs once
// per completed update and the request reports its state; a disposed graph refuses its members.
#include "Modules/DSPGraph/Tests/DSPGraphScriptTestSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace DSPGraphScriptTests
{
using ScriptAPIFixtures::RaisedBy;

class DSPGraphScript : public DSPGraphScriptFixture
{
};

TEST_F(DSPGraphScript, NodeEventsPostedDuringTheMixReachTheirHandlersAtTheNextUpdateInOrder)
{
    // The key depends on the event's type: int32_t and float give different keys, so the float
    // handler below must stay silent while the posting node uses this one.
    const int64_t key = ScriptGraph::GetNodeEventKey<int32_t>();
    EXPECT_NE(key, ScriptGraph::GetNodeEventKey<float>());
    std::vector<int32_t> heard;
    std::vector<std::pair<::DSPHandle, ::DSPHandle>> nodes;
    m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda(
        [&](ScriptNode node, int32_t number)
        {
            heard.push_back(number);
            // Both handles are turned into native ones here, so they can be compared with the
            // fixture's after the update.
            nodes.emplace_back(Native(node.m_Handle), Native(node.m_Graph));
        }));
    // A delegate of another shape under the same key is never called.
    bool wrongShape = false;
    m_Script->AddNodeEventHandlerForKey(key, System::Action<ScriptNode, int32_t, int32_t>::FromLambda(
                                                 [&](ScriptNode, int32_t, int32_t) { wrongShape = true; }));
    int32_t otherType = 0;
    m_Script->AddNodeEventHandler<float>(
        System::Action<ScriptNode, float>::FromLambda([&](ScriptNode, float) { ++otherType; }));

    // Two events a mix over two mixes give the numbers 0 to 3, so the check below covers the order
    // within a mix and across mixes.
    const DSPHandle poster = CreatePostingNode(key, 2);
    MixOnce();
    MixOnce();
    EXPECT_TRUE(heard.empty()) << "the mix only queues them";
    m_Script->Update();
    EXPECT_EQ(heard, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(otherType, 0);
    EXPECT_FALSE(wrongShape);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].first.slot, poster.slot);
    EXPECT_EQ(nodes[0].first.version, poster.version);
    // The node passed to a handler also names its graph, which must be the one the fixture opened.
    EXPECT_EQ(nodes[0].second.slot, m_GraphHandle.slot);
    m_Script->Update();
    EXPECT_EQ(heard.size(), 4u) << "each event is heard once";
}

TEST_F(DSPGraphScript, ARemovedHandlerHearsNothingAndAHandlerThatThrowsIsLoggedBeforeTheNextRuns)
{
    const int64_t key = ScriptGraph::GetNodeEventKey<int32_t>();
    std::vector<std::string> order;
    const int64_t removed =
        m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda([&](ScriptNode, int32_t) { order.push_back("removed"); }));
    m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda(
        [&](ScriptNode, int32_t)
        {
            order.push_back("throws");
            // The exception leaves the handler but not Update: the dispatch logs it and goes on to
            // the handler added next.
            ScriptRuntime::RaiseNew<System::InvalidOperationException>("handler failed");
        }));
    // Declared before the lambda, which captures it by reference and reads it only during the
    // dispatch, when the assignment has been made.
    int64_t self = 0;
    self = m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda(
        [&](ScriptNode, int32_t)
        {
            order.push_back("once");
            m_Script->RemoveNodeEventHandler(self); // removing itself mid-dispatch
        }));
    m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda([&](ScriptNode, int32_t) { order.push_back("last"); }));
    // Removed before an event is posted, so its entry must not show up in the order. Four handlers
    // were added, and three are left.
    EXPECT_TRUE(m_Script->RemoveNodeEventHandler(removed));
    EXPECT_FALSE(m_Script->RemoveNodeEventHandler(removed)) << "a second removal finds nothing";
    EXPECT_EQ(m_Graph->GetEventHandlerCount(), 3u);

    CreatePostingNode(key, 2);
    // Drops what the set-up logged, so that only messages from the mix and the update are
    // searched.
    m_Log.Clear();
    MixOnce();
    m_Script->Update();
    // The first event runs the three handlers in the order they were added. The second finds
    // "once" gone, and "last" must still run in both rounds although the list changed in the
    // middle of the first.
    EXPECT_EQ(order, (std::vector<std::string>{"throws", "once", "last", "throws", "last"}));
    size_t logged = 0;
    for (const std::string& message : LogMessages(m_Log))
        logged += message.find("handler failed") != std::string::npos ? 1 : 0;
    // One message for each of the two events, since the handler that throws is called for both.
    EXPECT_EQ(logged, 2u) << m_Log.GetConsoleText().c_str();
    // Only the handler that removed itself is gone: 3 - 1 = 2. Throwing does not unregister a
    // handler.
    EXPECT_EQ(m_Graph->GetEventHandlerCount(), 2u);
}

TEST_F(DSPGraphScript, AnUpdateRequestsCallbackRunsOncePerCompletedUpdateAndTheRequestReportsItsState)
{
    // Both jobs are empty because the test follows only the request: created, completed by the
    // command, then reported by Update.
    auto record = MakeAudioJobRecord([](void*, void*, void*, void*, int32_t) {}, 4);
    auto updateRecord = MakeAudioJobRecord2([](void*, void*, void*, void*, void*, int32_t) {}, 4);
    const DSPHandle node = CreateNode({2}, {2}, record.get(), NewAudioJobData(GainJob{}));
    std::vector<::DSPHandle> calls;
    const ScriptRequest request = m_Script->CreateUpdateRequest(ScriptGraph::UpdateRequestCallback::FromLambda(
        [&](ScriptRequest completed) { calls.push_back(Native(completed.m_Handle)); }));
    EXPECT_EQ(m_Script->GetUpdateRequestState(request), ScriptRequestState::Pending);

    // The command carries the request's handle, which links the update to its callback. The
    // 16-byte block goes along with it and is not freed by the test.
    Apply(DSPCommandKind::kUpdateJob, UpdateJobCommand{node, Native(request.m_Handle), nullptr,
                                                       QUARN_MALLOC(kMemNativeArray, 16), updateRecord.get(),
                                                       record.get()});
    EXPECT_TRUE(calls.empty()) << "the result waits for the main thread";
    // The first update delivers the callback; the second must find nothing left to deliver, so the
    // count stays at 1.
    m_Script->Update();
    m_Script->Update();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, Native(request.m_Handle).slot);
    EXPECT_EQ(m_Script->GetUpdateRequestState(request), ScriptRequestState::Completed);

    // A request whose node is gone fails, and its callback still runs once.
    const ScriptRequest failing = m_Script->CreateUpdateRequest(ScriptGraph::UpdateRequestCallback::FromLambda(
        [&](ScriptRequest completed) { calls.push_back(Native(completed.m_Handle)); }));
    // The node variable keeps the old handle, so the next update command names a node that no
    // longer exists.
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    {
        // This capture covers the failing command alone, which lets the whole list be compared
        // with a single message.
        LogCapture log;
        Apply(DSPCommandKind::kUpdateJob, UpdateJobCommand{node, Native(failing.m_Handle), nullptr,
                                                           QUARN_MALLOC(kMemNativeArray, 16), updateRecord.get(),
                                                           record.get()});
        EXPECT_EQ(LogMessages(log), std::vector<std::string>{"Invalid DSP node handle when updating DSPNode job"});
    }
    m_Script->Update();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].slot, Native(failing.m_Handle).slot);
    // A failure comes through the same callback as a success, so a caller has to read the state to
    // tell them apart.
    EXPECT_EQ(m_Script->GetUpdateRequestState(failing), ScriptRequestState::Failed);

    // A finished request keeps its state until it is disposed; after that its handle reads as
    // Invalid.
    m_Script->DisposeUpdateRequest(request);
    m_Script->DisposeUpdateRequest(failing);
    EXPECT_EQ(m_Script->GetUpdateRequestState(request), ScriptRequestState::Invalid);
    m_Script->DisposeUpdateRequest(request); // a second disposal does nothing
}

TEST_F(DSPGraphScript, ARequestDisposedBeforeItsUpdateCompletesCallsNothing)
{
    auto record = MakeAudioJobRecord([](void*, void*, void*, void*, int32_t) {}, 4);
    auto updateRecord = MakeAudioJobRecord2([](void*, void*, void*, void*, void*, int32_t) {}, 4);
    const DSPHandle node = CreateNode({2}, {2}, record.get(), NewAudioJobData(GainJob{}));
    int32_t calls = 0;
    const ScriptRequest request = m_Script->CreateUpdateRequest(
        ScriptGraph::UpdateRequestCallback::FromLambda([&](ScriptRequest) { ++calls; }));
    // Applying the command completes the update on the mixing side, so its completion is already
    // waiting when the request is disposed below. Only the delivery on the main thread is still to
    // come.
    Apply(DSPCommandKind::kUpdateJob, UpdateJobCommand{node, Native(request.m_Handle), nullptr,
                                                       QUARN_MALLOC(kMemNativeArray, 16), updateRecord.get(),
                                                       record.get()});
    m_Script->DisposeUpdateRequest(request);
    // A request made after the disposal may take the same entry; the stale completion is not its.
    const ScriptRequest next = m_Script->CreateUpdateRequest(
        ScriptGraph::UpdateRequestCallback::FromLambda([&](ScriptRequest) { calls += 10; }));
    m_Script->Update();
    EXPECT_EQ(calls, 0);
    // Had the stale completion been matched to this request, it would read Completed here.
    EXPECT_EQ(m_Script->GetUpdateRequestState(next), ScriptRequestState::Pending);
    m_Script->DisposeUpdateRequest(next);
    // The records are locals and end with this test, before TearDown disposes the graph, so the
    // node that was given one is destroyed first.
    Apply(DSPCommandKind::kDestroyNode, DestroyNodeCommand{node});
    m_Graph->ProcessEvents(false);
}

TEST_F(DSPGraphScript, ADisposedGraphRefusesItsMembersAndANullHandlerIsRefused)
{
    const ScriptAPIFixtures::Raised null = RaisedBy([&] { m_Script->AddNodeEventHandler<int32_t>(nullptr); });
    EXPECT_EQ(null.className, "ArgumentException");
    EXPECT_EQ(null.message, "The node event handler must not be null.");

    m_Script->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda([](ScriptNode, int32_t) {}));
    const ::DSPHandle native = m_GraphHandle;
    m_Script->Dispose();
    // Looked up by handle rather than through the old pointer, which must not be used after the
    // disposal.
    EXPECT_EQ(DSPGraphFactory::Get().GetGraph(native), nullptr);
    m_Script->Dispose(); // a second disposal does nothing
    m_GraphHandle = DSPHandle{};

    // A handler cannot destroy the graph that runs it; the refusal is logged like any throw.
    ScriptRuntime::Ref<ScriptGraph> busy = ScriptGraph::Create();
    busy->AddNodeEventHandler<int32_t>(NumberHandler::FromLambda([&](ScriptNode, int32_t) { busy->Dispose(); }));
    DSPGraph* busyGraph = DSPGraphFactory::Get().GetGraph(Native(busy->get_Handle()));
    const int32_t number = 1;
    // Posted straight from the test with an empty node handle: this graph has no nodes and needs
    // no mix for the event to be queued.
    busyGraph->PostNodeEvent(DSPHandle{}, ScriptGraph::GetNodeEventKey<int32_t>(), &number, sizeof(number));
    m_Log.Clear();
    // The refusal is thrown inside the handler and logged by the dispatch, so Update itself
    // returns normally.
    busy->Update();
    EXPECT_EQ(DSPGraphFactory::Get().GetGraph(Native(busy->get_Handle())), busyGraph) << "still alive, still named";
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_NE(std::string(m_Log.GetEntries()[0].message.c_str())
                  .find("A DSPGraph cannot be disposed by its own event handlers or callbacks."),
              std::string::npos);
    // The throw must not leave the graph marked as processing. The same Dispose call, now made
    // outside a handler, then succeeds.
    EXPECT_FALSE(busyGraph->IsProcessingEvents());
    busy->Dispose();
    EXPECT_EQ(DSPGraphFactory::Get().GetGraph(Native(busy->get_Handle())), nullptr);

    // A copy of the script object still names the destroyed graph.
    ScriptRuntime::Ref<ScriptGraph> stale = ScriptGraph::Create();
    const ::DSPHandle live = Native(stale->get_Handle());
    // Destroyed behind the script object's back, so its handle is not cleared as Dispose would do,
    // and its members have to notice that the graph is gone.
    DSPGraphFactory::Get().DestroyGraph(live);
    // The id 1 and the null callback do not matter: the same message is expected from all three
    // calls, so the graph is checked before the arguments.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { stale->Update(); },
             [&] { stale->RemoveNodeEventHandler(1); },
             [&] { stale->CreateUpdateRequest(nullptr); },
         })
    {
        const ScriptAPIFixtures::Raised raised = RaisedBy(call);
        EXPECT_EQ(raised.className, "ArgumentException");
        EXPECT_EQ(raised.message, "The DSPGraph is invalid. It has either been disposed or was never created.");
    }
}
} // namespace DSPGraphScriptTests
