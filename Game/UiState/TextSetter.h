#pragma once
// TextSetter<TText>: the base of components that write a text made from a text source into a text
// component on the same object (TText: the UI text or the text mesh text). The component is taken, and
// the source resolved (by name when sourceName is set), in the initialisation; each refresh asks
// BuildText, which subclasses supply, for the text and writes it as it is (BuildText resolves escape
// pairs itself, before any change of case), only when the string changed. A null text, or a missing
// text component, changes nothing. ITextSource: what a text source answers for a text key. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ITextSource
{
    SCRIPT_INTERFACE(ITextSource)

public:
    // The display text for key (never null for a text key).
    virtual Ref<System::String> TextFor(Ref<System::String> key) = 0;
};

template <class TText> class TextSetter : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TextSetter, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override
    {
        textComponent = GetComponent<TText>();
        Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
        return Ostrevan::RoutineSet::Of(base, ResolveComponent<ITextSource>(this, source, sourceName));
    }
    void OnRefresh() override
    {
        Ostrevan::ExtendedBehaviour::OnRefresh();
        if (textComponent.IsNull())
            return;
        Ref<System::String> text = BuildText(source);
        if (text.IsNull() || System::String::Equals(textComponent->get_text().Get(), text.Get()))
            return;
        textComponent->set_text(text);
    }
    // The text to show, made with the source (null when it was not found).
    virtual Ref<System::String> BuildText(Ref<ITextSource> from) = 0;

    Ref<System::String> sourceName;
    Ref<ITextSource> source;
    Ref<TText> textComponent;
};
} // namespace Brenvik

#include "Game/Generated/UiState/TextSetter.h" // the class templates' descriptions
