#pragma once
// A text key a menu label shows, which scene data or another component sets. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// A text key a label shows; setting it refreshes the labels that follow it.
class TextKeyHolder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TextKeyHolder, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::String> get_Key() { return key; }
    // Stores the key, then notifies.
    void set_Key(Ref<System::String> value);

    Ref<System::String> key;
};
} // namespace Brenvik
