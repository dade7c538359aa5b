// Script events held in script component fields: stored listeners are written and read with the
// component's other fields and run before the listeners added at run time.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <string>

namespace DirectMemoryTests
{
using QuarnEngine::Events::ListenerArgumentMode;
using QuarnEngine::Events::ListenerCallState;
using QuarnEngine::Events::PersistentListener;
using QuarnEngine::Events::QuarnEvent;
using QuarnEngine::Events::QuarnEventOf;

namespace
{
// The static listeners below and the methods of the listener component append to the same string,
// so a single comparison shows which of them ran and in which order.
std::string& Log()
{
    return EventListenerComponent::s_Log;
}
void LogFirst()
{
    Log() += "first;";
}
void LogSecond()
{
    Log() += "second;";
}
void LogLate()
{
    Log() += "late;";
}
// The listeners are plain functions without state, so those that change the event while it runs
// reach it through this variable. A test must set it before the first Invoke, and TearDown clears
// it.
Ref<QuarnEvent> s_Event;
void RemoveSecond()
{
    Log() += "remover;";
    s_Event->RemoveListener(System::Action<>::Static<&LogSecond>());
}
void AddLate()
{
    Log() += "adder;";
    s_Event->AddListener(System::Action<>::Static<&LogLate>());
}
void LogNumber(int32_t value)
{
    Log() += "n" + std::to_string(value) + ";";
}
void LogPair(int32_t value, bool flag)
{
    Log() += "pair " + std::to_string(value) + (flag ? " yes;" : " no;");
}
} // namespace

class EventFieldTransfer : public DirectMemoryFixture
{
protected:
    void SetUp() override
    {
        DirectMemoryFixture::SetUp();
        // The log is static and outlives a single test, so without this the entries of the
        // previous test would come first.
        Log().clear();
    }
    void TearDown() override
    {
        // The variable is static too. Clearing it here, before the base fixture is torn down,
        // keeps a script object from being held beyond its test.
        s_Event = nullptr;
        // Components go before the scripts they use, and the base fixture comes last. The null
        // check is for tests that destroy a component themselves and clear its slot.
        for (MonoBehaviour* behaviour : m_Behaviours)
            if (behaviour != nullptr)
                DestroySingleObject(behaviour);
        m_Behaviours.clear();
        for (MonoScript* script : m_Scripts)
            DestroySingleObject(script);
        m_Scripts.clear();
        DirectMemoryFixture::TearDown();
    }
    // Makes a new script for each component and registers both for TearDown as soon as they exist,
    // so callers must not destroy them without clearing the slot.
    MonoBehaviour* MakeComponent(ScriptRuntime::Class* cls)
    {
        MonoScript* script = MonoScript::CreateScriptForClass(cls);
        m_Scripts.push_back(script);
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        m_Behaviours.push_back(behaviour);
        // After this call the component has the script object that InstanceOf returns, so
        // InstanceOf must not be used on a component before it.
        behaviour->SetScript(script);
        return behaviour;
    }
    // The cast is not checked: T has to be the class given to MakeComponent or one of its bases.
    // The object belongs to the component, so the pointer must not be used after the component is
    // destroyed.
    template <class T> static T* InstanceOf(MonoBehaviour* behaviour)
    {
        return static_cast<T*>(behaviour->GetInstance());
    }
    // Appends straight to the stored list of the event, as if the listener had been set up
    // beforehand, and not through AddListener. The event and the caller share the returned object,
    // so arguments and state can still be set after adding, as long as the event has not run yet.
    static Ref<PersistentListener> AddStored(QuarnEngine::Events::QuarnEventBase* event, QuarnEngine::Object* target, const char* method,
                                            ListenerArgumentMode mode)
    {
        Ref<PersistentListener> listener = ScriptRuntime::New<PersistentListener>();
        listener->target = target;
        listener->methodName = System::String::FromUtf8(method);
        listener->mode = mode;
        event->GetPersistentListeners()->listeners->Add(listener);
        return listener;
    }
    // A holder whose event stores, in order: OnFired, OnNumber(7), one turned off, one whose method is
    // missing, one without target; written and read into a fresh holder.
    EventHolderComponent* ReadBackHolder(MonoBehaviour* target)
    {
        MonoBehaviour* written = MakeComponent(EventHolderComponent::StaticClass());
        Ref<QuarnEvent> event = ScriptRuntime::New<QuarnEvent>();
        QuarnEngine::Object* listener = InstanceOf<QuarnEngine::Object>(target);
        AddStored(event.Get(), listener, "OnFired", ListenerArgumentMode::Void);
        // Carries its own argument, 7, which is passed although this event has none to give.
        AddStored(event.Get(), listener, "OnNumber", ListenerArgumentMode::Int)->arguments->intArgument = 7;
        AddStored(event.Get(), listener, "OnToggle", ListenerArgumentMode::Bool)->callState = ListenerCallState::Off;
        AddStored(event.Get(), listener, "NoSuchMethod", ListenerArgumentMode::Void);
        AddStored(event.Get(), nullptr, "OnFired", ListenerArgumentMode::Void);
        InstanceOf<EventHolderComponent>(written)->m_Clicked = event;
        Ref<QuarnEventOf<int32_t>> scored = ScriptRuntime::New<QuarnEventOf<int32_t>>();
        // EventDefined hands on whatever the event is invoked with, so no argument is stored for
        // this listener.
        AddStored(scored.Get(), listener, "OnNumber", ListenerArgumentMode::EventDefined);
        InstanceOf<EventHolderComponent>(written)->m_Scored = scored;

        ByteBuffer bytes(kMemTest);
        {
            StreamedBinaryWrite write(0);
            MemoryCacheWriter sink(bytes);
            // The writer needs its target before TransferWrite, and CompleteWriting afterwards
            // passes on what is still buffered. Without that last step the byte array could lack
            // its end when it is read.
            write.GetCachedWriter().InitWrite(sink);
            written->TransferWrite(write);
            write.GetCachedWriter().CompleteWriting();
        }
        MonoBehaviour* read = MakeComponent(EventHolderComponent::StaticClass());
        StreamedBinaryRead reader(0, kMemTest);
        MemoryCacheReader source(bytes);
        reader.GetCachedReader().InitRead(source, 0, bytes.size());
        read->TransferRead(reader);
        // The read must stop exactly at the end of the data; otherwise writing and reading the
        // component disagree about its layout.
        EXPECT_EQ(reader.GetCachedReader().End(), bytes.size());
        return InstanceOf<EventHolderComponent>(read);
    }

