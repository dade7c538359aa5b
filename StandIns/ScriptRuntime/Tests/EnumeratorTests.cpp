/*
 * Drives coroutine enumerators by hand, through MoveNext and GetCurrent, through the interface
 * methods looked up in the class records, and through MoveNextAndPeek. Small coroutines count
 * their steps in a struct outside the frame, so a test can tell how far a body ran even after it
 * threw or finished. Weak handles show when an enumerator, or the object its coroutine belongs to,
 * is really gone. Releases are deferred, so lifetime checks come after DrainDeferredReleases.
 */
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

using namespace ScriptRuntime;
using System::Collections::IEnumerator;

namespace EnumeratorTestsCpp
{
// Coroutines that count the steps they ran. Member functions, as script coroutines are: clang 14
// cannot compile a free coroutine function with UBSan and the fuzzer's instrumentation together.
struct StepCounter
{
    // The coroutines reach this counter through their this pointer, so the struct must outlive any
    // enumerator that is still stepped. The tests declare it before the Ref for that reason.
    int32_t steps = 0;
    Ref<IEnumerator> Throwing();
    Ref<IEnumerator> Counting(int32_t count);
};

// The first MoveNext stops at the yield with steps at 1; the second counts to 2 and then throws,
// so the coroutine never reaches a normal end.
Ref<IEnumerator> StepCounter::Throwing()
{
    ++steps;
    co_yield nullptr;
    ++steps;
    ThrowInvalidOperation("step two failed");
}

// Counting(2) yields 0 and 1. The third MoveNext only leaves the loop, so steps stays at 2, and a
// count of zero or less finishes on the first MoveNext without a step.
Ref<IEnumerator> StepCounter::Counting(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        ++steps;
        co_yield Box(i);
    }
}

// A coroutine that drops the last reference to its own enumerator in its first step and asks for a
// safe point there.
struct SelfDropper
{
    // Holds the coroutine's own enumerator, so the body can release it from inside a step.
    Ref<IEnumerator> self;
    int32_t steps = 0;
    Ref<IEnumerator> DropsItself();
};

Ref<IEnumerator> SelfDropper::DropsItself()
{
    // After this the struct holds no reference, and the drain below would free the running frame
    // unless the caller of the step holds the enumerator. The increment and the yield that follow
    // still need that frame.
    self = nullptr;
    DrainDeferredReleases();
    ++steps;
    co_yield nullptr;
    ++steps;
}
} // namespace EnumeratorTestsCpp

class EnumeratorTest : public ScriptRuntimeTests::RuntimeTest
{
};

// Walks Patrol one MoveNext at a time. The outer coroutine doesn't run the nested enumerator it
// yields: the test steps it by hand, and only then does m_Position change.
TEST_F(EnumeratorTest, CoroutineYieldsNullAWaitObjectAndANestedEnumerator)
{
    Ref<Sample::Mover> mover = New<Sample::Mover>();
    Ref<IEnumerator> patrol = mover->Patrol(0.5f);
    EXPECT_EQ(mover->m_State, Sample::MoverState::Idle); // nothing runs before the first MoveNext
    EXPECT_TRUE(Is<IEnumerator>(patrol.GetObject()));

    ASSERT_TRUE(patrol->MoveNext());
    EXPECT_TRUE(patrol->GetCurrent().IsNull()); // yield null
    EXPECT_EQ(mover->m_State, Sample::MoverState::Moving);

    ASSERT_TRUE(patrol->MoveNext());
    Ref<Sample::WaitForSeconds> wait = As<Sample::WaitForSeconds>(patrol->GetCurrent());
    ASSERT_FALSE(wait.IsNull()); // a wait object
    EXPECT_EQ(wait->m_Seconds, 0.5f);

    ASSERT_TRUE(patrol->MoveNext());
    Ref<IEnumerator> nested = As<IEnumerator>(patrol->GetCurrent());
    ASSERT_FALSE(nested.IsNull()); // a nested enumerator, run by whoever drives the outer one
    EXPECT_TRUE(nested->MoveNext());
    EXPECT_EQ(mover->m_Position.y, 1.0f);
    EXPECT_FALSE(nested->MoveNext());

    EXPECT_FALSE(patrol->MoveNext());
    EXPECT_EQ(mover->m_State, Sample::MoverState::Arrived);
    EXPECT_FALSE(patrol->MoveNext()); // stays finished
    EXPECT_TRUE(patrol->GetCurrent().IsNull());
}

