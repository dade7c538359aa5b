#pragma once
// InputFieldCharacterFilter: keeps a canvas input field to allowed characters (a naming dialog's, say):
// each change of the field's text is written back with only the characters that, each tested alone as a
// one-character string, match allowedPattern, in the order typed. The write-back raises the field's event
// for its other listeners but not for the filter, which steps out of the event while it writes. A pattern
// that does not compile logs one error naming it and leaves the text as typed, so a broken setting never
// drops what the player typed. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/InputField.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class InputFieldCharacterFilter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(InputFieldCharacterFilter, Ostrevan::ExtendedBehaviour)

public:
    // Letters and digits of the Latin alphabet, the space and a few marks of a name.
    SCRIPT_HIDDEN static constexpr const char* kDefaultAllowedPattern = "[A-Za-z0-9 .,'!?()_-]";

    void Ctor();

    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;

    void Subscribe();
    void Unsubscribe();
    void OnValueChanged(System::String* text);

    Ref<System::String> allowedPattern;
    bool subscribed = false;
    Ref<QuarnEngine::UI::InputField> inputField;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    // The result, or null (the error logged once a pattern) when the pattern does not compile.
    SCRIPT_HIDDEN Ref<System::String> Filter(Ref<System::String> text);

    SCRIPT_HIDDEN Ref<System::String> m_ReportedPattern;
};
} // namespace Brenvik
