// Typed value nodes: equal values ignored unless the type enumerates, a second change in one pass deferred
// to an update after the commit, previous values for a dependent's preparation, missing sources, the
// boolean operators, failing computations, null references, cached inputs and component sources.
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Tests/ValueNodeTestScripts.h"
#include "Libraries/StandardScripts/Tests/ValueStubSupport.h"
#include "Libraries/StandardScripts/Values/BooleanValueNodes.h"
#include "StandIns/ScriptRuntime/List.h"
#include "Tests/ChildSanitizerFaults.h"

#include <string>

namespace StandardScriptsTests
{
using Ostrevan::RefreshScheduler;
using Ostrevan::SimpleCallback;
using Strings = std::vector<std::string>;

class ValueNodeTest : public StandardScriptsFixture
{
protected:
    // A node of type T on a new object, set up before it is enabled, initialised and activated at once.
    template <class T, class Arrange>
    Ref<T> MakeNode(const char* name, Arrange arrange, Ref<QuarnEngine::GameObject> parent = {})
    {
        // Made inactive so that arrange runs before the initialisation. Sources and inputs are
        // read there: a NodeReader given its node after SetActive would have recorded a null
        // dependency.
        Ref<QuarnEngine::GameObject> go = Make(name, parent, false);
        Ref<T> node = go->AddComponent<T>();
        arrange(node);
        go->SetActive(true);
        return node;
    }
    template <class T> Ref<T> MakeNode(const char* name)
    {
        return MakeNode<T>(name, [](const Ref<T>&) {});
    }
    // Records "<old> -> <new>" at each ValueChanged of the node.
    template <class Node, class Text> void Listen(const Ref<Node>& node, Text text)
    {
        using Value = typename Node::Value;
        // The text function is captured by value because the node keeps the listener and may call
        // it after the subscribing call has returned, for example when its object is destroyed.
        node->add_ValueChanged(System::Action<Value, Value>::FromLambda(
            [text](Value oldValue, Value newValue)
            { LifeRecorder::Record(text(oldValue) + " -> " + text(newValue)); }));
    }
    static std::string Number(int32_t value) { return std::to_string(value); }
};

// A node announces its value going back to the default when its object is destroyed, long after the
// call that subscribed may have returned: a listener that counts into that call's local writes into
// whatever frame holds its place then (a saved frame pointer, the stack smashed). The sanitizer build
// reports the write at once.
using ValueNodeDeathTest = ValueNodeTest;

// Subscribes a listener counting into a local of this call, whose storage is gone once it returns.
[[gnu::noinline]] void SubscribeCountingIntoThisCall(const Ref<TextNode>& node)
{
    int changes = 0;
    node->add_ValueChanged(TextNode::ValueChangedCallback::FromLambda(
        [&changes](Ref<System::String>, Ref<System::String>) { ++changes; }));
}

TEST_F(ValueNodeDeathTest, AListenerWritingIntoAReturnedCallIsReportedWhenTheNodeIsDestroyed)
{
#if !defined(QUARN_ADDRESS_SANITIZER)
    // Ends the test here in other builds, where the stray write would not be reported reliably and
    // the expected death could fail to come.
    GTEST_SKIP() << "only AddressSanitizer sees a write into a returned call";
#endif
    const ExpectedChildSanitizerFaults expected;
    // The text must not be null: destroying the node then changes its value back to null, and that
    // change is what calls the listener.
    Ref<TextNode> node =
        MakeNode<TextNode>("Text", [](const Ref<TextNode>& n) { n->m_Input = System::String::FromUtf8("text"); });
    RefreshScheduler::RunDue();
    // The block runs in a child process, so the subscription and the destruction do not touch the
    // node held here. The fixture can later destroy it without that listener. The pattern is
    // matched against the child's error output.
    EXPECT_DEATH(
        {
            SubscribeCountingIntoThisCall(node);
            QuarnEngine::Object::DestroyImmediate(node->get_gameObject());
        },
        "stack-use-after-return");
}

TEST_F(ValueNodeTest, AnEqualValueChangesAndQueuesNothingWhenValuesAreCompared)
{
    Ref<NumberNode> node = MakeNode<NumberNode>("Number", [](const Ref<NumberNode>& n) { n->m_Input = 4; });
    // The reader depends on the node and so shows whether a refresh was queued, while the listener
    // below shows whether a change was announced.
    Ref<NodeReader> reader = MakeNode<NodeReader>("Reader", [&](const Ref<NodeReader>& r) { r->m_Node = node; });
    RefreshScheduler::RunDue();
    ASSERT_EQ(node->get_Value(), 4);
    ASSERT_TRUE(node->get_CompareValues()) << "a number does not enumerate";
    // Subscribed after the first RunDue, so the step from the default 0 to 4 is not heard.
    // TakeEvents then drops what the reader recorded while starting.
    Listen(node, &ValueNodeTest::Number);
    TakeEvents();

    node->SetValue(4);
    EXPECT_FALSE(node->get_IsUpdated()) << "no commit waits";
    RunFrame(); // the per-frame recompute gives 4 again
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{}) << "no listener, no dependent refresh";
    // One computation gave the initial 4 and each of the two frames adds one. The bound is a
    // minimum, so further recomputes do not fail the test.
    EXPECT_GE(node->m_Computed, 3) << "the enabled node recomputes every frame";

