#pragma once
// A menu label showing the translated text of its source's key (a TextKeyHolder).
// It looks the key up in the text service; without one the key itself shows, and without a source, key
// or entry the empty text. Main thread.
#include "Game/LevelList/Labels/TextKeyHolder.h"
#include "Game/UiState/BoundLabel.h"

namespace Brenvik
{
class LocalizationService;

class TextKeyLabel final : public BoundLabel<TextKeyHolder>
{
    SCRIPT_CLASS(TextKeyLabel, BoundLabel<TextKeyHolder>)

public:
    // The label's routine (its text and source) with the text service's resolution.
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<TextKeyHolder> from) override;

    Ref<LocalizationService> texts;
};
} // namespace Brenvik
