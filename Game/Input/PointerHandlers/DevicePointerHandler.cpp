/*
 * Gives the mouse and pad handler its description; attaching and notifying come from its base
 * class.
 */
#include "Game/Input/PointerHandlers/DevicePointerHandler.h"

#include "Game/Input/PointerInputController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
Ref<System::Object> DevicePointerHandler::GetDescription()
{
    return System::String::FromUtf8("mouse and pad pointer");
}
} // namespace Brenvik