    node->m_Input = 5;
    RunFrame();
    // The listener hears the change when the value is stored. The dependent then prepares with the
    // previous value, 4, and reads 5 in its refresh.
    EXPECT_EQ(TakeEvents(), (Strings{"4 -> 5", "Reader pre 4", "Reader refresh 5"}))
        << "the frame's recompute publishes a new input";
}

TEST_F(ValueNodeTest, EverySetIsAChangeWhenTheValueEnumerates)
{
    // One and the same object is set every time, so a comparison by identity or by content would
    // find no change. The list's contents could change behind an unchanged reference, which is why
    // a set has to count by itself.
    Ref<System::String> text = System::String::FromUtf8("same");
    Ref<TextNode> textNode = MakeNode<TextNode>("Text", [&](const Ref<TextNode>& n) { n->m_Input = text; });
    auto list = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    Ref<ListNode> listNode = MakeNode<ListNode>("List", [&](const Ref<ListNode>& n) { n->m_Input = list; });
    RefreshScheduler::RunDue();
    EXPECT_FALSE(textNode->get_CompareValues()) << "texts enumerate";
    EXPECT_FALSE(listNode->get_CompareValues()) << "lists enumerate";
    // The listeners record through the recorder, not into locals: they also hear the nodes go back to
    // null when the fixture destroys them, after this body has returned.
    Listen(textNode, [](const Ref<System::String>& value) { return value.IsNull() ? "null" : value->ToUtf8(); });
    Listen(listNode, [](const Ref<System::Collections::Generic::List<int32_t>>& value)
           { return std::string(value.IsNull() ? "null" : "list"); });
    TakeEvents();
    for (int pass = 0; pass < 3; ++pass)
    {
        textNode->SetValue(text);
        listNode->SetValue(list);
        RefreshScheduler::RunDue(); // the commit: the next set starts a new change
    }
    // Three passes with one change for each node make six events, in the order of the SetValue
    // calls.
    EXPECT_EQ(TakeEvents(),
              (Strings{"same -> same", "list -> list", "same -> same", "list -> list", "same -> same", "list -> list"}));
}

