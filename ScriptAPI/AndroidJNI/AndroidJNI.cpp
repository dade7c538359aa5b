// QuarnEngine.AndroidJNI's methods, each over its native (Modules/AndroidJNI, inert in this build), and
// the checked calls of AndroidJNIChecked with the Java exception check.
#include "ScriptAPI/AndroidJNI/AndroidJNI.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <type_traits>

namespace QuarnEngine
{
namespace AndroidJNICpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;

// Each use defines one s_ object whose type is named after the method and whose lookup name is
// built by joining string literals. QUARN_JNI_NATIVE(FindClass, "(System.String)") gives
// s_FindClass, of type InternalCall<QuarnEngine_AndroidJNI__FindClass>, with the name
// "QuarnEngine.AndroidJNI::FindClass(System.String)". The signature text is therefore part of the
// binding name and must change together with the native it names. constinit makes the compiler
// reject an initialiser that would have to run at start-up, so no static initialisation order is
// involved.
#define QUARN_JNI_NATIVE(method, signature)                                                                          \
    constinit InternalCall<QuarnEngine_AndroidJNI__##method> s_##method("QuarnEngine.AndroidJNI::" #method signature)
QUARN_JNI_NATIVE(FindClass, "(System.String)");
QUARN_JNI_NATIVE(FromReflectedMethod, "(System.IntPtr)");
QUARN_JNI_NATIVE(ExceptionOccurred, "()");
QUARN_JNI_NATIVE(ExceptionClear, "()");
QUARN_JNI_NATIVE(NewGlobalRef, "(System.IntPtr)");
QUARN_JNI_NATIVE(DeleteGlobalRef, "(System.IntPtr)");
QUARN_JNI_NATIVE(NewWeakGlobalRef, "(System.IntPtr)");
QUARN_JNI_NATIVE(DeleteWeakGlobalRef, "(System.IntPtr)");
QUARN_JNI_NATIVE(NewLocalRef, "(System.IntPtr)");
QUARN_JNI_NATIVE(DeleteLocalRef, "(System.IntPtr)");
// The jvalue[] parameter is the one that ArrayOf fills from a JValueArray reference; the class and
// the method identifier before it travel as plain IntPtr handles.
QUARN_JNI_NATIVE(NewObject, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(GetObjectClass, "(System.IntPtr)");
QUARN_JNI_NATIVE(GetMethodID, "(System.IntPtr,System.String,System.String)");
QUARN_JNI_NATIVE(GetStaticMethodID, "(System.IntPtr,System.String,System.String)");
// NewString has no binding of its own: both NewStringFromStr and NewString go through this one.
QUARN_JNI_NATIVE(NewStringFromStr, "(System.String)");
QUARN_JNI_NATIVE(GetStringChars, "(System.IntPtr)");
QUARN_JNI_NATIVE(GetArrayLength, "(System.IntPtr)");
QUARN_JNI_NATIVE(NewObjectArray, "(System.Int32,System.IntPtr,System.IntPtr)");
QUARN_JNI_NATIVE(GetObjectArrayElement, "(System.IntPtr,System.Int32)");
QUARN_JNI_NATIVE(SetObjectArrayElement, "(System.IntPtr,System.Int32,System.IntPtr)");
QUARN_JNI_NATIVE(CallStringMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallObjectMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallIntMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallBooleanMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallShortMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallSByteMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallCharMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallFloatMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallDoubleMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallLongMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
// The static calls have the same parameter text as the instance calls, because a class handle and
// an object handle are both IntPtr. Only the method name tells the two families apart, so a mix-up
// between them would still compile.
QUARN_JNI_NATIVE(CallStaticStringMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticObjectMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticIntMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticBooleanMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticShortMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticSByteMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticCharMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticFloatMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticDoubleMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticLongMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(CallStaticVoidMethod, "(System.IntPtr,System.IntPtr,QuarnEngine.jvalue[])");
QUARN_JNI_NATIVE(ToBooleanArray, "(System.Boolean[])");
// Byte and SByte are separate bindings although both stand for Java's one byte type; they differ
// in the script array type they accept.
QUARN_JNI_NATIVE(ToByteArray, "(System.Byte[])");
QUARN_JNI_NATIVE(ToSByteArray, "(System.SByte[])");
QUARN_JNI_NATIVE(ToCharArray, "(System.Char[])");
QUARN_JNI_NATIVE(ToShortArray, "(System.Int16[])");
QUARN_JNI_NATIVE(ToIntArray, "(System.Int32[])");
QUARN_JNI_NATIVE(ToLongArray, "(System.Int64[])");
QUARN_JNI_NATIVE(ToFloatArray, "(System.Single[])");
QUARN_JNI_NATIVE(ToDoubleArray, "(System.Double[])");
// The one conversion to Java with a second parameter: an array of handles does not say which Java
// class its elements have, so the caller passes it.
QUARN_JNI_NATIVE(ToObjectArray, "(System.IntPtr[],System.IntPtr)");
// The bindings from here on share one parameter text, a bare array handle, so nothing in the
// signature shows the element type. It is fixed by the name alone and has to agree with the type
// given to ArrayFrom in the method that calls it.
QUARN_JNI_NATIVE(FromBooleanArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromByteArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromSByteArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromCharArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromShortArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromIntArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromLongArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromFloatArray, "(System.IntPtr)");
QUARN_JNI_NATIVE(FromDoubleArray, "(System.IntPtr)");

#undef QUARN_JNI_NATIVE

// Unwraps the argument array for a native call. Being an ordinary function, it is chosen over the
// template below when a JValueArray reference is passed, since overload resolution prefers a
// non-template on an equal match.
ScriptingArrayPtr ArrayOf(const Ref<JValueArray>& args)
{
    // A null reference becomes a null array pointer instead of being dereferenced, so a Java call
    // may be made with no argument array at all.
    return args.IsNull() ? nullptr : args.Get()->Object();
}

// The same unwrapping for the typed arrays of the To...Array methods. T is deduced from the
// argument, so callers write ArrayOf(array) whatever the element type.
template <class T> ScriptingArrayPtr ArrayOf(const Ref<System::Array<T>>& array)
{
    return array.IsNull() ? nullptr : array.Get()->Object();
}

// The way back: wraps the array pointer a native returns as a typed reference. T appears only in
// the return type and cannot be deduced, so each caller names it, as in ArrayFrom<int32_t>. The
// type is taken on the caller's word, with no check of the elements here.
template <class T> Ref<System::Array<T>> ArrayFrom(ScriptingArrayPtr array)
{
    return Ref<System::Array<T>>::FromObject(array);
}
} // namespace AndroidJNICpp

using namespace AndroidJNICpp;

// The name uses JNI's slash form, for example "java/lang/Throwable" in CheckException, not the
// dotted form of Java source.
void* AndroidJNI::FindClass(Ref<System::String> name)
{
    return s_FindClass(name.Get());
}

// Turns a reflected java.lang.reflect Method or Constructor object into the method identifier that
// the Call methods and NewObject take.
void* AndroidJNI::FromReflectedMethod(void* refMethod)
{
    return s_FromReflectedMethod(refMethod);
}

// Asks without clearing: the exception stays pending until ExceptionClear. The result is itself a
// local reference that the caller has to release, as CheckException does.
void* AndroidJNI::ExceptionOccurred()
{
    return s_ExceptionOccurred();
}

// JNI allows only a few functions while an exception is pending, so this has to come before any
// further lookup or call.
void AndroidJNI::ExceptionClear()
{
    s_ExceptionClear();
}

// A global reference outlives the native frame and may be used on other threads, but it keeps its
// Java object alive until DeleteGlobalRef is called on it.
void* AndroidJNI::NewGlobalRef(void* obj)
{
    return s_NewGlobalRef(obj);
}

void AndroidJNI::DeleteGlobalRef(void* obj)
{
    s_DeleteGlobalRef(obj);
}

// A weak global reference does not keep its object alive. Take a local or global reference from it
// and test that for 0 before using the object.
void* AndroidJNI::NewWeakGlobalRef(void* obj)
{
    return s_NewWeakGlobalRef(obj);
}

// Weak and strong global references have separate release functions in JNI, so a handle must go
// back through the one that matches its creation.
void AndroidJNI::DeleteWeakGlobalRef(void* obj)
{
    s_DeleteWeakGlobalRef(obj);
}

void* AndroidJNI::NewLocalRef(void* obj)
{
    return s_NewLocalRef(obj);
}

void AndroidJNI::DeleteLocalRef(void* obj)
{
    // The test is made here as well as in AndroidJNIChecked::DeleteLocalRef, so code that calls
    // this layer directly may also pass a lookup result that came back 0.
    if (obj != nullptr)
        s_DeleteLocalRef(obj);
}

// The method identifier is that of a constructor, looked up with GetMethodID under the name
// "<init>" and a signature returning V. GetStaticMethodID does not find constructors.
void* AndroidJNI::NewObject(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_NewObject(clazz, methodID, ArrayOf(args));
}

void* AndroidJNI::GetObjectClass(void* obj)
{
    return s_GetObjectClass(obj);
}

// The signature is a JNI descriptor, parameters in parentheses and then the result:
// "()Ljava/lang/String;" takes nothing and returns a String. A name or signature that does not
// match leaves NoSuchMethodError pending and gives 0.
void* AndroidJNI::GetMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig)
{
    return s_GetMethodID(clazz, name.Get(), sig.Get());
}

// An identifier from here belongs with the CallStatic methods and a class handle; one from
// GetMethodID belongs with the instance calls and an object handle.
void* AndroidJNI::GetStaticMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig)
{
    return s_GetStaticMethodID(clazz, name.Get(), sig.Get());
}

void* AndroidJNI::NewStringFromStr(Ref<System::String> chars)
{
    return s_NewStringFromStr(chars.Get());
}

void* AndroidJNI::NewString(Ref<System::String> chars)
{
    return s_NewStringFromStr(chars.Get());
}

// The result is a script string, not a borrowed character buffer, so there is nothing for the
// caller to release afterwards. The Java string handle stays the caller's to delete.
Ref<System::String> AndroidJNI::GetStringChars(void* str)
{
    return Ref<System::String>(s_GetStringChars(str));
}

int32_t AndroidJNI::GetArrayLength(void* array)
{
    return s_GetArrayLength(array);
}

// By JNI's rules obj is the initial value of every element, and 0 leaves them all null. For
// example, size 3 with a string handle gives three elements that refer to the same string.
void* AndroidJNI::NewObjectArray(int32_t size, void* clazz, void* obj)
{
    return s_NewObjectArray(size, clazz, obj);
}

// Each call gives a new local reference, so a loop over a large array should delete each element's
// handle before fetching the next one.
void* AndroidJNI::GetObjectArrayElement(void* array, int32_t index)
{
    return s_GetObjectArrayElement(array, index);
}

// JNI raises ArrayStoreException when the object does not fit the array's class. AndroidJNIChecked
// has no counterpart to this method, so a caller who wants that reported calls CheckException
// itself.
void AndroidJNI::SetObjectArrayElement(void* array, int32_t index, void* obj)
{
    s_SetObjectArrayElement(array, index, obj);
}

// For Java methods that return a String: the native gives script text, which is wrapped in a
// reference here. CallObjectMethod on the same Java method gives a handle, which then needs
// GetStringChars and a delete.
Ref<System::String> AndroidJNI::CallStringMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Ref<System::String>(s_CallStringMethod(obj, methodID, ArrayOf(args)));
}

