#pragma once
// The palette item's label of its kind's description: the text table's text for the kind's description
// key. Main thread.
#include "Game/EditorTools/KindPalette/KindTextLabel.h"

namespace Brenvik
{
class KindDescriptionLabel final : public KindTextLabel
{
    SCRIPT_CLASS(KindDescriptionLabel, KindTextLabel)

public:
    Ref<System::String> KeyOf(Ref<EditorObjectKind> kind) override { return kind->descriptionKey; }
};
} // namespace Brenvik