TEST_F(ValueNodeTest, ASecondValueInOnePassIsRecomputedInTheNextPhaseAfterTheCommit)
{
    Ref<NumberNode> node = MakeNode<NumberNode>("Number");
    RefreshScheduler::RunDue();
    using Callback = NumberNode::ValueChangedCallback;
    node->add_ValueChanged(Callback::FromLambda(
        [node](int32_t oldValue, int32_t newValue)
        {
            // Records the phase and the previous value at the moment of the announcement; neither
            // could be read back once RunDue has returned.
            LifeRecorder::Record(std::to_string(oldValue) + " -> " + std::to_string(newValue) + " in phase " +
                                 std::to_string(RefreshScheduler::CurrentPhase) + ", previous " +
                                 std::to_string(node->get_PreviousValue()));
        }));
    TakeEvents();
    auto setTo = [node](int32_t value)
    {
        return SimpleCallback::FromLambda(
            [node, value]
            {
                // The input is set along with the value because a deferred change is not stored
                // but computed again later. With m_Input left at 0, the phase-1 update would
                // compute 0 instead of 2.
                node->m_Input = value;
                node->SetValue(value);
            });
    };
    // Both callbacks run within one RunDue. The first stores 1 in phase 0. The second finds that
    // change not yet committed, so its value waits for an update in phase 1. By then the commit
    // has made 1 the previous value, hence "1 -> 2" and not "0 -> 2".
    RefreshScheduler::Schedule(setTo(1), 0, 0, 0);
    RefreshScheduler::Schedule(setTo(2), 0, 1, 0);
    RefreshScheduler::RunDue();
    EXPECT_EQ(TakeEvents(), (Strings{"0 -> 1 in phase 0, previous 0", "1 -> 2 in phase 1, previous 1"}))
        << "the second value is not stored at once: the phase-1 update computes it after the first commit";
    EXPECT_EQ(node->get_Value(), 2);
    EXPECT_FALSE(node->get_IsUpdated()) << "the second change was committed in its own phase";
    // After a commit the previous value has caught up with the current one, so both are 2.
    EXPECT_EQ(node->get_PreviousValue(), 2);
}

TEST_F(ValueNodeTest, ADependentReadsThePreviousValueWhilePreparingAndTheNewOneInItsRefresh)
{
    Ref<NumberNode> node = MakeNode<NumberNode>("Number", [](const Ref<NumberNode>& n) { n->m_Input = 1; });
    MakeNode<NodeReader>("Reader", [&](const Ref<NodeReader>& r) { r->m_Node = node; });
    RefreshScheduler::RunDue();
    TakeEvents();
    node->m_Input = 7;
    // Recomputes the node at once, while the dependent's refresh waits for RunDue. In between, the
    // value is already 7 and the reader has recorded nothing.
    node->Update();
    EXPECT_EQ(node->get_Value(), 7) << "outside a refresh the current value";
    RefreshScheduler::RunDue();
    // The same get_Value call gives 1 during the preparation and 7 in the refresh, so a dependent
    // can undo what it did for the old value before it applies the new one.
    EXPECT_EQ(TakeEvents(), (Strings{"Reader pre 1", "Reader refresh 7"}));
}

TEST_F(ValueNodeTest, MissingSourcesGiveTheDefaultValueAfterOnSourcesMissing)
{
    // Starts without a value, which is what holds the node back.
    Ref<ValueStub> source = Stub("source", false);
    Ref<NumberNode> node = MakeNode<NumberNode>("Number",
                                                [&](const Ref<NumberNode>& n)
                                                {
                                                    // The input is 9 from the start, so the 0 read below
                                                    // can come only from the missing source, not from
                                                    // Compute.
                                                    n->m_Input = 9;
                                                    n->m_Sources = ListOf({Ref<System::Object>(source)});
                                                });
    RefreshScheduler::RunDue();
    EXPECT_EQ(node->get_Value(), 0);
    // A minimum, because the node may be asked more than once before the source has a value.
    EXPECT_GE(node->m_Missing, 1);
    EXPECT_EQ(node->m_Computed, 0) << "Compute is not asked while a source has no value";

    source->m_HasValue = true;
    // Announces the source's new state, and the refresh below then computes the node, which takes
    // up the waiting 9.
    source->Change();
    RefreshScheduler::RunDue();
    EXPECT_EQ(node->get_Value(), 9);
}

