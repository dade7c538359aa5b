#pragma once
// A fourth frame-update manager (its walk calls Behaviour::Update). The process creates it with
// the others, but nothing registers with it and no step runs it, so it has no accessor.
//
// Threads: main thread.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

class UpdateManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};
