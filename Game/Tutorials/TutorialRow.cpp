/*
 * Fills each text and the platform list of a new row, so a freshly constructed row holds no null
 * reference.
 */
#include "Game/Tutorials/TutorialRow.h"

#include "StandIns/ScriptRuntime/String.h"

namespace Brenvik
{
using System::Collections::Generic::List;

void TutorialRow::Ctor()
{
    Object::Ctor();
    for (Ref<System::String>* text : {&Label, &Command, &Argument, &Description, &Voice, &WaitEvent, &Condition})
        *text = System::String::Empty();
    Platforms = ScriptRuntime::New<List<int32_t>>();
}
} // namespace Brenvik
