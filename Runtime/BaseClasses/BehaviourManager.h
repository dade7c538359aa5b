#pragma once
// The frame-update behaviour manager: its walk calls Behaviour::Update on every listed behaviour.
// The "Update/ScriptRunBehaviourUpdate" player-loop step runs it once per frame.
//
// Threads: main thread.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

class BehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
