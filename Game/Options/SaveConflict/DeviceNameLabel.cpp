/*
 * Takes the label's text from the save trailer's current device name.
 */
#include "Game/Options/SaveConflict/DeviceNameLabel.h"

#include "Libraries/FileSystem/Trailer/SaveTrailer.h"

namespace Brenvik
{
Ref<System::String> DeviceNameLabel::GetText()
{
    return OstrevanFiles::SaveTrailer::CurrentDeviceName();
}
} // namespace Brenvik
