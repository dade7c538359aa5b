#pragma once
// FormattedText over the text mesh text: it shows its text key as the text source answers it, escape pairs resolved,
// upper-cased when asked; an empty key shows the empty text without asking the source, and a missing source leaves the
// key as it is. Main thread.
#include "Game/Menus/Texts/TextDisplay.h"
#include "Game/Menus/Texts/FormattedText.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Game/UiState/TextSetter.h"

#include <cstdint>

namespace Brenvik
{
class FormattedTextVariant final : public FormattedTextOf<Veldtype::VLD_Text>
{
    SCRIPT_CLASS(FormattedTextVariant, FormattedTextOf<Veldtype::VLD_Text>)
};
} // namespace Brenvik
