/*
 * Declares two parallel sets of static methods over the same Java calls, plus the argument slot
 * and the exception type they share. A typical path looks up a class, then a method identifier by
 * name and descriptor, fills a JValueArray with one slot per parameter, and makes the call whose
 * name matches the return type. The plain set leaves a Java exception pending for the caller to
 * find; the checked set forwards to the plain one and raises it at once. Handles are untyped void
 * pointers, so the compiler cannot tell a class from an object or a method identifier.
 */
#pragma once
// The lowest layer of the script-side Java bridge: jvalue (one Java call argument), AndroidJNI (one
// method per Java Native Interface function the bridge uses, each resolving its native once by its
// binding name and calling it with its arguments unchanged), AndroidJNIChecked (the calls that can leave
// a Java exception pending, each followed by CheckException, which turns that exception into
// AndroidJavaError) and AndroidJavaError. Java references, classes and method identifiers are
// pointer-sized handles, 0 for none. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// One argument of a Java call; every member starts at byte 0, so writing one overwrites the others.
struct jvalue
{
    SCRIPT_STRUCT(jvalue)
    union
    {
        // Each letter is the lower-case form of the JNI descriptor letter for that type, as in Z
        // for boolean, J for long and L for an object. Nothing records which member was written,
        // so it has to follow the parameter's type in the method's descriptor.
        bool z;
        int8_t b;
        char16_t c;
        int16_t s;
        int32_t i;
        int64_t j;
        float f;
        double d;
        void* l;
    };
};
// The 64-bit members set the size, also where a pointer takes only 4 bytes. Slots therefore lie 8
// bytes apart, argument 2 starting 16 bytes into the array's elements, which is the layout JNI
// expects of an argument array.
static_assert(sizeof(jvalue) == 8, "jvalue is one 64-bit slot");

using JValueArray = System::Array<jvalue>;

