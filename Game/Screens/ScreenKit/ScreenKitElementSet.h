#pragma once
// An element set of the screen kit: it holds handlers, each accepting one control and counting its
// activations. Main thread.
#include "Game/Screens/ScreenKit/ScreenKitHandler.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ScreenKitElementSet : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ScreenKitElementSet, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Every handler that accepts the element is activated.
    void ActivateHandlers(Ref<QuarnEngine::Component> element);

    Ref<System::Collections::Generic::List<ScreenKitHandler>> handlers;
};
} // namespace Brenvik
