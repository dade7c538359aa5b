#pragma once
// A palette item's kind source: it holds the kind set from outside (the item's kind) and keeps the kind
// while inactive. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"

namespace Brenvik
{
class EditorObjectKindHolder final : public KindSource
{
    SCRIPT_CLASS(EditorObjectKindHolder, KindSource)

public:
    void SetKind(Ref<EditorObjectKind> value);
    Ref<EditorObjectKind> Compute() override { return kind; }
    void OnDeactivate() override;

    Ref<EditorObjectKind> kind;
};
} // namespace Brenvik
