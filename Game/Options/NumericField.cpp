/*
 * Keeps a number and its text field in step. Buttons, typed text and callers all end in SetValue,
 * which clamps, stores, rewrites the text and raises the events. The text handlers are taken off
 * while the code itself writes the text, and the listening flag keeps them attached at most once.
 */
#include "Game/Options/NumericField.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace Brenvik
{
void NumericField::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    format = System::String::FromUtf8(kDefaultFormat);
}

Ref<System::Object> NumericField::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> NumericField::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<CultureSource>(this, cultureSource, Ref<System::String>(),
                                                                      ResolveOptions{.record = false}));
    if (plusButton)
        plusButton->get_onClick()->AddListener(System::Action<>::Bind<&NumericField::Increment>(this));
    if (minusButton)
        minusButton->get_onClick()->AddListener(System::Action<>::Bind<&NumericField::Decrement>(this));
    // The text handlers parse with cultureSource, so they are attached only after the wait above
    // has resolved it.
    Attach();
}

void NumericField::Raise(const Ref<System::Action<>>& handlers)
{
    // One read of the handler list serves both the null check and the call.
    if (Ref<System::Action<>> seen = handlers.LoadAtomic())
        seen->Invoke();
}

void NumericField::SetValue(float x)
{
    // hasValue lets the first call through even when it equals the initial 0, so that the text is
    // written once.
    if (hasValue && x == m_Value)
        return;
    hasValue = true;
    const float v = QuarnEngine::Mathf::Clamp(x, m_Min, m_Max);
    // Handlers of this event still read the old value; those of the next one read the new value,
    // but the text is not yet rewritten.
    Raise(beforeValueChange);
    m_Value = v;
    Raise(afterValueChange);
    Detach();
    ShowValue();
    Attach();
    if (Ref<System::Action<float>> seen = valueChanged.LoadAtomic())
        seen->Invoke(v);
    NotifyChanged();
}

void NumericField::ShowValue()
{
    input->set_text(cultureSource->Format(m_Value, format));
}

void NumericField::Increment()
{
    SetValue(m_Value + step);
    // Clears the UI selection so that the button does not remain selected after the step.
    if (Ref<QuarnEngine::UI::EventSystem> system = QuarnEngine::UI::EventSystem::get_current())
        system->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
}

void NumericField::Decrement()
{
    SetValue(m_Value - step);
    if (Ref<QuarnEngine::UI::EventSystem> system = QuarnEngine::UI::EventSystem::get_current())
        system->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
}

void NumericField::ApplyText()
{
    float parsed = 0.0f;
    if (cultureSource->TryParse(input->get_text(), ScriptRuntime::Out<float>(parsed)))
        SetValue(parsed);
    else
    {
        // The value did not change, so only the text is restored and no event is raised.
        Detach();
        ShowValue();
        Attach();
    }
}

void NumericField::OnEndEdit(System::String*)
{
    ApplyText();
}

void NumericField::OnTextSelection(System::String*, int32_t, int32_t)
{
    ApplyText();
}

void NumericField::Attach()
{
    // Does nothing when already attached or without a field, so repeated calls cannot add a
    // handler twice.
    if (listening || !input)
        return;
    input->get_onEndEdit()->AddListener(System::Action<System::String*>::Bind<&NumericField::OnEndEdit>(this));
    input->get_onTextSelection()->AddListener(
        System::Action<System::String*, int32_t, int32_t>::Bind<&NumericField::OnTextSelection>(this));
    listening = true;
}

void NumericField::Detach()
{
    if (!listening)
        return;
    // A newly bound action removes the earlier one because both name the same object and method.
    input->get_onEndEdit()->RemoveListener(System::Action<System::String*>::Bind<&NumericField::OnEndEdit>(this));
    input->get_onTextSelection()->RemoveListener(
        System::Action<System::String*, int32_t, int32_t>::Bind<&NumericField::OnTextSelection>(this));
    listening = false;
}
} // namespace Brenvik
