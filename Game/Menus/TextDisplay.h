#pragma once
// TextDisplay: the base of components that show a text some object computes. GetText, which subclasses
// supply, is written at each refresh into the text mesh text on the same object, else into the UI text
// there, escape pairs resolved; a null text changes nothing. As a text source it fills the "{0}" of a text
// key with that text (text setters ask it so). ValueTextDisplay<T> takes its text from one
// value node, resolved (and tracked, so its changes refresh the display) by name when sourceName is set.
// Without either text component the display logs one error naming its object and shows nothing.
// TextApply writes an object's text form into a text component and makes it rebuild. Main thread.
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextSetter.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Nullable.h"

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

class TextApply final : public System::Object
{
    SCRIPT_CLASS(TextApply, System::Object)

public:
    // A null text or source raises NullReferenceException.
    static void ToUiText(Ref<QuarnEngine::UI::Text> text, Ref<System::Object> source)
    {
        if (!text || !source)
            ScriptRuntime::ThrowNullReference();
        text->set_text(source->ToString());
        text->get_cachedTextGenerator()->Invalidate();
        text->SetVerticesDirty();
        text->SetLayoutDirty();
    }
    // The empty text first: the text mesh rebuilds even for an unchanged text.
    static void ToTextMesh(Ref<Veldtype::VLD_Text> text, Ref<System::Object> source)
    {
        if (!text || !source)
            ScriptRuntime::ThrowNullReference();
        text->SetText(System::String::Empty());
        text->SetText(source->ToString());
    }
};

template <class T> class ValueTextDisplay : public TextDisplay
{
    SCRIPT_CLASS(ValueTextDisplay, TextDisplay)

public:
    using Value = ScriptRuntime::StorageOf<T>;

    Ref<System::Object> OnInitialize() override
    {
        Ref<System::Object> base = TextDisplay::OnInitialize();
        return Ostrevan::RoutineSet::Of(base, ResolveComponent<Ostrevan::ValueNode<T>>(this, source, sourceName));
    }
    // A missing source, or one without a value, is passed on as no value.
    Ref<System::String> GetText() override
    {
        if (source.IsNull() || !Ostrevan::ValueNodeSupport::HasValue(source.Get()))
            return ValueToText(System::Nullable<Value>());
        return ValueToText(System::Nullable<Value>::Of(source->get_Value()));
    }
    // C++ only: the registration cannot map Nullable parameters.
    SCRIPT_HIDDEN virtual Ref<System::String> ValueToText(System::Nullable<Value> value) = 0;

    Ref<System::String> sourceName;
    Ref<Ostrevan::ValueNode<T>> source;
};
} // namespace Brenvik

#include "Game/Generated/Menus/TextDisplay.h" // the class templates' descriptions
