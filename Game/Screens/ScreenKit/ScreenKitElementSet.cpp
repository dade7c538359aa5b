/*
 * Creates the handler list and passes an activation on to the matching handlers.
 */
#include "Game/Screens/ScreenKit/ScreenKitElementSet.h"

namespace Brenvik
{
void ScreenKitElementSet::Ctor()
{
    ExtendedBehaviour::Ctor();
    handlers = ScriptRuntime::New<System::Collections::Generic::List<ScreenKitHandler>>();
}

void ScreenKitElementSet::ActivateHandlers(Ref<QuarnEngine::Component> element)
{
    // A null list or null entry is skipped. The loop does not stop at a match, so two handlers
    // with the same target both count.
    for (int32_t i = 0; handlers && i < handlers->Count(); ++i)
        if (Ref<ScreenKitHandler> handler = (*handlers)[i]; handler && handler->Accepts(element))
            handler->Activate();
}
} // namespace Brenvik
