#pragma once
// The late-update behaviour manager: its walk calls Behaviour::LateUpdate on every listed behaviour.
// The "PreLateUpdate/ScriptRunBehaviourLateUpdate" step runs it once per frame, after animation.
//
// Threads: main thread.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
