/*
 * Looks up kindId among the editor's object kinds, and yields null without an editor.
 */
#include "Game/EditorTools/ObjectKindSource.h"

namespace Brenvik
{
Ref<EditorObjectKind> ObjectKindSource::Transform(Ref<LevelEditor> editor)
{
    if (!editor)
        return Ref<EditorObjectKind>();
    return editor->FindObjectKind(kindId);
}
} // namespace Brenvik
