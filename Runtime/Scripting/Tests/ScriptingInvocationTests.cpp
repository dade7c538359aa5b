/*
 * Runs script methods from engine code and compares what comes back with what the callee did to
 * its own object. A record is built from a target and a method or its name, arguments are appended
 * in parameter order, and an invoke call runs it, handing back a boxed or typed result and filling
 * the caller's exception slot. Cases that count log messages open a capture before the call they
 * watch. The argument list is also checked without a call, for where its pointers lead once it has
 * been copied.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace ScriptingInvocationTests
{
using Game::Mover;
using ScriptingTests::ScriptingFixture;

class ScriptingInvocationFixture : public ScriptingFixture
{
protected:
    // A count of -1 leaves the number of parameters open, so the lookup goes by name alone;
    // "Update" is found that way although it takes none.
    static ScriptingMethodPtr MoverMethod(const char* name, int32_t count = -1)
    {
        return ScriptingClassGetMethodByName(Mover::StaticClass(), name, count);
    }
    static ScriptingObjectPtr AsObject(Mover* mover) { return mover; }
};

TEST_F(ScriptingInvocationFixture, ResultIsReturnedBoxedWhenAMethodWithoutArgumentsRuns)
{
    Mover* mover = MakeMover();
    ScriptingInvocation update(AsObject(mover), MoverMethod("Update"));
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(update.Invoke(&exception), nullptr); // void
    EXPECT_EQ(update.Invoke(&exception), nullptr); // the record may be invoked again
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(mover->m_UpdateCount, 2);

    ScriptingInvocation count(AsObject(mover), "GetUpdateCount");
    EXPECT_EQ(count.InvokeInt(&exception), 2);
    ScriptingInvocation awake(AsObject(mover), "Awake");
    awake.Invoke(&exception);
    ScriptingInvocation moving(AsObject(mover), "IsMoving");
    EXPECT_TRUE(moving.InvokeBoolean(&exception));

    ScriptingInvocation speed(AsObject(mover), "GetSpeed");
    ScriptingObjectPtr boxed = speed.InvokeObject(&exception);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(boxed), ScriptingClassFromName(ScriptingGetCorlib(), "System", "Single"));
    // A boxed value sits behind an object header, so the float is reached through unbox and not by
    // casting the object pointer itself.
    EXPECT_EQ(*static_cast<float*>(ScriptingObjectUnbox(boxed)), 1.0f);

    mover->m_Position = {3.0f, 4.0f};
    ScriptingInvocation position(AsObject(mover), "GetPosition");
    ScriptingObjectPtr boxedPoint = position.Invoke(&exception);
    ASSERT_NE(boxedPoint, nullptr);
    EXPECT_EQ(static_cast<Game::Vector2*>(ScriptingObjectUnbox(boxedPoint))->y, 4.0f);
}

TEST_F(ScriptingInvocationFixture, OverrideRunsWhenCalledThroughTheBaseMethod)
{
    ScriptRuntime::Ref<Game::FastMover> fast = ScriptRuntime::New<Game::FastMover>();
    // Looked up on the base class, so this pointer names the base's Update and not the override.
    ScriptingMethodPtr baseUpdate =
        ScriptingClassGetMethodByName(QuarnEngine::ScriptedBehaviour::StaticClass(), "Update", 0);
    EXPECT_EQ(ScriptingMethodGetClass(ScriptingObjectGetVirtualMethod(fast.GetObject(), baseUpdate)),
              Game::FastMover::StaticClass());
    ScriptingInvocation invocation(fast.GetObject(), baseUpdate);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // One call brings the counter to 2, while a plain Mover reaches 1 after one Update, so the
    // value shows that the override ran although the record was given the base method.
    EXPECT_EQ(fast->m_UpdateCount, 2);
}

// Twelve adds of twelve different kinds fill the list exactly to its limit. The callee formats
// what it receives into one string, so an argument that lands in the wrong slot or with the wrong
// width shows up as different text.
TEST_F(ScriptingInvocationFixture, ArgumentsArriveTypedWhenTwelveAreAdded)
{
    Mover* mover = MakeMover();
    ScriptRuntime::Ref<System::Array<int32_t>> values = System::Array<int32_t>::New(3);
    Game::Vector2 point{1.0f, 2.0f};
    int32_t doubled = 0;
    int marker = 0;
    ScriptingInvocation invocation(AsObject(mover), "Describe");
    invocation.AddBoolean(true);
    invocation.AddInt(21);
    invocation.AddFloat(1.5f);
    invocation.AddString("label");
    invocation.AddObject(AsObject(mover));
    invocation.AddStruct(&point);
    invocation.AddArray(values.Get()->Object());
    // The enum travels as its underlying number; the expected text shows Arrived as 2, right after
    // the 3 for the array's length.
    invocation.AddEnum(static_cast<int32_t>(Game::MoverState::Arrived));
    // Below the 32-bit range, so a value cut to 32 bits on the way would print differently.
    invocation.AddInt64(-5000000000LL);
    invocation.AddIntPtr(reinterpret_cast<intptr_t>(&marker));
    // Above the largest signed 64-bit value, about 9.2e18, so it would print as a negative number
    // if it were handled as signed.
    invocation.AddUInt64(18000000000000000000ULL);
    // The callee writes through this address: the 21 added as second argument comes back doubled,
    // as 42.
    invocation.AddOutArgument(&doubled);
    ASSERT_EQ(invocation.GetCount(), ScriptingArguments::kMaxArguments);
    ASSERT_TRUE(invocation.CheckMethodAndArguments());

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    ASSERT_EQ(exception, nullptr);
    char pointer[32];
    // The text that %p gives differs between platforms, so the expected piece is printed here and
    // not written as a literal.
    snprintf(pointer, sizeof(pointer), "%p", static_cast<void*>(&marker));
    const std::string expected =
        std::string("1 21 1.50 label Game.Mover (1.0,2.0) 3 2 -5000000000 ") + pointer + " 18000000000000000000";
    EXPECT_EQ(ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(static_cast<void*>(result))),
              expected.c_str());
    EXPECT_EQ(doubled, 42);
}

// The callee's write lands in the record's own copy of the argument. The first call turns false
// into true; the second starts from that true and ends at false. A record that is invoked again
// thus passes on what the previous call left in it, not what was first added.
TEST_F(ScriptingInvocationFixture, BoolReadsBackTheCalleeValueWhenPassedByReference)
{
    Mover* mover = MakeMover();
    ScriptingInvocation invocation(AsObject(mover), "SetFlag");
    invocation.AddBoolean(false);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    EXPECT_TRUE(invocation.GetBooleanValue(0));
    invocation.Invoke(&exception);
    EXPECT_FALSE(invocation.GetBooleanValue(0));
}

TEST_F(ScriptingInvocationFixture, StaticMethodRunsWhenCalledWithoutTargetOrWithObjectArguments)
{
    ScriptingInvocation add(Mover::StaticClass(), "Add");
    add.AddInt(2);
    add.AddInt(40);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(add.InvokeInt(&exception), 42);

    // The refs hold the boxes for the length of the test, since the record is handed just their
    // raw object pointers.
    ScriptRuntime::Ref<System::Object> a = ScriptRuntime::Box<int32_t>(5);
    ScriptRuntime::Ref<System::Object> b = ScriptRuntime::Box<int32_t>(6);
    ScriptingInvocation converted(Mover::StaticClass(), "Add");
    converted.AddObject(a.GetObject());
    converted.AddObject(b.GetObject());
    // The true asks for conversion: the boxed integers are turned into the plain int parameters
    // that Add takes, so 5 and 6 give 11.
    EXPECT_EQ(converted.InvokeInt(&exception, true), 11);

    ScriptingInvocation byNames("Game.dll", "Game", "Mover", "Add");
    byNames.AddInt(1);
    byNames.AddInt(1);
    EXPECT_EQ(byNames.InvokeInt(&exception), 2);
    // An unknown class or assembly yields a record whose method is null, so a caller can ask
    // GetMethod before invoking.
    EXPECT_EQ(ScriptingInvocation("Game.dll", "Game", "Missing", "Add").GetMethod(), nullptr);
    EXPECT_EQ(ScriptingInvocation("Missing.dll", "Game", "Mover", "Add").GetMethod(), nullptr);
}

TEST_F(ScriptingInvocationFixture, ValueIsChangedWhenAValueTypeMethodRunsOnIt)
{
    Game::Vector2 value{2.0f, -3.0f};
    ScriptingInvocation scale(ScriptingClassGetMethodByName(Game::Vector2::StaticClass(), "Scale", 1));
    // The target is the caller's own struct and not a box, so the writes of Scale land directly in
    // value: (2, -3) times 2 gives (4, -6). The struct has to stay in place until the call is
    // over.
    scale.SetValueTarget(&value);
    scale.AddFloat(2.0f);
    ScriptingExceptionPtr exception = nullptr;
    scale.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(value.x, 4.0f);
    EXPECT_EQ(value.y, -6.0f);
}

TEST_F(ScriptingInvocationFixture, ExceptionIsHandedBackAndLoggedWithContextWhenScriptCodeThrows)
{
    Mover* mover = MakeMover();
    LogCapture capture;
    ScriptingInvocation fail(AsObject(mover), "Fail");
    fail.SetContextInstanceID(1234);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(fail.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(exception))),
                 "InvalidOperationException");

    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "System.InvalidOperationException: the mover has no path");
    EXPECT_EQ(entries[0].type, LogType::Exception);
    EXPECT_EQ(entries[0].instanceID, 1234);
    // The innermost frame comes first: Fail called Explode, which threw.
    EXPECT_EQ(entries[0].strippedStackTrace, "Game.Mover:Explode()\nGame.Mover:Fail()\n");

    // The caller goes on: the same record and others still work.
    ScriptingInvocation update(AsObject(mover), "Update");
    // The slot still holds the earlier exception here. A call that succeeds resets it to null, so
    // one variable can serve several calls as long as it is read after each.
    update.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(mover->m_UpdateCount, 1);
    // When the method throws, the typed calls give false and 0, which could also be real results;
    // the exception slot has to be read to tell the two apart.
    EXPECT_FALSE(fail.InvokeBoolean(&exception));
    EXPECT_EQ(fail.InvokeInt(&exception), 0);
    EXPECT_NE(exception, nullptr);
    // Drops the entries of the earlier failures, so that the count below covers a single call.
    capture.Clear();
    EXPECT_EQ(fail.Invoke(nullptr), nullptr); // no slot: still logged
    EXPECT_EQ(capture.GetEntries().size(), 1u);
}

TEST_F(ScriptingInvocationFixture, ExceptionIsNotLoggedWhenTheCallerTakesItItself)
{
    Mover* mover = MakeMover();
    LogCapture capture;
    ScriptingInvocation fail(AsObject(mover), "Fail");
    // With logging off, the exception slot is what tells the caller about the failure, so it has
    // to be read.
    fail.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    fail.Invoke(&exception);
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST_F(ScriptingInvocationFixture, NothingIsCalledWhenTheMethodIsNullOrTheArgumentCountIsWrong)
{
    Mover* mover = MakeMover();
    LogCapture capture;
    ScriptingInvocation nothing(static_cast<ScriptingMethodPtr>(nullptr));
    EXPECT_EQ(nothing.InvokeIfValid(), nullptr);
    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Failed to call function because it was null");
    EXPECT_EQ(entries[0].type, LogType::Error);
    EXPECT_EQ(entries[0].instanceID, 0);
    capture.Clear();

    ScriptingInvocation add(Mover::StaticClass(), "Add");
    add.AddInt(1);
    // A null method is reported in the log, a wrong argument count is not. The caller gets null in
    // both cases, which is also what a void method returns.
    EXPECT_EQ(add.InvokeIfValid(), nullptr); // one argument for two parameters: not called
    EXPECT_TRUE(capture.GetEntries().empty());

    ScriptingInvocation update(AsObject(mover), "Update");
    update.AddInt(1);
    update.AddInt(2);
    update.AddInt(3);
    // Update takes no parameters, so all three surplus arguments are dropped; with them still in
    // place the count check would stop the call below.
    EXPECT_EQ(update.AdjustArgumentCountToMethod(), 0);
    EXPECT_EQ(update.GetCount(), 0);
    update.InvokeIfValid();
    EXPECT_EQ(mover->m_UpdateCount, 1);

    add.AddInt(5);
    add.AddInt(6);
    // The record still holds the 1 added above, so with 5 and 6 it has three arguments and is cut
    // to the two that Add takes.
    EXPECT_EQ(add.AdjustArgumentCountToMethod(), 2);
    EXPECT_EQ(add.GetCount(), 2);
}

// A record sets only the argument slots it was given; a parameter without an argument must still read
// null, whatever the record's memory held before (a stack slot of an earlier call).
TEST_F(ScriptingInvocationFixture, ParameterWithoutArgumentReadsNullWhenTheRecordsMemoryHeldOtherData)
{
    Mover* mover = MakeMover();
    alignas(ScriptingInvocation) unsigned char memory[sizeof(ScriptingInvocation)];
    // A pattern other than zero: a slot that the constructor or the call failed to clear would be
    // read as a non-null pointer, whereas zeroed memory would hide the mistake.
    std::memset(memory, 0xA5, sizeof(memory));
    ScriptingInvocation* subscribe = new (memory) ScriptingInvocation(AsObject(mover), "Subscribe");
    ScriptingExceptionPtr exception = nullptr;
    subscribe->Invoke(&exception); // the listener parameter gets no argument
    EXPECT_EQ(exception, nullptr);
    EXPECT_FALSE(mover->m_Moved);
    // An object made by placement new in a local array is not destroyed when the array goes, so
    // the destructor is called by hand.
    subscribe->~ScriptingInvocation();
}

TEST_F(ScriptingInvocationFixture, ValuePointersReferToTheCopyWhenArgumentsAreCopied)
{
    int32_t out = 0;
    ScriptingArguments source;
    source.AddInt(7);
    source.AddBoolean(true);
    source.AddString("copied");
    source.AddOutArgument(&out);
    source.AddInt64(1LL << 40);

    ScriptingArguments copy(source);
    ASSERT_EQ(copy.GetCount(), 5);
    for (int32_t i = 0; i < copy.GetCount(); ++i)
        EXPECT_EQ(copy.GetKind(i), source.GetKind(i));
    // Plain values are stored inside the list and the pointer table refers to them. A copy
    // therefore has to aim its pointers at its own storage; copied as they are, they would lead
    // into the source and dangle once it is gone.
    EXPECT_NE(copy.GetArgumentPointers()[0], source.GetArgumentPointers()[0]);
    EXPECT_EQ(*static_cast<int32_t*>(copy.GetArgumentPointers()[0]), 7);
    EXPECT_TRUE(copy.GetBooleanValue(1));
    EXPECT_EQ(copy.GetArgumentPointers()[2], source.GetArgumentPointers()[2]); // the same string object
    EXPECT_EQ(copy.GetArgumentPointers()[3], &out);                            // the caller's address
    EXPECT_EQ(*static_cast<int64_t*>(copy.GetArgumentPointers()[4]), 1LL << 40);

    ScriptingArguments assigned;
    assigned.AddFloat(1.0f);
    // The target already holds a float, so the assignment has to replace the list and not append
    // to it: the count becomes 5, not 6, and slot 0 now reads 7.
    assigned = source;
    EXPECT_EQ(assigned.GetCount(), 5);
    EXPECT_EQ(*static_cast<int32_t*>(assigned.GetArgumentPointers()[0]), 7);
    EXPECT_NE(assigned.GetArgumentPointers()[0], source.GetArgumentPointers()[0]);
    // Self-assignment changes nothing (through another name, which the compiler does not flag).
    const ScriptingArguments& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.GetCount(), 5);
}

TEST_F(ScriptingInvocationFixture, ObjectSurvivesTheCallWhenReleasedDuringItsOwnMethod)
{
    // A weak handle shows whether the object still exists without keeping it alive.
    ScriptingGCHandle watcher;
    {
        ScriptRuntime::Ref<Mover> mover = ScriptRuntime::New<Mover>();
        Mover::s_Registry = mover;
        watcher.AcquireWeak(mover.GetObject());
    }
    // The local ref ended with the block, so the registry's reference is what keeps the mover
    // alive across this point.
    ScriptingReachSafePoint();
    Mover* mover = static_cast<Mover*>(watcher.Resolve());
    ASSERT_NE(mover, nullptr);

    ScriptingInvocation leave(AsObject(mover), "LeaveRegistry");
    ScriptingExceptionPtr exception = nullptr;
    leave.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    // Read before the next safe point: the object is gone after it, and this raw pointer must not
    // be used from then on.
    EXPECT_EQ(mover->m_AfterNative, 2); // it wrote its field after dropping its last reference
    ScriptingReachSafePoint();
    EXPECT_EQ(watcher.Resolve(), nullptr);
    watcher.Release();
}

TEST_F(ScriptingInvocationFixture, ListenerIsRemovedWhenAFreshEqualDelegateIsGiven)
{
    Mover* mover = MakeMover();
    ScriptRuntime::Ref<Game::Counter> counter = ScriptRuntime::New<Game::Counter>();
    using Listener = System::Action<int32_t>;
    ScriptingExceptionPtr exception = nullptr;
    for (const char* method : {"Subscribe", "Subscribe", "Unsubscribe"})
    {
        // Each round binds a new delegate object, so Unsubscribe gets one that was itself never
        // added; it has to be matched by its target and method, not by its address.
        ScriptRuntime::Ref<Listener> listener = Listener::Bind<&Game::Counter::OnMoved>(counter.Get());
        ScriptingInvocation invocation(AsObject(mover), method);
        invocation.AddObject(listener.GetObject());
        invocation.Invoke(&exception);
    }
    ScriptRuntime::Ref<Listener> first = Listener::Bind<&Game::Counter::OnMoved>(counter.Get());
    ScriptRuntime::Ref<Listener> second = Listener::Bind<&Game::Counter::OnMoved>(counter.Get());
    EXPECT_TRUE(first->Equals(second.Get()));
    // The update count is the value handed to the listeners. With one of the two subscriptions
    // left the total is 5; had the removal found nothing, it would be 10.
    mover->m_UpdateCount = 5;
    ScriptingInvocation raise(AsObject(mover), "RaiseMoved");
    raise.Invoke(&exception);
    EXPECT_EQ(counter->m_Total, 5); // two added, one removed
}
} // namespace ScriptingInvocationTests