void* AndroidJNI::CallObjectMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallObjectMethod(obj, methodID, ArrayOf(args));
}

// The call has to match the return type in the method's descriptor: this one is for I,
// CallLongMethod for J, CallShortMethod for S. The numeric result does not tell a failed call from
// a real 0; only the pending exception does.
int32_t AndroidJNI::CallIntMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallIntMethod(obj, methodID, ArrayOf(args));
}

bool AndroidJNI::CallBooleanMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallBooleanMethod(obj, methodID, ArrayOf(args));
}

int16_t AndroidJNI::CallShortMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallShortMethod(obj, methodID, ArrayOf(args));
}

// Java's byte is signed, hence int8_t: a Java byte of -1 arrives as -1, not 255.
int8_t AndroidJNI::CallSByteMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallSByteMethod(obj, methodID, ArrayOf(args));
}

// A Java char is one UTF-16 unit, which is why the result is char16_t; a character beyond U+FFFF
// takes two of them.
char16_t AndroidJNI::CallCharMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallCharMethod(obj, methodID, ArrayOf(args));
}

float AndroidJNI::CallFloatMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallFloatMethod(obj, methodID, ArrayOf(args));
}

double AndroidJNI::CallDoubleMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallDoubleMethod(obj, methodID, ArrayOf(args));
}

