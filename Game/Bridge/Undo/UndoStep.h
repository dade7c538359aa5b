#pragma once
// UndoStep: one step of the undo history, the group of records that one undo replays (newest first). Main
// thread.
#include "Game/Bridge/Undo/UndoRecord.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class UndoStep final : public System::Object
{
    SCRIPT_CLASS(UndoStep, System::Object)

public:
    void Ctor();
    Ref<System::Collections::Generic::List<UndoRecord>> records;
};
} // namespace Brenvik
