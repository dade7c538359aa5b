/*
 * Starts a catalogue entry with an empty variant list, ready to be walked.
 */
#include "Game/LevelEditor/EditorObjectKind.h"

namespace Brenvik
{
void EditorObjectKind::Ctor()
{
    System::Object::Ctor();
    variants = ScriptRuntime::New<System::Collections::Generic::List<EditorObjectVariant>>();
    actionFlag = true;
}
} // namespace Brenvik
