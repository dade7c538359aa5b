/*
 * Sets the two text fields; the others start from the defaults in the class.
 */
#include "Libraries/Plugins/Rendering/ScreenCaptureSettings.h"

namespace OstrevanPlugins
{
void ScreenCaptureSettings::Ctor()
{
    folder = System::String::FromUtf8(kDefaultFolder);
    prefix = System::String::FromUtf8(kDefaultPrefix);
}
} // namespace OstrevanPlugins
