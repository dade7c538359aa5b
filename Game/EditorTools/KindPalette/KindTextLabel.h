#pragma once
// The base of the level editor's object kind palette's text labels (KindNameLabel, KindDescriptionLabel):
// the text table's text for the kind's name or description key (the key itself without a text table);
// empty while the kind source holds no kind. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/UiState/BoundLabel.h"

namespace Brenvik
{
class LocalizationService;

class KindTextLabel : public BoundLabel<KindSource>
{
    SCRIPT_CLASS(KindTextLabel, BoundLabel<KindSource>)

public:
    // The label's routine (its text and the kind source) with the text table's resolution.
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<KindSource> from) override;
    // The kind's text key the label shows.
    virtual Ref<System::String> KeyOf(Ref<EditorObjectKind> kind) = 0;

    Ref<LocalizationService> textTable;
};
} // namespace Brenvik
