#include "Game/Options/SaveConflict/DeviceNameLabel.h"

namespace Brenvik
{
Ref<System::String> DeviceNameLabel::GetText()
{
    return OstrevanFiles::SaveTrailer::CurrentDeviceName();
}
} // namespace Brenvik