// The unchecked layer. After a call that can fail, the caller has to look for a pending exception
// before making another one; AndroidJNIChecked does this for the calls it repeats.
class AndroidJNI final : public System::Object
{
    SCRIPT_CLASS(AndroidJNI, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    static void* FindClass(Ref<System::String> name);
    static void* FromReflectedMethod(void* refMethod);
    // Gives 0 when nothing is pending, otherwise a local reference to the exception, which stays
    // pending.
    static void* ExceptionOccurred();
    static void ExceptionClear();
    // Needed for any handle that is kept beyond the current native frame, such as a class stored
    // in a field; a local reference is no longer valid by then.
    static void* NewGlobalRef(void* obj);
    static void DeleteGlobalRef(void* obj);
    // For remembering an object without keeping it alive; the object may be collected at any time.
    static void* NewWeakGlobalRef(void* obj);
    static void DeleteWeakGlobalRef(void* obj);
    static void* NewLocalRef(void* obj);
    // Handle 0 makes no native call.
    static void DeleteLocalRef(void* obj);
    static void* NewObject(void* clazz, void* methodID, Ref<JValueArray> args);
    static void* GetObjectClass(void* obj);
    // Identifiers are not references: they are not deleted, and they stay valid as long as their
    // class is loaded, so a caller may look one up once and keep it.
    static void* GetMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* GetStaticMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* NewStringFromStr(Ref<System::String> chars);
    // The same native as NewStringFromStr.
    static void* NewString(Ref<System::String> chars);
    // str is a handle to a java.lang.String; a handle to an object of another class is not
    // converted to text.
    static Ref<System::String> GetStringChars(void* str);
    static int32_t GetArrayLength(void* array);
    static void* NewObjectArray(int32_t size, void* clazz, void* obj);
    // The index counts from 0, and the returned element is a local reference of its own, separate
    // from the array's handle.
    static void* GetObjectArrayElement(void* array, int32_t index);
    static void SetObjectArrayElement(void* array, int32_t index, void* obj);

    // The word before Method names the Java return type, and args needs one slot per declared
    // parameter, in order. Neither is compared with methodID here, so keeping them in step with
    // the descriptor is up to the caller.
    static Ref<System::String> CallStringMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static void* CallObjectMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int32_t CallIntMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static bool CallBooleanMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int16_t CallShortMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int8_t CallSByteMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static char16_t CallCharMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static float CallFloatMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static double CallDoubleMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int64_t CallLongMethod(void* obj, void* methodID, Ref<JValueArray> args);
    // The static family takes the class that declares the method, and an identifier from
    // GetStaticMethodID.
    static Ref<System::String> CallStaticStringMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static void* CallStaticObjectMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int32_t CallStaticIntMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static bool CallStaticBooleanMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int16_t CallStaticShortMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int8_t CallStaticSByteMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static char16_t CallStaticCharMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static float CallStaticFloatMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static double CallStaticDoubleMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int64_t CallStaticLongMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static void CallStaticVoidMethod(void* clazz, void* methodID, Ref<JValueArray> args);

    // To...Array makes a Java array from a script array and From...Array the reverse, with the
    // Java element type in the name. Boolean to Double cover Java's primitive types, with byte in
    // two forms.
    static void* ToBooleanArray(Ref<System::Array<bool>> array);
    // Obsolete: "AndroidJNI.ToByteArray is obsolete. Use AndroidJNI.ToSByteArray method instead".
    static void* ToByteArray(Ref<System::Array<uint8_t>> array);
    static void* ToSByteArray(Ref<System::Array<int8_t>> array);
    static void* ToCharArray(Ref<System::Array<char16_t>> array);
    static void* ToShortArray(Ref<System::Array<int16_t>> array);
    static void* ToIntArray(Ref<System::Array<int32_t>> array);
    static void* ToLongArray(Ref<System::Array<int64_t>> array);
    static void* ToFloatArray(Ref<System::Array<float>> array);
    static void* ToDoubleArray(Ref<System::Array<double>> array);
    // The only conversion that needs a class, since its elements are object handles; there is no
    // From counterpart for it in this class.
    static void* ToObjectArray(Ref<System::Array<void*>> array, void* arrayClass);
    static Ref<System::Array<bool>> FromBooleanArray(void* array);
    // Obsolete: "AndroidJNI.FromByteArray is obsolete. Use AndroidJNI.FromSByteArray method instead".
    static Ref<System::Array<uint8_t>> FromByteArray(void* array);
    static Ref<System::Array<int8_t>> FromSByteArray(void* array);
    static Ref<System::Array<char16_t>> FromCharArray(void* array);
    static Ref<System::Array<int16_t>> FromShortArray(void* array);
    static Ref<System::Array<int32_t>> FromIntArray(void* array);
    static Ref<System::Array<int64_t>> FromLongArray(void* array);
    static Ref<System::Array<float>> FromFloatArray(void* array);
    static Ref<System::Array<double>> FromDoubleArray(void* array);
};

// A Java exception raised into script code: the Java text as its message, the Java stack trace kept.
class AndroidJavaError final : public System::Exception
{
    SCRIPT_CLASS(AndroidJavaError, System::Exception)

public:
    // Takes both texts ready-made and makes no Java call, so the object can be built after the
    // Java exception has been cleared.
    void Ctor(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::String> javaStackTrace);
    // The Java stack trace immediately followed by the script one.
    ScriptRuntime::Ref<System::String> get_StackTrace();
    // The Java part alone, for callers that want to show or log it apart from the script trace.
    ScriptRuntime::Ref<System::String> get_JavaStackTrace() const { return m_JavaStackTrace; }

private:
    // Set once in Ctor. It is script text, not a Java handle, so it stays readable after the Java
    // exception object has been released.
    ScriptRuntime::Ref<System::String> m_JavaStackTrace;
};

// The layer for callers that want Java failures as script exceptions. It repeats only part of
// AndroidJNI: creating references, NewObjectArray, SetObjectArrayElement and NewStringFromStr have
// no checked form, so after those a caller uses CheckException directly.
class AndroidJNIChecked final : public System::Object
{
    SCRIPT_CLASS(AndroidJNIChecked, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    // Raises the pending Java exception, if any, as AndroidJavaError and leaves none pending.
    static void CheckException();
    // Handle 0 does nothing; no exception check.
    static void DeleteLocalRef(void* obj);
    // Like DeleteLocalRef above, the two global deletes ignore 0 and make no check, so clean-up
    // code can call them without a Java error being raised from there.
    static void DeleteGlobalRef(void* obj);
    static void DeleteWeakGlobalRef(void* obj);

    // From here on each method has the parameters and result of its namesake in AndroidJNI, and
    // can raise AndroidJavaError where that one would leave an exception pending.
    static void* NewString(Ref<System::String> chars);
    static Ref<System::String> GetStringChars(void* str);
    static void* GetObjectClass(void* obj);
    static void* GetStaticMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* GetMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* FromReflectedMethod(void* refMethod);
    static void* FindClass(Ref<System::String> name);
    static void* NewObject(void* clazz, void* methodID, Ref<JValueArray> args);
    static int32_t GetArrayLength(void* array);
    static void* GetObjectArrayElement(void* array, int32_t index);

    // An exception thrown by the Java method itself is raised here too, so a call that returns
    // normally has run to its end in Java.
    static Ref<System::String> CallStringMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static void* CallObjectMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int32_t CallIntMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static bool CallBooleanMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int16_t CallShortMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int8_t CallSByteMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static char16_t CallCharMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static float CallFloatMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static double CallDoubleMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static int64_t CallLongMethod(void* obj, void* methodID, Ref<JValueArray> args);
    static Ref<System::String> CallStaticStringMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static void* CallStaticObjectMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int32_t CallStaticIntMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static bool CallStaticBooleanMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int16_t CallStaticShortMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int8_t CallStaticSByteMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static char16_t CallStaticCharMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static float CallStaticFloatMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static double CallStaticDoubleMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    static int64_t CallStaticLongMethod(void* clazz, void* methodID, Ref<JValueArray> args);
    // Here the check matters most, since there is no result that could hint at a failure.
    static void CallStaticVoidMethod(void* clazz, void* methodID, Ref<JValueArray> args);

    static void* ToBooleanArray(Ref<System::Array<bool>> array);
    // The unsigned byte form also exists in this layer and forwards to the one marked obsolete in
    // AndroidJNI; ToSByteArray is the signed counterpart.
    static void* ToByteArray(Ref<System::Array<uint8_t>> array);
    static void* ToSByteArray(Ref<System::Array<int8_t>> array);
    static void* ToCharArray(Ref<System::Array<char16_t>> array);
    static void* ToShortArray(Ref<System::Array<int16_t>> array);
    static void* ToIntArray(Ref<System::Array<int32_t>> array);
    static void* ToLongArray(Ref<System::Array<int64_t>> array);
    static void* ToFloatArray(Ref<System::Array<float>> array);
    static void* ToDoubleArray(Ref<System::Array<double>> array);
    static void* ToObjectArray(Ref<System::Array<void*>> array, void* arrayClass);
    // The From conversions are checked as well, so a failure to read the Java array is raised
    // before the script array is used.
    static Ref<System::Array<bool>> FromBooleanArray(void* array);
    static Ref<System::Array<uint8_t>> FromByteArray(void* array);
    static Ref<System::Array<int8_t>> FromSByteArray(void* array);
    static Ref<System::Array<char16_t>> FromCharArray(void* array);
    static Ref<System::Array<int16_t>> FromShortArray(void* array);
    static Ref<System::Array<int32_t>> FromIntArray(void* array);
    static Ref<System::Array<int64_t>> FromLongArray(void* array);
    static Ref<System::Array<float>> FromFloatArray(void* array);
    static Ref<System::Array<double>> FromDoubleArray(void* array);
};
} // namespace QuarnEngine
