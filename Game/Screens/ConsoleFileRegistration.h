#pragma once
// Lists its files, under the file system's root, in the developer console, in order. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ConsoleFileRegistration final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConsoleFileRegistration, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;

    Ref<System::Collections::Generic::List<System::String>> fileNames;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
