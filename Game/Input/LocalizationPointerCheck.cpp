/*
 * Hands the language tables a function pointer, so they can ask for a pointer device themselves.
 */
#include "Game/Input/LocalizationPointerCheck.h"

#include "Game/Input/PointerDeviceCheck.h"
#include "Game/Input/UiHitTester.h"
#include "Game/Localization/LanguageTable.h"

namespace Brenvik
{
void InstallLocalizationPointerCheck()
{
    LanguageTable::SetPointerDeviceCheck(&PointerDeviceCheck::HasPointerDevice);
}
} // namespace Brenvik