int64_t AndroidJNI::CallLongMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return s_CallLongMethod(obj, methodID, ArrayOf(args));
}

// From here to CallStaticVoidMethod the first handle is the class itself and not an instance of
// it; the arguments are unwrapped just as for the instance calls.
Ref<System::String> AndroidJNI::CallStaticStringMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Ref<System::String>(s_CallStaticStringMethod(clazz, methodID, ArrayOf(args)));
}

void* AndroidJNI::CallStaticObjectMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticObjectMethod(clazz, methodID, ArrayOf(args));
}

int32_t AndroidJNI::CallStaticIntMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticIntMethod(clazz, methodID, ArrayOf(args));
}

bool AndroidJNI::CallStaticBooleanMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticBooleanMethod(clazz, methodID, ArrayOf(args));
}

int16_t AndroidJNI::CallStaticShortMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticShortMethod(clazz, methodID, ArrayOf(args));
}

int8_t AndroidJNI::CallStaticSByteMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticSByteMethod(clazz, methodID, ArrayOf(args));
}

char16_t AndroidJNI::CallStaticCharMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticCharMethod(clazz, methodID, ArrayOf(args));
}

float AndroidJNI::CallStaticFloatMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticFloatMethod(clazz, methodID, ArrayOf(args));
}

