#pragma once
// Labels and text setters of the level scenes:
// - CounterLabel: shows the decimal value of the scene's statistics counter.
// - NumberText: a text source showing its number between two fixed texts.
// - FormattedText (over the UI text) and FormattedTextVariant (over the text mesh text): show their text
//   key as the text source answers it, escape pairs resolved, upper-cased when asked; an empty key shows
//   the empty text without asking the source, and a missing source leaves the key as it is.
// Main thread.
#include "Game/Menus/TextDisplay.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Game/UiState/TextSetter.h"

#include <cstdint>

namespace Brenvik
{
class CounterLabel final : public BoundLabel<StatisticsCounter>
{
    SCRIPT_CLASS(CounterLabel, BoundLabel<StatisticsCounter>)

public:
    // Null without a counter, so the label keeps its text.
    Ref<System::String> Format(Ref<StatisticsCounter> from) override;
};

class NumberText final : public TextDisplay
{
    SCRIPT_CLASS(NumberText, TextDisplay)

public:
    Ref<System::String> GetText() override;

    SCRIPT_HIDDEN static constexpr const char* kBefore = "(";
    SCRIPT_HIDDEN static constexpr const char* kAfter = ")";

    int32_t number = 1;
};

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

class FormattedTextVariant final : public FormattedTextOf<Veldtype::VLD_Text>
{
    SCRIPT_CLASS(FormattedTextVariant, FormattedTextOf<Veldtype::VLD_Text>)
};
} // namespace Brenvik

#include "Game/Generated/Menus/TextLabels.h" // the class templates' descriptions
