// The engine's named messages reaching script behaviours, and the one way the engine calls a
// behaviour's script method with zero or one argument (messages by name, coroutines by name, Start).
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageParameterTypes.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviourMessages.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptingClasses.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>

namespace MonoBehaviourMessagesCpp
{
// A range test: it relies on the kinds from kTypeBoolean to kTypeR8 being numbered without a
// foreign kind between them.
bool IsPrimitiveKind(uint8_t kind)
{
    return kind >= ScriptRuntime::kTypeBoolean && kind <= ScriptRuntime::kTypeR8;
}

// False when either class is null, so a class that could not be resolved never matches.
bool DerivesOrEquals(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// Adds the argument converted to the parameter; false when it cannot be passed as it is.
bool AddConvertedArgument(ScriptingInvocation& invocation, ScriptingTypePtr parameter, ScriptingObjectPtr argument)
{
    const uint8_t kind = ScriptingTypeGetKind(parameter);
    ScriptingClassPtr parameterClass = ScriptingTypeGetClass(parameter);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    const MonoScriptingClasses& classes = GetMonoScriptingClasses();
    // A parameter of type object takes the argument as it is; a boxed value stays boxed.
    if (kind == ScriptRuntime::kTypeObject)
    {
        invocation.AddObject(argument);
        return true;
    }
    if (IsPrimitiveKind(kind))
    {
        // The same class needs no conversion: the boxed bytes are passed on. This is the one way
        // through for kinds the conversion below does not cover, such as a boolean.
        if (argumentClass == parameterClass)
        {
            invocation.AddStruct(ScriptingObjectUnbox(argument));
            return true;
        }
        // Only between double, float and int32; to an integer by truncation toward zero.
        double value = 0.0;
        // A double holds every float and every int32 exactly, so one intermediate serves all three
        // sources. A float 2.75 for an int32 parameter arrives as 2, and -2.75 as -2.
        if (argumentClass == classes.doubleClass)
            std::memcpy(&value, ScriptingObjectUnbox(argument), sizeof(double));
        else if (argumentClass == classes.single)
        {
            float single = 0.0f;
            std::memcpy(&single, ScriptingObjectUnbox(argument), sizeof(float));
            value = single;
        }
        else if (argumentClass == classes.int32)
        {
            int32_t integer = 0;
            std::memcpy(&integer, ScriptingObjectUnbox(argument), sizeof(int32_t));
            value = integer;
        }
        else
            return false;
        if (kind == ScriptRuntime::kTypeR8)
        {
            // The double travels as its raw 64 bits, not as a converted integer: 1.0 is added as
            // 0x3FF0000000000000.
            int64_t bits = 0;
            std::memcpy(&bits, &value, sizeof(bits));
            invocation.AddInt64(bits);
            return true;
        }
        if (kind == ScriptRuntime::kTypeR4)
        {
            invocation.AddFloat(static_cast<float>(value));
            return true;
        }
        if (kind == ScriptRuntime::kTypeI4)
        {
            invocation.AddInt(static_cast<int32_t>(value));
            return true;
        }
        // The other primitive kinds take only their own class: an int32 given for a boolean
        // parameter ends here, and the caller falls back to the call by name.
        return false;
    }
    if (kind == ScriptRuntime::kTypeString)
    {
        if (argumentClass != classes.string)
            return false;
        invocation.AddObject(argument);
        return true;
    }
    if (kind == ScriptRuntime::kTypeValueType)
    {
        // The bytes are passed without conversion, so only the very same value type has the right
        // layout.
        if (argumentClass != parameterClass)
            return false;
        invocation.AddStruct(ScriptingObjectUnbox(argument));
        return true;
    }
    // What is left is passed by reference: an instance of a derived class fits a parameter of its
    // base class, not the other way round.
    if (!DerivesOrEquals(argumentClass, parameterClass))
        return false;
    invocation.AddObject(argument);
    return true;
}

// The refusal of a call whose method takes more than the one argument given (or none when one is given).
core::string ArgumentCountMessage(ScriptingMethodPtr method, ScriptingObjectPtr instance, bool hasArgument,
                                  int32_t count)
{
    const char* methodName = ScriptingMethodGetName(method);
    const char* className = ScriptingClassGetName(ScriptingObjectGetClass(instance));
    // For a method Foo of class Bar that takes 2 parameters and is given one, the second line
    // reads "Calling function Foo with 1 parameter but the function requires 2."
    return Format("Failed to call function %s of class %s\n", methodName, className) +
           Format(hasArgument ? "Calling function %s with 1 parameter but the function requires %d."
                              : "Calling function %s with no parameters but the function requires %d.",
                  methodName, count);
}
} // namespace MonoBehaviourMessagesCpp

// Checks the parameter count, converts the argument, then invokes the method directly or, when the
// conversion fails, through the by-name helper. A null result alone does not tell a refused call
// from a method that returned null; *exception is set to null first, so the early returns leave no
// stale value in it.
ScriptingObjectPtr MonoBehaviour::CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                         ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return nullptr;
    const int32_t count = ScriptingMethodGetParamCount(method);
    // One parameter with a null argument is refused, even where the parameter could hold null, and
    // so are two or more parameters. No parameters with an argument given is accepted: the
    // argument is then dropped.
    QUARN_FAIL_RETURN_IF((count >= 1 && argument == nullptr) || count >= 2, nullptr,
                         MonoBehaviourMessagesCpp::ArgumentCountMessage(method, instance, argument != nullptr, count)
                             .c_str(),
                         GetInstanceID());
    ScriptingInvocation invocation(instance, method);
    invocation.SetContextInstanceID(GetInstanceID());
    // The exception goes back to the caller, who decides about logging; CallMethodOrCoroutine logs
    // it itself, so logging here as well would report it twice.
    invocation.SetLogException(false);
    // The count is tested first, so the type of parameter 0 is read only when there is one. A
    // failed conversion has added nothing, and the direct invocation is then abandoned.
    if (count == 1 &&
        !MonoBehaviourMessagesCpp::AddConvertedArgument(invocation, ScriptingMethodGetParamType(method, 0), argument))
    {
        // Nothing fits: the script side resolves the call by name and reports what it cannot do.
        ScriptingInvocation byName(GetCoreScriptingClasses()->setupCoroutineInvokeMember);
        byName.SetContextInstanceID(GetInstanceID());
        byName.SetLogException(false);
        // The helper is called with no instance of its own: the target, the method name and the
        // argument are its three arguments, in this order.
        byName.AddObject(instance);
        byName.AddString(ScriptingMethodGetName(method));
        byName.AddObject(argument);
        // Without the helper method the call ends with null and no exception.
        if (byName.GetMethod() == nullptr)
            return nullptr;
        return byName.Invoke(exception);
    }
    return invocation.Invoke(exception);
}

