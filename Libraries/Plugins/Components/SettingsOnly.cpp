/*
 * Fills the six texts of TextBundleSettings with their defaults before handing over to the base
 * class's Ctor.
 */
#include "Libraries/Plugins/Components/SettingsOnly.h"

namespace OstrevanPlugins
{
void TextBundleSettings::Ctor()
{
    textA = System::String::FromUtf8("Main");
    textB = System::String::FromUtf8("Secondary");
    textC = System::String::FromUtf8("Details");
    textD = System::String::FromUtf8("Notes");
    textE = System::String::FromUtf8("Footer");
    textF = System::String::FromUtf8("Credits");
    QuarnEngine::MonoBehaviour::Ctor();
}
} // namespace OstrevanPlugins
