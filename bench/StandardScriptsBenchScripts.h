#pragma once
// The script components and routines StandardScriptsBench runs: a library behaviour whose initialisation
// yields a routine set of two nested routines, and a plain behaviour that starts the same nested routines
// as an engine coroutine in Start, and a link of a dependency chain that passes every change on. The module "StandardScriptsBench.dll" is generated from this header
// (Generated/StandardScriptsBench.cpp).
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace StandardScriptsBench
{
// A nested routine with one step and nothing to wait for.
ScriptRuntime::Ref<System::Collections::IEnumerator> Nested();

class InitializedBehaviour : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(InitializedBehaviour, Ostrevan::ExtendedBehaviour)

public:
    ScriptRuntime::Ref<System::Object> OnInitialize() override;

private:
    ScriptRuntime::Ref<System::Collections::IEnumerator> Initialize();
};

class CoroutineBehaviour : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CoroutineBehaviour, QuarnEngine::MonoBehaviour)

public:
    void Start();

private:
    ScriptRuntime::Ref<System::Collections::IEnumerator> Run();
};

// A link of a chain: while initialising it records s_Previous as its dependency; each scheduled refresh
// counts itself and notifies its own dependents, unless s_Direct (the peer that calls OnRefresh itself).
class ChainBehaviour : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ChainBehaviour, Ostrevan::ExtendedBehaviour)

public:
    ScriptRuntime::Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    static inline ScriptRuntime::Ref<ChainBehaviour> s_Previous;
    static inline int32_t s_Refreshes = 0;
    static inline bool s_Direct = false;
};

// The module "StandardScriptsBench.dll"; once, after the library.
void RegisterStandardScriptsBenchScripts();
} // namespace StandardScriptsBench
