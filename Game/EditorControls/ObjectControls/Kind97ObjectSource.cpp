/*
 * Searches the editor registry from the front for the sought kind and gives null without a
 * registry or a match.
 */
#include "Game/EditorControls/ObjectControls/Kind97ObjectSource.h"

#include "Game/LevelEditor/EditorObjectRegistry.h"

namespace Brenvik
{
Ref<LevelEditorObject> Kind97ObjectSource::Transform(Ref<EditorObjectRegistry> registry)
{
    if (!registry)
        return nullptr;
    // Null entries are skipped. For kinds 5, 97, 97 the result is the object at index 1.
    for (int32_t i = 0; i < registry->objects->Count(); ++i)
        if (Ref<LevelEditorObject> object = (*registry->objects)[i]; object && object->kind == kSoughtKind)
            return object;
    return nullptr;
}
} // namespace Brenvik