TEST_F(ValueNodeTest, TheBooleanOperatorsFollowTheirTruthTables)
{
    // The sources sit above the operators, where the default resolver finds them by their objects' names.
    Ref<FlagNode> b = MakeNode<FlagNode>("B");
    // The objects form one chain, B above A above Operators, so both names are found on the way up
    // from the operators.
    Ref<FlagNode> a = MakeNode<FlagNode>(
        "A", [](const Ref<FlagNode>&) {}, b->get_gameObject());
    Ref<QuarnEngine::GameObject> operators = Make("Operators", a->get_gameObject(), false);
    Ref<Ostrevan::AndValueNode> andNode = operators->AddComponent<Ostrevan::AndValueNode>();
    Ref<Ostrevan::OrValueNode> orNode = operators->AddComponent<Ostrevan::OrValueNode>();
    Ref<Ostrevan::XorValueNode> xorNode = operators->AddComponent<Ostrevan::XorValueNode>();
    // The names are set while the object is inactive, because the lookup takes place when the
    // operators initialise. The three nodes share a base class that holds both names.
    for (Ostrevan::BooleanPairNode* node :
         {static_cast<Ostrevan::BooleanPairNode*>(andNode.Get()), static_cast<Ostrevan::BooleanPairNode*>(orNode.Get()),
          static_cast<Ostrevan::BooleanPairNode*>(xorNode.Get())})
    {
        node->sourceAName = System::String::FromUtf8("A");
        node->sourceBName = System::String::FromUtf8("B");
    }
    operators->SetActive(true);
    // Asserted, not merely expected: with a source missing the operators hold the default false,
    // and the table would fail for a reason that has nothing to do with the operators.
    ASSERT_EQ(andNode->sourceA.GetObject(), a.GetObject());
    ASSERT_EQ(andNode->sourceB.GetObject(), b.GetObject());

    struct Case
    {
        bool a, b, andValue, orValue, xorValue;
    };
    const Case cases[] = {{false, false, false, false, false},
                          {true, false, false, true, true},
                          {false, true, false, true, true},
                          {true, true, true, true, false}};
    // The rows run on the same nodes, so each one also tests the step from the row before. Going
    // from a=1 b=0 to a=0 b=1 flips both sources while OR and XOR must stay true.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " b=" << c.b);
        a->m_Input = c.a;
        b->m_Input = c.b;
        // No frame runs here, so the sources are recomputed by hand. Both are updated before
        // RunDue, and the operators are checked once the whole row is in place.
        a->Update();
        b->Update();
        RefreshScheduler::RunDue();
        EXPECT_EQ(andNode->get_Value(), c.andValue);
        EXPECT_EQ(orNode->get_Value(), c.orValue);
        EXPECT_EQ(xorNode->get_Value(), c.xorValue);
    }
}

TEST_F(ValueNodeTest, AnOperatorWhoseSourceIsNotFoundHoldsTheDefaultWithoutRaising)
{
    // The object has no parent, so there is nothing above it that could carry either name.
    Ref<QuarnEngine::GameObject> go = Make("Operator", {}, false);
    Ref<Ostrevan::OrValueNode> node = go->AddComponent<Ostrevan::OrValueNode>();
    node->sourceAName = System::String::FromUtf8("Nowhere");
    node->sourceBName = System::String::FromUtf8("Nothing");
    go->SetActive(true);
    // Two frames, so that the recompute of each frame meets the missing sources and a repeated
    // lookup report would be counted twice.
    RunFrame();
    RunFrame();
    EXPECT_FALSE(node->get_Value());
    EXPECT_EQ(CountLogged("Nowhere"), 1) << "the lookup reports the name it found nothing for, once";
    EXPECT_EQ(CountLogged("NullReferenceException"), 0) << "the frames' recomputes do not fail";
}

