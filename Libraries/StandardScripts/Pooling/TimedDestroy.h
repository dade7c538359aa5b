#pragma once
// Removes a game object (the target's, or its own when the target is null or destroyed) through the
// pool-aware destroy once delay seconds of Time.time have passed since it was enabled; disabling cancels,
// so a pooled object re-arms on reuse. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class TimedDestroy : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TimedDestroy, QuarnEngine::MonoBehaviour)

public:
    // A later DestroyNow does nothing.
    void Cancel() { done = true; }
    // Once: the pool-aware destroy of the target's (or own) game object.
    void DestroyNow();

    float delay = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::Component> target;

private:
    void OnEnable();
    void OnDisable();
    void Update();

    float startTime = 0.0f;
    bool done = false;
};
} // namespace Ostrevan
