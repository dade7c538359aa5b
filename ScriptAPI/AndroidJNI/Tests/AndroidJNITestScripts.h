#pragma once
// The proxy the Java bridge tests hand to Java, written as game code writes one: a Java listener
// interface whose calls it keeps. The module "AndroidJNITests.dll" is generated from this header
// (Tests/Generated/AndroidJNITestScripts.cpp).
#include "ScriptAPI/AndroidJNI/AndroidJavaProxy.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace AndroidJNITestScripts
{
void RegisterAndroidJNITestScripts();

class ListenerProxy final : public QuarnEngine::AndroidJavaInterfaceProxy
{
    SCRIPT_CLASS(ListenerProxy, QuarnEngine::AndroidJavaInterfaceProxy)

public:
    void Ctor() { AndroidJavaInterfaceProxy::Ctor(SCRIPT_STR("com.example.Listener")); }

    // A Java object argument (null arrives as an AndroidJavaInstance parameter).
    void onObject(ScriptRuntime::Ref<QuarnEngine::AndroidJavaInstance> value)
    {
        ++m_ObjectCalls;
        m_LastObjectWasNull = value.IsNull();
    }
    int32_t onCount(int32_t count)
    {
        m_LastCount = count;
        return count + 1;
    }
    void onFail() { ScriptRuntime::ThrowInvalidOperation("listener failed"); }

    int32_t m_ObjectCalls = 0;
    bool m_LastObjectWasNull = false;
    int32_t m_LastCount = 0;
};
} // namespace AndroidJNITestScripts
