#pragma once
// A text setter over the UI text: it shows its text key as the text source answers it, escape pairs resolved,
// upper-cased when asked; an empty key shows the empty text without asking the source, and a missing source leaves the
// key as it is. Main thread.
#include "Game/Menus/Texts/TextDisplay.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Game/UiState/TextSetter.h"

#include <cstdint>

namespace Brenvik
{
template <class TText> class FormattedTextOf : public TextSetter<TText>
{
    SCRIPT_CLASS(FormattedTextOf, TextSetter<TText>)

public:
    Ref<System::String> get_Text() { return text; }
    void SetText(Ref<System::String> value)
    {
        text = value;
        this->OnRefresh();
    }
    Ref<System::String> BuildText(Ref<ITextSource> from) override
    {
        if (System::String::IsNullOrEmpty(text.Get()))
            return System::String::Empty();
        Ref<System::String> shown = from.IsNull() ? text : from->TextFor(text);
        return ApplyCase(Ostrevan::StringQuote::Unescape(shown));
    }
    Ref<System::String> ApplyCase(Ref<System::String> value)
    {
        if (!upperCase || value.IsNull())
            return value;
        return value->ToUpperInvariant();
    }

    bool upperCase = false;
    Ref<System::String> text;
};

class FormattedText final : public FormattedTextOf<QuarnEngine::UI::Text>
{
    SCRIPT_CLASS(FormattedText, FormattedTextOf<QuarnEngine::UI::Text>)
};
} // namespace Brenvik

#include "Game/Generated/Menus/Texts/FormattedText.h" // the class templates' descriptions
