#pragma once
// The script component BehaviourUpdateBench runs: an empty Update, virtual so the peer can call the same
// method directly. The module "BehaviourBench.dll" is generated from this header
// (Generated/BehaviourUpdateBench.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace BehaviourUpdateBench
{
class EmptyUpdater : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EmptyUpdater, QuarnEngine::MonoBehaviour)

public:
    virtual void Update() {}
};

// The module "BehaviourBench.dll"; once, after the core module.
void RegisterBehaviourBenchScripts();
} // namespace BehaviourUpdateBench