Coroutine* MonoBehaviour::CallMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodWithArgument(method, argument, &exception);
    // Tested before the result: after an exception no coroutine may start, whatever came back.
    if (exception != nullptr)
    {
        ScriptingLogException(exception, GetInstanceID(), nullptr, true);
        return nullptr;
    }
    if (result == nullptr)
        return nullptr;
    return Coroutine::StartIfCoroutine(*this, method, result);
}

// No instance means no messages, even when a script cache is bound; this agrees with the
// dispatcher, which calls nothing without an instance.
uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr)
        return 0;
    const MonoScriptCache* cache = m_ScriptRef.GetCache();
    return cache != nullptr ? cache->supportedMessages : 0;
}

// Message n has its method in slot kScriptMessageSlotBase + n. The answer rests on the instance
// and that method alone, so a disabled behaviour still says yes; the enabled state is tested at
// delivery. The unchecked cast relies on this callback being registered for MonoBehaviour's type.
bool CanMonoBehaviourHandleMessage(Object* receiver, int32_t messageID, MessageData* data,
                                   const MessageIdentifier* message)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    return behaviour->GetInstance() != nullptr &&
           behaviour->GetManagedRef().GetMethod(kScriptMessageSlotBase + messageID) != nullptr;
}

void HandleMonoBehaviourMessage(Object* receiver, int32_t messageID, MessageData* data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    // Most behaviours have no method for a given message: that answer comes first and cheapest.
    ScriptingMethodPtr method = behaviour->GetManagedRef().GetMethod(kScriptMessageSlotBase + messageID);
    if (method == nullptr || behaviour->IsStateMachineBehaviour())
        return;
    ScriptingObjectPtr instance = behaviour->GetInstance();
    if (instance == nullptr)
        return;
    const MessageIdentifier& message = GetMessageIdentifier(messageID);
    // Being disabled is not enough to skip the call: the message must also carry the option, so
    // other messages still reach disabled behaviours.
    if (!behaviour->GetEnabled() && message.HasOption(MessageIdentifier::kDontSendToDisabled))
        return;
    ScriptingInvocation invocation(instance, method);
    invocation.SetContextInstanceID(behaviour->GetInstanceID());
    const int32_t parameterCount = ScriptingMethodGetParamCount(method);
    // A script method may leave out the parameter: it is then called without the data, and no
    // script object is made for a collision.
    if (data != nullptr && data->type != nullptr && parameterCount > 0)
    {
        const TypeRecord* type = data->type;
        // Types are compared by the address of their record. A type that matches none of the named
        // ones falls to the last branch, which treats the data as an engine object.
        if (type == GetMessageParameterType(MessageParameterTypeID::Int))
            invocation.AddInt(data->GetData<int32_t>());
        else if (type == GetMessageParameterType(MessageParameterTypeID::Float))
            invocation.AddFloat(data->GetData<float>());
        else if (type == GetMessageParameterType(MessageParameterTypeID::Bool))
            invocation.AddBoolean(data->GetData<int32_t>() != 0);
        else if (type == GetMessageParameterType(MessageParameterTypeID::MonoObject))
        {
            // A script object travels in the data's extra field, unlike the other kinds, which are
            // read through GetData or GetObject.
            ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(data->extra);
            ScriptingTypePtr parameter = ScriptingMethodGetParamType(method, 0);
            ScriptingClassPtr expected = parameter != nullptr ? ScriptingTypeGetClass(parameter) : nullptr;
            ScriptingClassPtr given = object != nullptr ? ScriptingObjectGetClass(object) : nullptr;
            // A null object passes without a type check, since it has no class to compare. An
            // object of an unrelated class is reported and the method is not called.
            QUARN_FAIL_RETURN_VOID_IF(
                object != nullptr && !MonoBehaviourMessagesCpp::DerivesOrEquals(given, expected),
                Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                       ScriptingMethodGetName(method), ScriptingClassGetName(expected), ScriptingClassGetName(given))
                    .c_str(),
                behaviour->GetInstanceID());
            invocation.AddObject(object);
        }
        else if (type == GetMessageParameterType(MessageParameterTypeID::Collision))
        {
            // The 3D physics module makes the script object of the collision's report.
            IPhysics* physics = GetPhysicsModule();
            // The data holds a pointer to the report. Without a physics module or a report the
            // method is still called, with null as its argument.
            const ContactReport* report = data->GetData<const ContactReport*>();
            invocation.AddObject(physics != nullptr && report != nullptr ? physics->CreateScriptCollision(*report) : nullptr);
        }
        else if (type == GetMessageParameterType(MessageParameterTypeID::Collision2D))
        {
            // The 2D physics module makes the script object of the collision's record.
            IPhysics2D* physics = GetPhysicsManager2DModule();
            const ContactPairRecord2D* record = data->GetData<const ContactPairRecord2D*>();
            invocation.AddObject(physics != nullptr && record != nullptr ? physics->GetCollision2D(*record) : nullptr);
        }
        else
        {
            // An engine object: its wrapper, made when it has none.
            Object* object = data->GetObject();
            invocation.AddObject(object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr);
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.InvokeIfValid(&exception);
    // Only a call that returned something without throwing can start a coroutine.
    if (result != nullptr && exception == nullptr)
        Coroutine::StartIfCoroutine(*behaviour, method, result);
}

// Works in two passes: first the instance IDs of the script behaviours are collected, then each is
// looked up again and called. A behaviour added during the walk does not get this message. The
// methods are searched by name in the script class, not through the message slots, so the name
// need not be one of the engine's messages.
bool DeliverScriptMessageToBehaviours(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    // Copied: a receiver may add or remove components.
    dynamic_array<int32_t> receivers(kMemTempAlloc);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (MonoBehaviour::IsObjectMonoBehaviour(component))
            receivers.push_back(component->GetInstanceID());
    }
    bool called = false;
    for (int32_t id : receivers)
    {
        // Looked up by ID because an earlier receiver may have destroyed this one; a kept pointer
        // would then dangle.
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(FindLiveObject(id));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method =
            LazyScriptCache::FindMethod(behaviour->GetManagedRef().GetScriptClass(), methodName);
        if (method == nullptr)
            continue;
        // Any coroutine record returned is not needed here, and an exception is logged inside, so
        // the walk goes on to the next receiver.
        behaviour->CallMethodOrCoroutine(method, argument);
        // Counts the call, not its success: a method that threw still makes the result true.
        called = true;
        // A receiver that destroyed its game object ends the walk.
        if (FindLiveObject(gameObjectID) != &gameObject)
            break;
    }
    return called;
}
