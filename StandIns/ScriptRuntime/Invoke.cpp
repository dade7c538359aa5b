/*
 * Runs script methods for native callers and keeps what they throw from unwinding into those
 * callers. The noexcept entries lead through Guarded to CallRaising, which checks the target,
 * opens the script frame and calls the method's invoker. Guarded catches whatever comes out and
 * passes it to StoreException, which hands it back through the out parameter or, without one,
 * reports it as unhandled. InvokeMethodRaising skips Guarded, so its caller sees the exception
 * itself.
 */
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/FastInvoke.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/ShadowStack.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>
#include <exception>
#include <new>

namespace ScriptRuntime
{
namespace InvokeCpp
{
constexpr int32_t kMaxConvertedArguments = 16;
constexpr size_t kZeroValueBytes = 256;
// Shared read-only bytes for value arguments that were not supplied. A value type larger than
// this, or a by-ref parameter, gets a null pointer instead, since a method could write through a
// by-ref pointer.
alignas(16) const unsigned char kZeroValue[kZeroValueBytes] = {};

// The invoker receives a raw self: the address of the data for value types, the object itself for
// reference classes. A static method gets null, and both target arguments are ignored.
System::Object* CallRaising(const Method* method, System::Object* target, void* valueTarget, void* const* args)
{
    if (method == nullptr)
        ThrowNullReference("the method to call is null");
    Class* cls = method->GetClass();
    void* self = nullptr;
    System::Object* held = nullptr; // the object whose method runs: the frame holds it for the call
    if (method->IsInstance())
    {
        if (cls->IsValueType())
        {
            if (target != nullptr)
            {
                // A boxed value must be of exactly the method's class, while reference targets
                // below pass through IsInstanceOfClass.
                if (target->GetClass() != cls)
                    ThrowArgument("Object does not match target type.");
                held = target;
                self = UnboxAddress(target);
            }
            else
                self = valueTarget;
            if (self == nullptr)
                ThrowNullReference();
        }
        else
        {
            if (target == nullptr)
                ThrowNullReference();
            if (!IsInstanceOfClass(target, cls))
                ThrowArgument("Object does not match target type.");
            held = target;
            self = target;
        }
    }
    // Declared before the frame and the hold, so it is destroyed after both: the target is let go
    // while safe points are still held off.
    SafePointScope noSafePoint;
    ScriptFrame frame(method, held);
    Ref<System::Object> hold; // only past the recorded frames, where no drain can see the frame's target
    if (held != nullptr && !frame.RecordsTarget())
        hold = held;
    return method->GetInvoker()(*method, self, args);
}

void StoreException(System::Exception** out, System::Exception* exception)
{
    // The exception object has to outlive the C++ exception that carried it, hence
    // KeepUntilSafePoint. With neither an out pointer nor an exception object, nothing happens.
    if (out != nullptr)
        *out = static_cast<System::Exception*>(KeepUntilSafePoint(exception));
    else if (exception != nullptr)
        HandleUnhandledException(exception);
}

// Something other than a script exception left script code: it becomes one here, never crossing into
// engine code.
System::Exception* WrapNativeException(const char* what)
{
    // Building the message or the exception object can itself throw. The callers are noexcept
    // functions already inside a handler, so an escape would end the process; null is returned
    // instead.
    try
    {
        std::string message = "A native exception left script code: ";
        message += what;
        return CreateException(System::Exception::StaticClass(), message);
    }
    catch (...)
    {
        return nullptr;
    }
}

System::Object* Guarded(const Method* method, System::Object* target, void* valueTarget, void* const* args,
                        System::Exception** exception) noexcept
{
    if (exception != nullptr)
        *exception = nullptr;
    try
    {
        return CallRaising(method, target, valueTarget, args);
    }
    catch (const ManagedException& thrown)
    {
        StoreException(exception, thrown.Get());
    }
    catch (const std::exception& thrown)
    {
        StoreException(exception, WrapNativeException(thrown.what()));
    }
    catch (...)
    {
        StoreException(exception, WrapNativeException("unknown"));
    }
    return nullptr;
}
} // namespace InvokeCpp

// Call this only from inside a catch handler: the bare throw re-raises the exception being handled
// so that it can be sorted by type, and with none in flight it terminates the process.
void StoreCaughtException(System::Exception** exception) noexcept
{
    try
    {
        throw;
    }
    catch (const ManagedException& thrown)
    {
        InvokeCpp::StoreException(exception, thrown.Get());
    }
    catch (const std::exception& thrown)
    {
        InvokeCpp::StoreException(exception, InvokeCpp::WrapNativeException(thrown.what()));
    }
    catch (...)
    {
        InvokeCpp::StoreException(exception, InvokeCpp::WrapNativeException("unknown"));
    }
}

// No value target can be given here, so an instance method of a value type needs a boxed target.
System::Object* InvokeMethodRaising(const Method* method, System::Object* target, void* const* args)
{
    return InvokeCpp::CallRaising(method, target, nullptr, args);
}

System::Object* InvokeMethod(const Method* method, System::Object* target, void* valueTarget, void* const* args,
                             System::Exception** exception) noexcept
{
    return InvokeCpp::Guarded(method, target, valueTarget, args, exception);
}

System::Object* InvokeMethodWithObjects(const Method* method, System::Object* target, void* valueTarget,
                                        System::Object* const* args, int32_t argCount,
                                        System::Exception** exception) noexcept
{
    void* pointers[InvokeCpp::kMaxConvertedArguments] = {};
    // A null method counts as having no parameters, which lets the call reach CallRaising and be
    // reported there as a null reference.
    int32_t count = method ? method->GetParamCount() : 0;
    if (count > InvokeCpp::kMaxConvertedArguments)
    {
        // This path returns before Guarded, so it clears the out parameter itself. A method with
        // 17 parameters ends here without being called.
        if (exception != nullptr)
            *exception = nullptr;
        try
        {
            ThrowNotSupported("too many parameters for an invocation with object arguments");
        }
        catch (const ManagedException& thrown)
        {
            InvokeCpp::StoreException(exception, thrown.Get());
        }
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The method's parameter count drives the loop: with three parameters and argCount 2, the
        // third object is null, and objects beyond the third would be ignored.
        System::Object* object = i < argCount ? args[i] : nullptr;
        Type* type = method->GetParamType(i);
        Class* cls = type ? type->GetClass() : nullptr;
        if (cls != nullptr && cls->IsValueType())
        {
            // Only a box of exactly the parameter's class is unboxed. There is no numeric
            // conversion, so a box of another class is treated like a missing value.
            if (object != nullptr && object->GetClass() == cls)
                pointers[i] = UnboxAddress(object);
            else if (static_cast<size_t>(cls->GetValueSize()) <= InvokeCpp::kZeroValueBytes && !type->IsByRef())
                pointers[i] = const_cast<unsigned char*>(InvokeCpp::kZeroValue); // a missing value is its default
            else
                pointers[i] = nullptr;
        }
        else
            pointers[i] = object;
    }
    return InvokeCpp::Guarded(method, target, valueTarget, pointers, exception);
}

bool RunDefaultConstructor(System::Object* object, System::Exception** exception) noexcept
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return false;
    // Searches from the object's own class upwards and runs only the nearest parameterless
    // constructor found.
    for (Class* cls = object->GetClass(); cls != nullptr; cls = cls->GetParent())
    {
        if (Method* constructor = cls->FindMethod(".ctor", 0))
        {
            // A local out parameter lets the result be judged even when the caller passed null;
            // the exception is then dropped, not reported as unhandled, and only the false return
            // tells of it.
            System::Exception* thrown = nullptr;
            InvokeMethod(constructor, object, nullptr, nullptr, &thrown);
            if (exception != nullptr)
                *exception = thrown;
            return thrown == nullptr;
        }
    }
    return true;
}
} // namespace ScriptRuntime