double AndroidJNI::CallStaticDoubleMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticDoubleMethod(clazz, methodID, ArrayOf(args));
}

int64_t AndroidJNI::CallStaticLongMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return s_CallStaticLongMethod(clazz, methodID, ArrayOf(args));
}

// With no result to look at, a pending exception is the only sign that the Java method failed.
void AndroidJNI::CallStaticVoidMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    s_CallStaticVoidMethod(clazz, methodID, ArrayOf(args));
}

// This and the following conversions each create a new Java array and return a handle to it. The
// handle is a local reference that the caller deletes, and later changes to the script array do
// not reach the Java one.
void* AndroidJNI::ToBooleanArray(Ref<System::Array<bool>> array)
{
    return s_ToBooleanArray(ArrayOf(array));
}

// Kept for callers that hold unsigned bytes. Java reads the same bits as signed, so an element of
// 200 is seen there as -56.
void* AndroidJNI::ToByteArray(Ref<System::Array<uint8_t>> array)
{
    return s_ToByteArray(ArrayOf(array));
}

void* AndroidJNI::ToSByteArray(Ref<System::Array<int8_t>> array)
{
    return s_ToSByteArray(ArrayOf(array));
}

void* AndroidJNI::ToCharArray(Ref<System::Array<char16_t>> array)
{
    return s_ToCharArray(ArrayOf(array));
}

void* AndroidJNI::ToShortArray(Ref<System::Array<int16_t>> array)
{
    return s_ToShortArray(ArrayOf(array));
}

void* AndroidJNI::ToIntArray(Ref<System::Array<int32_t>> array)
{
    return s_ToIntArray(ArrayOf(array));
}

