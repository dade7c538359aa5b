/*
 * Gives the touch handler its description; the rest of its behaviour comes from its base class.
 */
#include "Game/Input/PointerHandlers/TouchPointerHandler.h"

#include "Game/Input/PointerInputController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
Ref<System::Object> TouchPointerHandler::GetDescription()
{
    return System::String::FromUtf8("touch pointer");
}
} // namespace Brenvik
