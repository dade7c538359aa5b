/*
 * Exercises script delegates and the events built from them: how they are made, combined,
 * compared, removed, raised and called by name. Most tests build delegates with Bind, FromLambda,
 * Static or FromMethod, add them to a field with += and take them off with -=, then raise the
 * event and look at what the listeners changed. Equality ties these steps together, because
 * removal searches for an equal delegate and not for the same object. The first two tests compare
 * heap statistics before and after instead, so they drain deferred releases before they read the
 * final figures.
 */
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <array>
#include <functional>

using namespace ScriptRuntime;
using Sample::Counter;
using Sample::Mover;
using MovedEvent = System::Action<int32_t>;

class DelegateTest : public ScriptRuntimeTests::RuntimeTest
{
};

namespace
{
// Has no object behind it, so a delegate made from it gives the collector nothing to trace.
void IgnoreMove(int32_t) {}

// A lambda delegate holding a node and a payload of Payload's size: it is one object, runs its own copy of
// the capture, and gives back what it took (its bytes, the node's count) when it dies.
template <class Payload> void ExpectLambdaKeptInItsDelegate(const char* name)
{
    SCOPED_TRACE(name);
    using ScriptRuntimeTests::Node;
    // The counter runs on across tests and calls, so the check at the end uses the difference.
    const int32_t destroyed = Node::s_Destroyed;
    Ref<Node> node = New<Node>(7);
    Payload payload{};
    // The last element is the one set, so a capture cut short when it is copied would show in the
    // sum.
    payload.back() = 5;
    // Read while the node already exists, so the figures that follow differ from it by the
    // delegate alone.
    const HeapStatistics before = GetHeapStatistics();
    int32_t seen = 0;
    Ref<MovedEvent> lambda =
        MovedEvent::FromLambda([node, payload, &seen](int32_t v) { seen = node->m_Id + payload.back() + v; });
    const HeapStatistics during = GetHeapStatistics();
    EXPECT_EQ(during.liveObjects, before.liveObjects + 1) << "the lambda lives in its delegate";
    // A lower bound and not an exact size, because the heap may hand out a larger block than was
    // asked for.
    EXPECT_GE(during.liveBytes - before.liveBytes, static_cast<int64_t>(sizeof(System::Delegate) + sizeof(payload)));
    EXPECT_EQ(during.trackedObjects, before.trackedObjects) << "nothing traced: out of the collector's registry";
    EXPECT_EQ(lambda->GetTarget(), nullptr);
    lambda->Invoke(1);
    // 7 from the node, 5 from the payload and 1 from the argument.
    EXPECT_EQ(seen, 13);
    // The local reference goes first, so the lambda's copy is the last one that keeps the node
    // alive. Dropping the delegate must then destroy the node too.
    node = nullptr;
    lambda = nullptr;
    // Releases can be deferred, so the figures below are settled after the drain.
    DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyed + 1) << "the capture died with its delegate";
    // The node was counted in the starting figures and is now gone as well. Live memory therefore
    // ends below the start, by one object and that node's bytes, and not level with it.
    EXPECT_EQ(GetHeapStatistics().liveBytes, before.liveBytes - static_cast<int64_t>(sizeof(Node) + 16));
    EXPECT_EQ(GetHeapStatistics().liveObjects, before.liveObjects - 1);
}
} // namespace

TEST_F(DelegateTest, ALambdaLivesInItsDelegateWhateverItsSize)
{
    // The payloads take 4, 96 and 600 bytes, and the node reference comes on top of each.
    ExpectLambdaKeptInItsDelegate<std::array<int32_t, 1>>("a small capture");
    ExpectLambdaKeptInItsDelegate<std::array<int64_t, 12>>("a capture past the delegate's block");
    ExpectLambdaKeptInItsDelegate<std::array<char, 600>>("a capture larger than the heap's slab blocks");
}