void* AndroidJNI::ToLongArray(Ref<System::Array<int64_t>> array)
{
    return s_ToLongArray(ArrayOf(array));
}

void* AndroidJNI::ToFloatArray(Ref<System::Array<float>> array)
{
    return s_ToFloatArray(ArrayOf(array));
}

void* AndroidJNI::ToDoubleArray(Ref<System::Array<double>> array)
{
    return s_ToDoubleArray(ArrayOf(array));
}

// The elements are object handles. arrayClass is passed on as given, including 0.
void* AndroidJNI::ToObjectArray(Ref<System::Array<void*>> array, void* arrayClass)
{
    return s_ToObjectArray(ArrayOf(array), arrayClass);
}

// This and the following conversions go the other way, from a Java array handle to a script array.
// The handle is only read and still belongs to the caller.
Ref<System::Array<bool>> AndroidJNI::FromBooleanArray(void* array)
{
    return ArrayFrom<bool>(s_FromBooleanArray(array));
}

// The unsigned view of a Java byte[]: an element that Java holds as -1 reads as 255 here, and as
// -1 through FromSByteArray.
Ref<System::Array<uint8_t>> AndroidJNI::FromByteArray(void* array)
{
    return ArrayFrom<uint8_t>(s_FromByteArray(array));
}

Ref<System::Array<int8_t>> AndroidJNI::FromSByteArray(void* array)
{
    return ArrayFrom<int8_t>(s_FromSByteArray(array));
}

Ref<System::Array<char16_t>> AndroidJNI::FromCharArray(void* array)
{
    return ArrayFrom<char16_t>(s_FromCharArray(array));
}

Ref<System::Array<int16_t>> AndroidJNI::FromShortArray(void* array)
{
    return ArrayFrom<int16_t>(s_FromShortArray(array));
}

Ref<System::Array<int32_t>> AndroidJNI::FromIntArray(void* array)
{
    return ArrayFrom<int32_t>(s_FromIntArray(array));
}

Ref<System::Array<int64_t>> AndroidJNI::FromLongArray(void* array)
{
    return ArrayFrom<int64_t>(s_FromLongArray(array));
}

Ref<System::Array<float>> AndroidJNI::FromFloatArray(void* array)
{
    return ArrayFrom<float>(s_FromFloatArray(array));
}

Ref<System::Array<double>> AndroidJNI::FromDoubleArray(void* array)
{
    return ArrayFrom<double>(s_FromDoubleArray(array));
}

namespace AndroidJNICpp
{
// Runs a call, then the exception check, also when the call raised: an exception the check raises
// replaces the one in flight.
template <class F> decltype(auto) Checked(F call)
{
    // Only a ManagedException leads to the check in the handler; anything else thrown by the call
    // passes straight through.
    try
    {
        // A void result cannot be stored in a variable, so the two cases are separate. if
        // constexpr drops the branch not taken, so it does not affect the deduced return type
        // either.
        if constexpr (std::is_void_v<decltype(call())>)
        {
            call();
            AndroidJNIChecked::CheckException();
        }
        else
        {
            // The result is held while the check runs, because the check has to follow the call
            // and come before the return. If the check raises, the caller never sees this value.
            decltype(auto) result = call();
            AndroidJNIChecked::CheckException();
            // Left without parentheses on purpose of type deduction: under decltype(auto), return
            // (result) would give a reference to a local variable that is gone once the function
            // returns.
            return result;
        }
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        // If a Java exception is pending this raises AndroidJavaError and control does not come
        // back. An error raised by the check inside the try block has already had its Java
        // exception cleared, so a second check normally finds nothing.
        AndroidJNIChecked::CheckException();
        // Reached only when the check found nothing pending; rethrows the caught exception itself,
        // not a copy.
        throw;
    }
}
} // namespace AndroidJNICpp

