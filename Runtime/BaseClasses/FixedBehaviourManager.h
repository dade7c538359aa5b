#pragma once
// The fixed-step behaviour manager: its walk calls Behaviour::FixedUpdate on every listed
// behaviour. The "FixedUpdate/ScriptRunBehaviourFixedUpdate" step runs it once per fixed step while
// the world plays.
//
// Threads: main thread.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
