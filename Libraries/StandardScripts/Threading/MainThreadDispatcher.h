#pragma once
// The component whose frame messages run the three process-wide action queues: Update runs QueueA,
// LateUpdate QueueB, FixedUpdate QueueC. The queues exist from their first use until the process ends,
// with or without a dispatcher in the scene (without one, what is queued waits). Replacing a queue does
// not carry over what the old one holds. Any thread may read the queues and enqueue; the messages and
// the setters run on the main thread.
#include "Libraries/StandardScripts/Threading/ActionQueue.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class MainThreadDispatcher : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MainThreadDispatcher, QuarnEngine::MonoBehaviour)

public:
    static Ref<ActionQueue> get_QueueA() { return Load(s_QueueA); }
    static void set_QueueA(Ref<ActionQueue> value) { Store(s_QueueA, value); }
    static Ref<ActionQueue> get_QueueB() { return Load(s_QueueB); }
    static void set_QueueB(Ref<ActionQueue> value) { Store(s_QueueB, value); }
    static Ref<ActionQueue> get_QueueC() { return Load(s_QueueC); }
    static void set_QueueC(Ref<ActionQueue> value) { Store(s_QueueC, value); }

    void Update();
    void LateUpdate();
    void FixedUpdate();

private:
    // The class's initialisation: three fresh queues, A, B, C, made once whichever thread asks first.
    static void EnsureQueues();
    SCRIPT_HIDDEN static Ref<ActionQueue> Load(Ref<ActionQueue>& field);
    SCRIPT_HIDDEN static void Store(Ref<ActionQueue>& field, Ref<ActionQueue> value);
    static void Run(Ref<IActionQueue> queue);

    // Read and replaced atomically: other threads read them while the main thread may set them.
    static inline Ref<ActionQueue> s_QueueA;
    static inline Ref<ActionQueue> s_QueueB;
    static inline Ref<ActionQueue> s_QueueC;
};
} // namespace Ostrevan
