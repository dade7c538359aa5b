#pragma once
// Script classes of the level session's tests: a process that runs until the test releases it, then
// ends (finished), and tells a load waiting for it whether it may go on.
#include "Game/SceneRequests/ISceneLoadPermit.h"
#include "Game/SceneRequests/SceneTargetLoader.h"

#include <cstdint>

namespace GameTests
{
using ScriptRuntime::Ref;

class ReleasedProcess : public Ostrevan::TaskBehaviour, public Brenvik::ISceneLoadPermit
{
    SCRIPT_CLASS(ReleasedProcess, Ostrevan::TaskBehaviour)

public:
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;
    bool get_AllowsLoad() override { return allowsLoad; }

    bool released = false;
    bool allowsLoad = false;
    int32_t runs = 0;
};
} // namespace GameTests