// Reads the pending exception, clears it, then asks Java for its text and stack trace and raises
// both as AndroidJavaError. It uses the unchecked AndroidJNI calls, because the checked ones would
// call back into this method.
void AndroidJNIChecked::CheckException()
{
    void* exception = AndroidJNI::ExceptionOccurred();
    // The usual path: with nothing pending, a checked call costs one extra native call.
    if (exception == nullptr)
        return;
    // Clearing comes after the handle has been taken and before the lookups below, which JNI does
    // not allow while an exception is pending. The handle stays valid, since clearing only ends
    // the pending state.
    AndroidJNI::ExceptionClear();
    // The base class is looked up instead of the exception's own class; toString is virtual, so
    // the identifier found here still runs the override of the actual exception.
    void* throwableClass = AndroidJNI::FindClass(SCRIPT_STR("java/lang/Throwable"));
    void* logClass = AndroidJNI::FindClass(SCRIPT_STR("android/util/Log"));
    try
    {
        // An instance method, called on the exception with no arguments. A typical result is
        // "java.lang.IllegalStateException: closed", which becomes the message of the script
        // exception.
        void* toString = AndroidJNI::GetMethodID(throwableClass, SCRIPT_STR("toString"), SCRIPT_STR("()Ljava/lang/String;"));
        // A static method that takes the exception as its single argument, hence the array of
        // length 1 below with the handle in slot 0.
        void* traceText = AndroidJNI::GetStaticMethodID(logClass, SCRIPT_STR("getStackTraceString"),
                                                        SCRIPT_STR("(Ljava/lang/Throwable;)Ljava/lang/String;"));
        // An empty array is passed, not null, for a method that takes no arguments.
        Ref<System::String> message = AndroidJNI::CallStringMethod(exception, toString, JValueArray::New(0));
        Ref<JValueArray> traceArgs = JValueArray::New(1);
        (*traceArgs)[0].l = exception;
        Ref<System::String> trace = AndroidJNI::CallStaticStringMethod(logClass, traceText, traceArgs);
        // Both texts are script strings by now and no longer depend on the Java handles. Raise
        // leaves the block by throwing, so the handler below is also the clean-up for the normal
        // course of events.
        ScriptRuntime::Raise(ScriptRuntime::New<AndroidJavaError>(message, trace));
    }
    catch (...)
    {
        // Releases the three local references whether the error raised above or a failure during
        // the lookups led here. The names resolve to this class's own DeleteLocalRef, which skips
        // a class handle that came back 0.
        DeleteLocalRef(exception);
        DeleteLocalRef(throwableClass);
        DeleteLocalRef(logClass);
        // Passes on the exception that arrived, so the caller receives AndroidJavaError when the
        // texts could be read.
        throw;
    }
}

void AndroidJNIChecked::DeleteLocalRef(void* obj)
{
    if (obj != nullptr)
        AndroidJNI::DeleteLocalRef(obj);
}

// AndroidJNI::DeleteGlobalRef hands its argument on untested, so for global references this test
// is the only one that keeps 0 from the native.
void AndroidJNIChecked::DeleteGlobalRef(void* obj)
{
    if (obj != nullptr)
        AndroidJNI::DeleteGlobalRef(obj);
}

void AndroidJNIChecked::DeleteWeakGlobalRef(void* obj)
{
    if (obj != nullptr)
        AndroidJNI::DeleteWeakGlobalRef(obj);
}

// The pattern for the rest of this class: the lambda makes the plain call and Checked follows it
// with the exception check. Capturing by reference is enough, because the lambda runs before
// Checked returns and is not kept.
void* AndroidJNIChecked::NewString(Ref<System::String> chars)
{
    return Checked([&] { return AndroidJNI::NewString(chars); });
}

Ref<System::String> AndroidJNIChecked::GetStringChars(void* str)
{
    return Checked([&] { return AndroidJNI::GetStringChars(str); });
}

void* AndroidJNIChecked::GetObjectClass(void* obj)
{
    return Checked([&] { return AndroidJNI::GetObjectClass(obj); });
}

