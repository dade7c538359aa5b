// Interface proxies and tasks, the entry of Java calls on proxies, and boxing between script values and
// Java objects.
#include "ScriptAPI/AndroidJNI/AndroidJavaProxy.h"

#include "ScriptAPI/AndroidJNI/AndroidJavaSupport.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <cstring>
#include <optional>
#include <string>

namespace QuarnEngine
{
namespace AndroidJavaProxyCpp
{
using namespace AndroidJavaSupport;
using ScriptRuntime::Ref;
using System::String;

const char* const kRunnableInterface = "java.lang.Runnable";

Ref<ObjectArray> OneArg(Ref<System::Object> value)
{
    Ref<ObjectArray> args = ObjectArray::New(1);
    (*args)[0] = value;
    return args;
}

Ref<AndroidJavaInstance> NewJava(const char* className, Ref<System::Object> value)
{
    return ScriptRuntime::New<AndroidJavaInstance>(String::FromUtf8(className), OneArg(value));
}
} // namespace AndroidJavaProxyCpp

using namespace AndroidJavaProxyCpp;

// AndroidJavaInterfaceProxy ---------------------------------------------------------------------------

void AndroidJavaInterfaceProxy::EnsureIdentity()
{
    if (!s_IdentityClass.IsNull())
        return;
    void* jclass = AndroidJNIChecked::FindClass(SCRIPT_STR("java/lang/System"));
    s_IdentityClass = ScriptRuntime::New<GlobalJavaRef>(jclass);
    AndroidJNIChecked::DeleteLocalRef(jclass);
    Ref<ObjectArray> oneObject = ObjectArray::New(1);
    (*oneObject)[0] = ScriptRuntime::TypeOf<AndroidJavaInstance>();
    s_IdentityMethod = _AndroidJNIHelper::MethodIdFor<int32_t>(s_IdentityClass->m_Handle, SCRIPT_STR("identityHashCode"),
                                                                   oneObject, true);
}

void AndroidJavaInterfaceProxy::Ctor(Ref<String> javaInterface)
{
    Ctor(ScriptRuntime::New<AndroidJavaType>(javaInterface));
}

void AndroidJavaInterfaceProxy::Ctor(Ref<AndroidJavaType> javaInterface)
{
    System::Object::Ctor();
    EnsureIdentity();
    m_WeakProxy = nullptr;
    m_Interface = javaInterface;
}

AndroidJavaInterfaceProxy::~AndroidJavaInterfaceProxy()
{
    try
    {
        AndroidJNIChecked::DeleteWeakGlobalRef(m_WeakProxy);
    }
    catch (...)
    {
        // A finaliser lets nothing escape.
    }
}

Ref<AndroidJavaInstance> AndroidJavaInterfaceProxy::Invoke(Ref<String> methodName, Ref<System::Array<AndroidJavaInstance>> javaArgs)
{
    if (javaArgs.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<ObjectArray> args = ObjectArray::New(javaArgs->Length());
    for (int32_t index = 0; index < javaArgs->Length(); ++index)
    {
        const Ref<AndroidJavaInstance>& javaArg = (*javaArgs)[index];
        (*args)[index] = _AndroidJNIHelper::UnboxFromJava(javaArg);
        if (!ScriptRuntime::Is<AndroidJavaInstance>((*args)[index]) && !javaArg.IsNull())
            javaArg->Dispose();
    }
    return Invoke(methodName, args);
}

Ref<AndroidJavaInstance> AndroidJavaInterfaceProxy::Invoke(Ref<String> methodName, Ref<ObjectArray> args)
{
    if (args.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<System::Array<System::Type>> types = System::Array<System::Type>::New(args->Length());
    for (int32_t index = 0; index < args->Length(); ++index)
        (*types)[index] = (*args)[index].IsNull() ? ScriptRuntime::TypeOf<AndroidJavaInstance>() : (*args)[index]->GetType();
    std::optional<ScriptRuntime::ManagedException> raised;
    try
    {
        using System::Reflection::BindingFlags;
        const BindingFlags flags = static_cast<BindingFlags>(
            static_cast<int32_t>(BindingFlags::Public) | static_cast<int32_t>(BindingFlags::NonPublic) |
            static_cast<int32_t>(BindingFlags::Instance) | static_cast<int32_t>(BindingFlags::Static));
        Ref<System::Reflection::MethodInfo> method = GetType()->GetMethod(methodName, flags, types);
        if (!method.IsNull())
            return _AndroidJNIHelper::BoxToJava(method->Invoke(this, args));
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        if (e.Is<System::Reflection::TargetInvocationException>() && !e.Get()->GetInnerException().IsNull())
            raised.emplace(e.Get()->GetInnerException());
        else
            raised.emplace(e.GetRef());
    }
    std::string text = TypeName(GetType()) + "." + TextOf(methodName) + "(";
    for (int32_t index = 0; index < types->Length(); ++index)
        text += (index > 0 ? ", " : "") + TypeName((*types)[index]);
    text += ")";
    if (raised)
        ScriptRuntime::Raise(ScriptRuntime::New<System::Reflection::TargetInvocationException>(
            String::FromUtf8(text), raised->GetRef()));
    AndroidJavaReflection::ReportProxyException(
        GetRawProxy(), ScriptRuntime::New<System::Exception>(String::FromUtf8("No such proxy method: " + text)), true);
    return nullptr;
}

void* AndroidJavaInterfaceProxy::GetRawProxy()
{
    void* local = nullptr;
    if (m_WeakProxy != nullptr)
    {
        local = AndroidJNI::NewLocalRef(m_WeakProxy);
        if (local == nullptr)
        {
            AndroidJNI::DeleteWeakGlobalRef(m_WeakProxy);
            m_WeakProxy = nullptr;
        }
    }
    if (local == nullptr)
    {
        local = _AndroidJNIHelper::ProxyToJava(this);
        m_WeakProxy = AndroidJNI::NewWeakGlobalRef(local);
    }
    return local;
}

Ref<AndroidJavaInstance> AndroidJavaInterfaceProxy::GetProxyObject()
{
    return AndroidJavaInstance::FromLocalRef(GetRawProxy());
}

void AndroidJavaTaskProxy::Ctor(Ref<AndroidJavaTask> task)
{
    AndroidJavaInterfaceProxy::Ctor(String::FromUtf8(kRunnableInterface));
    m_Task = task;
}

void AndroidJavaTaskProxy::run()
{
    if (m_Task.IsNull())
        ScriptRuntime::ThrowNullReference();
    m_Task->Invoke();
}

// _AndroidJNIHelper: proxies, tasks and boxing ---------------------------------------------------------

void* _AndroidJNIHelper::ProxyToJava(Ref<AndroidJavaInterfaceProxy> proxy)
{
    if (proxy.IsNull())
        ScriptRuntime::ThrowNullReference();
    const ScriptRuntime::GCHandleNumber handle = ScriptRuntime::NewStrongHandle(proxy.Get());
    try
    {
        return AndroidJavaReflection::NewInvocationHandler(static_cast<int64_t>(handle), proxy->m_Interface->GetRawClass());
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        ScriptRuntime::FreeHandle(handle);
        throw;
    }
}

void* _AndroidJNIHelper::TaskToJava(Ref<AndroidJavaTask> task)
{
    return ProxyToJava(ScriptRuntime::New<AndroidJavaTaskProxy>(task));
}

void* _AndroidJNIHelper::InvokeProxyMethod(Ref<AndroidJavaInterfaceProxy> proxy, void* jmethodName, void* jargs)
{
    try
    {
        const int32_t count = jargs == nullptr ? 0 : AndroidJNIChecked::GetArrayLength(jargs);
        Ref<System::Array<AndroidJavaInstance>> javaArgs = System::Array<AndroidJavaInstance>::New(count);
        for (int32_t index = 0; index < count; ++index)
        {
            void* element = AndroidJNIChecked::GetObjectArrayElement(jargs, index);
            if (element != nullptr)
                (*javaArgs)[index] = ScriptRuntime::New<AndroidJavaInstance>(element);
        }
        Ref<String> methodName = AndroidJNI::GetStringChars(jmethodName);
        Ref<AndroidJavaInstance> result = proxy->Invoke(methodName, javaArgs);
        if (result.IsNull())
            return nullptr;
        void* local = AndroidJNI::NewLocalRef(result->GetRawObject());
        result->Dispose();
        return local;
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        AndroidJavaReflection::ReportProxyException(proxy->GetRawProxy(), e.GetRef(), false);
        return nullptr;
    }
}

Ref<AndroidJavaInstance> _AndroidJNIHelper::BoxToJava(Ref<System::Object> value)
{
    System::Object* object = value.Get();
    if (object == nullptr)
        return nullptr;
    if (object->GetClass()->IsValueType() && object->GetType()->get_IsPrimitive())
    {
        if (IsBox<int32_t>(object))
            return NewJava("java.lang.Integer", value);
        if (IsBox<bool>(object))
            return NewJava("java.lang.Boolean", value);
        if (IsBox<uint8_t>(object))
        {
            WarnUnsignedByte();
            return NewJava("java.lang.Byte", ScriptRuntime::Box(static_cast<int8_t>(ScriptRuntime::Unbox<uint8_t>(object))));
        }
        if (IsBox<int8_t>(object))
            return NewJava("java.lang.Byte", value);
        if (IsBox<int16_t>(object))
            return NewJava("java.lang.Short", value);
        if (IsBox<int64_t>(object))
            return NewJava("java.lang.Long", value);
        if (IsBox<float>(object))
            return NewJava("java.lang.Float", value);
        if (IsBox<double>(object))
            return NewJava("java.lang.Double", value);
        if (IsBox<char16_t>(object))
            return NewJava("java.lang.Character", value);
        RaiseBase("JNI: unknown Java type for the value type '" + TypeName(object->GetType()) + "'");
    }
    if (ScriptRuntime::Is<String>(object))
        return NewJava("java.lang.String", value);
    if (ScriptRuntime::Is<AndroidJavaType>(object))
        return ScriptRuntime::New<AndroidJavaInstance>(ScriptRuntime::Cast<AndroidJavaType>(object)->GetRawClass());
    if (ScriptRuntime::Is<AndroidJavaInstance>(object))
        return ScriptRuntime::Cast<AndroidJavaInstance>(object);
    if (object->GetType()->get_IsArray())
        return AndroidJavaInstance::FromLocalRef(ArrayToJava(value));
    if (ScriptRuntime::Is<AndroidJavaInterfaceProxy>(object))
        return ScriptRuntime::Cast<AndroidJavaInterfaceProxy>(object)->GetProxyObject();
    if (object->GetClass() == ScriptRuntime::ClassOf<AndroidJavaTask>())
        return AndroidJavaInstance::FromLocalRef(TaskToJava(ScriptRuntime::Cast<AndroidJavaTask>(object)));
    RaiseBase("JNI: unknown Java type for the script type '" + TypeName(object->GetType()) + "'");
}

Ref<System::Object> _AndroidJNIHelper::UnboxFromJava(Ref<AndroidJavaInstance> object)
{
    if (object.IsNull())
        return nullptr;
    Ref<AndroidJavaInstance> javaClass = object->Call<Ref<AndroidJavaInstance>>(SCRIPT_STR("getClass"), NoArgs());
    struct DisposeClass
    {
        Ref<AndroidJavaInstance>& m_Class;
        ~DisposeClass()
        {
            if (!m_Class.IsNull())
                m_Class->Dispose(true);
        }
    } disposeClass{javaClass};
    if (javaClass.IsNull())
        return object;
    const std::string name = TextOf(javaClass->Call<Ref<String>>(SCRIPT_STR("getName"), NoArgs()));
    using ScriptRuntime::Box;
    if (name == "java.lang.Integer")
        return Box(object->Call<int32_t>(SCRIPT_STR("intValue"), NoArgs()));
    if (name == "java.lang.Boolean")
        return Box(object->Call<bool>(SCRIPT_STR("booleanValue"), NoArgs()));
    if (name == "java.lang.Byte")
        return Box(object->Call<int8_t>(SCRIPT_STR("byteValue"), NoArgs()));
    if (name == "java.lang.Short")
        return Box(object->Call<int16_t>(SCRIPT_STR("shortValue"), NoArgs()));
    if (name == "java.lang.Long")
        return Box(object->Call<int64_t>(SCRIPT_STR("longValue"), NoArgs()));
    if (name == "java.lang.Float")
        return Box(object->Call<float>(SCRIPT_STR("floatValue"), NoArgs()));
    if (name == "java.lang.Double")
        return Box(object->Call<double>(SCRIPT_STR("doubleValue"), NoArgs()));
    if (name == "java.lang.Character")
        return Box(object->Call<char16_t>(SCRIPT_STR("charValue"), NoArgs()));
    if (name == "java.lang.String")
        return object->Call<Ref<String>>(SCRIPT_STR("toString"), NoArgs());
    if (name == "java.lang.Class")
        return ScriptRuntime::New<AndroidJavaType>(object->GetRawObject());
    if (javaClass->Call<bool>(SCRIPT_STR("isArray"), NoArgs()))
        return UnboxJavaArray(object);
    return object;
}

Ref<System::Object> _AndroidJNIHelper::UnboxJavaArray(Ref<AndroidJavaInstance> array)
{
    if (array.IsNull())
        return nullptr;
    Ref<AndroidJavaType> arrays = ScriptRuntime::New<AndroidJavaType>(SCRIPT_STR("java.lang.reflect.Array"));
    Ref<AndroidJavaInstance> arrayClass = array->Call<Ref<AndroidJavaInstance>>(SCRIPT_STR("getClass"), NoArgs());
    Ref<AndroidJavaInstance> component =
        arrayClass->Call<Ref<AndroidJavaInstance>>(SCRIPT_STR("getComponentType"), NoArgs());
    const std::string name = TextOf(component->Call<Ref<String>>(SCRIPT_STR("getName"), NoArgs()));
    const int32_t length = arrays->CallStatic<int32_t>(SCRIPT_STR("getLength"), OneArg(array));
    Ref<System::Type> elementType;
    if (component->Call<bool>(SCRIPT_STR("isPrimitive"), NoArgs()))
    {
        if (name == "int")
            elementType = ScriptRuntime::TypeOf<int32_t>();
        else if (name == "boolean")
            elementType = ScriptRuntime::TypeOf<bool>();
        else if (name == "byte")
            elementType = ScriptRuntime::TypeOf<int8_t>();
        else if (name == "short")
            elementType = ScriptRuntime::TypeOf<int16_t>();
        else if (name == "long")
            elementType = ScriptRuntime::TypeOf<int64_t>();
        else if (name == "float")
            elementType = ScriptRuntime::TypeOf<float>();
        else if (name == "double")
            elementType = ScriptRuntime::TypeOf<double>();
        else if (name == "char")
            elementType = ScriptRuntime::TypeOf<char16_t>();
        else
            RaiseBase("JNI: unknown Java primitive array element type '" + name + "'");
    }
    else if (name == "java.lang.String")
        elementType = ScriptRuntime::TypeOf<String>();
    else if (name == "java.lang.Class")
        elementType = ScriptRuntime::TypeOf<AndroidJavaType>();
    else
        elementType = ScriptRuntime::TypeOf<AndroidJavaInstance>();
    ScriptRuntime::Class* elementClass = elementType->GetRuntimeClass();
    Ref<System::Object> result = Ref<System::Object>::Adopt(ScriptRuntime::ArrayObject::Create(elementClass, length));
    auto* data = static_cast<ScriptRuntime::ArrayObject*>(result.Get());
    for (int32_t index = 0; index < length; ++index)
    {
        Ref<ObjectArray> args = ObjectArray::New(2);
        (*args)[0] = array;
        (*args)[1] = ScriptRuntime::Box(index);
        Ref<System::Object> value =
            UnboxFromJava(arrays->CallStatic<Ref<AndroidJavaInstance>>(SCRIPT_STR("get"), args));
        if (elementClass->IsValueType())
        {
            if (!value.IsNull())
                std::memcpy(data->GetData() + index * static_cast<int64_t>(elementClass->GetArrayElementSize()),
                            ScriptRuntime::UnboxAddress(value.Get()),
                            static_cast<size_t>(elementClass->GetArrayElementSize()));
        }
        else
            data->SetObject(index, value.Get());
    }
    return result;
}
} // namespace QuarnEngine
