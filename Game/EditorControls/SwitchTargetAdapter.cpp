/*
 * Casts the element's underlying object, so an element of another type gives null.
 */
#include "Game/EditorControls/SwitchTargetAdapter.h"

namespace Brenvik
{
Ref<SwitchTargetHighlight> SwitchTargetAdapter::Transform(Ref<IHighlightElement> element)
{
    return ScriptRuntime::As<SwitchTargetHighlight>(Ref<System::Object>(element.GetObject()));
}
} // namespace Brenvik
