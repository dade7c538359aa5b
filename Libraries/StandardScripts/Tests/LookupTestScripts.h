#pragma once
// Script classes of the singleton, component lookup and reflection bridge tests: managers over both
// singleton bases (each records the availability message), a behaviour that runs a test's code in its
// Awake (to ask before a manager woke), a named dependency, a resolver a test scripts, and a small class
// family for the reflection queries. Registered in "StandardScriptsTests.dll" with the other test scripts.
#include "Libraries/StandardScripts/Behaviours/ComponentResolvers.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"

#include <functional>

namespace StandardScriptsTests
{
class Manager : public Ostrevan::Singleton<Manager>
{
    SCRIPT_CLASS(Manager, Ostrevan::Singleton<Manager>)

public:
    void OnSingletonAvailable() { LifeRecorder::Record("Manager available"); }
};

class OptOutManager : public Ostrevan::Singleton<OptOutManager>
{
    SCRIPT_CLASS(OptOutManager, Ostrevan::Singleton<OptOutManager>)

public:
    bool IsSingletonObject() override { return false; }
    void OnSingletonAvailable() { LifeRecorder::Record("OptOutManager available"); }
};

class PlainManager : public Ostrevan::SingletonMonoBehaviour<PlainManager>
{
    SCRIPT_CLASS(PlainManager, Ostrevan::SingletonMonoBehaviour<PlainManager>)

public:
    void OnSingletonAvailable() { LifeRecorder::Record("PlainManager available"); }
};

class OptOutPlainManager : public Ostrevan::SingletonMonoBehaviour<OptOutPlainManager>
{
    SCRIPT_CLASS(OptOutPlainManager, Ostrevan::SingletonMonoBehaviour<OptOutPlainManager>)

public:
    bool IsSingletonObject() override { return false; }
    void OnSingletonAvailable() { LifeRecorder::Record("OptOutPlainManager available"); }
};

// Runs s_OnAwake (when set) in its Awake: put before a manager on one object, it asks first.
class AwakeHook : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AwakeHook, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    SCRIPT_HIDDEN static std::function<void()>& OnAwake();
};

// A dependency looked up by its own name rather than its object's.
class NamedRecorder : public LifeRecorder, public Ostrevan::INamedObject
{
    SCRIPT_CLASS(NamedRecorder, LifeRecorder)

public:
    Ref<System::String> get_Name() override { return m_LookupName; }
    Ref<System::String> m_LookupName;
};

// A resolver answering m_Answer and counting the questions.
class ScriptedResolver : public System::Object, public Ostrevan::IComponentResolver
{
    SCRIPT_CLASS(ScriptedResolver, System::Object)

public:
    Ref<System::Object> Resolve(Ref<QuarnEngine::Transform> start, Ref<System::Type> type, Ref<System::String> name,
                                Ref<QuarnEngine::Component> requester, bool includeInactive) override;
    Ref<System::Object> m_Answer;
    int32_t m_Questions = 0;
};

// The reflection bridge's class family: a base and a derived class with fields, a property, a method, a
// nested class, and members hidden from registration.
class ReflectedBase : public System::Object
{
    SCRIPT_CLASS(ReflectedBase, System::Object)

public:
    int32_t m_BaseField = 0;
    void BaseMethod() {}
};

class ReflectedDerived : public ReflectedBase
{
    SCRIPT_CLASS(ReflectedDerived, ReflectedBase)

public:
    class Inner : public System::Object
    {
        SCRIPT_CLASS(Inner, System::Object)
    };

    int32_t get_Size() { return m_Size; }
    static int32_t Twice(int32_t value) { return value * 2; }
    template <class T> SCRIPT_HIDDEN T Convert() { return T(); }
    SCRIPT_HIDDEN bool operator==(const ReflectedDerived&) const { return true; }

    int32_t m_Size = 0;

private:
    static inline int32_t s_Count = 0;
};
} // namespace StandardScriptsTests
