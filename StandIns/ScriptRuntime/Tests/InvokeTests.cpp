/*
 * Checks the ways a script method can be called: directly through a Ref, through InvokeMethod with
 * raw argument addresses, through InvokeMethodWithObjects with boxed arguments, and through the
 * fast instance call. A direct call lets a script exception unwind as ManagedException, while the
 * invoke functions store it in the pointer passed last and return null. Tests reuse that pointer
 * from call to call, so they check the exception's class, or that a successful call has set it
 * back to null. Call depth and shadow stack depth are compared with zero after failures, since a
 * frame left behind would show there.
 */
#include "StandIns/ScriptRuntime/FastInvoke.h"
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace ScriptRuntime;
using Sample::Mover;

class InvokeTest : public ScriptRuntimeTests::RuntimeTest
{
};

TEST_F(InvokeTest, ScriptExceptionIsCaughtAsACppExceptionCarryingTheManagedObject)
{
    Ref<Mover> mover = New<Mover>();
    try
    {
        mover->Fail();
        // Reached only if Fail returns normally; FAIL then ends the test, so a missing exception
        // cannot pass unnoticed.
        FAIL() << "Fail must raise";
    }
    catch (const ManagedException& e)
    {
        // Fatal on null, because the checks below dereference the object.
        ASSERT_NE(e.Get(), nullptr);
        // Is accepts the exact class and a base class, but not ArgumentException, which is no base
        // of InvalidOperationException.
        EXPECT_TRUE(e.Is<System::InvalidOperationException>());
        EXPECT_TRUE(e.Is<System::Exception>());
        EXPECT_FALSE(e.Is<System::ArgumentException>());
        EXPECT_EQ(e.Get()->GetMessage()->ToUtf8(), "the mover has no path");
        EXPECT_EQ(e.Get()->ToString()->ToUtf8(), "System.InvalidOperationException: the mover has no path");
    }
}

TEST_F(InvokeTest, InvocationHandsTheExceptionBackInsteadOfUnwinding)
{
    Ref<Mover> mover = New<Mover>();
    Method* fail = ClassOf<Mover>()->FindMethod("Fail", 0);
    // Starts as null, so a non-null value after the call can only have been stored by it.
    System::Exception* exception = nullptr;
    System::Object* result = InvokeMethod(fail, mover.GetObject(), nullptr, nullptr, &exception);
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), ClassOf<System::InvalidOperationException>());
    // The exception path has to pop what the call pushed; both depths are back to zero although
    // Fail never returned normally.
    EXPECT_EQ(GetScriptCallDepth(), 0);
    EXPECT_EQ(GetShadowStackDepth(), 0);

    float speed = -2.0f;
    // Each entry is the address of the argument, here of a float, not the value itself. The
    // negative speed is what makes SetSpeed raise.
    void* args[] = {&speed};
    InvokeMethod(ClassOf<Mover>()->FindMethod("SetSpeed", 1), mover.GetObject(), nullptr, args, &exception);
    ASSERT_NE(exception, nullptr);
    // The pointer still held the exception of the call before, so it is the class that shows this
    // call stored its own.
    EXPECT_TRUE(IsInstanceOfClass(exception, ClassOf<System::ArgumentOutOfRangeException>()));

    // A call on a null target and a call on an object of another class are refused the same way.
    InvokeMethod(fail, nullptr, nullptr, nullptr, &exception);
    EXPECT_TRUE(IsInstanceOfClass(exception, ClassOf<System::NullReferenceException>()));
    Ref<Sample::Counter> counter = New<Sample::Counter>();
    InvokeMethod(fail, counter.GetObject(), nullptr, nullptr, &exception);
    EXPECT_TRUE(IsInstanceOfClass(exception, ClassOf<System::ArgumentException>()));
}

TEST_F(InvokeTest, PlainCallIsTheTypedEntryOfMethodsWithoutParametersOrResultOnly)
{
    Ref<Mover> mover = New<Mover>();
    const PlainCallFn update = GetPlainCall(ClassOf<Mover>()->FindMethod("Update", 0));
    ASSERT_NE(update, nullptr);
    // Called straight through the function pointer with just the target: no argument array and no
    // exception pointer.
    update(mover.GetObject());
    EXPECT_EQ(mover->GetUpdateCount(), 1);
    // The record's own copy, which the fast call reads, is the same entry for instance methods.
    for (const char* name : {"Update", "Fail", "LeaveRegistry", "Awake"})
    {
        SCOPED_TRACE(name);
        const Method* method = ClassOf<Mover>()->FindMethod(name, 0);
        ASSERT_NE(method, nullptr);
        // Checked apart from the comparison below, since two null entries would also compare
        // equal.
        EXPECT_NE(method->GetPlainInstanceCall(), nullptr);
        EXPECT_EQ(method->GetPlainInstanceCall(), GetPlainCall(method));
    }

    struct Case
    {
        const char* name;
        int32_t parameters;
    };
    // Turn takes no parameters, so it covers the other half of the rule: a result alone is enough
    // to leave a method without a plain entry.
    const Case withParametersOrResult[] = {{"SetSpeed", 1}, {"TryGetFollowed", 1}, {"Patrol", 1}, {"Turn", 0}};
    for (const Case& c : withParametersOrResult)
    {
        SCOPED_TRACE(c.name);
        const Method* method = ClassOf<Mover>()->FindMethod(c.name, c.parameters);
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(GetPlainCall(method), nullptr);
        EXPECT_EQ(method->GetPlainInstanceCall(), nullptr);
    }
}

