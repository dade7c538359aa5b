#pragma once
// BoundLabel<T>: a label showing text made from one source component. The source is resolved (and
// tracked, so its changes refresh the label) in the initialisation, by name when sourceName is set; each
// refresh formats the source (Format, which subclasses supply), resolves the text's escape pairs and
// writes it into the text mesh text on the same object (the empty text first, so it rebuilds), else
// into the UI text there, re-enabling that text so a canvas rebuild picks it up; either only when the
// string changed. Without a text nothing is written. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/UI/Text.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

template <class T> class BoundLabel : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BoundLabel, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override
    {
        meshLabel = GetComponent<Veldtype::VLD_Text>();
        if (!meshLabel)
            label = GetComponent<QuarnEngine::UI::Text>();
        Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
        return Ostrevan::RoutineSet::Of(base, ResolveComponent<T>(this, source, sourceName));
    }
    void OnRefresh() override
    {
        Ostrevan::ExtendedBehaviour::OnRefresh();
        if (meshLabel)
            WriteText(meshLabel, Format(source));
        else
            WriteText(label, Format(source));
    }
    // The text shown for the source (which may be null when it was not found).
    virtual Ref<System::String> Format(Ref<T> from) = 0;

    // Escape pairs resolved, then written; the text is enabled again only for a new string.
    SCRIPT_HIDDEN static void WriteText(Ref<QuarnEngine::UI::Text> target, Ref<System::String> text)
    {
        if (target.IsNull())
            return;
        Ref<System::String> shown = Ostrevan::StringQuote::Unescape(text);
        if (System::String::Equals(target->get_text().Get(),
                                   shown.IsNull() ? System::String::Empty().Get() : shown.Get()))
            return;
        target->set_text(shown);
        if (target->get_enabled())
        {
            target->set_enabled(false);
            target->set_enabled(true);
        }
    }

    // Escape pairs resolved; a new string is written after the empty one.
    SCRIPT_HIDDEN static void WriteText(Ref<Veldtype::VLD_Text> target, Ref<System::String> text)
    {
        if (target.IsNull())
            return;
        Ref<System::String> shown = Ostrevan::StringQuote::Unescape(text);
        if (shown.IsNull())
            shown = System::String::Empty();
        if (System::String::Equals(target->get_text().Get(), shown.Get()))
            return;
        target->SetText(System::String::Empty());
        target->SetText(shown);
    }

    Ref<System::String> sourceName;
    Ref<T> source;
    Ref<QuarnEngine::UI::Text> label;
    Ref<Veldtype::VLD_Text> meshLabel;
};
} // namespace Brenvik

#include "Game/Generated/UiState/BoundLabel.h" // the class templates' descriptions