    // Kept in order of creation. A test that clears a slot by index depends on that.
    dynamic_array<MonoBehaviour*> m_Behaviours{kMemTest};
    dynamic_array<MonoScript*> m_Scripts{kMemTest};
};

TEST_F(EventFieldTransfer, RunsStoredListenersThenRuntimeListenersWhenReadFromAComponent)
{
    MonoBehaviour* target = MakeComponent(EventListenerComponent::StaticClass());
    EventHolderComponent* holder = ReadBackHolder(target);
    ASSERT_FALSE(holder->m_Clicked.IsNull());
    // All five listeners survive the round trip, the unusable ones included. They are left out
    // when the event runs, not when it is stored or read.
    ASSERT_EQ(holder->m_Clicked->GetPersistentListeners()->listeners->Count(), 5);

    holder->m_Clicked->AddListener(System::Action<>::Static<&LogFirst>());
    holder->m_Clicked->AddListener(System::Action<>::Static<&LogSecond>());
    holder->m_Clicked->Invoke();
    EXPECT_EQ(Log(), "fired;number 7;first;second;")
        << "usable stored listeners in stored order (off, missing method and no target skipped), then runtime ones";
}

TEST_F(EventFieldTransfer, PassesTheEventArgumentToStoredListenersWhenAGenericEventIsReadFromAComponent)
{
    MonoBehaviour* target = MakeComponent(EventListenerComponent::StaticClass());
    EventHolderComponent* holder = ReadBackHolder(target);
    ASSERT_FALSE(holder->m_Scored.IsNull());
    holder->m_Scored->AddListener(System::Action<int32_t>::Static<&LogNumber>());
    holder->m_Scored->Invoke(4);
    // The 4 arrives twice: first in the stored listener's method on the component, then in the
    // static listener added at run time.
    EXPECT_EQ(Log(), "number 4;n4;");
}

TEST_F(EventFieldTransfer, SkipsStoredListenersWhenTheirTargetIsDestroyedAfterTheFirstRun)
{
    MonoBehaviour* target = MakeComponent(EventListenerComponent::StaticClass());
    EventHolderComponent* holder = ReadBackHolder(target);
    // This first run resolves the stored listeners while the target is still alive, so the second
    // run has to notice by itself that the target is gone.
    holder->m_Clicked->Invoke();
    EXPECT_EQ(Log(), "fired;number 7;");

    DestroySingleObject(target);
    // The target was the first component made in this test, so it has index 0. Clearing the slot
    // keeps TearDown from destroying it a second time.
    m_Behaviours[0] = nullptr;
    Log().clear();
    holder->m_Clicked->AddListener(System::Action<>::Static<&LogFirst>());
    holder->m_Clicked->Invoke();
    EXPECT_EQ(Log(), "first;") << "records of a destroyed target stay and are skipped";
}

TEST_F(EventFieldTransfer, RunsAListenerRemovedInsideAnotherUntilTheNextInvocation)
{
    s_Event = ScriptRuntime::New<QuarnEvent>();
    s_Event->AddListener(System::Action<>::Static<&RemoveSecond>());
    s_Event->AddListener(System::Action<>::Static<&LogSecond>());
    // An invocation works with the listeners present when it began: LogSecond is removed by the
    // listener before it and still runs this time.
    s_Event->Invoke();
    EXPECT_EQ(Log(), "remover;second;");
    Log().clear();
    // RemoveSecond runs again and finds nothing left to remove, which must pass without an error.
    s_Event->Invoke();
    EXPECT_EQ(Log(), "remover;");
}

TEST_F(EventFieldTransfer, RunsAListenerAddedInsideAnotherFromTheNextInvocation)
{
    s_Event = ScriptRuntime::New<QuarnEvent>();
    s_Event->AddListener(System::Action<>::Static<&AddLate>());
    s_Event->Invoke();
    EXPECT_EQ(Log(), "adder;");
    Log().clear();
    // Only the copy added by the first run is logged. This run adds another one, so a third would
    // log "late;" twice.
    s_Event->Invoke();
    EXPECT_EQ(Log(), "adder;late;");
}

TEST_F(EventFieldTransfer, RemovesEveryCopyOfAListenerAddedTwiceAndNothingForAnotherMethod)
{
    s_Event = ScriptRuntime::New<QuarnEvent>();
    s_Event->AddListener(System::Action<>::Static<&LogFirst>());
    s_Event->AddListener(System::Action<>::Static<&LogSecond>());
    s_Event->AddListener(System::Action<>::Static<&LogFirst>());
    // Removing a listener that was never added changes nothing and does not raise.
    s_Event->RemoveListener(System::Action<>::Static<&LogLate>());
    s_Event->Invoke();
    EXPECT_EQ(Log(), "first;second;first;");
    Log().clear();
    // Listeners are matched by the function they call: one call removes both the first and the
    // third entry, and LogSecond between them stays.
    s_Event->RemoveListener(System::Action<>::Static<&LogFirst>());
    s_Event->Invoke();
    EXPECT_EQ(Log(), "second;");
}

TEST_F(EventFieldTransfer, RaisesNullReferenceWhenANullListenerIsRemovedOrReached)
{
    s_Event = ScriptRuntime::New<QuarnEvent>();
    EXPECT_THROW(s_Event->RemoveListener(nullptr), ScriptRuntime::ManagedException);
    s_Event->AddListener(System::Action<>::Static<&LogFirst>());
    // Adding null is accepted. The error comes only when the invocation gets to it, after the
    // listeners before it have already run, which the log at the end confirms.
    s_Event->AddListener(nullptr);
    try
    {
        s_Event->Invoke();
        // Reached only if Invoke returns normally, so a missing exception cannot pass unnoticed.
        ADD_FAILURE() << "a null listener raises when reached";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::NullReferenceException>());
    }
    EXPECT_EQ(Log(), "first;");
}

