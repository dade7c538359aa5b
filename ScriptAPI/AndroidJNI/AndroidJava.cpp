// GlobalJavaRef, AndroidJavaInstance, AndroidJavaType, AndroidJavaReflection and _AndroidJNIHelper's
// lookups, signatures and conversions.
#include "ScriptAPI/AndroidJNI/AndroidJava.h"

#include "ScriptAPI/AndroidJNI/AndroidJavaProxy.h"
#include "ScriptAPI/AndroidJNI/AndroidJavaSupport.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <string>

namespace QuarnEngine
{
namespace AndroidJavaCpp
{
using namespace AndroidJavaSupport;
using ScriptRuntime::Ref;
using System::String;

const char* const kRootObjectSignature = "Ljava/lang/Object;";
const char* const kReflectionHelperClass = "com/quarn/bridge/ReflectionHelper";
// The helper's lookups, in order of use.
struct HelperMethod
{
    const char* name;
    const char* signature;
};
const HelperMethod kHelperMethods[] = {
    {"getConstructorID", "(Ljava/lang/Class;Ljava/lang/String;)Ljava/lang/reflect/Constructor;"},
    {"getMethodID", "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Method;"},
    {"getFieldID", "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Field;"},
    {"getFieldSignature", "(Ljava/lang/reflect/Field;)Ljava/lang/String;"},
    {"newProxyInstance", "(JLjava/lang/Class;)Ljava/lang/Object;"},
};
const HelperMethod kReportException = {"setNativeExceptionOnProxy", "(Ljava/lang/Object;JZ)V"};

template <class T> bool IsType(const Ref<System::Type>& type)
{
    return type.Get() == ScriptRuntime::TypeOf<T>().Get();
}

template <class T> T& Unboxed(System::Object* value)
{
    return ScriptRuntime::Unbox<T>(value);
}

std::string ReplaceDots(std::string text)
{
    for (char& c : text)
        if (c == '.')
            c = '/';
    return text;
}

// The array's rank: the runtime's arrays are one-dimensional.
int32_t RankOf(const Ref<System::Type>&)
{
    return 1;
}
} // namespace AndroidJavaCpp

using namespace AndroidJavaCpp;

// GlobalJavaRef ---------------------------------------------------------------------------------------

void GlobalJavaRef::Ctor(void* handle)
{
    System::Object::Ctor();
    m_Disposed = false;
    m_Handle = handle == nullptr ? nullptr : AndroidJNI::NewGlobalRef(handle);
}

GlobalJavaRef::~GlobalJavaRef()
{
    try
    {
        Dispose();
    }
    catch (...)
    {
        // A finaliser lets nothing escape; the reference is lost with the Java side's failure.
    }
}

void GlobalJavaRef::Dispose()
{
    if (m_Disposed)
        return;
    m_Disposed = true;
    if (m_Handle != nullptr)
        AndroidJNIChecked::DeleteGlobalRef(m_Handle);
}

void* GlobalJavaRef::op_Implicit(Ref<GlobalJavaRef> reference)
{
    if (reference.IsNull())
        ScriptRuntime::ThrowNullReference();
    return reference->m_Handle;
}

// AndroidJavaInstance ---------------------------------------------------------------------------------

void AndroidJavaInstance::Ctor(Ref<String> className, Ref<ObjectArray> args)
{
    System::Object::Ctor();
    DebugPrint(String::Concat(SCRIPT_STR("Creating AndroidJavaInstance from ").Get(), className.Get()));
    if (args.IsNull())
        args = ObjectArray::New(1);
    if (className.IsNull())
        ScriptRuntime::ThrowArgumentNull("className");
    m_ClassRef = ScriptRuntime::New<GlobalJavaRef>(AndroidJNIChecked::FindClass(Utf8(ReplaceDots(TextOf(className)))));
    Ref<JValueArray> jniArgs = _AndroidJNIHelper::ToJniArguments(args);
    try
    {
        void* constructorID = _AndroidJNIHelper::ConstructorIdFor(GetRawClass(), args);
        void* object = AndroidJNIChecked::NewObject(GetRawClass(), constructorID, jniArgs);
        m_ObjectRef = ScriptRuntime::New<GlobalJavaRef>(object);
        AndroidJNIChecked::DeleteLocalRef(object);
    }
    catch (...)
    {
        _AndroidJNIHelper::ReleaseJniArguments(args, jniArgs);
        throw;
    }
    _AndroidJNIHelper::ReleaseJniArguments(args, jniArgs);
}

void AndroidJavaInstance::Ctor(void* jobject)
{
    System::Object::Ctor();
    if (jobject == nullptr)
        RaiseBase("AndroidJavaInstance: the Java object handle is 0");
    void* jclass = AndroidJNIChecked::GetObjectClass(jobject);
    m_ObjectRef = ScriptRuntime::New<GlobalJavaRef>(jobject);
    m_ClassRef = ScriptRuntime::New<GlobalJavaRef>(jclass);
    AndroidJNIChecked::DeleteLocalRef(jclass);
}

AndroidJavaInstance::~AndroidJavaInstance()
{
    try
    {
        Dispose(true);
    }
    catch (...)
    {
        // A finaliser lets nothing escape.
    }
}

void AndroidJavaInstance::Dispose()
{
    Dispose(true);
}

void AndroidJavaInstance::Dispose(bool)
{
    if (!m_ObjectRef.IsNull())
    {
        m_ObjectRef->Dispose();
        m_ObjectRef = nullptr;
    }
    if (!m_ClassRef.IsNull())
    {
        m_ClassRef->Dispose();
        m_ClassRef = nullptr;
    }
}

void* AndroidJavaInstance::GetRawObject()
{
    return GlobalJavaRef::op_Implicit(m_ObjectRef);
}

void* AndroidJavaInstance::GetRawClass()
{
    return GlobalJavaRef::op_Implicit(m_ClassRef);
}

Ref<AndroidJavaInstance> AndroidJavaInstance::FromLocalRef(void* jobject)
{
    try
    {
        Ref<AndroidJavaInstance> instance = ScriptRuntime::New<AndroidJavaInstance>(jobject);
        AndroidJNIChecked::DeleteLocalRef(jobject);
        return instance;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(jobject);
        throw;
    }
}

Ref<AndroidJavaType> AndroidJavaInstance::TypeFromLocalRef(void* jclass)
{
    try
    {
        Ref<AndroidJavaType> type = ScriptRuntime::New<AndroidJavaType>(jclass);
        AndroidJNIChecked::DeleteLocalRef(jclass);
        return type;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(jclass);
        throw;
    }
}

void AndroidJavaInstance::DebugPrint(Ref<String> message)
{
    if (s_DebugPrints)
        Debug::Log(message);
}

// AndroidJavaType -------------------------------------------------------------------------------------

void AndroidJavaType::Ctor(Ref<String> className)
{
    System::Object::Ctor();
    DebugPrint(String::Concat(SCRIPT_STR("Creating AndroidJavaType from ").Get(), className.Get()));
    if (className.IsNull())
        ScriptRuntime::ThrowArgumentNull("className");
    m_ClassRef = ScriptRuntime::New<GlobalJavaRef>(AndroidJNIChecked::FindClass(Utf8(ReplaceDots(TextOf(className)))));
    m_ObjectRef = ScriptRuntime::New<GlobalJavaRef>(nullptr);
}

void AndroidJavaType::Ctor(void* jclass)
{
    System::Object::Ctor();
    if (jclass == nullptr)
        RaiseBase("AndroidJavaType: the Java class handle is 0");
    m_ClassRef = ScriptRuntime::New<GlobalJavaRef>(jclass);
    m_ObjectRef = ScriptRuntime::New<GlobalJavaRef>(nullptr);
}

// AndroidJavaReflection -------------------------------------------------------------------------------

void AndroidJavaReflection::EnsureInitialised()
{
    if (s_Initialised)
        return;
    s_Initialised = true;
    void* helper = AndroidJNIChecked::FindClass(Utf8(kReflectionHelperClass));
    s_ReflectionHelperClass = ScriptRuntime::New<GlobalJavaRef>(helper);
    AndroidJNIChecked::DeleteLocalRef(helper);
    void* helperClass = s_ReflectionHelperClass->m_Handle;
    void** slots[] = {&s_GetConstructorID, &s_GetMethodID, &s_GetFieldID, &s_GetFieldSignature, &s_NewProxyInstance};
    for (size_t i = 0; i < std::size(slots); ++i)
        *slots[i] = AndroidJNIChecked::GetStaticMethodID(helperClass, Utf8(kHelperMethods[i].name),
                                                         Utf8(kHelperMethods[i].signature));
    s_SetNativeExceptionOnProxy =
        AndroidJNIChecked::GetStaticMethodID(helperClass, Utf8(kReportException.name), Utf8(kReportException.signature));
    s_MemberGetName = MethodIdByClassName(SCRIPT_STR("java.lang.reflect.Member"), SCRIPT_STR("getName"),
                                          SCRIPT_STR("()Ljava/lang/String;"));
}

void AndroidJavaReflection::ResetClassState()
{
    s_Initialised = false;
    s_ReflectionHelperClass = nullptr;
    s_GetConstructorID = s_GetMethodID = s_GetFieldID = s_GetFieldSignature = nullptr;
    s_NewProxyInstance = s_SetNativeExceptionOnProxy = s_MemberGetName = nullptr;
    AndroidJavaInterfaceProxy::s_IdentityClass = nullptr;
    AndroidJavaInterfaceProxy::s_IdentityMethod = nullptr;
}

bool AndroidJavaReflection::IsPrimitiveType(Ref<System::Type> type)
{
    return !type.IsNull() && type->get_IsPrimitive();
}

bool AndroidJavaReflection::IsAssignable(Ref<System::Type> type, Ref<System::Type> from)
{
    return !type.IsNull() && type->IsAssignableFrom(from);
}

namespace AndroidJavaCpp
{
void* MethodIdByName(const Ref<String>& className, const Ref<String>& methodName, const Ref<String>& signature,
                     bool isStatic)
{
    void* jclass = AndroidJNIChecked::FindClass(Utf8(ReplaceDots(TextOf(className))));
    try
    {
        void* id = isStatic ? AndroidJNIChecked::GetStaticMethodID(jclass, methodName, signature)
                            : AndroidJNIChecked::GetMethodID(jclass, methodName, signature);
        AndroidJNIChecked::DeleteLocalRef(jclass);
        return id;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(jclass);
        throw;
    }
}
} // namespace AndroidJavaCpp

void* AndroidJavaReflection::StaticMethodIdByClassName(Ref<String> className, Ref<String> methodName,
                                                       Ref<String> signature)
{
    return MethodIdByName(className, methodName, signature, true);
}

void* AndroidJavaReflection::MethodIdByClassName(Ref<String> className, Ref<String> methodName, Ref<String> signature)
{
    return MethodIdByName(className, methodName, signature, false);
}

void* AndroidJavaReflection::ReflectedConstructor(void* jclass, Ref<String> signature)
{
    EnsureInitialised();
    Ref<JValueArray> args = JValueArray::New(2);
    (*args)[0].l = jclass;
    void* jsignature = AndroidJNIChecked::NewString(signature);
    (*args)[1].l = jsignature;
    try
    {
        void* result = AndroidJNIChecked::CallStaticObjectMethod(s_ReflectionHelperClass->m_Handle, s_GetConstructorID, args);
        AndroidJNIChecked::DeleteLocalRef(jsignature);
        return result;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(jsignature);
        throw;
    }
}

void* AndroidJavaReflection::ReflectedMethod(void* jclass, Ref<String> methodName, Ref<String> signature, bool isStatic)
{
    EnsureInitialised();
    Ref<JValueArray> args = JValueArray::New(4);
    (*args)[0].l = jclass;
    void* jname = AndroidJNIChecked::NewString(methodName);
    (*args)[1].l = jname;
    void* jsignature = nullptr;
    try
    {
        jsignature = AndroidJNIChecked::NewString(signature);
        (*args)[2].l = jsignature;
        (*args)[3].z = isStatic;
        void* result = AndroidJNIChecked::CallStaticObjectMethod(s_ReflectionHelperClass->m_Handle, s_GetMethodID, args);
        AndroidJNIChecked::DeleteLocalRef(jname);
        AndroidJNIChecked::DeleteLocalRef(jsignature);
        return result;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(jname);
        AndroidJNIChecked::DeleteLocalRef(jsignature);
        throw;
    }
}

void* AndroidJavaReflection::NewInvocationHandler(int64_t proxyHandle, void* interfaceClass)
{
    EnsureInitialised();
    Ref<JValueArray> args = JValueArray::New(2);
    (*args)[0].j = proxyHandle;
    (*args)[1].l = interfaceClass;
    return AndroidJNIChecked::CallStaticObjectMethod(s_ReflectionHelperClass->m_Handle, s_NewProxyInstance, args);
}

void AndroidJavaReflection::ReportProxyException(void* proxy, Ref<System::Exception> exception, bool methodNotFound)
{
    EnsureInitialised();
    Ref<JValueArray> args = JValueArray::New(3);
    (*args)[0].l = proxy;
    (*args)[1].j = static_cast<int64_t>(ScriptRuntime::NewStrongHandle(exception.Get()));
    (*args)[2].z = methodNotFound;
    AndroidJNIChecked::CallStaticVoidMethod(s_ReflectionHelperClass->m_Handle, s_SetNativeExceptionOnProxy, args);
}

// _AndroidJNIHelper: lookups --------------------------------------------------------------------------

namespace AndroidJavaCpp
{
// The reflected lookup, then the direct one when the reflected one raised; the first exception again
// when the direct one finds nothing.
template <class Reflected, class Direct> void* LookUp(Reflected reflected, Direct direct)
{
    void* member = nullptr;
    try
    {
        member = reflected();
        void* id = AndroidJNIChecked::FromReflectedMethod(member);
        AndroidJNIChecked::DeleteLocalRef(member);
        return id;
    }
    catch (const ScriptRuntime::ManagedException& first)
    {
        try
        {
            void* id = direct();
            AndroidJNIChecked::DeleteLocalRef(member);
            if (id != nullptr)
                return id;
        }
        catch (...)
        {
            AndroidJNIChecked::DeleteLocalRef(member);
            throw;
        }
        throw;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(member);
        throw;
    }
}
} // namespace AndroidJavaCpp

void* _AndroidJNIHelper::ConstructorIdFor(void* jclass, Ref<String> signature)
{
    return LookUp([&] { return AndroidJavaReflection::ReflectedConstructor(jclass, signature); },
                  [&] { return AndroidJNIChecked::GetMethodID(jclass, SCRIPT_STR("<init>"), signature); });
}

void* _AndroidJNIHelper::ConstructorIdFor(void* jclass, Ref<ObjectArray> args)
{
    return ConstructorIdFor(jclass, SignatureOf(args));
}

void* _AndroidJNIHelper::MethodIdFor(void* jclass, Ref<String> methodName, Ref<String> signature, bool isStatic)
{
    return LookUp([&] { return AndroidJavaReflection::ReflectedMethod(jclass, methodName, signature, isStatic); },
                  [&] { return MethodIdFallback(jclass, methodName, signature, isStatic); });
}

void* _AndroidJNIHelper::MethodIdFallback(void* jclass, Ref<String> methodName, Ref<String> signature, bool isStatic)
{
    try
    {
        return isStatic ? AndroidJNIChecked::GetStaticMethodID(jclass, methodName, signature)
                        : AndroidJNIChecked::GetMethodID(jclass, methodName, signature);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        return nullptr;
    }
}

// _AndroidJNIHelper: signatures -----------------------------------------------------------------------

void _AndroidJNIHelper::WarnUnsignedByte()
{
    Debug::LogWarning(SCRIPT_STR("AndroidJNIHelper: System.Byte is unsigned and Java's byte is signed; "
                                 "use System.SByte"));
}

namespace AndroidJavaCpp
{
// The signature letter of a primitive type; null for a primitive Java has no type of.
const char* PrimitiveLetter(const Ref<System::Type>& type)
{
    if (IsType<int32_t>(type))
        return "I";
    if (IsType<bool>(type))
        return "Z";
    if (IsType<uint8_t>(type))
    {
        _AndroidJNIHelper::WarnUnsignedByte();
        return "B";
    }
    if (IsType<int8_t>(type))
        return "B";
    if (IsType<int16_t>(type))
        return "S";
    if (IsType<int64_t>(type))
        return "J";
    if (IsType<float>(type))
        return "F";
    if (IsType<double>(type))
        return "D";
    if (IsType<char16_t>(type))
        return "C";
    return nullptr;
}

std::string SignatureText(const Ref<System::Object>& value);

std::string SignatureOfType(const Ref<System::Type>& type, const Ref<System::Object>& value)
{
    if (type->get_IsPrimitive())
    {
        const char* letter = PrimitiveLetter(type);
        return letter != nullptr ? letter : "UNKNOWN";
    }
    if (IsType<String>(type))
        return "Ljava/lang/String;";
    if (!value.IsNull() && !ScriptRuntime::Is<System::Type>(value) && ScriptRuntime::Is<AndroidJavaInterfaceProxy>(value))
    {
        Ref<AndroidJavaInterfaceProxy> proxy = ScriptRuntime::Cast<AndroidJavaInterfaceProxy>(value);
        Ref<AndroidJavaInstance> interfaceClass =
            ScriptRuntime::New<AndroidJavaInstance>(proxy->m_Interface->GetRawClass());
        std::string name = TextOf(interfaceClass->Call<Ref<String>>(SCRIPT_STR("getName"), NoArgs()));
        interfaceClass->Dispose();
        return "L" + name + ";";
    }
    if (IsType<AndroidJavaTask>(type))
        return "Ljava/lang/Runnable;";
    if (IsType<AndroidJavaType>(type))
        return "Ljava/lang/Class;";
    if (IsType<AndroidJavaInstance>(type))
    {
        if (value.IsNull() || ScriptRuntime::Is<System::Type>(value))
            return kRootObjectSignature;
        Ref<AndroidJavaInstance> instance = ScriptRuntime::Cast<AndroidJavaInstance>(value);
        Ref<AndroidJavaInstance> javaClass = instance->Call<Ref<AndroidJavaInstance>>(SCRIPT_STR("getClass"), NoArgs());
        std::string name =
            javaClass.IsNull() ? std::string() : TextOf(javaClass->Call<Ref<String>>(SCRIPT_STR("getName"), NoArgs()));
        if (!javaClass.IsNull())
            javaClass->Dispose();
        return "L" + name + ";";
    }
    if (type->get_IsArray())
        return TextOf(_AndroidJNIHelper::ArraySignatureOf(type->GetElementType(), RankOf(type)));
    const bool isType = !value.IsNull() && ScriptRuntime::Is<System::Type>(value);
    RaiseBase("JNI: unknown signature for type '" + TypeName(type) + "' (obj = " +
              (value.IsNull() ? std::string("null") : TextOf(value->ToString())) + ") " + (isType ? "type" : "instance"));
}

std::string SignatureText(const Ref<System::Object>& value)
{
    if (value.IsNull())
        return kRootObjectSignature;
    Ref<System::Type> type =
        ScriptRuntime::Is<System::Type>(value) ? ScriptRuntime::Cast<System::Type>(value) : value->GetType();
    return SignatureOfType(type, value);
}

std::string ArgumentSignatures(const Ref<ObjectArray>& args)
{
    if (args.IsNull())
        ScriptRuntime::ThrowNullReference();
    std::string text = "(";
    for (const Ref<System::Object>& arg : *args)
        text += SignatureText(arg);
    return text + ")";
}
} // namespace AndroidJavaCpp

Ref<String> _AndroidJNIHelper::SignatureOf(Ref<System::Object> value)
{
    return Utf8(SignatureText(value));
}

Ref<String> _AndroidJNIHelper::SignatureOf(Ref<ObjectArray> args)
{
    return Utf8(ArgumentSignatures(args) + "V");
}

Ref<String> _AndroidJNIHelper::ArraySignatureOf(Ref<System::Type> elementType, int32_t rank)
{
    if (rank != 1)
        RaiseBase("JNI: System.Array in n dimensions is not allowed");
    Ref<System::Object> element = elementType;
    return Utf8("[" + SignatureText(element));
}

Ref<String> _AndroidJNIHelper::SignatureForResult(Ref<ObjectArray> args, Ref<System::Type> resultType)
{
    Ref<System::Object> result = resultType;
    return Utf8(ArgumentSignatures(args) + SignatureText(result));
}

// _AndroidJNIHelper: arguments ------------------------------------------------------------------------

Ref<JValueArray> _AndroidJNIHelper::ToJniArguments(Ref<ObjectArray> args)
{
    if (args.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<JValueArray> result = JValueArray::New(args->Length());
    for (int32_t index = 0; index < args->Length(); ++index)
    {
        System::Object* arg = (*args)[index].Get();
        jvalue& slot = (*result)[index];
        if (arg == nullptr)
            slot.l = nullptr;
        else if (arg->GetClass()->IsValueType() && arg->GetType()->get_IsPrimitive())
        {
            if (IsBox<int32_t>(arg))
                slot.i = Unboxed<int32_t>(arg);
            else if (IsBox<bool>(arg))
                slot.z = Unboxed<bool>(arg);
            else if (IsBox<uint8_t>(arg))
            {
                WarnUnsignedByte();
                slot.b = static_cast<int8_t>(Unboxed<uint8_t>(arg));
            }
            else if (IsBox<int8_t>(arg))
                slot.b = Unboxed<int8_t>(arg);
            else if (IsBox<int16_t>(arg))
                slot.s = Unboxed<int16_t>(arg);
            else if (IsBox<char16_t>(arg))
                slot.c = Unboxed<char16_t>(arg);
            else if (IsBox<int64_t>(arg))
                slot.j = Unboxed<int64_t>(arg);
            else if (IsBox<float>(arg))
                slot.f = Unboxed<float>(arg);
            else if (IsBox<double>(arg))
                slot.d = Unboxed<double>(arg);
        }
        else if (ScriptRuntime::Is<String>(arg))
            slot.l = AndroidJNIChecked::NewString(ScriptRuntime::Cast<String>(arg));
        else if (ScriptRuntime::Is<AndroidJavaType>(arg))
            slot.l = ScriptRuntime::Cast<AndroidJavaType>(arg)->GetRawClass();
        else if (ScriptRuntime::Is<AndroidJavaInstance>(arg))
            slot.l = ScriptRuntime::Cast<AndroidJavaInstance>(arg)->GetRawObject();
        else if (arg->GetType()->get_IsArray())
            slot.l = ArrayToJava(Ref<System::Object>(arg));
        else if (ScriptRuntime::Is<AndroidJavaInterfaceProxy>(arg))
            slot.l = ScriptRuntime::Cast<AndroidJavaInterfaceProxy>(arg)->GetRawProxy();
        else if (arg->GetClass() == ScriptRuntime::ClassOf<AndroidJavaTask>())
            slot.l = TaskToJava(ScriptRuntime::Cast<AndroidJavaTask>(arg));
        else
            RaiseBase("JNI: unknown argument type '" + TypeName(arg->GetType()) + "'");
    }
    return result;
}

void _AndroidJNIHelper::ReleaseJniArguments(Ref<ObjectArray> args, Ref<JValueArray> jniArgs)
{
    if (args.IsNull() || jniArgs.IsNull())
        return;
    const int32_t count = std::min(args->Length(), jniArgs->Length());
    for (int32_t index = 0; index < count; ++index)
    {
        System::Object* arg = (*args)[index].Get();
        if (arg == nullptr)
            continue;
        if (ScriptRuntime::Is<String>(arg) || arg->GetClass() == ScriptRuntime::ClassOf<AndroidJavaTask>() ||
            arg->GetType()->get_IsArray())
            AndroidJNIChecked::DeleteLocalRef((*jniArgs)[index].l);
    }
}

// _AndroidJNIHelper: arrays ---------------------------------------------------------------------------

namespace AndroidJavaCpp
{
template <class T> Ref<System::Array<T>> ArrayAs(const Ref<System::Object>& array)
{
    return ScriptRuntime::Cast<System::Array<T>>(array);
}

void* StringsToJava(const Ref<System::Array<String>>& strings)
{
    void* stringClass = AndroidJNIChecked::FindClass(SCRIPT_STR("java/lang/String"));
    try
    {
        void* result = AndroidJNI::NewObjectArray(strings->Length(), stringClass, nullptr);
        for (int32_t index = 0; index < strings->Length(); ++index)
        {
            void* element = AndroidJNIChecked::NewString((*strings)[index]);
            AndroidJNI::SetObjectArrayElement(result, index, element);
            AndroidJNIChecked::DeleteLocalRef(element);
        }
        AndroidJNIChecked::DeleteLocalRef(stringClass);
        return result;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(stringClass);
        throw;
    }
}

void* InstancesToJava(const Ref<System::Array<AndroidJavaInstance>>& instances)
{
    const int32_t count = instances->Length();
    Ref<System::Array<void*>> handles = System::Array<void*>::New(count);
    void* rootClass = AndroidJNIChecked::FindClass(SCRIPT_STR("java/lang/Object"));
    try
    {
        void* elementClass = nullptr;
        bool mixed = false;
        for (int32_t index = 0; index < count; ++index)
        {
            const Ref<AndroidJavaInstance>& element = (*instances)[index];
            if (element.IsNull())
                continue;
            (*handles)[index] = element->GetRawObject();
            void* elementOwnClass = element->GetRawClass();
            if (elementClass == nullptr)
                elementClass = elementOwnClass;
            else if (!mixed && elementOwnClass != elementClass)
                mixed = true;
        }
        void* result = AndroidJNIChecked::ToObjectArray(handles, mixed ? rootClass : elementClass);
        AndroidJNIChecked::DeleteLocalRef(rootClass);
        return result;
    }
    catch (...)
    {
        AndroidJNIChecked::DeleteLocalRef(rootClass);
        throw;
    }
}
} // namespace AndroidJavaCpp

void* _AndroidJNIHelper::ArrayToJava(Ref<System::Object> array)
{
    if (array.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<System::Type> arrayType = array->GetType();
    if (!arrayType->get_IsArray())
        RaiseBase("JNI: not an array: '" + TypeName(arrayType) + "'");
    Ref<System::Type> element = arrayType->GetElementType();
    if (element->get_IsPrimitive())
    {
        if (IsType<int32_t>(element))
            return AndroidJNIChecked::ToIntArray(ArrayAs<int32_t>(array));
        if (IsType<bool>(element))
            return AndroidJNIChecked::ToBooleanArray(ArrayAs<bool>(array));
        if (IsType<uint8_t>(element))
        {
            WarnUnsignedByte();
            return AndroidJNIChecked::ToByteArray(ArrayAs<uint8_t>(array));
        }
        if (IsType<int8_t>(element))
            return AndroidJNIChecked::ToSByteArray(ArrayAs<int8_t>(array));
        if (IsType<int16_t>(element))
            return AndroidJNIChecked::ToShortArray(ArrayAs<int16_t>(array));
        if (IsType<int64_t>(element))
            return AndroidJNIChecked::ToLongArray(ArrayAs<int64_t>(array));
        if (IsType<float>(element))
            return AndroidJNIChecked::ToFloatArray(ArrayAs<float>(array));
        if (IsType<double>(element))
            return AndroidJNIChecked::ToDoubleArray(ArrayAs<double>(array));
        if (IsType<char16_t>(element))
            return AndroidJNIChecked::ToCharArray(ArrayAs<char16_t>(array));
        return nullptr;
    }
    if (IsType<String>(element))
        return StringsToJava(ArrayAs<String>(array));
    if (IsType<AndroidJavaInstance>(element))
        return InstancesToJava(ArrayAs<AndroidJavaInstance>(array));
    RaiseBase("JNI: unknown array element type '" + TypeName(element) + "'");
}

Ref<System::Object> _AndroidJNIHelper::ArrayFromJavaOfType(void* array, Ref<System::Type> arrayType)
{
    Ref<System::Type> element = arrayType->GetElementType();
    if (element.IsNull())
        RaiseBase("JNI: not an array type: '" + TypeName(arrayType) + "'");
    if (element->get_IsPrimitive())
    {
        if (IsType<int32_t>(element))
            return AndroidJNIChecked::FromIntArray(array);
        if (IsType<bool>(element))
            return AndroidJNIChecked::FromBooleanArray(array);
        if (IsType<uint8_t>(element))
        {
            WarnUnsignedByte();
            return AndroidJNIChecked::FromByteArray(array);
        }
        if (IsType<int8_t>(element))
            return AndroidJNIChecked::FromSByteArray(array);
        if (IsType<int16_t>(element))
            return AndroidJNIChecked::FromShortArray(array);
        if (IsType<int64_t>(element))
            return AndroidJNIChecked::FromLongArray(array);
        if (IsType<float>(element))
            return AndroidJNIChecked::FromFloatArray(array);
        if (IsType<double>(element))
            return AndroidJNIChecked::FromDoubleArray(array);
        if (IsType<char16_t>(element))
            return AndroidJNIChecked::FromCharArray(array);
        return nullptr;
    }
    if (IsType<String>(element))
    {
        const int32_t count = AndroidJNIChecked::GetArrayLength(array);
        Ref<System::Array<String>> strings = System::Array<String>::New(count);
        for (int32_t index = 0; index < count; ++index)
        {
            void* item = AndroidJNI::GetObjectArrayElement(array, index);
            (*strings)[index] = AndroidJNIChecked::GetStringChars(item);
            AndroidJNIChecked::DeleteLocalRef(item);
        }
        return strings;
    }
    if (IsType<AndroidJavaInstance>(element))
    {
        const int32_t count = AndroidJNIChecked::GetArrayLength(array);
        Ref<System::Array<AndroidJavaInstance>> instances = System::Array<AndroidJavaInstance>::New(count);
        for (int32_t index = 0; index < count; ++index)
        {
            void* item = AndroidJNI::GetObjectArrayElement(array, index);
            if (item != nullptr)
                (*instances)[index] = ScriptRuntime::New<AndroidJavaInstance>(item);
            AndroidJNIChecked::DeleteLocalRef(item);
        }
        return instances;
    }
    RaiseBase("JNI: unknown array element type '" + TypeName(element) + "'");
}
} // namespace QuarnEngine
