#pragma once
// TutorialCondition: one condition a tutorial step waits for, as its row's condition text gives it: an event
// ("A:L1" waits for A, then jumps to the step labelled L1; no label: the next step) or a timeout ("Timeout:2.5"
// waits 2.5 seconds). Main thread.
#include "Game/Tutorials/GameTables.h"

#include <cstdint>

namespace Brenvik
{
class TutorialCondition final : public System::Object
{
    SCRIPT_CLASS(TutorialCondition, System::Object)

public:
    void Ctor();

    Ref<System::String> EventName;
    // Empty: the next step.
    Ref<System::String> Label;
    float Seconds = 0.0f;
};
} // namespace Brenvik
