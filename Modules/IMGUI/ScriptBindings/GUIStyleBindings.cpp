// The natives of the script GUIStyle class that need no native style of their own: the default font
// of styles without one and the cursor flash offset. Main thread.
#include "Modules/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace GUIStyleBindings
{
void SetDefaultFont(ScriptingObjectPtr font)
{
    SetGUIDefaultFont(font != nullptr ? GetInstanceIDFromScriptingWrapper(font) : 0);
}

float Internal_GetCursorFlashOffset()
{
    return GetGUICursorFlashOffset();
}
} // namespace GUIStyleBindings