TEST_F(EventFieldTransfer, PassesTypedArgumentsAndChecksArgumentArraysWhenTheEventIsGeneric)
{
    Ref<QuarnEventOf<int32_t>> event = ScriptRuntime::New<QuarnEventOf<int32_t>>();
    event->AddListener(System::Action<int32_t>::Static<&LogNumber>());
    event->Invoke(5);
    EXPECT_EQ(Log(), "n5;");

    // Calls the listener through its untyped entry, which takes boxed arguments in an array and so
    // has to check count and types itself; the typed Invoke above needs no such check.
    Ref<QuarnEngine::Events::EventCallOf<int32_t>> call =
        ScriptRuntime::New<QuarnEngine::Events::EventCallOf<int32_t>>(System::Action<int32_t>::Static<&LogNumber>());
    Ref<System::Array<System::Object>> wrongCount = System::Array<System::Object>::New(2);
    // The right number of arguments but the wrong type: a boxed float where an int is expected. No
    // conversion takes place.
    Ref<System::Array<System::Object>> wrongType = System::Array<System::Object>::New(1);
    (*wrongType)[0] = ScriptRuntime::Box(1.5f);
    for (const auto& args : {wrongCount, wrongType})
    {
        try
        {
            call->Invoke(args);
            ADD_FAILURE() << "a wrong argument array raises";
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::ArgumentException>());
        }
    }
    Ref<System::Array<System::Object>> right = System::Array<System::Object>::New(1);
    (*right)[0] = ScriptRuntime::Box(int32_t{9});
    call->Invoke(right);
    // "n9;" follows "n5;" directly, so neither of the two rejected calls reached the listener.
    EXPECT_EQ(Log(), "n5;n9;");
}
TEST_F(EventFieldTransfer, CallsStoredListenersWithTheirStoredArgumentsWhenModesCarryOne)
{
    MonoBehaviour* target = MakeComponent(EventListenerComponent::StaticClass());
    QuarnEngine::Object* listener = InstanceOf<QuarnEngine::Object>(target);
    QuarnEngine::Object* stored = WrapperOf(MakeNative());
    Ref<QuarnEventOf<int32_t>> event = ScriptRuntime::New<QuarnEventOf<int32_t>>();
    // {mode, method, what it sets}: each stored listener in turn.
    AddStored(event.Get(), listener, "OnNumber", ListenerArgumentMode::EventDefined);
    AddStored(event.Get(), listener, "OnNumber", ListenerArgumentMode::Int)->arguments->intArgument = 3;
    AddStored(event.Get(), listener, "OnScale", ListenerArgumentMode::Float)->arguments->floatArgument = 0.5f;
    AddStored(event.Get(), listener, "OnText", ListenerArgumentMode::String)->arguments->stringArgument =
        System::String::FromUtf8("deck");
    AddStored(event.Get(), listener, "OnToggle", ListenerArgumentMode::Bool)->arguments->boolArgument = true;
    AddStored(event.Get(), listener, "OnObject", ListenerArgumentMode::Object)->arguments->objectArgument = stored;
    // The stored object is a DirectMemoryTestObject and not the type named below. The method is
    // still called, but with null in place of the object.
    Ref<PersistentListener> mistyped = AddStored(event.Get(), listener, "OnObject", ListenerArgumentMode::Object);
    mistyped->arguments->objectArgument = stored;
    mistyped->arguments->objectArgumentTypeName = System::String::FromUtf8("QuarnEngine.MonoBehaviour");
    // A type name that cannot be resolved does not disable the listener: the object is passed on
    // unchanged.
    Ref<PersistentListener> unknownType = AddStored(event.Get(), listener, "OnObject", ListenerArgumentMode::Object);
    unknownType->arguments->objectArgument = stored;
    unknownType->arguments->objectArgumentTypeName = System::String::FromUtf8("Nowhere.Nothing, Nowhere");
    AddStored(event.Get(), listener, "OnNumber", ListenerArgumentMode::Void); // no OnNumber() without arguments
    AddStored(event.Get(), listener, "OnFired", static_cast<ListenerArgumentMode>(9));

    event->Invoke(11);
    // Ten listeners give eight entries. The last two, a method without a matching overload and an
    // unknown mode, are skipped without an error.
    EXPECT_EQ(Log(), "number 11;number 3;scale 5;text deck;on;object set;object null;object set;")
        << "event-defined takes the event's argument, the fixed modes their stored one; an object of another type "
           "than the type name passes null; an unknown type name means the engine object type";
}

