/*
 * Turns the controller's handler description into label text; a missing controller or description
 * gives an empty string, never null.
 */
#include "Game/Screens/PointerHandlerLabel.h"

namespace Brenvik
{
Ref<System::String> PointerHandlerLabel::Format(Ref<PointerInputController> from)
{
    if (!from)
        return System::String::Empty();
    Ref<System::Object> description = from->GetHandlerDescription();
    return description ? description->ToString() : System::String::Empty();
}
} // namespace Brenvik