// A method that does not exist shows up here as an AndroidJavaError carrying Java's
// NoSuchMethodError text, so the caller need not test the identifier for 0 to notice it.
void* AndroidJNIChecked::GetStaticMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig)
{
    return Checked([&] { return AndroidJNI::GetStaticMethodID(clazz, name, sig); });
}

void* AndroidJNIChecked::GetMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig)
{
    return Checked([&] { return AndroidJNI::GetMethodID(clazz, name, sig); });
}

void* AndroidJNIChecked::FromReflectedMethod(void* refMethod)
{
    return Checked([&] { return AndroidJNI::FromReflectedMethod(refMethod); });
}

// An unknown class raises in the same way, with Java's own error text as the message.
void* AndroidJNIChecked::FindClass(Ref<System::String> name)
{
    return Checked([&] { return AndroidJNI::FindClass(name); });
}

// Also reports an exception thrown inside the Java constructor, not only a failure to create the
// object.
void* AndroidJNIChecked::NewObject(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::NewObject(clazz, methodID, args); });
}

int32_t AndroidJNIChecked::GetArrayLength(void* array)
{
    return Checked([&] { return AndroidJNI::GetArrayLength(array); });
}

// An index outside the array raises ArrayIndexOutOfBoundsException in Java, which arrives in
// script code as AndroidJavaError.
void* AndroidJNIChecked::GetObjectArrayElement(void* array, int32_t index)
{
    return Checked([&] { return AndroidJNI::GetObjectArrayElement(array, index); });
}

Ref<System::String> AndroidJNIChecked::CallStringMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStringMethod(obj, methodID, args); });
}

void* AndroidJNIChecked::CallObjectMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallObjectMethod(obj, methodID, args); });
}

// The check removes the doubt about a plain 0: when this returns, no Java exception was pending
// after the call, so the value is the method's own result.
int32_t AndroidJNIChecked::CallIntMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallIntMethod(obj, methodID, args); });
}

bool AndroidJNIChecked::CallBooleanMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallBooleanMethod(obj, methodID, args); });
}

int16_t AndroidJNIChecked::CallShortMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallShortMethod(obj, methodID, args); });
}

int8_t AndroidJNIChecked::CallSByteMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallSByteMethod(obj, methodID, args); });
}

char16_t AndroidJNIChecked::CallCharMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallCharMethod(obj, methodID, args); });
}

float AndroidJNIChecked::CallFloatMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallFloatMethod(obj, methodID, args); });
}

double AndroidJNIChecked::CallDoubleMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallDoubleMethod(obj, methodID, args); });
}

int64_t AndroidJNIChecked::CallLongMethod(void* obj, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallLongMethod(obj, methodID, args); });
}

// The static calls follow the same pattern; lookup and call are checked separately, so an error is
// raised at the step that caused it.
Ref<System::String> AndroidJNIChecked::CallStaticStringMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticStringMethod(clazz, methodID, args); });
}

void* AndroidJNIChecked::CallStaticObjectMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticObjectMethod(clazz, methodID, args); });
}

int32_t AndroidJNIChecked::CallStaticIntMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticIntMethod(clazz, methodID, args); });
}

bool AndroidJNIChecked::CallStaticBooleanMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticBooleanMethod(clazz, methodID, args); });
}

int16_t AndroidJNIChecked::CallStaticShortMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticShortMethod(clazz, methodID, args); });
}

int8_t AndroidJNIChecked::CallStaticSByteMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticSByteMethod(clazz, methodID, args); });
}

char16_t AndroidJNIChecked::CallStaticCharMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticCharMethod(clazz, methodID, args); });
}

float AndroidJNIChecked::CallStaticFloatMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticFloatMethod(clazz, methodID, args); });
}

double AndroidJNIChecked::CallStaticDoubleMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticDoubleMethod(clazz, methodID, args); });
}

int64_t AndroidJNIChecked::CallStaticLongMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    return Checked([&] { return AndroidJNI::CallStaticLongMethod(clazz, methodID, args); });
}