// Looks the methods up on the interface and resolves them against the object, which leads to
// CoroutineEnumerator's implementations. InvokeMethod hands back boxed results, hence the Unbox
// around each one.
TEST_F(EnumeratorTest, EngineDrivesEnumeratorsThroughTheInterfaceMethods)
{
    EnumeratorTestsCpp::StepCounter counter;
    Ref<IEnumerator> counting = counter.Counting(2);
    Method* moveNext = ClassOf<IEnumerator>()->FindMethod("MoveNext", 0);
    Method* current = ClassOf<IEnumerator>()->FindMethod("get_Current", 0);
    const Method* resolved = ResolveVirtualMethod(counting.GetObject(), moveNext);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->GetClass(), ClassOf<CoroutineEnumerator>());
    System::Object* moved = InvokeMethod(resolved, counting.GetObject(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(Unbox<bool>(moved));
    System::Object* value = InvokeMethod(ResolveVirtualMethod(counting.GetObject(), current), counting.GetObject(),
                                         nullptr, nullptr, nullptr);
    EXPECT_EQ(Unbox<int32_t>(value), 0);
    EXPECT_TRUE(Unbox<bool>(InvokeMethod(resolved, counting.GetObject(), nullptr, nullptr, nullptr)));
    // The third call finds the coroutine at its end, so it returns false and adds no step.
    EXPECT_FALSE(Unbox<bool>(InvokeMethod(resolved, counting.GetObject(), nullptr, nullptr, nullptr)));
    EXPECT_EQ(counter.steps, 2);
}

TEST_F(EnumeratorTest, ExceptionInAStepLeavesMoveNextAndEndsTheCoroutine)
{
    EnumeratorTestsCpp::StepCounter counter;
    Ref<IEnumerator> throwing = counter.Throwing();
    EXPECT_TRUE(throwing->MoveNext());
    try
    {
        throwing->MoveNext();
        FAIL() << "the step's exception must leave MoveNext";
    }
    catch (const ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::InvalidOperationException>());
    }
    // A coroutine that threw counts as finished: this MoveNext returns false, neither resuming the
    // body nor raising again, and steps stays at 2.
    EXPECT_FALSE(throwing->MoveNext());
    EXPECT_EQ(counter.steps, 2);
    EXPECT_THROW(throwing->Reset(), ManagedException);
}

TEST_F(EnumeratorTest, EnumeratorKeepsItsObjectAliveAndDyingFreesTheFrame)
{
    int32_t destroyed = ScriptRuntimeTests::Node::s_Destroyed;
    Ref<IEnumerator> patrol;
    GCHandleNumber weak;
    {
        Ref<Sample::Mover> mover = New<Sample::Mover>();
        weak = NewWeakHandle(mover.GetObject());
        patrol = mover->Patrol(1.0f);
    }
    // Settles the release of the local mover first, so that the next check can only pass through
    // the reference in the coroutine's frame.
    DrainDeferredReleases();
    EXPECT_NE(GetHandleTarget(weak), nullptr); // held by the enumerator
    patrol->MoveNext();
    patrol = nullptr; // abandoned mid-way: the frame and the mover go at the safe point
    DrainDeferredReleases();
    CollectGarbage();
    EXPECT_EQ(GetHandleTarget(weak), nullptr);
    FreeHandle(weak);
    EXPECT_EQ(ScriptRuntimeTests::Node::s_Destroyed, destroyed);
}

TEST_F(EnumeratorTest, StepKeepsTheEnumeratorWhenItsBodyDropsTheLastReference)
{
    EnumeratorTestsCpp::SelfDropper dropper;
    dropper.self = dropper.DropsItself();
    System::Object* enumerator = dropper.self.GetObject();
    GCHandleNumber weak = NewWeakHandle(enumerator);
    // Starts as a non-null pointer so that the null check below proves MoveNextAndPeek wrote the
    // yielded null, and didn't just leave the variable alone.
    System::Object* current = enumerator;
    EXPECT_TRUE(MoveNextAndPeek(enumerator, current)); // the step's frame holds it through the drain
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(dropper.steps, 1);
    EXPECT_NE(GetHandleTarget(weak), nullptr); // kept until the next safe point
    DrainDeferredReleases();
    EXPECT_EQ(GetHandleTarget(weak), nullptr);
    FreeHandle(weak);
}

TEST_F(EnumeratorTest, MoveNextAndPeekGivesEachYieldedValueThenEnds)
{
    EnumeratorTestsCpp::StepCounter counter;
    Ref<IEnumerator> counting = counter.Counting(2);
    for (int32_t expected = 0; expected < 2; ++expected)
    {
        SCOPED_TRACE(expected);
        System::Object* current = nullptr;
        ASSERT_TRUE(MoveNextAndPeek(counting.GetObject(), current));
        EXPECT_EQ(Unbox<int32_t>(current), expected);
        EXPECT_EQ(current, counting->GetCurrent().GetObject()); // the enumerator's own value, not a copy
    }
    // Again preset to non-null: at the end of the coroutine the out parameter must be cleared, not
    // left on its earlier value.
    System::Object* current = counting.GetObject();
    EXPECT_FALSE(MoveNextAndPeek(counting.GetObject(), current));
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(counter.steps, 2);
    EXPECT_THROW(MoveNextAndPeek(nullptr, current), ManagedException);
}
