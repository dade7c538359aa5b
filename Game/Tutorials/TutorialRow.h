#pragma once
// TutorialRow: one row of the tutorial table (GameTables reads them): a step of a tutorial, or the first
// row of one (its label the level id). Main thread.
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TutorialRow final : public System::Object
{
    SCRIPT_CLASS(TutorialRow, System::Object)

public:
    // Every text empty, no platform.
    void Ctor();

    Ref<System::String> Label;
    Ref<System::String> Command;
    Ref<System::String> Argument;
    Ref<System::String> Description;
    Ref<System::String> Voice;
    Ref<System::String> WaitEvent;
    Ref<System::String> Condition;
    Ref<System::Collections::Generic::List<int32_t>> Platforms;
};
} // namespace Brenvik
