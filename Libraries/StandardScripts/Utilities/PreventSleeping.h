#pragma once
// Keeps the device awake while the game is played and hands the sleep timeout back to the system after
// Timeout seconds of real time without touches. One idle timer serves the whole game (all state is
// static); each component only feeds it every third frame, measuring real time in steps of at most one
// second so a hitch does not count in full. Timeout is -1 until first set (the component's start proposes
// its timeoutSeconds then; a value code set wins), 0 when disabled. The system timeout found at the first
// enable is what AllowSleep restores. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class PreventSleeping : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PreventSleeping, QuarnEngine::MonoBehaviour)

public:
    static float get_Timeout() { return timeout; }
    // 0 or less disables (restoring the system timeout) once enabled, and is ignored before; a positive
    // value enables, taking the system timeout and starting the idle time on the first enable ever.
    static void set_Timeout(float value);
    static bool get_IsPreventingSleep() { return isPreventingSleep; }
    static void ResetIdleTimer() { idleTime = 0.0f; }
    static bool IsTouching();
    static void AllowSleep();
    static void PreventSleep();

    float timeoutSeconds = 0.0f;

    static inline float idleTime = 0.0f;
    static inline int32_t savedSleepTimeout = 0;
    static inline float timeout = -1.0f;
    static inline float lastRealtime = 0.0f;
    static inline bool isPreventingSleep = false;
    static inline bool initialized = false;

private:
    void Start();
    void Update();
    // Coming back to the game counts as activity.
    void OnApplicationFocus(bool focused);
    void OnDestroy();
};
} // namespace Ostrevan
