/*
 * Walks from the view to its version, trailer and device name, giving an empty string where one is
 * null.
 */
#include "Game/Options/SaveConflict/SaveDeviceLabel.h"

namespace Brenvik
{
Ref<System::String> SaveDeviceLabel::Format(Ref<ConflictVersionView> from)
{
    Ref<SaveContainer> version = from ? from->get_Value() : Ref<SaveContainer>();
    if (!version || !version->Trailer || !version->Trailer->DeviceName)
        return System::String::Empty();
    return version->Trailer->DeviceName;
}
} // namespace Brenvik
