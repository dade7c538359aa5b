#pragma once
// RevealingText: a text that is revealed over time; its state (kIdle, kRevealing, kShown) and the
// delegate called with each new state. Setting an equal state calls nothing. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class RevealingText final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RevealingText, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kRevealing = 1;
    static constexpr int32_t kShown = 2;

    int32_t get_State() { return state; }
    void set_State(int32_t value)
    {
        if (value == state)
            return;
        state = value;
        if (stateChanged)
            stateChanged->Invoke(value);
    }

    int32_t state = kIdle;
    ScriptRuntime::Ref<System::Action<int32_t>> stateChanged;
};
} // namespace Brenvik
