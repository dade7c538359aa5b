/*
 * Implements the shared event base and the event without arguments. Invoke goes through
 * PrepareCalls, which first turns stored listeners into records if they are marked dirty and then
 * returns the combined execution list. For each stored listener, ResolveMethod derives the wanted
 * parameter types from the mode, and FindCompatibleMethod searches the target's class chain for a
 * fitting method. Marking the stored listeners dirty drops their records until the next
 * preparation and leaves run-time listeners in place.
 */
#include "ScriptAPI/Core/Events/QuarnEvent.h"

#include "ScriptAPI/Core/Events/FixedArgumentCalls.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>
#include <string>
#include <string_view>

namespace QuarnEngine::Events
{
using System::Collections::Generic::List;
using System::Reflection::MethodInfo;

namespace
{
constexpr std::string_view kCoreModuleAssemblySuffix =
    ", QuarnEngine.CoreModule, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Relies on the kinds from Boolean to R8 being consecutive. The native-sized integers lie outside
// that range and are tested separately.
bool IsPrimitive(ScriptRuntime::Class* cls)
{
    const uint8_t kind = cls->GetTypeKind();
    return (kind >= ScriptRuntime::kTypeBoolean && kind <= ScriptRuntime::kTypeR8) || kind == ScriptRuntime::kTypeI ||
           kind == ScriptRuntime::kTypeU;
}

// The default selection: each argument type must be assignable to its parameter's type.
bool ParametersAccept(const ScriptRuntime::Method& method, std::initializer_list<ScriptRuntime::Class*> argumentTypes)
{
    // The counts must be equal, so an empty list accepts only methods without parameters.
    if (method.GetParamCount() != static_cast<int32_t>(argumentTypes.size()))
        return false;
    int32_t index = 0;
    for (ScriptRuntime::Class* argument : argumentTypes)
    {
        ScriptRuntime::Type* parameter = method.GetParamType(index++);
        if (parameter == nullptr || parameter->IsByRef() || argument == nullptr)
            return false;
        ScriptRuntime::Class* parameterClass = parameter->GetClass();
        // The test runs from argument to parameter: a MonoBehaviour argument fits a Component
        // parameter, but a Component argument does not fit a MonoBehaviour parameter.
        if (!argument->IsSubclassOf(parameterClass))
            return false;
        // A primitive parameter takes only a primitive argument, and the other way round.
        if (IsPrimitive(parameterClass) != IsPrimitive(argument))
            return false;
    }
    return true;
}
} // namespace

void QuarnEventBase::Ctor()
{
    System::Object::Ctor();
    calls = ScriptRuntime::New<EventCallList>();
    persistentListeners = ScriptRuntime::New<PersistentListenerGroup>();
    // Starts dirty so that the first invocation builds the stored listeners, which are not turned
    // into records here.
    persistentDirty = true;
}

Ref<System::String> QuarnEventBase::ToString()
{
    Ref<System::String> text = System::Object::ToString();
    text = System::String::Concat(text.Get(), SCRIPT_STR(" ").Get());
    return System::String::Concat(text.Get(), System::String::FromUtf8(GetClass()->GetFullName()).Get());
}

void QuarnEventBase::AddCall(Ref<EventCallBase> call)
{
    calls->AddRuntimeCall(call);
}

void QuarnEventBase::RemoveListener(System::Object* target, const void* method)
{
    calls->RemoveRuntimeCalls(target, method);
}

void QuarnEventBase::MarkPersistentDirty()
{
    // RebuildPersistentIfDirty only adds records. Without clearing the old ones here, each rebuild
    // would leave every stored listener in the list once more.
    calls->ClearPersistentCalls();
    persistentDirty = true;
}

void QuarnEventBase::RebuildPersistentIfDirty()
{
    if (!persistentDirty)
        return;
    persistentListeners->AddUsableCalls(calls, Ref<QuarnEventBase>(this));
    persistentDirty = false;
}

Ref<List<EventCallBase>> QuarnEventBase::PrepareCalls()
{
    // Must come before the list is built, or the stored listeners' new records would be missing
    // from this invocation.
    RebuildPersistentIfDirty();
    return calls->BuildExecutionList();
}

ScriptRuntime::Class* QuarnEventBase::ResolveObjectArgumentType(Ref<ListenerArguments> arguments)
{
    ScriptRuntime::Class* engineObject = ScriptRuntime::ClassOf<QuarnEngine::Object>();
    System::String* name = arguments.IsNull() ? nullptr : arguments->objectArgumentTypeName.Get();
    if (System::String::IsNullOrEmpty(name))
        return engineObject;
    // A name without an assembly means the engine's core module first, as the inspector writes them.
    Ref<System::Type> found;
    // "QuarnEngine.Camera" is tried with the core module's suffix first; a name that contains a
    // comma already says where to look and skips this step.
    if (name->IndexOf(u',') < 0)
        found = System::Type::GetType(
            System::String::Concat(name, System::String::FromUtf8(kCoreModuleAssemblySuffix).Get()));
    // Second attempt with the name exactly as stored, for types outside the core module.
    if (found.IsNull())
        found = System::Type::GetType(Ref<System::String>(name));
    // An unknown type name is no error: the engine's Object stands in, and the method search then
    // needs a parameter that accepts Object.
    return found.IsNull() ? engineObject : found->GetRuntimeClass();
}

const ScriptRuntime::Method* QuarnEventBase::FindCompatibleMethod(
    System::Object* target, System::String* name, std::initializer_list<ScriptRuntime::Class*> argumentTypes)
{
    if (target == nullptr)
        ScriptRuntime::ThrowNullReference();
    // A missing name simply finds no method, while a missing target throws above.
    if (name == nullptr)
        return nullptr;
    const std::string wanted = name->ToUtf8();
    ScriptRuntime::Class* root = ScriptRuntime::ClassOf<System::Object>();
    // Starts at the target's own class, so a derived method is found before a base method of the
    // same name. The first fit wins, even if a later overload would fit more closely. The walk
    // stops before System::Object, whose methods are never found.
    for (ScriptRuntime::Class* cls = target->GetClass(); cls != nullptr && cls != root; cls = cls->GetParent())
        for (const ScriptRuntime::Method* method : cls->GetMethods())
            if (method->IsInstance() && std::strcmp(method->GetName(), wanted.c_str()) == 0 &&
                ParametersAccept(*method, argumentTypes))
                return method;
    return nullptr;
}

Ref<MethodInfo> QuarnEventBase::ResolveMethod(Ref<PersistentListener> listener)
{
    System::Object* target = listener->target.GetObject();
    System::String* name = listener->methodName.Get();
    switch (listener->mode)
    {
    case ListenerArgumentMode::EventDefined:
        // Virtual: each event form supplies its own argument types here, while the other modes
        // take theirs from the stored argument.
        return FindMethodForName(listener->methodName, listener->target);
    case ListenerArgumentMode::Void:
        return MethodInfo::For(FindCompatibleMethod(target, name, {}));
    case ListenerArgumentMode::Object:
        // Searches with the type named in the stored data, not the class of the stored object, so
        // the choice of method is the same when the object is null.
        return MethodInfo::For(FindCompatibleMethod(target, name, {ResolveObjectArgumentType(listener->arguments)}));
    case ListenerArgumentMode::Int:
        return MethodInfo::For(FindCompatibleMethod(target, name, {ScriptRuntime::ClassOf<int32_t>()}));
    case ListenerArgumentMode::Float:
        return MethodInfo::For(FindCompatibleMethod(target, name, {ScriptRuntime::ClassOf<float>()}));
    case ListenerArgumentMode::String:
        return MethodInfo::For(FindCompatibleMethod(target, name, {ScriptRuntime::ClassOf<System::String>()}));
    case ListenerArgumentMode::Bool:
        return MethodInfo::For(FindCompatibleMethod(target, name, {ScriptRuntime::ClassOf<bool>()}));
    }
    return nullptr;
}

Ref<EventCallBase> QuarnEventBase::CreateObjectCall(Ref<QuarnEngine::Object> target, Ref<MethodInfo> method,
                                                    Ref<ListenerArguments> arguments)
{
    // Resolved the same way as in ResolveMethod, so the record is made for the type the method was
    // chosen by.
    ScriptRuntime::Class* type = ResolveObjectArgumentType(arguments);
    Ref<QuarnEngine::Object> value = arguments.IsNull() ? Ref<QuarnEngine::Object>() : arguments->objectArgument;
    if (!value.IsNull() && !value->GetClass()->IsSubclassOf(type))
        value = nullptr; // an argument of another type than the stored type name passes null
    // Null when the type matches no engine form, for example a named type that is no engine
    // object.
    return CreateFixedObjectCall(type, target, method, value);
}

void QuarnEvent::AddListener(Ref<System::Action<>> call)
{
    AddCall(Ref<EventCallBase>::FromObject(ScriptRuntime::New<EventCall>(call).GetObject()));
}

void QuarnEvent::RemoveListener(Ref<System::Action<>> call)
{
    System::Delegate* callback = call.Get();
    if (callback == nullptr)
        ScriptRuntime::ThrowNullReference();
    // Qualified because this class's own RemoveListener hides the base version that takes a target
    // and a method.
    QuarnEventBase::RemoveListener(callback->GetTarget(), callback->GetIdentity());
}

Ref<MethodInfo> QuarnEvent::FindMethodForName(Ref<System::String> name, Ref<System::Object> targetObject)
{
    return MethodInfo::For(FindCompatibleMethod(targetObject.GetObject(), name.Get(), {}));
}

Ref<EventCallBase> QuarnEvent::CreateCall(Ref<System::Object> target, Ref<MethodInfo> method)
{
    return Ref<EventCallBase>::FromObject(ScriptRuntime::New<EventCall>(target, method).GetObject());
}

void QuarnEvent::Invoke()
{
    // This local hides the member of the same name: it is the flat execution list, not the
    // EventCallList it was built from.
    Ref<List<EventCallBase>> calls = PrepareCalls();
    // The count is read at every step: an invocation from inside a listener may rebuild the list.
    for (int32_t i = 0; i < calls->Count(); ++i)
    {
        Ref<EventCallBase> call = (*calls)[i];
        // Run-time listeners and stored ones in Void or EventDefined mode are EventCall records
        // here and need no argument array.
        if (EventCall* plain = ScriptRuntime::As<EventCall>(call.GetObject()).Get())
        {
            plain->Invoke();
            continue;
        }
        // An empty array is enough, as fixed-argument records ignore it and pass their stored
        // value. It is made once and reused.
        if (invokeArguments.IsNull())
            invokeArguments = System::Array<System::Object>::New(0);
        call->Invoke(invokeArguments);
    }
}
} // namespace QuarnEngine::Events
