#pragma once
// The fixed-argument records of stored listeners with an object argument. The listener names the
// argument's type only as text, so the record comes from forms made ahead for the engine object types.
#include "ScriptAPI/Core/Events/EventCalls.h"

namespace QuarnEngine::Events
{
// A FixedArgumentCall for the object-argument type (the form of its nearest engine base that has
// one) around target's method, passing value; null when the type is no engine object type.
Ref<EventCallBase> CreateFixedObjectCall(ScriptRuntime::Class* type, Ref<QuarnEngine::Object> target,
                                         Ref<System::Reflection::MethodInfo> method, Ref<QuarnEngine::Object> value);
} // namespace QuarnEngine::Events
