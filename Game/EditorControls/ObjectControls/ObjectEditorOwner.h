#pragma once
// The owner object of a level object's editor interface: the selection source's selected object, what the object
// editor's controls follow. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelEditorObject;

namespace ObjectEditorOwner
{
// The source's selected object; none without a source.
Ref<LevelEditorObject> OwnerOf(const Ref<IEditorSelectionSource>& source);
} // namespace ObjectEditorOwner
} // namespace Brenvik