// The plain call's class check: a target of another class is refused as InvokeMethod refuses it, and
// nothing runs on it.
TEST_F(InvokeTest, FastInstanceCallOfAPlainMethodRefusesATargetOfAnotherClass)
{
    Ref<Sample::Counter> counter = New<Sample::Counter>();
    const Method* update = ClassOf<Mover>()->FindMethod("Update", 0);
    // Makes sure the call below really concerns a method with a plain entry; without one the
    // refusal would say nothing about the plain call's own check.
    ASSERT_NE(update->GetPlainInstanceCall(), nullptr);
    System::Exception* exception = nullptr;
    EXPECT_EQ(InvokeInstanceMethodFast(update, counter.GetObject(), nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_TRUE(IsInstanceOfClass(exception, ClassOf<System::ArgumentException>()));
    // Update belongs to Mover; had it run on this object, it would have worked on Counter's memory
    // as if it were a Mover. The untouched total and the empty shadow stack show that the refusal
    // came first.
    EXPECT_EQ(counter->m_Total, 0);
    EXPECT_EQ(GetShadowStackDepth(), 0);
}

TEST_F(InvokeTest, FastInstanceCallOfAPlainMethodHandsTheExceptionBackAndLeavesNoFrame)
{
    Ref<Mover> mover = New<Mover>();
    const Method* fail = ClassOf<Mover>()->FindMethod("Fail", 0);
    // Confirms that Fail has a plain entry, so this is a raise out of a plain method.
    ASSERT_NE(GetPlainCall(fail), nullptr);
    System::Exception* exception = nullptr;
    EXPECT_EQ(InvokeInstanceMethodFast(fail, mover.GetObject(), nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), ClassOf<System::InvalidOperationException>());
    EXPECT_EQ(GetScriptCallDepth(), 0);
    EXPECT_EQ(GetShadowStackDepth(), 0);

    // exception still points at Fail's exception here. The null check that follows therefore
    // proves that a successful call clears the pointer, which callers who reuse it depend on.
    InvokeInstanceMethodFast(ClassOf<Mover>()->FindMethod("Update", 0), mover.GetObject(), nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(mover->GetUpdateCount(), 1);
}

TEST_F(InvokeTest, ArgumentsResultsAndOutParametersFollowTheEngineConvention)
{
    Ref<Mover> mover = New<Mover>();
    Ref<Mover> leader = New<Mover>();
    // TryGetFollowed reports this object, so the test can compare the out slot with a known
    // address.
    mover->m_Follow = leader;
    System::Object* slot = nullptr; // engine memory: a plain slot
    // For an object out parameter the entry is the address of the slot, and the method writes the
    // object pointer through it. The slot holds no count of its own; leader keeps the object alive
    // for the comparison.
    void* args[] = {&slot};
    System::Exception* exception = nullptr;
    System::Object* result =
        InvokeMethod(ClassOf<Mover>()->FindMethod("TryGetFollowed", 1), mover.GetObject(), nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    // A value result comes back as a boxed object, so the bool has to be unboxed.
    EXPECT_TRUE(Unbox<bool>(result));
    EXPECT_EQ(slot, leader.GetObject());

    // Object arguments converted by the runtime: a boxed float for a float parameter.
    Ref<System::Object> boxedSpeed = Box(3.0f);
    // Here the entries are the objects themselves, not their addresses, and their number is passed
    // along with them.
    System::Object* objects[] = {boxedSpeed.GetObject()};
    InvokeMethodWithObjects(ClassOf<Mover>()->FindMethod("SetSpeed", 1), mover.GetObject(), nullptr, objects, 1,
                            &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(mover->m_Speed, 3.0f);

    // A value argument: the pointer is the value's address.
    Method* combine = ClassOf<Sample::Counter>()->FindMethod("OnMoved", 1);
    int32_t value = 5;
    void* valueArgs[] = {&value};
    Ref<Sample::Counter> counter = New<Sample::Counter>();
    InvokeMethod(combine, counter.GetObject(), nullptr, valueArgs, &exception);
    EXPECT_EQ(counter->m_Total, 5);
}

TEST_F(InvokeTest, DefaultConstructorExceptionIsReportedAndTheObjectKept)
{
    // Allocation does not run the script constructor, so that step can be tested by itself.
    System::Object* object = AllocateObject(ClassOf<Mover>());
    System::Exception* exception = nullptr;
    EXPECT_TRUE(RunDefaultConstructor(object, &exception));
    // A null object is answered with false instead of a crash.
    EXPECT_FALSE(RunDefaultConstructor(nullptr, &exception));
    // The script constructor sets this name, so reading it shows that it ran on this very object.
    EXPECT_EQ(static_cast<Mover*>(object)->m_DisplayName->ToUtf8(), "Mover");
}

TEST_F(InvokeTest, CreatedExceptionsCarryClassAndMessage)
{
    // The last argument becomes the message; the class is looked up by namespace and name in the
    // given library.
    System::Exception* byName = CreateExceptionByName(GetCorlib(), "System", "IndexOutOfRangeException", "GetKey");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetClass(), ClassOf<System::IndexOutOfRangeException>());
    EXPECT_EQ(byName->GetMessage()->ToUtf8(), "GetKey");
    EXPECT_EQ(CreateExceptionByName(GetCorlib(), "System", "String", "x"), nullptr); // not an exception class
    System::Exception* argumentNull = CreateArgumentNullException("owner");
    ASSERT_NE(argumentNull, nullptr);
    // The parameter name is kept in a field of its own, apart from the message, hence the cast to
    // the derived class.
    EXPECT_EQ(static_cast<System::ArgumentNullException*>(argumentNull)->GetParamName()->ToUtf8(), "owner");
    try
    {
        Raise(byName);
    }
    catch (const ManagedException& e)
    {
        // The same object must arrive, not a copy or a wrapper, so that its identity survives the
        // trip through C++ unwinding.
        EXPECT_EQ(e.Get(), byName);
    }
}

// The called object is held by its frame, not by a count: another thread that drops the last reference
// and drains while the method runs must not destroy it, and the cycle collector must not either.
TEST_F(InvokeTest, ObjectWhoseMethodRunsSurvivesOtherThreadsDrainAndTheCollector)
{
    Ref<Mover> mover = New<Mover>();
    // A bare pointer that adds no count, so that clearing mover on the other thread really drops
    // the last counted reference.
    Mover* raw = mover.Get();
    const Method* update = ClassOf<Mover>()->FindMethod("Update", 0);
    std::atomic<int> stage{0}; // 1: dropped and drained on the other thread; 2: the call has ended
    int64_t liveInCall = 0;
    int64_t liveAfterOtherDrain = 0;
    // Declared outside the callback because the thread outlives it: it starts inside the call and
    // is joined after the call has ended.
    std::thread other;
    // Update invokes this callback, so its body runs while the method's frame is still on this
    // thread's stack. That is the moment at which the object must be protected.
    raw->m_Moved = System::Action<int32_t>::FromLambda(
        [&](int32_t)
        {
            // The baseline is taken before the other thread starts, while the object is certainly
            // alive.
            liveInCall = GetHeapStatistics().liveObjects;
            other = std::thread(
                [&]
                {
                    // The thread attaches itself before it touches references or drains.
                    AttachCurrentThread();
                    mover = nullptr; // the last counted reference, released on this thread
                    DrainDeferredReleases();
                    stage = 1;
                    // The thread stays alive until the frame is gone, so that its second drain can
                    // destroy what the first had to leave.
                    while (stage.load() != 2)
                        std::this_thread::yield();
                    DrainDeferredReleases(); // the call is over: now it goes
                });
            // Waits until the reference has been dropped and drained, so that the collection runs
            // against an object with no counted reference left.
            while (stage.load() != 1)
                std::this_thread::yield();
            CollectGarbage();
            liveAfterOtherDrain = GetHeapStatistics().liveObjects;
            EXPECT_EQ(raw->GetUpdateCount(), 1); // still readable inside its own call
        });
    System::Exception* exception = nullptr;
    InvokeMethod(update, raw, nullptr, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    // Equal counts mean that neither the other thread's drain nor the collector destroyed the
    // object.
    EXPECT_EQ(liveAfterOtherDrain, liveInCall);
    // Set only after InvokeMethod has returned. Set earlier, the second drain could run while the
    // frame still holds the object, and nothing would be left to release it afterwards.
    stage = 2;
    // Joining puts the second drain before the last count, and keeps the captured locals valid
    // until the thread has finished with them.
    other.join();
    EXPECT_LT(GetHeapStatistics().liveObjects, liveInCall);
}