// The collector needs in its registry only objects that can hold a cycle: delegates with a target or an
// invocation list.
TEST_F(DelegateTest, OnlyDelegatesWithSomethingTracedJoinTheCollectorsRegistry)
{
    Ref<Counter> counter = New<Counter>();
    struct Case
    {
        const char* name;
        // Called between two readings of the registry, so the count covers what this one delegate
        // adds.
        std::function<Ref<MovedEvent>()> make;
        int64_t tracked; // objects the delegate adds to the registry
    };
    const Case cases[] = {
        {"a lambda", [] { return MovedEvent::FromLambda([](int32_t) {}); }, 0},
        {"a static function", [] { return MovedEvent::Static<&IgnoreMove>(); }, 0},
        {"a bound member", [&] { return MovedEvent::Bind<&Counter::OnMoved>(counter.Get()); }, 1},
        {"a bound lambda", [&] { return MovedEvent::Bind(counter.Get(), [](Counter*, int32_t) {}); }, 1},
        {"two lambdas combined", // the combined delegate and its invocation list
         []
         {
             // The first += meets a field that already holds one delegate, so the two are
             // combined. The lambdas themselves add 0 each, and the 2 comes from the objects that
             // combining creates.
             Ref<MovedEvent> field = MovedEvent::FromLambda([](int32_t) {});
             field += MovedEvent::FromLambda([](int32_t) {});
             return field;
         },
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears releases left over from earlier work. If they ran after the reading, they would
        // lower the count and hide what the delegate adds.
        DrainDeferredReleases();
        const int64_t before = GetHeapStatistics().trackedObjects;
        Ref<MovedEvent> made = c.make();
        EXPECT_EQ(GetHeapStatistics().trackedObjects - before, c.tracked);
        made = nullptr;
        DrainDeferredReleases();
        EXPECT_EQ(GetHeapStatistics().trackedObjects, before);
    }
}

// A lambda's delegate has no target to compare: it equals itself alone, so only it takes itself off.
TEST_F(DelegateTest, ALambdaDelegateComesOffAnEventOnlyByItself)
{
    Ref<Counter> counter = New<Counter>();
    // Both delegates copy this one closure, so they share code and counter and still must not be
    // equal.
    auto add = [counter](int32_t v) { counter->m_Total += v; };
    Ref<MovedEvent> first = MovedEvent::FromLambda(add);
    Ref<MovedEvent> second = MovedEvent::FromLambda(add);
    Ref<MovedEvent> field;
    field += first;
    field += second;
    // The list is now first, second, first. The repeat makes it visible which of two equal entries
    // a removal takes.
    field += first;
    EXPECT_TRUE(first->Equals(first.GetObject()));
    EXPECT_FALSE(first->Equals(second.GetObject()));
    field -= MovedEvent::FromLambda(add);
    ASSERT_EQ(field->GetInvocationCount(), 3) << "a lambda made afresh is another delegate";
    // Removes the later of the two entries, leaving first, second. Taking the earlier one would
    // leave second, first, which the entry checks below would catch.
    field -= first;
    ASSERT_EQ(field->GetInvocationCount(), 2);
    EXPECT_EQ(field->GetInvocationEntry(0), first.Get());
    EXPECT_EQ(field->GetInvocationEntry(1), second.Get());
    field->Invoke(2);
    // Two listeners remain and each adds 2.
    EXPECT_EQ(counter->m_Total, 4);
    field -= second;
    field -= first;
    // Taking off the last listener leaves a null field, not a delegate with an empty list.
    EXPECT_TRUE(field.IsNull());
}

TEST_F(DelegateTest, DelegatesAreEqualWhenTargetAndMethodMatch)
{
    Ref<Counter> a = New<Counter>();
    Ref<Counter> b = New<Counter>();
    Ref<MovedEvent> first = MovedEvent::Bind<&Counter::OnMoved>(a.Get());
    Ref<MovedEvent> again = MovedEvent::Bind<&Counter::OnMoved>(a.Get());
    Ref<MovedEvent> otherTarget = MovedEvent::Bind<&Counter::OnMoved>(b.Get());
    // Shares its target with the first delegate but not its method, so it shows that an equal
    // target is not enough.
    Ref<MovedEvent> lambda = MovedEvent::Bind(a.Get(), [](Counter* self, int32_t v) { self->m_Total -= v; });
    EXPECT_NE(first.GetObject(), again.GetObject());
    EXPECT_TRUE(first->Equals(again.GetObject()));
    // Equal delegates must have equal hash codes, or hashed collections could not find one by the
    // other.
    EXPECT_EQ(first->GetHashCode(), again->GetHashCode());
    EXPECT_FALSE(first->Equals(otherTarget.GetObject()));
    EXPECT_FALSE(first->Equals(lambda.GetObject()));
    auto capturing1 = MovedEvent::FromLambda([a](int32_t v) { a->m_Total += v; });
    auto capturing2 = MovedEvent::FromLambda([a](int32_t v) { a->m_Total += v; });
    EXPECT_FALSE(capturing1->Equals(capturing2.GetObject())); // every closure is its own target
}

TEST_F(DelegateTest, EventFieldRunsListenersInOrderAndRemovesWithAFreshDelegate)
{
    Ref<Mover> mover = New<Mover>();
    Ref<Counter> counter = New<Counter>();
    std::vector<int32_t> order;
    mover->m_Moved += MovedEvent::Bind<&Counter::OnMoved>(counter.Get());
    mover->m_Moved += MovedEvent::FromLambda([&order](int32_t v) { order.push_back(v); });
    mover->m_Moved += MovedEvent::Bind<&Counter::OnMoved>(counter.Get()); // twice: runs twice
    // The argument goes up by one with each Update, as the recorded order 1, 2, 3 shows. This
    // first raise passes 1 to two counter listeners, so the total is 2.
    mover->Update();
    EXPECT_EQ(counter->m_Total, 2);
    EXPECT_EQ(order, std::vector<int32_t>{1});

    // Remove-listener with a delegate made afresh: one removal undoes one addition (the last one).
    mover->m_Moved -= MovedEvent::Bind<&Counter::OnMoved>(counter.Get());
    ASSERT_FALSE(mover->m_Moved.IsNull());
    EXPECT_EQ(mover->m_Moved->GetInvocationCount(), 2);
    mover->Update();
    // One counter listener is left and the raise passes 2, so the total goes from 2 to 4. With
    // both still there it would be 6.
    EXPECT_EQ(counter->m_Total, 4);
    mover->m_Moved -= MovedEvent::Bind<&Counter::OnMoved>(counter.Get());
    mover->m_Moved -= MovedEvent::Bind<&Counter::OnMoved>(counter.Get()); // not there any more: nothing
    // What remains is the lambda. A field with a single listener still reports a count of 1.
    EXPECT_EQ(mover->m_Moved->GetInvocationCount(), 1);
    mover->Update();
    EXPECT_EQ(counter->m_Total, 4);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(DelegateTest, AFieldOfOneListenerEmptiesOnlyForAnEqualDelegate)
{
    Ref<Mover> mover = New<Mover>();
    Ref<Counter> counter = New<Counter>();
    Ref<Counter> other = New<Counter>();
    Ref<MovedEvent> listener = MovedEvent::Bind<&Counter::OnMoved>(counter.Get());
    mover->m_Moved += listener;
    // With one listener there is no list to search, so the removal compares the field's delegate
    // itself.
    mover->m_Moved -= MovedEvent::Bind<&Counter::OnMoved>(other.Get());
    EXPECT_EQ(mover->m_Moved.GetObject(), listener.GetObject()) << "another target: the field keeps its listener";
    mover->m_Moved -= MovedEvent::Bind(counter.Get(), [](Counter* self, int32_t v) { self->m_Total -= v; });
    EXPECT_EQ(mover->m_Moved.GetObject(), listener.GetObject()) << "another method: kept";
    mover->m_Moved -= MovedEvent::Bind<&Counter::OnMoved>(counter.Get());
    EXPECT_TRUE(mover->m_Moved.IsNull()) << "an equal delegate made afresh takes it out";
    // Update must cope with a null field, since invoking a null delegate raises. The total of 0
    // shows that the listener did not run.
    mover->Update();
    EXPECT_EQ(counter->m_Total, 0);
}

TEST_F(DelegateTest, ListenerAddedDuringARaiseRunsFromTheNextRaise)
{
    Ref<Mover> mover = New<Mover>();
    Ref<Counter> counter = New<Counter>();
    int32_t calls = 0;
    mover->m_Moved += MovedEvent::FromLambda(
        [&, raw = mover.Get()](int32_t)
        {
            ++calls;
            raw->m_Moved += MovedEvent::Bind<&Counter::OnMoved>(counter.Get());
        });
    mover->Update();
    EXPECT_EQ(counter->m_Total, 0); // the raise went over the list as it was
    mover->Update();
    // The first raise added one counter listener without running it. The second passes 2 to that
    // listener and adds another, which does not run yet.
    EXPECT_EQ(counter->m_Total, 2);
    EXPECT_EQ(calls, 2);
    // The listener refers to counter and calls by reference, and those locals are destroyed before
    // mover. Emptying the field first leaves no delegate that points to them.
    mover->m_Moved = nullptr;
}

TEST_F(DelegateTest, DelegateFromAMethodRecordInvokesThroughTheRuntime)
{
    Ref<Mover> mover = New<Mover>();
    Method* setSpeed = ClassOf<Mover>()->FindMethod("SetSpeed", 1);
    using SpeedSetter = System::Action<float>;
    Ref<SpeedSetter> setter = SpeedSetter::FromMethod(mover.GetObject(), setSpeed);
    setter->Invoke(4.0f);
    EXPECT_EQ(mover->m_Speed, 4.0f);
    EXPECT_TRUE(setter->Equals(SpeedSetter::FromMethod(mover.GetObject(), setSpeed).GetObject()));
    // A negative speed makes SetSpeed raise, and the exception must come out of Invoke unchanged
    // in kind for a script caller to catch.
    EXPECT_THROW(setter->Invoke(-1.0f), ManagedException); // script exceptions pass through script callers
    Ref<SpeedSetter> none;
    EXPECT_THROW(none->Invoke(1.0f), ManagedException); // a call through null raises
}

TEST_F(DelegateTest, DelegateNamesItsMethodAndCanBeInvokedByName)
{
    Ref<Mover> mover = New<Mover>();
    Method* setSpeed = ClassOf<Mover>()->FindMethod("SetSpeed", 1);
    using SpeedSetter = System::Action<float>;
    Ref<SpeedSetter> setter = SpeedSetter::FromMethod(mover.GetObject(), setSpeed);

    // Method: the record behind a delegate made from one, as a reflection object.
    const Method* getMethod = ClassOf<SpeedSetter>()->FindMethod("get_Method", 0);
    ASSERT_EQ(getMethod, nullptr); // declared once, on System.Delegate
    // The look-up on the delegate class does not go on to its base, so the base class has to be
    // asked directly.
    getMethod = ClassOf<System::Delegate>()->FindMethod("get_Method", 0);
    ASSERT_NE(getMethod, nullptr);
    System::Exception* exception = nullptr;
    System::Object* info = InvokeMethod(getMethod, setter.GetObject(), nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_TRUE(Is<System::Reflection::MethodInfo>(info));
    EXPECT_EQ(ViewAs<System::Reflection::MethodInfo>(info)->GetRuntimeMethod(), setSpeed);
    EXPECT_EQ(setter->GetMethodInfo()->ToString()->ToUtf8(), "Sample.Mover::SetSpeed");

    // A delegate of a registered member function reports its record; one of a lambda has none.
    Ref<SpeedSetter> bound = SpeedSetter::Bind<&Mover::SetSpeed>(mover.Get());
    // The member function is given as a template argument, and it must lead to the same record
    // that the look-up by name found.
    EXPECT_EQ(bound->GetMethodInfo()->GetRuntimeMethod(), setSpeed);
    Ref<SpeedSetter> lambda = SpeedSetter::Bind(mover.Get(), [](Mover* self, float speed) { self->SetSpeed(speed); });
    EXPECT_TRUE(lambda->GetMethodInfo().IsNull());

    // Invoke: registered on each delegate class, with the delegate's parameter types.
    const Method* invoke = ClassOf<SpeedSetter>()->FindMethod("Invoke", -1);
    ASSERT_NE(invoke, nullptr);
    ASSERT_EQ(invoke->GetParamCount(), 1);
    EXPECT_EQ(invoke->GetParamType(0)->GetClass(), ClassOf<float>());
    float speed = 6.0f;
    // Arguments are passed by address, here the address of a float, which matches the parameter
    // type just checked.
    void* args[] = {&speed};
    InvokeMethod(invoke, setter.GetObject(), nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(mover->m_Speed, 6.0f);
}

// Handlers get the arguments as the raise was called with them, even when an earlier handler changes the
// variable they came from, and a handler's own copy of a parameter is its own.
TEST_F(DelegateTest, EveryListenerSeesTheRaisedArgumentsWhenAnEarlierListenerChangesTheirSource)
{
    using HeldEvent = System::Action<Ref<Counter>, int32_t>;
    Ref<Counter> held = New<Counter>();
    std::vector<Counter*> seen;
    Ref<HeldEvent> raised;
    raised += HeldEvent::FromLambda([&](Ref<Counter> counter, int32_t) {
        seen.push_back(counter.Get());
        // Replaces the very variable the raise was called with. If arguments were handed on by
        // reference, the last listener would see this new counter.
        held = New<Counter>();
        counter = nullptr; // its own copy
    });
    // The delegate keeps the first counter as its target, so that object outlives the change to
    // held.
    raised += HeldEvent::Bind(held.Get(), [](Counter* self, Ref<Counter> counter, int32_t step) {
        self->m_Total += step;
        counter = nullptr;
    });
    raised += HeldEvent::FromLambda([&](Ref<Counter> counter, int32_t) { seen.push_back(counter.Get()); });
    for (int32_t raise = 0; raise < 2; ++raise)
    {
        SCOPED_TRACE(raise);
        seen.clear();
        // A plain pointer, used for comparison and not dereferenced, so it adds no reference that
        // could hide a lifetime error.
        Counter* const raisedWith = held.Get();
        // Covers both ways to raise an event: Invoke on the first pass and the call operator on
        // the second.
        if (raise == 0)
            raised->Invoke(held, 1);
        else
            (*raised)(held, 1);
        // Two entries, from the first and last listeners; the middle one records nothing.
        EXPECT_EQ(seen, (std::vector<Counter*>{raisedWith, raisedWith}));
        EXPECT_NE(held.Get(), raisedWith);
    }
}
