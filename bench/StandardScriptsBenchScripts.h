#pragma once
// The script components and routines StandardScriptsBench runs: a library behaviour whose initialisation
// yields a routine set of two nested routines, and a plain behaviour that starts the same nested routines
// as an engine coroutine in Start. The module "StandardScriptsBench.dll" is generated from this header
// (Generated/StandardScriptsBench.cpp).
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/MonoBehaviour.h"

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

// The module "StandardScriptsBench.dll"; once, after the library.
void RegisterStandardScriptsBenchScripts();
} // namespace StandardScriptsBench
