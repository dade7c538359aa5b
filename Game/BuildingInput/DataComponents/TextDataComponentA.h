#pragma once
// A component that holds a key and a text the scene sets (both with defaults). Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/String.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class TextDataComponentA final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TextDataComponentA, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::String> key;
    Ref<System::String> text;
};
} // namespace Brenvik
