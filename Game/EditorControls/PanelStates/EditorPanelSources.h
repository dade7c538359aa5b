#pragma once
// Whether a value source the editor's panel visibilities follow has initialised and holds a value. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
namespace EditorPanelSources
{
// Whether a value source has initialised and holds a value.
bool IsSet(System::Object* source);
} // namespace EditorPanelSources
} // namespace Brenvik