TEST_F(ValueNodeTest, AComputeThatRaisesIsLoggedWithTheNodeAsContextAndTheValueStays)
{
    Ref<NumberNode> node = MakeNode<NumberNode>("Number", [](const Ref<NumberNode>& n) { n->m_Input = 3; });
    RefreshScheduler::RunDue();
    // Leaves out anything logged while the node was created, so the entries examined below come
    // from the update.
    m_Log.Clear();
    node->m_Throw = true;
    // A new input, so that a value of 8 would give away a computation that went through; the node
    // has to stay at 3.
    node->m_Input = 8;
    {
        // A context set around the update (a dependent's preparation) is put back.
        Ostrevan::ChangeContextScope restore;
        Ref<Ostrevan::ChangePredicate> context =
            Ostrevan::ChangePredicate::FromLambda([](System::Object*) { return true; });
        // Stands for a context that was already current when the update began. The update raises
        // inside, and the outer context must still be current afterwards, or whatever runs next
        // would work under the wrong one.
        Ostrevan::ChangeContext::Current = context;
        node->Update();
        EXPECT_EQ(Ostrevan::ChangeContext::Current.GetObject(), context.GetObject());
    }
    EXPECT_EQ(node->get_Value(), 3);
    // A failed computation leaves no change waiting to be committed.
    EXPECT_FALSE(node->get_IsUpdated());
    int logged = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::string(entry.message.c_str()).find("the number cannot be computed") != std::string::npos)
        {
            ++logged;
            EXPECT_EQ(entry.type, LogType::Exception);
            // The entry names the node as its context, which ties the message to the object that
            // failed.
            EXPECT_EQ(entry.instanceID, node->GetInstanceID());
        }
    // Also makes sure that the two checks inside the loop ran: with no matching entry they would
    // be passed over silently.
    EXPECT_EQ(logged, 1);
}

TEST_F(ValueNodeTest, ANullReferenceValueIsNoValue)
{
    // m_Input is left null, so Compute gives null. The node has computed, yet it counts as having
    // no value.
    Ref<ObjectNode> node = MakeNode<ObjectNode>("Object");
    RefreshScheduler::RunDue();
    int calls = 0;
    // Counts into a local, unlike the listeners above: this callback is passed to WithValue and
    // not subscribed to ValueChanged.
    auto count = System::Action<Ref<System::Object>>::FromLambda([&](Ref<System::Object>) { ++calls; });
    EXPECT_FALSE(node->get_HasValue());
    node->WithValue(count);
    EXPECT_EQ(calls, 0);

    node->m_Input = System::String::FromUtf8("something");
    // The value is there as soon as Update returns; HasValue does not wait for the commit.
    node->Update();
    EXPECT_TRUE(node->get_HasValue());
    node->WithValue(count);
    EXPECT_EQ(calls, 1);
}

TEST_F(ValueNodeTest, ADeactivatedNodeGoesBackToTheDefaultValue)
{
    Ref<NumberNode> node = MakeNode<NumberNode>("Number", [](const Ref<NumberNode>& n) { n->m_Input = 6; });
    RefreshScheduler::RunDue();
    Listen(node, &ValueNodeTest::Number);
    TakeEvents();
    // The starting count is remembered because activation may already have called
    // OnSourcesMissing.
    int missingBefore = node->m_Missing;
    node->get_gameObject()->SetActive(false);
    // The change is announced during SetActive(false) itself, with no RunDue or frame in between.
    EXPECT_EQ(TakeEvents(), Strings{"6 -> 0"});
    // Going inactive takes the same path as a missing source: OnSourcesMissing is called exactly
    // once more, although this node has no sources.
    EXPECT_EQ(node->m_Missing, missingBefore + 1);
}

