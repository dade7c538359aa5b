#pragma once
// Java calling scripts: AndroidJavaInterfaceProxy, a script object implementing a Java interface whose
// Java calls arrive (through _AndroidJNIHelper.InvokeProxyMethod) as calls of its script methods chosen by
// name and argument types, and AndroidJavaTaskProxy, through which Java runs an AndroidJavaTask as a
// runnable. The Java proxy object is made on first use and kept through a weak global reference, so it
// lives as long as Java holds it. Main thread.
#include "ScriptAPI/AndroidJNI/AndroidJava.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class AndroidJavaInterfaceProxy : public System::Object
{
    SCRIPT_CLASS(AndroidJavaInterfaceProxy, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    void Ctor(Ref<System::String> javaInterface);
    void Ctor(Ref<AndroidJavaType> javaInterface);
    ~AndroidJavaInterfaceProxy() override;

    // The script method of that name whose parameter types are the arguments' (AndroidJavaInstance for
    // a null one), its result boxed for Java; a missing method is reported to Java and gives null.
    virtual Ref<AndroidJavaInstance> Invoke(Ref<System::String> methodName, Ref<ObjectArray> args);
    // The Java arguments unboxed, then the call above.
    virtual Ref<AndroidJavaInstance> Invoke(Ref<System::String> methodName, Ref<System::Array<AndroidJavaInstance>> javaArgs);
    // A local reference to the Java proxy object, made when there is none alive.
    void* GetRawProxy();
    Ref<AndroidJavaInstance> GetProxyObject();

    Ref<AndroidJavaType> m_Interface;
    void* m_WeakProxy = nullptr;
    static inline Ref<GlobalJavaRef> s_IdentityClass;
    static inline void* s_IdentityMethod = nullptr;

private:
    static void EnsureIdentity();
};

class AndroidJavaTaskProxy final : public AndroidJavaInterfaceProxy
{
    SCRIPT_CLASS(AndroidJavaTaskProxy, AndroidJavaInterfaceProxy)

public:
    void Ctor(Ref<AndroidJavaTask> task);
    // The runnable's method: runs the task (a null task raises NullReferenceException).
    void run();

    Ref<AndroidJavaTask> m_Task;
};
} // namespace QuarnEngine
