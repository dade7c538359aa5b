/*
 * Turns stored listeners into callable records for one event. The group walks its listeners in
 * order and skips those without a living target or a method name; each remaining one asks the
 * event to resolve its method, then makes the record its mode calls for. Stored argument values
 * are copied into the record at that moment, so later changes to them show only after a rebuild.
 * Type names are shortened on both write and read.
 */
#include "ScriptAPI/Core/Events/PersistentListeners.h"

#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/Events/QuarnEvent.h"

#include <algorithm>
#include <string>

namespace QuarnEngine::Events
{
using System::Reflection::MethodInfo;

namespace
{
// Where the version, culture and key parts of an assembly-qualified name start.
constexpr const char* kQualifierMarkers[] = {", Version=", ", Culture=", ", PublicKeyToken="};
// Type names stored before the engine's classes moved into the core module name the former single
// assembly: "QuarnEngine.Camera, QuarnEngine" becomes "QuarnEngine.Camera, QuarnEngine.CoreModule".
constexpr const char* kFormerModuleMarker = ", QuarnEngine";
// Same text as the marker, but compared only with the end of the name, so a name that already ends
// in ", QuarnEngine.CoreModule" is left alone.
constexpr const char* kFormerModuleEnding = ", QuarnEngine";
constexpr const char* kCoreModuleSuffix = ", QuarnEngine.CoreModule";
} // namespace

void ListenerArguments::NormaliseTypeName()
{
    if (System::String::IsNullOrEmpty(objectArgumentTypeName.Get()))
        return;
    std::string name = objectArgumentTypeName->ToUtf8();
    size_t cut = std::string::npos;
    // A missing marker gives npos, the largest value, so the minimum is the earliest marker
    // present. "A, B, Version=1, Culture=neutral" is cut at 4, leaving "A, B".
    for (const char* marker : kQualifierMarkers)
        cut = std::min(cut, name.find(marker));
    if (cut != std::string::npos)
        name.resize(cut);
    // Must follow the cut, since the module name is at the end only once the version parts are
    // gone. A second pass changes nothing.
    const size_t former = name.find(kFormerModuleMarker);
    const std::string ending = kFormerModuleEnding;
    if (former != std::string::npos && name.size() >= ending.size() &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        name = name.substr(0, former) + kCoreModuleSuffix;
    objectArgumentTypeName = System::String::FromUtf8(name);
}

void PersistentListener::Ctor()
{
    System::Object::Ctor();
    mode = ListenerArgumentMode::EventDefined;
    arguments = ScriptRuntime::New<ListenerArguments>();
    // The field itself starts as Off, so it is this line that lets a newly constructed listener
    // run.
    callState = ListenerCallState::RuntimeOnly;
}

bool PersistentListener::IsUsable()
{
    // The script object can outlast its engine object; the cached pointer is then null and the
    // listener counts as unusable.
    return !target.IsNull() && target->GetCachedPtr() != nullptr && !System::String::IsNullOrEmpty(methodName.Get());
}

Ref<EventCallBase> PersistentListener::CreateRuntimeCall(Ref<QuarnEventBase> event)
{
    if (callState == ListenerCallState::Off || event.IsNull())
        return nullptr;
    // The method is looked up by name and mode on each build, so a stored name that no longer fits
    // any method gives no record and no error.
    Ref<MethodInfo> method = event->ResolveMethod(Ref<PersistentListener>(this));
    if (method.IsNull())
        return nullptr;
    Ref<System::Object> targetObject = Ref<System::Object>::FromObject(target.GetObject());
    auto record = [](auto made) { return Ref<EventCallBase>::FromObject(made.GetObject()); };
    switch (mode)
    {
    case ListenerArgumentMode::EventDefined:
        // The one mode that passes on the event's own arguments, so the event's override chooses
        // the record type.
        return event->CreateCall(targetObject, method);
    case ListenerArgumentMode::Void:
        return record(ScriptRuntime::New<EventCall>(targetObject, method));
    case ListenerArgumentMode::Object:
        return QuarnEventBase::CreateObjectCall(target, method, arguments);
    case ListenerArgumentMode::Int:
        return record(ScriptRuntime::New<FixedArgumentCall<int32_t>>(targetObject, method, arguments->intArgument));
    case ListenerArgumentMode::Float:
        return record(ScriptRuntime::New<FixedArgumentCall<float>>(targetObject, method, arguments->floatArgument));
    case ListenerArgumentMode::String:
        return record(ScriptRuntime::New<FixedArgumentCall<System::String*>>(targetObject, method,
                                                                               arguments->stringArgument.Get()));
    case ListenerArgumentMode::Bool:
        return record(ScriptRuntime::New<FixedArgumentCall<bool>>(targetObject, method, arguments->boolArgument));
    }
    // Reached when the stored number is none of the listed modes, which an int32_t enum can hold.
    return nullptr;
}

void PersistentListenerGroup::Ctor()
{
    System::Object::Ctor();
    listeners = ScriptRuntime::New<System::Collections::Generic::List<PersistentListener>>();
}

void PersistentListenerGroup::AddUsableCalls(Ref<EventCallList> calls, Ref<QuarnEventBase> event)
{
    for (int32_t i = 0; i < listeners->Count(); ++i)
    {
        Ref<PersistentListener> listener = (*listeners)[i];
        if (!listener->IsUsable())
            continue;
        Ref<EventCallBase> call = listener->CreateRuntimeCall(event);
        if (!call.IsNull())
            calls->AddPersistentCall(call);
    }
}
} // namespace QuarnEngine::Events
