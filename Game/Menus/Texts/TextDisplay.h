#pragma once
// The base of components that show a text some object computes. GetText, which subclasses supply, is written at each
// refresh into the text mesh text on the same object, else into the UI text there, escape pairs resolved; a null text
// changes nothing. As a text source it fills the "{0}" of a text key with that text (text setters ask it so). Without
// either text component the display logs one error naming its object and shows nothing. Main thread.
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextSetter.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
class TextDisplay : public Ostrevan::ExtendedBehaviour, public ITextSource
{
    SCRIPT_CLASS(TextDisplay, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override
    {
        meshText = GetComponent<Veldtype::VLD_Text>();
        if (!meshText)
            uiText = GetComponent<QuarnEngine::UI::Text>();
        if (!meshText && !uiText)
            QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
                                             "The text display " + get_gameObject()->get_name()->ToUtf8() +
                                             " has no text component; it shows nothing")),
                                         Ref<QuarnEngine::Object>(this));
        return Ostrevan::ExtendedBehaviour::OnInitialize();
    }
    void OnRefresh() override
    {
        Ostrevan::ExtendedBehaviour::OnRefresh();
        UpdateText();
    }
    void UpdateText()
    {
        Ref<System::String> text = GetText();
        if (text.IsNull())
            return;
        if (meshText)
            BoundLabel<System::Object>::WriteText(meshText, text);
        else
            BoundLabel<System::Object>::WriteText(uiText, text);
    }
    virtual Ref<System::String> GetText() = 0;
    // The key with every "{0}" replaced by GetText (a null text by the empty one); other keys as they are.
    Ref<System::String> TextFor(Ref<System::String> key) override
    {
        if (key.IsNull() || key->IndexOf(SCRIPT_STR(kPlaceholder).Get()) < 0)
            return key;
        return key->Replace(SCRIPT_STR(kPlaceholder).Get(), GetText().Get());
    }

    SCRIPT_HIDDEN static constexpr const char* kPlaceholder = "{0}";

    Ref<Veldtype::VLD_Text> meshText;
    Ref<QuarnEngine::UI::Text> uiText;
};
} // namespace Brenvik
