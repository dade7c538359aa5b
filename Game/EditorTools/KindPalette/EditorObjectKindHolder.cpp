#include "Game/EditorTools/KindPalette/EditorObjectKindHolder.h"

namespace Brenvik
{
void EditorObjectKindHolder::SetKind(Ref<EditorObjectKind> value)
{
    kind = value;
    SetValue(value);
}

void EditorObjectKindHolder::OnDeactivate()
{
    // Not the value node's return to no value: a hidden palette item keeps its kind.
    Ostrevan::ExtendedBehaviour::OnDeactivate();
}
} // namespace Brenvik