void AndroidJNIChecked::CallStaticVoidMethod(void* clazz, void* methodID, Ref<JValueArray> args)
{
    // The lambda returns void, so Checked takes its branch without a result, and returning a void
    // expression from a void method is allowed.
    return Checked([&] { return AndroidJNI::CallStaticVoidMethod(clazz, methodID, args); });
}

// For the array conversions the pending exception would typically be OutOfMemoryError, when Java
// cannot create the array.
void* AndroidJNIChecked::ToBooleanArray(Ref<System::Array<bool>> array)
{
    return Checked([&] { return AndroidJNI::ToBooleanArray(array); });
}

void* AndroidJNIChecked::ToByteArray(Ref<System::Array<uint8_t>> array)
{
    return Checked([&] { return AndroidJNI::ToByteArray(array); });
}

void* AndroidJNIChecked::ToSByteArray(Ref<System::Array<int8_t>> array)
{
    return Checked([&] { return AndroidJNI::ToSByteArray(array); });
}

void* AndroidJNIChecked::ToCharArray(Ref<System::Array<char16_t>> array)
{
    return Checked([&] { return AndroidJNI::ToCharArray(array); });
}

void* AndroidJNIChecked::ToShortArray(Ref<System::Array<int16_t>> array)
{
    return Checked([&] { return AndroidJNI::ToShortArray(array); });
}

void* AndroidJNIChecked::ToIntArray(Ref<System::Array<int32_t>> array)
{
    return Checked([&] { return AndroidJNI::ToIntArray(array); });
}

void* AndroidJNIChecked::ToLongArray(Ref<System::Array<int64_t>> array)
{
    return Checked([&] { return AndroidJNI::ToLongArray(array); });
}

void* AndroidJNIChecked::ToFloatArray(Ref<System::Array<float>> array)
{
    return Checked([&] { return AndroidJNI::ToFloatArray(array); });
}

void* AndroidJNIChecked::ToDoubleArray(Ref<System::Array<double>> array)
{
    return Checked([&] { return AndroidJNI::ToDoubleArray(array); });
}

void* AndroidJNIChecked::ToObjectArray(Ref<System::Array<void*>> array, void* arrayClass)
{
    return Checked([&] { return AndroidJNI::ToObjectArray(array, arrayClass); });
}

Ref<System::Array<bool>> AndroidJNIChecked::FromBooleanArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromBooleanArray(array); });
}

Ref<System::Array<uint8_t>> AndroidJNIChecked::FromByteArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromByteArray(array); });
}

Ref<System::Array<int8_t>> AndroidJNIChecked::FromSByteArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromSByteArray(array); });
}

Ref<System::Array<char16_t>> AndroidJNIChecked::FromCharArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromCharArray(array); });
}

Ref<System::Array<int16_t>> AndroidJNIChecked::FromShortArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromShortArray(array); });
}

Ref<System::Array<int32_t>> AndroidJNIChecked::FromIntArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromIntArray(array); });
}

Ref<System::Array<int64_t>> AndroidJNIChecked::FromLongArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromLongArray(array); });
}

Ref<System::Array<float>> AndroidJNIChecked::FromFloatArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromFloatArray(array); });
}

Ref<System::Array<double>> AndroidJNIChecked::FromDoubleArray(void* array)
{
    return Checked([&] { return AndroidJNI::FromDoubleArray(array); });
}

// CheckException supplies both texts through New. The base class keeps the message; the Java trace
// is stored apart from it, so it can still be read alone through get_JavaStackTrace.
void AndroidJavaError::Ctor(Ref<System::String> message, Ref<System::String> javaStackTrace)
{
    System::Exception::Ctor(message);
    m_JavaStackTrace = javaStackTrace;
}

// The two traces are joined with no separator: "A" from Java and "B" from the script give "AB".
// Any line break between them has to come from the texts themselves.
Ref<System::String> AndroidJavaError::get_StackTrace()
{
    return System::String::Concat(m_JavaStackTrace.Get(), GetStackTrace().Get());
}
} // namespace QuarnEngine
