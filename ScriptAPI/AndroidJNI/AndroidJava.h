#pragma once
// The object layer of the script-side Java bridge: GlobalJavaRef (one Java global reference),
// AndroidJavaInstance (a Java object with its class, and its calls), AndroidJavaType (a Java class for
// static calls), AndroidJavaReflection (constructor and method lookups through the bridge's Java
// reflection helper, proxy creation and exception reporting) and the class-level operations of
// _AndroidJNIHelper with its public face AndroidJNIHelper: JNI signatures of script values, argument
// lists as jvalue arrays, arrays both ways, proxies, tasks and boxing. Every Java call goes through the
// checked calls, so a pending Java exception arrives as AndroidJavaError. Main thread.
#include "ScriptAPI/AndroidJNI/AndroidJNI.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <type_traits>

namespace QuarnEngine
{
class AndroidJavaType;
class AndroidJavaInterfaceProxy;
// A task Java runs as a runnable.
using AndroidJavaTask = System::Action<>;
using ObjectArray = System::Array<System::Object>;

class GlobalJavaRef final : public System::Object
{
    SCRIPT_CLASS(GlobalJavaRef, System::Object)

public:
    // Handle 0 makes no native call.
    void Ctor(void* handle);
    ~GlobalJavaRef() override;
    // Once; deletes the reference when there is one; the handle value stays in the field.
    void Dispose();
    // The handle; a null reference raises NullReferenceException.
    static void* op_Implicit(ScriptRuntime::Ref<GlobalJavaRef> reference);

