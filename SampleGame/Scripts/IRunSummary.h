#pragma once
// IRunSummary: what a script component says of its run. The shell asks every script component for it
// once the last frame ran (Classes/PlayerRunSummary.cpp) and prints each answer after the component's
// game object's name; null or empty says nothing. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace SampleGame
{
class IRunSummary
{
    SCRIPT_INTERFACE(IRunSummary)

public:
    virtual ScriptRuntime::Ref<System::String> RunSummary() = 0;
};
} // namespace SampleGame
