#pragma once
// LocalizationService: the texts of the current language, a key-to-text table filled from scene data
// (or by tests): keys[i] shows as texts[i]. Localize answers the text of a key; a key the table lacks,
// or one past the end of texts, shows as itself, so an untranslated screen still reads. One a scene: components find it wherever it is. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LocalizationService : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LocalizationService, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    bool IsSingletonObject() override { return true; }
    // The first entry of the key; the key itself when there is none (an empty text for a null key).
    Ref<System::String> Localize(Ref<System::String> key);

    // Scene data, in pairs by position.
    Ref<System::Collections::Generic::List<System::String>> keys;
    Ref<System::Collections::Generic::List<System::String>> texts;
};
} // namespace Brenvik