TEST_F(EventFieldTransfer, RereadsStoredListenersOnlyAfterADeserialisation)
{
    MonoBehaviour* target = MakeComponent(EventListenerComponent::StaticClass());
    Ref<QuarnEvent> event = ScriptRuntime::New<QuarnEvent>();
    AddStored(event.Get(), InstanceOf<QuarnEngine::Object>(target), "OnFired", ListenerArgumentMode::Void);
    event->Invoke();
    // Added to the stored list after the first run, this listener is not seen by the next one,
    // since the event goes on using the records it has built.
    AddStored(event.Get(), InstanceOf<QuarnEngine::Object>(target), "OnToggle", ListenerArgumentMode::Bool);
    event->Invoke();
    EXPECT_EQ(Log(), "fired;fired;") << "the records were built at the first run";
    Log().clear();
    // Called directly in place of a real read. It makes the event build its records again at the
    // next run, which then includes the second listener.
    event->OnAfterDeserialize();
    event->Invoke();
    EXPECT_EQ(Log(), "fired;off;");
}

// Stored listeners with a fixed mode need not match the parameters of the event; only an
// event-defined one must take exactly the types of the event.
TEST_F(EventFieldTransfer, CallsRecordsWithoutArgumentsAndTypedRecordsWhenTheEventTakesTwo)
{
    MonoBehaviour* target = MakeComponent(EventListenerComponent::StaticClass());
    QuarnEngine::Object* listener = InstanceOf<QuarnEngine::Object>(target);
    Ref<QuarnEventOf<int32_t, bool>> event = ScriptRuntime::New<QuarnEventOf<int32_t, bool>>();
    AddStored(event.Get(), listener, "OnFired", ListenerArgumentMode::Void);
    AddStored(event.Get(), listener, "OnToggle", ListenerArgumentMode::Bool)->arguments->boolArgument = false;
    AddStored(event.Get(), listener, "OnNumber", ListenerArgumentMode::EventDefined); // takes (int), not (int, bool)
    event->AddListener(System::Action<int32_t, bool>::Static<&LogPair>());
    event->Invoke(2, true);
    EXPECT_EQ(Log(), "fired;off;pair 2 yes;");
    // The number after the backquote is the count of type parameters, as in .NET type names.
    EXPECT_NE(event->ToString()->ToUtf8().find("QuarnEngine.Events.QuarnEvent`2"), std::string::npos);
}