    bool m_Disposed = false;
    void* m_Handle = nullptr;
};

namespace AndroidJavaDetail
{
template <class T> struct Unref
{
    using Type = T;
};
template <class T> struct Unref<ScriptRuntime::Ref<T>>
{
    using Type = T;
};
template <class T> struct ArrayElement
{
    using Type = void;
};
template <class T> struct ArrayElement<ScriptRuntime::Ref<System::Array<T>>>
{
    using Type = T;
};
} // namespace AndroidJavaDetail

class AndroidJavaInstance : public System::Object
{
    SCRIPT_CLASS(AndroidJavaInstance, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    // A new Java object of the class ("java.lang.Integer" or "java/lang/Integer") from the constructor
    // matching the arguments; a null argument array is one null argument.
    void Ctor(Ref<System::String> className, Ref<ObjectArray> args);
    // Wraps a Java object (handle 0 raises) with its class.
    void Ctor(void* jobject);
    ~AndroidJavaInstance() override;

    void Dispose();
    virtual void Dispose(bool disposing);
    // A disposed instance raises NullReferenceException.
    void* GetRawObject();
    void* GetRawClass();

    // The instance or class method of that name matching the arguments, its result as T (a primitive,
    // a string, AndroidJavaInstance, AndroidJavaType or an array of them); a null argument array is one
    // null argument.
    template <class T> T Call(Ref<System::String> methodName, Ref<ObjectArray> args);
    template <class T> T CallStatic(Ref<System::String> methodName, Ref<ObjectArray> args);

    // Wraps a local reference, then deletes it (also when wrapping raised).
    static Ref<AndroidJavaInstance> FromLocalRef(void* jobject);
    static Ref<AndroidJavaType> TypeFromLocalRef(void* jclass);
    static void DebugPrint(Ref<System::String> message);

    Ref<GlobalJavaRef> m_ObjectRef;
    Ref<GlobalJavaRef> m_ClassRef;
    static inline bool s_DebugPrints = false;

protected:
    template <class T> T CallOn(Ref<System::String> methodName, Ref<ObjectArray> args, bool isStatic);
};

class AndroidJavaType final : public AndroidJavaInstance
{
    SCRIPT_CLASS(AndroidJavaType, AndroidJavaInstance)

public:
    void Ctor(Ref<System::String> className);
    // A Java class handle; 0 raises.
    void Ctor(void* jclass);
};

class AndroidJavaReflection final : public System::Object
{
    SCRIPT_CLASS(AndroidJavaReflection, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    static bool IsPrimitiveType(Ref<System::Type> type);
    static bool IsAssignable(Ref<System::Type> type, Ref<System::Type> from);
    static void* StaticMethodIdByClassName(Ref<System::String> className, Ref<System::String> methodName,
                                           Ref<System::String> signature);
    static void* MethodIdByClassName(Ref<System::String> className, Ref<System::String> methodName,
                                     Ref<System::String> signature);
    // A reflected constructor or method object (a local reference) from the helper.
    static void* ReflectedConstructor(void* jclass, Ref<System::String> signature);
    static void* ReflectedMethod(void* jclass, Ref<System::String> methodName, Ref<System::String> signature,
                                 bool isStatic);
    // A Java proxy object implementing the interface that calls back into the proxy the strong
    // handle names.
    static void* NewInvocationHandler(int64_t proxyHandle, void* interfaceClass);
    // Hands a script exception to the Java side of a proxy call.
    static void ReportProxyException(void* proxy, Ref<System::Exception> exception, bool methodNotFound);

    // The class state, made on first use: the helper class and the method identifiers in order of use.
    SCRIPT_HIDDEN static void EnsureInitialised();
    // Drops the class state, so the next use looks everything up again (tests that swap the natives).
    SCRIPT_HIDDEN static void ResetClassState();

    static inline Ref<GlobalJavaRef> s_ReflectionHelperClass;
    static inline void* s_GetConstructorID = nullptr;
    static inline void* s_GetMethodID = nullptr;
    static inline void* s_GetFieldID = nullptr;
    static inline void* s_GetFieldSignature = nullptr;
    static inline void* s_NewProxyInstance = nullptr;
    static inline void* s_SetNativeExceptionOnProxy = nullptr;
    static inline void* s_MemberGetName = nullptr;
    static inline bool s_Initialised = false;
};

class _AndroidJNIHelper final : public System::Object
{
    SCRIPT_CLASS(_AndroidJNIHelper, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    static void* ConstructorIdFor(void* jclass, Ref<System::String> signature);
    static void* ConstructorIdFor(void* jclass, Ref<ObjectArray> args);
    static void* MethodIdFor(void* jclass, Ref<System::String> methodName, Ref<System::String> signature,
                             bool isStatic);
    template <class T>
    static void* MethodIdFor(void* jclass, Ref<System::String> methodName, Ref<ObjectArray> args, bool isStatic)
    {
        return MethodIdFor(jclass, methodName, SignatureFor<T>(args), isStatic);
    }
    // The direct lookup; a script exception from it gives 0.
    static void* MethodIdFallback(void* jclass, Ref<System::String> methodName, Ref<System::String> signature,
                                  bool isStatic);

    // The JNI type signature of a value, or of a type given as its runtime type object.
    static Ref<System::String> SignatureOf(Ref<System::Object> value);
    // "(" the arguments' signatures ")V": a constructor's signature.
    static Ref<System::String> SignatureOf(Ref<ObjectArray> args);
    // The signature of an array type of that rank over the element type; only rank 1 has one.
    static Ref<System::String> ArraySignatureOf(Ref<System::Type> elementType, int32_t rank);
    template <class T> static Ref<System::String> SignatureFor(Ref<ObjectArray> args)
    {
        return SignatureForResult(args, ScriptRuntime::TypeOf<typename AndroidJavaDetail::Unref<T>::Type>());
    }
    static Ref<System::String> SignatureForResult(Ref<ObjectArray> args, Ref<System::Type> resultType);

    static Ref<JValueArray> ToJniArguments(Ref<ObjectArray> args);
    static void ReleaseJniArguments(Ref<ObjectArray> args, Ref<JValueArray> jniArgs);
    // A new Java array of a script array's elements (a local reference).
    static void* ArrayToJava(Ref<System::Object> array);
    template <class T> static T ArrayFromJava(void* array);
    // ArrayFromJava for an array type known at run time.
    static Ref<System::Object> ArrayFromJavaOfType(void* array, Ref<System::Type> arrayType);

    static void* ProxyToJava(Ref<AndroidJavaInterfaceProxy> proxy);
    static void* TaskToJava(Ref<AndroidJavaTask> task);
    // Where the native side delivers a Java call on a proxy object: the result as a new local
    // reference, 0 for none or when the call raised (then reported to the Java side).
    static void* InvokeProxyMethod(Ref<AndroidJavaInterfaceProxy> proxy, void* jmethodName, void* jargs);
    static Ref<AndroidJavaInstance> BoxToJava(Ref<System::Object> value);
    static Ref<System::Object> UnboxFromJava(Ref<AndroidJavaInstance> object);
    static Ref<System::Object> UnboxJavaArray(Ref<AndroidJavaInstance> array);

    // The one warning line of every unsigned-byte use.
    SCRIPT_HIDDEN static void WarnUnsignedByte();
};

// The public face of _AndroidJNIHelper: each operation forwards unchanged.
class AndroidJNIHelper final : public System::Object
{
    SCRIPT_CLASS(AndroidJNIHelper, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using Impl = _AndroidJNIHelper;

    static void* GetConstructorID(void* jclass, Ref<System::String> signature)
    {
        return Impl::ConstructorIdFor(jclass, signature);
    }
    static void* GetConstructorID(void* jclass, Ref<ObjectArray> args) { return Impl::ConstructorIdFor(jclass, args); }
    static void* GetMethodID(void* jclass, Ref<System::String> methodName, Ref<System::String> signature, bool isStatic)
    {
        return Impl::MethodIdFor(jclass, methodName, signature, isStatic);
    }
    template <class T>
    static void* GetMethodID(void* jclass, Ref<System::String> methodName, Ref<ObjectArray> args, bool isStatic)
    {
        return Impl::MethodIdFor<T>(jclass, methodName, args, isStatic);
    }
    static Ref<System::String> GetSignature(Ref<System::Object> value) { return Impl::SignatureOf(value); }
    static Ref<System::String> GetSignature(Ref<ObjectArray> args) { return Impl::SignatureOf(args); }
    template <class T> static Ref<System::String> GetSignature(Ref<ObjectArray> args)
    {
        return Impl::SignatureFor<T>(args);
    }
    static Ref<JValueArray> CreateJNIArgArray(Ref<ObjectArray> args) { return Impl::ToJniArguments(args); }
    static void DeleteJNIArgArray(Ref<ObjectArray> args, Ref<JValueArray> jniArgs)
    {
        Impl::ReleaseJniArguments(args, jniArgs);
    }
    static void* ConvertToJNIArray(Ref<System::Object> array) { return Impl::ArrayToJava(array); }
    template <class T> static T ConvertFromJNIArray(void* array) { return Impl::ArrayFromJava<T>(array); }
    static void* CreateJavaProxy(Ref<AndroidJavaInterfaceProxy> proxy) { return Impl::ProxyToJava(proxy); }
    static void* CreateJavaRunnable(Ref<AndroidJavaTask> task) { return Impl::TaskToJava(task); }
};

template <class T> T _AndroidJNIHelper::ArrayFromJava(void* array)
{
    using Element = typename AndroidJavaDetail::ArrayElement<T>::Type;
    static_assert(!std::is_void_v<Element>, "ArrayFromJava gives an array");
    return ScriptRuntime::Cast<System::Array<Element>>(
        ArrayFromJavaOfType(array, ScriptRuntime::TypeOf<System::Array<Element>>()));
}

template <class T> T AndroidJavaInstance::Call(Ref<System::String> methodName, Ref<ObjectArray> args)
{
    return CallOn<T>(methodName, args, false);
}

template <class T> T AndroidJavaInstance::CallStatic(Ref<System::String> methodName, Ref<ObjectArray> args)
{
    return CallOn<T>(methodName, args, true);
}

template <class T> T AndroidJavaInstance::CallOn(Ref<System::String> methodName, Ref<ObjectArray> args, bool isStatic)
{
    using Checked = AndroidJNIChecked;
    using Helper = _AndroidJNIHelper;
    if (args.IsNull())
        args = ObjectArray::New(1);
    void* target = isStatic ? GetRawClass() : GetRawObject();
    void* methodID = Helper::MethodIdFor<T>(GetRawClass(), methodName, args, isStatic);
    Ref<JValueArray> jniArgs = Helper::ToJniArguments(args);
    struct Release
    {
        Ref<ObjectArray>& m_Args;
        Ref<JValueArray>& m_JniArgs;
        // Deleting local references raises nothing; a destructor must not let anything escape.
        ~Release()
        {
            try
            {
                _AndroidJNIHelper::ReleaseJniArguments(m_Args, m_JniArgs);
            }
            catch (...)
            {
            }
        }
    } release{args, jniArgs};
    auto object = [&] {
        return isStatic ? Checked::CallStaticObjectMethod(target, methodID, jniArgs)
                        : Checked::CallObjectMethod(target, methodID, jniArgs);
    };
    if constexpr (std::is_same_v<T, int32_t>)
        return isStatic ? Checked::CallStaticIntMethod(target, methodID, jniArgs)
                        : Checked::CallIntMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, bool>)
        return isStatic ? Checked::CallStaticBooleanMethod(target, methodID, jniArgs)
                        : Checked::CallBooleanMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, uint8_t>)
    {
        Helper::WarnUnsignedByte();
        return static_cast<uint8_t>(isStatic ? Checked::CallStaticSByteMethod(target, methodID, jniArgs)
                                             : Checked::CallSByteMethod(target, methodID, jniArgs));
    }
    else if constexpr (std::is_same_v<T, int8_t>)
        return isStatic ? Checked::CallStaticSByteMethod(target, methodID, jniArgs)
                        : Checked::CallSByteMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, int16_t>)
        return isStatic ? Checked::CallStaticShortMethod(target, methodID, jniArgs)
                        : Checked::CallShortMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, int64_t>)
        return isStatic ? Checked::CallStaticLongMethod(target, methodID, jniArgs)
                        : Checked::CallLongMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, float>)
        return isStatic ? Checked::CallStaticFloatMethod(target, methodID, jniArgs)
                        : Checked::CallFloatMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, double>)
        return isStatic ? Checked::CallStaticDoubleMethod(target, methodID, jniArgs)
                        : Checked::CallDoubleMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, char16_t>)
        return isStatic ? Checked::CallStaticCharMethod(target, methodID, jniArgs)
                        : Checked::CallCharMethod(target, methodID, jniArgs);
    else if constexpr (std::is_arithmetic_v<T>)
        return T{};
    else if constexpr (std::is_same_v<T, Ref<System::String>>)
        return isStatic ? Checked::CallStaticStringMethod(target, methodID, jniArgs)
                        : Checked::CallStringMethod(target, methodID, jniArgs);
    else if constexpr (std::is_same_v<T, Ref<AndroidJavaType>>)
    {
        void* handle = object();
        return handle == nullptr ? T() : TypeFromLocalRef(handle);
    }
    else if constexpr (std::is_same_v<T, Ref<AndroidJavaInstance>>)
    {
        void* handle = object();
        return handle == nullptr ? T() : FromLocalRef(handle);
    }
    else
    {
        static_assert(!std::is_void_v<typename AndroidJavaDetail::ArrayElement<T>::Type>,
                      "Call gives a primitive, a string, AndroidJavaInstance, AndroidJavaType or an array");
        void* handle = object();
        return handle == nullptr ? T() : Helper::ArrayFromJava<T>(handle);
    }
}
} // namespace QuarnEngine
