/*
 * Looks up the highlight element component on an editor object and gives null for a null object.
 */
#include "Game/EditorControls/ComponentAdapter.h"

#include "Game/Highlights/HighlightElement.h"

namespace Brenvik
{
Ref<IHighlightElement> ComponentAdapter::Transform(Ref<LevelEditorObject> object)
{
    return object ? Ref<IHighlightElement>(object->GetComponent<HighlightElement>()) : Ref<IHighlightElement>();
}
} // namespace Brenvik
