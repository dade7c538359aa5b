#pragma once
// The palette item's label of its kind's name: the text table's text for the kind's name key. Main thread.
#include "Game/EditorTools/KindPalette/KindTextLabel.h"

namespace Brenvik
{
class KindNameLabel final : public KindTextLabel
{
    SCRIPT_CLASS(KindNameLabel, KindTextLabel)

public:
    Ref<System::String> KeyOf(Ref<EditorObjectKind> kind) override { return kind->nameKey; }
};
} // namespace Brenvik