TEST_F(ValueNodeTest, ACachedInputIsComputedOnceUntilItChangesOrIsReset)
{
    Ref<System::String> word = System::String::FromUtf8("hey");
    Ref<ShoutNode> node = MakeNode<ShoutNode>("Shout", [&](const Ref<ShoutNode>& n) { n->m_Input = word; });
    RefreshScheduler::RunDue();
    ASSERT_EQ(node->get_Value()->ToUtf8(), "hey!");
    // The count so far is the baseline, so the test does not depend on how often activation
    // computed.
    int computed = node->m_Computed;
    node->Update();
    node->Update();
    EXPECT_EQ(node->m_Computed, computed) << "the same input";
    node->ResetInput();
    // ResetInput forgets the remembered input and computes at once: one more computation for the
    // same word, without an Update.
    EXPECT_EQ(node->m_Computed, computed + 1);
    RefreshScheduler::RunDue(); // the commit of the text made again
    // The commit above matters for this step. Texts enumerate, so making "hey!" again was a
    // change; with it still uncommitted, the null would be a second change in one pass and would
    // be deferred.
    node->m_Input = Ref<System::Object>();
    node->Update();
    EXPECT_FALSE(node->get_HasValue()) << "a null input gives null";
    // The count does not move, so ComputeFrom is not called for a null input, on which its
    // ToString call would fail.
    EXPECT_EQ(node->m_Computed, computed + 1);
}

TEST_F(ValueNodeTest, AComponentSourcedNodeInitialisesOnlyAfterItsSource)
{
    // The gate holds the recorder's initialisation open until the test completes it.
    Ref<LifeRecorder> source = MakeRecorder("Source", LifeRecorder::kGate);
    // Placed on a child of the source's object, where the node can find the recorder above it.
    Ref<RecorderFoundNode> node = MakeNode<RecorderFoundNode>(
        "Found", [](const Ref<RecorderFoundNode>&) {}, source->get_gameObject());
    EXPECT_EQ(node->get_Status(), 1) << "waits for the source's initialisation";
    source->m_Gate->Complete();
    // Gives the waiting initialisations a frame to go on after the gate has opened.
    RunFrame();
    EXPECT_EQ(node->get_Status(), 2);
    EXPECT_TRUE(node->get_Value());
}

TEST_F(ValueNodeTest, InstancesRegisterOnFirstUseUnderTheirTypeArguments)
{
    struct Case
    {
        ScriptRuntime::Class* cls;
        const char* name;
        const char* argument;
    };
    // Filling the table asks each instance for its class. The registered name is the generic one,
    // with `1 for its single parameter, so the three ValueNode instances share it and differ only
    // in their argument.
    const Case cases[] = {
        {Ostrevan::ValueNode<bool>::StaticClass(), "ValueNode`1", "Boolean"},
        {Ostrevan::ValueNode<int32_t>::StaticClass(), "ValueNode`1", "Int32"},
        {Ostrevan::ValueNode<System::Object>::StaticClass(), "ValueNode`1", "Object"},
        {Ostrevan::ITypedValueSource<bool>::StaticClass(), "ITypedValueSource`1", "Boolean"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.cls, nullptr);
        EXPECT_STREQ(c.cls->GetName(), c.name);
        // The size is asserted first because the next line reads element 0.
        ASSERT_EQ(c.cls->GetGenericArguments().size(), 1u);
        EXPECT_STREQ(c.cls->GetGenericArguments()[0]->GetName(), c.argument);
    }
    // The operator is not generic itself, but it has to be recognised as a source of truth values
    // and, below, as a value source of no particular type.
    EXPECT_TRUE(
        Ostrevan::AndValueNode::StaticClass()->IsSubclassOf(Ostrevan::ITypedValueSource<bool>::StaticClass(), true));
    EXPECT_TRUE(Ostrevan::AndValueNode::StaticClass()->IsSubclassOf(Ostrevan::IValueSource::StaticClass(), true));
}
} // namespace StandardScriptsTests
