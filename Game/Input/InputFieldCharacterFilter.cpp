/*
 * Strips characters that do not match a configurable pattern from an input field as its text
 * changes. Activation subscribes to the field's value change and deactivation unsubscribes, with
 * the subscribed flag keeping the two paired. Each change runs through Filter, and the result is
 * written back to the field.
 */
#include "Game/Input/InputFieldCharacterFilter.h"

#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Regex.h"
#include "StandIns/ScriptRuntime/StringBuilder.h"

#include <string_view>

namespace Brenvik
{
using System::Text::RegularExpressions::Regex;

void InputFieldCharacterFilter::Ctor()
{
    allowedPattern = System::String::FromUtf8(kDefaultAllowedPattern);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> InputFieldCharacterFilter::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> InputFieldCharacterFilter::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    co_yield nullptr;
    // A field assigned beforehand is kept; only an empty reference is looked up on this object.
    if (!inputField)
        inputField = GetComponent<QuarnEngine::UI::InputField>();
}

void InputFieldCharacterFilter::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    Subscribe();
}

void InputFieldCharacterFilter::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    Unsubscribe();
}

void InputFieldCharacterFilter::Subscribe()
{
    // Repeated calls add one listener at most, and without a field the flag stays false so that a
    // later call can still subscribe.
    if (subscribed || !inputField)
        return;
    subscribed = true;
    inputField->get_onValueChanged()->AddListener(
        System::Action<System::String*>::Bind<&InputFieldCharacterFilter::OnValueChanged>(this));
}

void InputFieldCharacterFilter::Unsubscribe()
{
    if (!subscribed)
        return;
    subscribed = false;
    if (inputField)
        inputField->get_onValueChanged()->RemoveListener(
            System::Action<System::String*>::Bind<&InputFieldCharacterFilter::OnValueChanged>(this));
}

void InputFieldCharacterFilter::OnValueChanged(System::String* text)
{
    // The listener is off while the text is replaced, so that writing the filtered text cannot
    // call this handler again.
    Unsubscribe();
    // Null means the pattern did not compile and leaves the field untouched. An empty result is
    // not null and does clear the field.
    if (Ref<System::String> filtered = Filter(Ref<System::String>(text)); filtered && inputField)
        inputField->set_text(filtered);
    Subscribe();
}

Ref<System::String> InputFieldCharacterFilter::Filter(Ref<System::String> text)
{
    Ref<Regex> pattern;
    try
    {
        pattern = ScriptRuntime::New<Regex>(allowedPattern);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        if (!e.Is<System::ArgumentException>())
            throw;
        // Filter runs on every change, so a failing pattern is logged once rather than per
        // keystroke. It is logged again only after a different failing pattern has been reported.
        if (!System::String::Equals(m_ReportedPattern.Get(), allowedPattern.Get()))
        {
            m_ReportedPattern = allowedPattern;
            QuarnEngine::Debug::LogError(
                System::String::FromUtf8("Input field filter: the allowed pattern '" +
                                         (allowedPattern ? allowedPattern->ToUtf8() : std::string("null")) +
                                         "' does not compile; the text is left as typed"),
                Ref<QuarnEngine::Object>(this));
        }
        return Ref<System::String>();
    }
    Ref<System::Text::StringBuilder> kept = ScriptRuntime::New<System::Text::StringBuilder>();
    // Null text is treated as empty and gives an empty string.
    const std::u16string_view units = text ? text->View() : std::u16string_view();
    for (size_t i = 0; i < units.size(); ++i)
    {
        // A surrogate pair is one character of the text.
        const size_t length = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                                      units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF
                                  ? 2
                                  : 1;
        const std::u16string_view character = units.substr(i, length);
        // Each character is tested alone, so the pattern has to describe a single character and
        // not a sequence: with [0-9], "a1b2" becomes "12". A pattern that can match nothing, such
        // as [0-9]*, keeps everything.
        if (pattern->IsMatch(System::String::New(character)))
            kept->AppendUtf16(character);
        // Skips the second half of a pair: a pair at index 3 moves i to 4 here and the loop moves
        // it on to 5. An unpaired surrogate counts as one character.
        i += length - 1;
    }
    return kept->ToString();
}
} // namespace Brenvik
