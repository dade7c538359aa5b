#pragma once
// The stored listeners of a script event: target, method name, argument mode and a stored argument,
// read from scene data by the engine's serializer and turned into callable records when the event
// first runs after construction or a read.
#include "ScriptAPI/Core/Events/EventCalls.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include <cstdint>

namespace QuarnEngine::Events
{
class QuarnEventBase;

// What a stored listener's method takes.
enum class ListenerArgumentMode : int32_t
{
    EventDefined = 0, // the event's own arguments
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

// 0 turns a stored listener off; any other value lets it run.
enum class ListenerCallState : int32_t
{
    Off = 0,
    EditorAndRuntime = 1,
    RuntimeOnly = 2,
};

class SCRIPT_ATTR(Serializable) ListenerArguments : public System::Object,
                                                    public QuarnEngine::ISerializationCallbackReceiver
{
    SCRIPT_CLASS(ListenerArguments, System::Object)

public:
    Ref<QuarnEngine::Object> get_objectArgument() { return objectArgument; }
    Ref<System::String> get_objectArgumentTypeName() { return objectArgumentTypeName; }
    int32_t get_intArgument() { return intArgument; }
    float get_floatArgument() { return floatArgument; }
    Ref<System::String> get_stringArgument() { return stringArgument; }
    bool get_boolArgument() { return boolArgument; }

    void OnBeforeSerialize() override { NormaliseTypeName(); }
    void OnAfterDeserialize() override { NormaliseTypeName(); }
    // Cuts the version, culture and key parts off an assembly-qualified type name.
    void NormaliseTypeName();

    Ref<QuarnEngine::Object> objectArgument;
    Ref<System::String> objectArgumentTypeName;
    int32_t intArgument = 0;
    float floatArgument = 0.0f;
    Ref<System::String> stringArgument;
    bool boolArgument = false;
};

class SCRIPT_ATTR(Serializable) PersistentListener : public System::Object
{
    SCRIPT_CLASS(PersistentListener, System::Object)

public:
    void Ctor();

    Ref<QuarnEngine::Object> get_target() { return target; }
    Ref<System::String> get_methodName() { return methodName; }
    ListenerArgumentMode get_mode() { return mode; }
    Ref<ListenerArguments> get_arguments() { return arguments; }

    // A living engine object as target and a method name.
    bool IsUsable();
    // The callable record for the event, or null (turned off, no method, unknown mode).
    Ref<EventCallBase> CreateRuntimeCall(Ref<QuarnEventBase> event);

    Ref<QuarnEngine::Object> target;
    Ref<System::String> methodName;
    ListenerArgumentMode mode = ListenerArgumentMode::EventDefined;
    Ref<ListenerArguments> arguments;
    ListenerCallState callState = ListenerCallState::Off;
};

class SCRIPT_ATTR(Serializable) PersistentListenerGroup : public System::Object
{
    SCRIPT_CLASS(PersistentListenerGroup, System::Object)

public:
    void Ctor();
    // The records of the usable listeners, in stored order, into the call list.
    void AddUsableCalls(Ref<EventCallList> calls, Ref<QuarnEventBase> event);

    Ref<System::Collections::Generic::List<PersistentListener>> listeners;
};
} // namespace QuarnEngine::Events

SCRIPT_ENUM(QuarnEngine::Events::ListenerArgumentMode)
SCRIPT_ENUM(QuarnEngine::Events::ListenerCallState)
