#pragma once
// The script components SingletonLookupBench uses: a manager over the Singleton base, a dependency and a
// requester over the behaviour base, a behaviour that fills the registered instances, and a resolver that
// answers what it holds. The module "SingletonLookupBench.dll" is generated from this header
// (Generated/SingletonLookupBench.cpp).
#include "Libraries/StandardScripts/Behaviours/ComponentResolvers.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace SingletonLookupBench
{
class BenchManager : public Ostrevan::Singleton<BenchManager>
{
    SCRIPT_CLASS(BenchManager, Ostrevan::Singleton<BenchManager>)
};

class Dependency : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(Dependency, Ostrevan::ExtendedBehaviour)
};

class Requester : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(Requester, Ostrevan::ExtendedBehaviour)
};

// What the registered instances hold: no Dependency, so a lookup scans all of them.
class Unrelated : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(Unrelated, Ostrevan::ExtendedBehaviour)
};

// Found by no search of the chain: only the last resolver answers it.
class Remote : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(Remote, Ostrevan::ExtendedBehaviour)
};

class HeldResolver : public System::Object, public Ostrevan::IComponentResolver
{
    SCRIPT_CLASS(HeldResolver, System::Object)

public:
    ScriptRuntime::Ref<System::Object> Resolve(ScriptRuntime::Ref<QuarnEngine::Transform>, ScriptRuntime::Ref<System::Type>,
                                               ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<QuarnEngine::Component>,
                                               bool) override
    {
        return m_Answer;
    }
    ScriptRuntime::Ref<System::Object> m_Answer;
};

// The module "SingletonLookupBench.dll"; once, after the library.
void RegisterSingletonLookupBenchScripts();
} // namespace SingletonLookupBench