// Works on the type name alone, without the fixture or any stored bytes. Version, culture and key
// token are cut off, even when only one of them is present, and the assembly QuarnEngine becomes
// QuarnEngine.CoreModule; a name without an assembly stays as it is.
TEST(ListenerArguments, NormalisesAssemblyQualifiedTypeNamesWhenSerialised)
{
    struct Case
    {
        const char* stored;
        const char* expected;
    };
    const Case cases[] = {
        {"Game.Mover, Game, Version=1.2.0.0, Culture=neutral, PublicKeyToken=null", "Game.Mover, Game"},
        {"Game.Mover, Game, PublicKeyToken=abc", "Game.Mover, Game"},
        {"QuarnEngine.Camera, QuarnEngine", "QuarnEngine.Camera, QuarnEngine.CoreModule"},
        {"QuarnEngine.Camera, QuarnEngine, Version=0.0.0.0", "QuarnEngine.Camera, QuarnEngine.CoreModule"},
        {"Game.Mover", "Game.Mover"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        Ref<QuarnEngine::Events::ListenerArguments> arguments =
            ScriptRuntime::New<QuarnEngine::Events::ListenerArguments>();
        arguments->objectArgumentTypeName = System::String::FromUtf8(c.stored);
        // Called by hand, as the normalising happens in this callback and not when the name is
        // assigned.
        arguments->OnAfterDeserialize();
        EXPECT_EQ(arguments->objectArgumentTypeName->ToUtf8(), c.expected) << c.stored;
    }
}
} // namespace DirectMemoryTests
