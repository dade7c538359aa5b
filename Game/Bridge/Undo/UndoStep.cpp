/*
 * Creates the empty list a step needs before records are added.
 */
#include "Game/Bridge/Undo/UndoStep.h"

namespace Brenvik
{
void UndoStep::Ctor()
{
    records = ScriptRuntime::New<System::Collections::Generic::List<UndoRecord>>();
}
} // namespace Brenvik
